# Vessel modules: plug-in libraries the host (or the simulator) loads for a
# vessel class.
#
#   orbhost_add_module(<target> OUTPUT_NAME <file name without suffix>
#                      SOURCES <sources...> [LIBRARIES <libraries...>])
#
# builds Modules/<OUTPUT_NAME>.so (.dll on Windows) in the build's host folder
# tree, with no "lib" prefix; built against the simulator's own SDK
# (ORBITER_SDK_DIR), as OrbiterSdk.cmake describes. A module exports its DLLCLBK entry points and
# nothing else: everything is compiled with hidden visibility, and on ELF the
# C++ symbols that the standard library's headers would export anyway (weak
# template instantiations) are made local too. Modules are loaded privately,
# so two modules built from one source tree never bind to each other.
#
#   orbhost_add_plugin(<target> OUTPUT_NAME <name> OUTPUT_DIRECTORY <dir>
#                      SOURCES <sources...> [LIBRARIES <libraries...>])
#
# is the same without the module glue, in a folder of one's choosing: for
# plug-ins such as the sound add-on.
#
#   orbhost_module_objects(<target> SOURCES <sources...>)
#
# builds an object library compiled the way module sources are; the module
# glue uses it, and tests that link a module's sources directly can too.

set(ORBHOST_MODULE_VERSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/module_exports.map)

# Compile settings shared by module libraries and module object libraries.
function(orbhost_module_compile_settings target)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        C_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        POSITION_INDEPENDENT_CODE ON)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT WIN32)
        # Without this, g++ gives static locals of inline functions and
        # template statics STB_GNU_UNIQUE binding, which pins the library in
        # memory: dlclose would not unload it and a second load would not
        # start from fresh module-wide state.
        target_compile_options(${target} PRIVATE -fno-gnu-unique)
        if(NOT ORBITER_SDK_DIR)
            # Optimised across the module's files: its per-step routine calls
            # small functions of every subsystem (some 300 instructions a
            # step). The builds against the simulator's SDK stay as they are.
            set_target_properties(${target} PROPERTIES
                INTERPROCEDURAL_OPTIMIZATION_RELEASE ON
                INTERPROCEDURAL_OPTIMIZATION_RELWITHDEBINFO ON)
            # Its calls into the host library go through the global offset
            # table directly, without a jump through the linkage table each.
            target_compile_options(${target} PRIVATE -fno-plt)
        endif()
    endif()
    target_link_libraries(${target} PUBLIC orbiter_interface)
endfunction()

function(orbhost_module_objects target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "orbhost_module_objects: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    add_library(${target} OBJECT ${arg_SOURCES})
    orbhost_module_compile_settings(${target})
endfunction()

function(orbhost_add_plugin target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_NAME;OUTPUT_DIRECTORY" "SOURCES;LIBRARIES")
    if(arg_UNPARSED_ARGUMENTS OR NOT arg_OUTPUT_NAME OR NOT arg_OUTPUT_DIRECTORY OR NOT arg_SOURCES)
        message(FATAL_ERROR
            "usage: orbhost_add_plugin(<target> OUTPUT_NAME <name> OUTPUT_DIRECTORY <dir> "
            "SOURCES <sources...> [LIBRARIES <libraries...>])")
    endif()

    # MODULE: a plug-in loaded at run time, never linked against; on Windows
    # this also means no import library beside the DLL.
    add_library(${target} MODULE ${arg_SOURCES})
    orbhost_module_compile_settings(${target})
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${arg_OUTPUT_NAME}
        LIBRARY_OUTPUT_DIRECTORY ${arg_OUTPUT_DIRECTORY}
        RUNTIME_OUTPUT_DIRECTORY ${arg_OUTPUT_DIRECTORY})
    target_link_libraries(${target} PRIVATE host ${arg_LIBRARIES})
    if(NOT WIN32)
        target_link_options(${target} PRIVATE
            -Wl,--version-script=${ORBHOST_MODULE_VERSION_SCRIPT})
        # clang links its sanitizer runtimes into programs only: a sanitized
        # plug-in takes them from the program that loads it.
        if(NOT (ORBHOST_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
            target_link_options(${target} PRIVATE -Wl,--no-undefined)
        endif()
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
                     ${ORBHOST_MODULE_VERSION_SCRIPT})
    endif()

    add_dependencies(orbhost_root ${target})
endfunction()

function(orbhost_add_module target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_NAME" "SOURCES;LIBRARIES")
    if(arg_UNPARSED_ARGUMENTS OR NOT arg_OUTPUT_NAME OR NOT arg_SOURCES)
        message(FATAL_ERROR
            "usage: orbhost_add_module(<target> OUTPUT_NAME <name> SOURCES <sources...> "
            "[LIBRARIES <libraries...>])")
    endif()
    if(ORBHOST_SIMULATOR_ABI)
        orbiter_simulator_add_module(${target} OUTPUT_NAME ${arg_OUTPUT_NAME} SOURCES ${arg_SOURCES})
        return()
    endif()
    if(ORBITER_SDK_DIR)
        orbiter_sdk_add_module(${target} OUTPUT_NAME ${arg_OUTPUT_NAME} SOURCES ${arg_SOURCES})
        return()
    endif()
    orbhost_add_plugin(${target}
        OUTPUT_NAME ${arg_OUTPUT_NAME}
        OUTPUT_DIRECTORY ${ORBHOST_MODULES_DIR}
        SOURCES ${arg_SOURCES}
        LIBRARIES module_glue ${arg_LIBRARIES})
endfunction()
