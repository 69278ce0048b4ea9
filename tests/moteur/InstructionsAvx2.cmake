# The check of the engine's instructions (instructions_avx2.cmake) as a test of this tree, where
# the engine has its AVX2 passes. Windows also refuses aligned vector moves in them.
if(TARGET quelmor_moteur AND CMAKE_OBJDUMP)
    get_target_property(sonadrin_sources_moteur quelmor_moteur SOURCES)
    if("PassesAvx2.cpp" IN_LIST sonadrin_sources_moteur)
        if(WIN32)
            set(sonadrin_alignees -DALIGNEES=0)
        endif()
        add_test(NAME Moteur.InstructionsAvx2SeulementDansLeursPasses
            COMMAND "${CMAKE_COMMAND}" "-DOBJDUMP=${CMAKE_OBJDUMP}" "-DOBJETS=$<JOIN:$<TARGET_OBJECTS:quelmor_moteur>,|>"
                    ${sonadrin_alignees} -P "${CMAKE_CURRENT_LIST_DIR}/instructions_avx2.cmake")
    endif()
endif()
