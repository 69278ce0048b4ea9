# Fails when an AVX instruction of ours lies outside the engine's AVX2 passes: any other code runs
# on every processor, and one such instruction would stop the plug-in on a processor without AVX.
# With ALIGNEES=0 (Windows) it also fails on an aligned vector move in those passes: Windows keeps
# the stack aligned to 16 bytes only, and a spilled AVX register would fault there.
#   cmake -DOBJDUMP=<objdump> "-DOBJETS=<the engine's objects, separated by |>" [-DALIGNEES=0] -P instructions_avx2.cmake
string(REPLACE "|" ";" objets "${OBJETS}")
set(passesAvx2Vues FALSE)
foreach(objet IN LISTS objets)
    execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${objet}"
        RESULT_VARIABLE resultat OUTPUT_VARIABLE code ERROR_VARIABLE erreur)
    if(NOT resultat EQUAL 0)
        message(FATAL_ERROR "objdump -d ${objet} a échoué : ${erreur}")
    endif()
    get_filename_component(nom "${objet}" NAME)
    if(nom MATCHES "^PassesAvx2\\.cpp\\.")
        set(passesAvx2Vues TRUE)
        if(NOT code MATCHES "%ymm")
            message(FATAL_ERROR "${nom} ne contient aucune instruction AVX : compilé sans AVX2 ?")
        endif()
        if(DEFINED ALIGNEES AND NOT ALIGNEES)
            string(REGEX MATCH "\tv(movaps|movapd|movdqa)[^\n]*" aligne "${code}")
            if(aligne)
                message(FATAL_ERROR "${nom} : déplacement aligné interdit ici :${aligne}")
            endif()
        endif()
    elseif(code MATCHES "%ymm")
        string(REGEX MATCH "[^\n]*%ymm[^\n]*" exemple "${code}")
        message(FATAL_ERROR "${nom} contient des instructions AVX, hors des passes AVX2 :\n${exemple}")
    endif()
endforeach()
if(NOT passesAvx2Vues)
    message(FATAL_ERROR "PassesAvx2 absent des objets du moteur")
endif()
