# Fails when the built plug-in's dynamic symbol table names FFTW at all: an exported symbol lets a
# host's other plug-ins bind to our planner, an imported one means a shared FFTW came back.
#   cmake -DNM=<nm> -DBINAIRE=<Sonadrin.so> [-DPOINT_ENTREE=<the format's entry point>] -P symboles_fftw.cmake
if(NOT DEFINED POINT_ENTREE)
    set(POINT_ENTREE GetPluginFactory)
endif()
execute_process(COMMAND "${NM}" -D "${BINAIRE}"
    RESULT_VARIABLE resultat OUTPUT_VARIABLE table ERROR_VARIABLE erreur)
if(NOT resultat EQUAL 0)
    message(FATAL_ERROR "nm -D ${BINAIRE} a échoué : ${erreur}")
endif()

# An empty or unreadable table would pass the check below for nothing.
if(NOT table MATCHES "${POINT_ENTREE}")
    message(FATAL_ERROR "${POINT_ENTREE} absent de la table dynamique de ${BINAIRE}")
endif()

string(REGEX MATCHALL "[^\n]*fftw[^\n]*" fftw "${table}")
if(fftw)
    list(JOIN fftw "\n" lignes)
    message(FATAL_ERROR "symboles FFTW dans la table dynamique de ${BINAIRE} :\n${lignes}")
endif()
message(STATUS "aucun symbole FFTW dans la table dynamique de ${BINAIRE}")
