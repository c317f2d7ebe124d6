# The vessel modules as DLLs for the simulator's own Windows build (MSVC):
# compiled by the MinGW compiler against our interface laid out as MSVC lays
# out the simulator's classes (ORBHOST_MSVC_LAYOUT), and linked against an
# import library of orbiter.exe that gives every function the simulator's
# MSVC decorated name.
#
# The names come from the simulator's SDK headers (ORBITER_WINDOWS_SDK_DIR),
# read with clang's MSVC target (tools/msvc-abi/import_names.py): the build
# writes them to orbiter-names.txt, the module definition file orbiter.def
# that maps our compiler's names onto them, and the import library
# liborbiter.a that GNU dlltool makes from it. A module that calls a function
# the simulator does not export fails to link (orbiter-unmatched.txt lists
# ours that it lacks).

set(ORBITER_WINDOWS_SDK_DIR ${PROJECT_SOURCE_DIR}/../shared/orbitersdk-windows/Orbitersdk
    CACHE PATH "The simulator's Windows SDK folder (Orbitersdk, with include/)")
if(NOT EXISTS ${ORBITER_WINDOWS_SDK_DIR}/include/VesselAPI.h)
    message(FATAL_ERROR "ORBITER_WINDOWS_SDK_DIR=${ORBITER_WINDOWS_SDK_DIR} holds no "
                        "include/VesselAPI.h: point it at the simulator's Windows Orbitersdk folder")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(ORBHOST_CLANGXX clang++ REQUIRED)
find_program(ORBHOST_DLLTOOL ${ORBHOST_MINGW_TRIPLE}-dlltool REQUIRED)

set(ORBHOST_MSVC_ABI_DIR ${PROJECT_SOURCE_DIR}/tools/msvc-abi)
set(ORBHOST_MSVC_STANDINS ${ORBHOST_MSVC_ABI_DIR}/include)
set(ORBITER_NAMES ${CMAKE_BINARY_DIR}/orbiter-names.txt)
set(ORBITER_DEF ${CMAKE_BINARY_DIR}/orbiter.def)
set(ORBITER_IMPORT_LIBRARY ${CMAKE_BINARY_DIR}/liborbiter.a)
file(GLOB orbhost_interface_headers ${PROJECT_SOURCE_DIR}/sdk/host/*.h ${PROJECT_SOURCE_DIR}/sdk/*.h)
file(GLOB orbhost_standin_headers ${ORBHOST_MSVC_STANDINS}/*)

add_custom_command(
    OUTPUT ${ORBITER_NAMES} ${ORBITER_DEF} ${CMAKE_BINARY_DIR}/orbiter-unmatched.txt
    COMMAND Python3::Interpreter ${ORBHOST_MSVC_ABI_DIR}/import_names.py
            --clang ${ORBHOST_CLANGXX}
            --sdk ${ORBITER_WINDOWS_SDK_DIR}/include
            --standins ${ORBHOST_MSVC_STANDINS}
            --interface ${PROJECT_SOURCE_DIR}/sdk/host --interface ${PROJECT_SOURCE_DIR}/sdk
            --names ${ORBITER_NAMES} --def ${ORBITER_DEF}
            --unmatched ${CMAKE_BINARY_DIR}/orbiter-unmatched.txt
    DEPENDS ${ORBHOST_MSVC_ABI_DIR}/import_names.py ${orbhost_interface_headers}
            ${orbhost_standin_headers}
    COMMENT "Reading the simulator's decorated names from its SDK headers"
    VERBATIM)
add_custom_command(
    OUTPUT ${ORBITER_IMPORT_LIBRARY}
    COMMAND ${ORBHOST_DLLTOOL} --input-def ${ORBITER_DEF} --dllname orbiter.exe
            --output-lib ${ORBITER_IMPORT_LIBRARY}
    DEPENDS ${ORBITER_DEF}
    COMMENT "Making the import library of orbiter.exe"
    VERBATIM)
add_custom_target(orbiter_import_library DEPENDS ${ORBITER_IMPORT_LIBRARY})

add_library(orbiter_interface INTERFACE)
target_include_directories(orbiter_interface INTERFACE ${PROJECT_SOURCE_DIR}/sdk/host
                                                       ${PROJECT_SOURCE_DIR}/sdk)
target_compile_definitions(orbiter_interface INTERFACE ORBHOST_INTERFACE ORBHOST_MSVC_LAYOUT)
# The simulator's classes have no GCC type information for a module's own
# classes to refer to.
target_compile_options(orbiter_interface INTERFACE -fno-rtti)

# Where the modules land: the simulator's own layout.
set(ORBITER_SIM_MODULES_DIR ${CMAKE_BINARY_DIR}/Modules)

function(orbiter_simulator_add_module target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_NAME" "SOURCES")
    add_library(${target} MODULE ${arg_SOURCES} $<TARGET_OBJECTS:module_glue>)
    orbhost_module_compile_settings(${target})
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${arg_OUTPUT_NAME}
        LIBRARY_OUTPUT_DIRECTORY ${ORBITER_SIM_MODULES_DIR}
        RUNTIME_OUTPUT_DIRECTORY ${ORBITER_SIM_MODULES_DIR})
    add_dependencies(${target} orbiter_import_library)
    target_link_libraries(${target} PRIVATE ${ORBITER_IMPORT_LIBRARY})
    install(TARGETS ${target} LIBRARY DESTINATION Modules RUNTIME DESTINATION Modules)
endfunction()

# The add-on as it is shipped (make package): the modules and their data,
# and the scenarios (without our host's scripts for them).
include(AddonData)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/Scenarios/ DESTINATION Scenarios
        FILES_MATCHING PATTERN "*.scn")
