# JUCE compiled once, in two static libraries. The bottom one holds the modules without a user
# interface, all that the engine, the measures, the network and the console need. The second
# holds the plug-in's side (processor framework, graphics, devices) and only what it adds: JUCE's
# own targets would compile every module they depend on again into whatever links them.

set(sonadrin_modules_base juce_core juce_events juce_data_structures juce_audio_basics
    juce_audio_formats juce_dsp)
set(sonadrin_modules_greffon juce_graphics juce_gui_basics juce_gui_extra juce_audio_processors
    juce_audio_devices juce_audio_utils)

# Usage requirements of a library that compiles JUCE modules privately: their settings, and an
# include root holding links to these modules alone, so that a layer sees the JUCE of the layers
# it links and not every module that shares JUCE's folder. Other folders JUCE adds (the plug-in
# SDKs' headers) are passed on as they are.
function(sonadrin_exporter_juce cible)
    set(racine "${PROJECT_BINARY_DIR}/racines/${cible}")
    file(MAKE_DIRECTORY "${racine}")
    get_target_property(dossier juce::juce_core INTERFACE_JUCE_MODULE_PATH)
    foreach(module IN LISTS ARGN)
        sonadrin_lien("${dossier}/${module}" "${racine}/${module}")
    endforeach()
    string(REGEX REPLACE "([][.+*?^$()|])" "\\\\\\1" motif "${dossier}")
    target_include_directories(${cible} INTERFACE "${racine}"
        "$<FILTER:$<TARGET_PROPERTY:${cible},INCLUDE_DIRECTORIES>,EXCLUDE,^${motif}/?$>")
    target_compile_definitions(${cible} INTERFACE $<TARGET_PROPERTY:${cible},COMPILE_DEFINITIONS>)
    target_compile_features(${cible} INTERFACE cxx_std_17)
endfunction()

# Debian's JUCE leaves out its copies of zlib, libpng and libjpeg. On Linux the system's serve; for
# Windows, MinGW's zlib and our static builds of the other two (scripts/dependances-windows.sh).
# MinGW's platform files search import libraries first: Debian's MinGW zlib has both, and only its
# static one keeps a program free of zlib1.dll.
if(WIN32)
    set(ZLIB_USE_STATIC_LIBS ON)
endif()

function(sonadrin_images_windows cible)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_compile_definitions(${cible} PRIVATE JUCE_INCLUDE_PNGLIB_CODE=0 JUCE_INCLUDE_JPEGLIB_CODE=0)
    target_link_libraries(${cible} PRIVATE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
endfunction()

add_library(sonadrin_juce STATIC)
foreach(module IN LISTS sonadrin_modules_base)
    target_link_libraries(sonadrin_juce PRIVATE juce::${module})
endforeach()
target_link_libraries(sonadrin_juce
    PRIVATE juce::juce_recommended_config_flags
    PUBLIC sonadrin_config)
if(WIN32)
    find_package(ZLIB REQUIRED)
    target_link_libraries(sonadrin_juce PUBLIC ZLIB::ZLIB)
else()
    target_link_libraries(sonadrin_juce PUBLIC PkgConfig::FLAC)
endif()
sonadrin_exporter_juce(sonadrin_juce ${sonadrin_modules_base})

# A module's own sources and settings, without the modules it depends on.
function(sonadrin_module_seul cible module)
    get_target_property(sources juce::${module} INTERFACE_SOURCES)
    target_sources(${cible} PRIVATE ${sources})
    foreach(propriete INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES)
        get_target_property(valeurs juce::${module} INTERFACE_${propriete})
        if(valeurs)
            set_property(TARGET ${cible} APPEND PROPERTY ${propriete} ${valeurs})
        endif()
    endforeach()
    get_target_property(liens juce::${module} INTERFACE_LINK_LIBRARIES)
    foreach(lien IN LISTS liens)
        if(TARGET ${lien})
            get_target_property(chemin ${lien} INTERFACE_JUCE_MODULE_PATH)
            if(chemin)
                continue() # another JUCE module: compiled where it belongs
            endif()
        endif()
        target_link_libraries(${cible} PRIVATE ${lien})
    endforeach()
endfunction()

add_library(sonadrin_juce_greffon STATIC)
foreach(module IN LISTS sonadrin_modules_greffon)
    sonadrin_module_seul(sonadrin_juce_greffon ${module})
endforeach()
target_link_libraries(sonadrin_juce_greffon
    PRIVATE juce::juce_recommended_config_flags
    PUBLIC sonadrin_juce)
# Debian's JUCE reads images with the system's libraries, which its CMake links to each
# application or plug-in target rather than to the graphics module.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(sonadrin_juce_greffon PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
elseif(WIN32)
    sonadrin_images_windows(sonadrin_juce_greffon)
endif()
# The plug-in client's own sources are compiled by the framework into the plug-in's targets.
sonadrin_exporter_juce(sonadrin_juce_greffon ${sonadrin_modules_greffon} juce_audio_plugin_client)
