# GoogleTest and GoogleMock: natively the installed package (its CMake
# package GTest: Debian's libgtest-dev and libgmock-dev). No distribution
# ships them built for MinGW, so the Windows build compiles their sources
# (Debian's package googletest) with the cross compiler, and so does a native
# build that finds no package (or is told not to look, with
# -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON). QUORVAN_GOOGLETEST_SOURCE names
# the source folder.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest 1.11 CONFIG)
endif()
if(NOT TARGET GTest::gmock)
  find_path(QUORVAN_GOOGLETEST_SOURCE NAMES googlemock/include/gmock/gmock.h
    HINTS /usr/src/googletest DOC "GoogleTest's sources, for a build that compiles them"
    NO_CMAKE_FIND_ROOT_PATH)
  if(NOT QUORVAN_GOOGLETEST_SOURCE)
    message(FATAL_ERROR "GoogleTest is missing: run scripts/setup.sh, or set QUORVAN_GOOGLETEST_SOURCE "
                        "to a folder of GoogleTest's sources")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${QUORVAN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
include(GoogleTest)

# Test data: Windows test binaries run under Wine, which sees the host's
# root folder as drive Z:.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(QUORVAN_TEST_DATA "Z:${CMAKE_SOURCE_DIR}/tests/data")
else()
  set(QUORVAN_TEST_DATA "${CMAKE_SOURCE_DIR}/tests/data")
endif()

# quorvan_test(<name> SOURCES a.cpp ... LIBS lib ... [LABELS l ...])
# Natively each GoogleTest case becomes its own CTest test; under Wine every
# executable is one CTest test (starting Wine per case would be slow).
function(quorvan_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE QUORVAN_TEST_DATA="${QUORVAN_TEST_DATA}")
  # The helpers every test may use (scratch_folder.h).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
    if(T_LABELS)
      set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS "${T_LABELS}")
  endif()
endfunction()
