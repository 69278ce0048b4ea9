#pragma once

// <windows.h> without its min and max macros, which break std::min and JUCE, and without its
// rarely used parts. For the few files that speak to Windows itself.
#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#endif
