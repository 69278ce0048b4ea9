# Cross build of the Windows x64 product with Debian's MinGW-w64 (posix threads, for std::thread).
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x64.cmake \
#         -DSONADRIN_MINGW=<prefixes of the static libraries built by scripts/dependances-windows.sh>
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The libraries come from MinGW's own root and from our static builds; programs are the
# machine's own (JUCE's juceaide among them); JUCE's CMake package is found where Debian put it.
set(SONADRIN_MINGW "" CACHE STRING "Préfixes des bibliothèques statiques construites pour MinGW")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${SONADRIN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# JUCE's CMake package describes sources and host tools, the same for any target: Debian's.
file(GLOB sonadrin_juce_cmake "/usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake")
if(sonadrin_juce_cmake AND NOT JUCE_DIR)
    list(GET sonadrin_juce_cmake 0 sonadrin_juce_cmake)
    get_filename_component(JUCE_DIR "${sonadrin_juce_cmake}" DIRECTORY)
    set(JUCE_DIR "${JUCE_DIR}" CACHE PATH "Paquet CMake de JUCE")
endif()
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# The C and C++ runtimes and winpthread inside each binary: a host machine has none of MinGW's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine, through a wrapper that gives the tree a Wine prefix of its own.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../tests/wine.sh;${CMAKE_BINARY_DIR}/wine")

# GCC for Win64 may spill AVX registers to a stack that Windows aligns to 16 bytes only, with
# moves that demand 32: the assembler makes every aligned vector move an unaligned one, which
# costs nothing on aligned data. For the engine's AVX2 passes, as for FFTW's kernels.
set(SONADRIN_OPTIONS_AVX2 "-Wa,-muse-unaligned-vector-move")
