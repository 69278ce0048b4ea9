# Fails when the Windows module imports anything but Windows' own DLLs: a host machine has no
# MinGW runtime, no libstdc++, no FFTW. Also checks that it imports FFTW from nowhere and exports
# the VST3 entry points.
#   cmake -DOBJDUMP=<x86_64-w64-mingw32-objdump> -DBINAIRE=<Sonadrin.vst3> [-DPOINTS_ENTREE=] -P imports_windows.cmake
# A program, which exports nothing, passes an empty POINTS_ENTREE.
cmake_policy(SET CMP0057 NEW)
if(NOT DEFINED POINTS_ENTREE)
    set(POINTS_ENTREE GetPluginFactory InitDll ExitDll)
endif()
execute_process(COMMAND "${OBJDUMP}" -p "${BINAIRE}"
    RESULT_VARIABLE resultat OUTPUT_VARIABLE entetes ERROR_VARIABLE erreur)
if(NOT resultat EQUAL 0)
    message(FATAL_ERROR "objdump -p ${BINAIRE} a échoué : ${erreur}")
endif()

foreach(point IN LISTS POINTS_ENTREE)
    if(NOT entetes MATCHES "\\] ${point}\n")
        message(FATAL_ERROR "${point} n'est pas exporté par ${BINAIRE}")
    endif()
endforeach()

# The DLLs of every Windows installation, the C runtime included.
set(systeme ADVAPI32 COMDLG32 CRYPT32 D2D1 DWRITE DXGI GDI32 IMM32 KERNEL32 MSVCRT OLE32 OLEAUT32
    OPENGL32 RPCRT4 SHELL32 SHLWAPI USER32 UUID VERSION WININET WINMM WS2_32 WSOCK32 COMCTL32 SETUPAPI)
string(REGEX MATCHALL "DLL Name: [^\n]+" lignes "${entetes}")
if(NOT lignes)
    message(FATAL_ERROR "aucune DLL importée lue dans ${BINAIRE}")
endif()
set(etrangeres "")
foreach(ligne IN LISTS lignes)
    string(REGEX REPLACE "DLL Name: ([^.]+)\\.[dD][lL][lL]" "\\1" nom "${ligne}")
    string(TOUPPER "${nom}" nom)
    if(NOT nom IN_LIST systeme AND NOT nom MATCHES "^API-MS-WIN-")
        list(APPEND etrangeres "${ligne}")
    endif()
endforeach()
if(etrangeres)
    list(JOIN etrangeres "\n" texte)
    message(FATAL_ERROR "${BINAIRE} importe d'autres DLL que celles de Windows :\n${texte}")
endif()
list(LENGTH lignes nombre)
message(STATUS "${nombre} DLL importées, toutes de Windows")
