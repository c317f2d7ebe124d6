# clang for 32-bit Windows with MinGW-w64's headers and libstdc++: used to
# compile the modules against the simulator's Windows SDK headers, a check
# that they compile there (nothing is linked; see OrbiterSdk.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ORBHOST_CLANG_TARGET i686-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${ORBHOST_CLANG_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${ORBHOST_CLANG_TARGET})
# Archives only: the compiler's own checks link no program.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# clang finds MinGW's C headers by itself, but not the libstdc++ of Debian's
# MinGW compiler, whose folder is named for its thread model (12-win32).
file(GLOB ORBHOST_MINGW_CXX_INCLUDE LIST_DIRECTORIES true
     /usr/lib/gcc/${ORBHOST_CLANG_TARGET}/*-win32/include/c++)
if(NOT ORBHOST_MINGW_CXX_INCLUDE)
    message(FATAL_ERROR "MinGW's libstdc++ headers are missing: apt-get install g++-mingw-w64-i686")
endif()
list(GET ORBHOST_MINGW_CXX_INCLUDE 0 ORBHOST_MINGW_CXX_INCLUDE)
set(CMAKE_CXX_FLAGS_INIT
    "-isystem ${ORBHOST_MINGW_CXX_INCLUDE} -isystem ${ORBHOST_MINGW_CXX_INCLUDE}/${ORBHOST_CLANG_TARGET}")
