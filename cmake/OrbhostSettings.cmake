# Project-wide settings: language level, output folders, warnings, sanitizers.
# Included by the top-level CMakeLists.txt after third-party code has been
# added, so the warning and sanitizer flags apply to our own sources only.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Executables and host.dll / libhost.so live in bin/; the host folder tree the
# programs run on lives in root/.
set(ORBHOST_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(ORBHOST_ROOT_DIR ${CMAKE_BINARY_DIR}/root)
set(ORBHOST_MODULES_DIR ${ORBHOST_ROOT_DIR}/Modules)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${ORBHOST_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${ORBHOST_BIN_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
if(WIN32)
    # Windows libraries carry no "lib" prefix: host.dll, as the simulator's
    # own DLLs are named. Import libraries keep theirs (libhost.dll.a).
    set(CMAKE_SHARED_LIBRARY_PREFIX "")
endif()

add_compile_options(-Wall -Wextra -Wpedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # g++ 12 reports bogus overlapping copies inside std::string's operator+
    # when optimising (GCC bug 105329; seen with the i686 MinGW compiler).
    add_compile_options(-Wno-restrict)
endif()
if(ORBHOST_WERROR)
    add_compile_options(-Werror)
endif()

if(ORBHOST_SANITIZE)
    if(WIN32)
        message(FATAL_ERROR "ORBHOST_SANITIZE is for the native build only")
    endif()
    set(orbhost_sanitizers -fsanitize=address,undefined)
    add_compile_options(${orbhost_sanitizers} -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(${orbhost_sanitizers})
endif()

if(ORBHOST_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT ORBHOST_SANITIZE)
        message(FATAL_ERROR "ORBHOST_FUZZ needs clang and ORBHOST_SANITIZE; use the fuzz preset")
    endif()
    # Coverage feedback for libFuzzer from everything a fuzz target drives:
    # the host library and the modules it loads, not only the target itself.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(NOT WIN32)
    # The modules' library glue and their lookup of loaded libraries use
    # the dynamic loader.
    set(ORBHOST_PLATFORM_LIBS ${CMAKE_DL_LIBS})
endif()
