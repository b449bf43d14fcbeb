# GoogleTest for a target Debian has no package of it for (MinGW): built from the source that
# Debian's libgtest-dev ships in /usr/src/googletest (tools/install-deps installs it).
set(QUILLO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source")
if(NOT EXISTS ${QUILLO_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest source in ${QUILLO_GOOGLETEST_SOURCE}: install libgtest-dev")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QUILLO_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# It names its targets GTest::gtest and GTest::gtest_main itself, as the package does.
include(GoogleTest)
