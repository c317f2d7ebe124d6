# The vessel modules built against the simulator's own SDK instead of our
# host (ORBITER_SDK_DIR names the SDK's Orbitersdk folder, with include/ and,
# where there is one, lib/). Defines orbiter_interface from the SDK and how
# orbhost_add_module builds a module with it:
#
# - the Linux port's SDK (lib/libOrbitersdk.a): a module the port loads,
#   Modules/lib<name>.so, linked with the SDK's static library in whole (its
#   entry routine and GetModuleVersion) and built with -fno-gnu-unique as the
#   port builds; the simulator's functions resolve from the executable;
# - the Windows SDK with MSVC (lib/Orbiter.lib, lib/Orbitersdk.lib): a DLL
#   linked with both, the route for Windows users (untested here);
# - any other SDK, such as the Windows headers with a compiler that cannot
#   link against them: the sources are compiled into static archives, a
#   check that they compile against that SDK.

set(ORBITER_SDK_INCLUDE_DIR ${ORBITER_SDK_DIR}/include)
if(NOT EXISTS ${ORBITER_SDK_INCLUDE_DIR}/VesselAPI.h)
    message(FATAL_ERROR
        "ORBITER_SDK_DIR=${ORBITER_SDK_DIR} holds no include/VesselAPI.h: point it at the "
        "simulator's Orbitersdk folder (for the Linux port, <tree>/Orbitersdk)")
endif()

set(orbiter_sdk_includes ${ORBITER_SDK_INCLUDE_DIR})
# The Windows SDK's OrbiterAPI.h includes <lua/lua.h> from a folder named
# Lua: on a file system that tells case apart, a link in the build tree
# gives it the name the include uses.
if(EXISTS ${ORBITER_SDK_INCLUDE_DIR}/Lua AND NOT EXISTS ${ORBITER_SDK_INCLUDE_DIR}/lua)
    set(lua_alias ${CMAKE_BINARY_DIR}/sdk-include)
    file(MAKE_DIRECTORY ${lua_alias})
    file(CREATE_LINK ${ORBITER_SDK_INCLUDE_DIR}/Lua ${lua_alias}/lua SYMBOLIC)
    list(APPEND orbiter_sdk_includes ${lua_alias})
endif()

add_library(orbiter_interface INTERFACE)
# The SDK's headers are not ours to hold to our warnings.
target_include_directories(orbiter_interface SYSTEM INTERFACE ${orbiter_sdk_includes})
target_include_directories(orbiter_interface INTERFACE ${PROJECT_SOURCE_DIR}/sdk)
# The SDK's VECTOR3 is a union of an array and the named members: a vector
# written {x, y, z} fills the array by brace elision, standard C++ that
# clang's -Wall flags.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(orbiter_interface INTERFACE -Wno-missing-braces)
endif()

if(EXISTS ${ORBITER_SDK_DIR}/lib/libOrbitersdk.a)
    set(ORBITER_SDK_KIND linux-port)
    target_link_libraries(orbiter_interface INTERFACE ${CMAKE_DL_LIBS})
elseif(MSVC AND EXISTS ${ORBITER_SDK_DIR}/lib/Orbiter.lib)
    set(ORBITER_SDK_KIND windows)
else()
    set(ORBITER_SDK_KIND compile-only)
    message(STATUS "No SDK library for this compiler in ${ORBITER_SDK_DIR}/lib: "
                   "the modules are compiled against the SDK, not linked")
endif()

# Where the modules land: the simulator's own layout.
set(ORBITER_SDK_MODULES_DIR ${CMAKE_BINARY_DIR}/Modules)

function(orbiter_sdk_add_module target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_NAME" "SOURCES")
    if(ORBITER_SDK_KIND STREQUAL compile-only)
        add_library(${target} STATIC ${arg_SOURCES})
        orbhost_module_compile_settings(${target})
        return()
    endif()

    add_library(${target} MODULE ${arg_SOURCES})
    orbhost_module_compile_settings(${target})
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${arg_OUTPUT_NAME}
        LIBRARY_OUTPUT_DIRECTORY ${ORBITER_SDK_MODULES_DIR}
        RUNTIME_OUTPUT_DIRECTORY ${ORBITER_SDK_MODULES_DIR})
    if(ORBITER_SDK_KIND STREQUAL linux-port)
        # The simulator loads Modules/lib<Module>.so for "Module = <Module>".
        set_target_properties(${target} PROPERTIES PREFIX "lib")
        target_link_options(${target} PRIVATE
            -Wl,--version-script=${ORBHOST_MODULE_VERSION_SCRIPT})
        target_link_libraries(${target} PRIVATE
            -Wl,--whole-archive ${ORBITER_SDK_DIR}/lib/libOrbitersdk.a -Wl,--no-whole-archive)
    else()
        set_target_properties(${target} PROPERTIES PREFIX "")
        target_link_libraries(${target} PRIVATE ${ORBITER_SDK_DIR}/lib/Orbiter.lib
                                                ${ORBITER_SDK_DIR}/lib/Orbitersdk.lib)
    endif()
    install(TARGETS ${target} LIBRARY DESTINATION Modules RUNTIME DESTINATION Modules)
endfunction()

include(AddonData)
