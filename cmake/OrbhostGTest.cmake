# GoogleTest: the system's package for the native build; for the Windows
# cross-build, Debian's source package built with the cross-compiler. Either
# way the targets are GTest::gtest, GTest::gtest_main, GTest::gmock and
# GTest::gmock_main.

if(CMAKE_CROSSCOMPILING)
    set(ORBHOST_GTEST_SOURCE_DIR /usr/src/googletest
        CACHE PATH "GoogleTest sources for the cross-build (Debian package googletest)")
    if(NOT EXISTS ${ORBHOST_GTEST_SOURCE_DIR}/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest sources not found in ${ORBHOST_GTEST_SOURCE_DIR}: "
                            "install the Debian package googletest (make deps)")
    endif()
    # Static libraries against the static runtime, like everything else in
    # this build; gtest uses the native Windows threading primitives.
    set(BUILD_SHARED_LIBS OFF)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    add_subdirectory(${ORBHOST_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/_deps/googletest
                     EXCLUDE_FROM_ALL SYSTEM)
else()
    find_package(GTest 1.10 REQUIRED CONFIG)
endif()
