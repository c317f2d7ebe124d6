# Cross-build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686).
#
# The posix thread model of the compiler is used so that the whole C++ thread
# library is available; every executable and DLL links libgcc, libstdc++ and
# winpthread statically, so nothing needs a MinGW runtime DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ORBHOST_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ORBHOST_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORBHOST_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORBHOST_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${ORBHOST_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${ORBHOST_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Doubles in SSE2 registers rather than the x87 stack, so arithmetic rounds to
# double at every step as in the native 64-bit build, instead of depending on
# where the compiler spills 80-bit temporaries. The simulator's callers are MSVC code
# that keeps the stack only 4-byte aligned: realign on entry. printf and
# strtod are MinGW's C99 ones, not msvcrt's (which rounds "%.6f" of 5e-7 up
# and spells infinity "1.#INF").
set(ORBHOST_MINGW_FLAGS "-msse2 -mfpmath=sse -mstackrealign -D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_C_FLAGS_INIT "${ORBHOST_MINGW_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${ORBHOST_MINGW_FLAGS}")

set(ORBHOST_STATIC_RUNTIME "-static-libgcc -static-libstdc++ -static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ORBHOST_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ORBHOST_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${ORBHOST_STATIC_RUNTIME}")

# Test programs run under wine; ctest prefixes their command lines with this.
find_program(ORBHOST_WINE wine)
if(ORBHOST_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ORBHOST_WINE})
endif()
