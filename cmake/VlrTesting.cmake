# Test registration: every test executable runs under Wine through the launcher, its
# tests carry the label of the source folder they test.
option(VLR_BUILD_TESTS "Build the unit tests" ON)

if(VLR_BUILD_TESTS)
  enable_testing()
  set(VLR_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix of the test run")
  set(VLR_DISPLAY_POOL "${CMAKE_BINARY_DIR}/display-pool")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
  # Each CTest run offers the window tests the slots of the display pool that is up
  # (scripts/wine-env), or one slot, the shared display, when none is. Every folder with
  # tests reads it, so a run in a sub-folder of the build shares the pool too.
  set(VLR_DISPLAY_POOL_SCRIPT ${CMAKE_BINARY_DIR}/display-pool.cmake)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/display-pool.cmake.in ${VLR_DISPLAY_POOL_SCRIPT}
                 @ONLY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
                                                      ${VLR_DISPLAY_POOL_SCRIPT})

  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  include(GoogleTest)

  # The program folder and the test sources as Windows paths (Wine's Z: drive), for tests
  # that load the built libraries or read fixtures.
  string(REPLACE "/" "\\\\" bin_win "${CMAKE_BINARY_DIR}/bin/")
  string(REPLACE "/" "\\\\" src_win "${PROJECT_SOURCE_DIR}/tests/")
  string(REPLACE "/" "\\\\" res_win "${CMAKE_BINARY_DIR}/tests/")
  set(VLR_TEST_DEFINITIONS "VLR_TEST_BIN_DIR=\"Z:${bin_win}\"" "VLR_TEST_SRC_DIR=\"Z:${src_win}\""
                           "VLR_TEST_RES_DIR=\"Z:${res_win}\"")
endif()

# vlr_add_gtest(<name> LABEL <folder> SOURCES ... [LIBS ...] [ENVIRONMENT ...]
#               [RESOURCE_LOCK ...] [TIMEOUT s] [COST n] [DISPLAY])
# DISPLAY: the tests show windows, so each takes a display and a Wine prefix of the pool to
# itself; what they share within a prefix (the spooler, the association, the installer's
# values) needs no lock of its own. COST: a long test's rough seconds, so CTest starts it early.
function(vlr_add_gtest name)
  cmake_parse_arguments(T "DISPLAY" "LABEL;TIMEOUT;COST" "SOURCES;LIBS;ENVIRONMENT;RESOURCE_LOCK"
                        ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_executable(${name} ${T_SOURCES})
  # Test programs stay out of the program folder; they find it through VLR_TEST_BIN_DIR.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                           ${CMAKE_BINARY_DIR}/tests/${T_LABEL})
  target_link_libraries(${name} PRIVATE vlr_test_support ${T_LIBS} GTest::gmock)
  target_compile_definitions(${name} PRIVATE ${VLR_TEST_DEFINITIONS})
  set(props LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
  if(T_DISPLAY)
    list(APPEND props RESOURCE_GROUPS display:1)
    get_property(included DIRECTORY PROPERTY TEST_INCLUDE_FILES)
    if(NOT VLR_DISPLAY_POOL_SCRIPT IN_LIST included)
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${VLR_DISPLAY_POOL_SCRIPT})
    endif()
  endif()
  if(T_COST)
    list(APPEND props COST ${T_COST})
  endif()
  if(T_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if(T_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props})
endfunction()

# vlr_add_folder_tests(<folder> LIBS ... [WINDOW_TIMEOUT s]): the tests of one source folder. Every
# tests/<folder>/*Test.cpp goes into <folder>_tests; the *Cp932Test.cpp files go into
# <folder>_cp932_tests, which runs in a Japanese locale (ANSI code page 932); the
# *WindowTest.cpp files go into <folder>_window_tests, which show windows and so each take a
# display of the pool (WINDOW_TIMEOUT: their time limit, 60 s unless given; WINDOW_ENVIRONMENT:
# variables of their runs).
function(vlr_add_folder_tests folder)
  cmake_parse_arguments(T "" "WINDOW_TIMEOUT" "LIBS;WINDOW_ENVIRONMENT" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB cp932 CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Cp932Test.cpp)
  file(GLOB window CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*WindowTest.cpp)
  set(plain ${all})
  if(cp932)
    list(REMOVE_ITEM plain ${cp932})
  endif()
  if(window)
    list(REMOVE_ITEM plain ${window})
  endif()
  if(plain)
    vlr_add_gtest(${folder}_tests LABEL ${folder} SOURCES ${plain} LIBS ${T_LIBS})
  endif()
  if(cp932)
    vlr_add_gtest(${folder}_cp932_tests LABEL ${folder} SOURCES ${cp932} LIBS ${T_LIBS}
                  ENVIRONMENT "LANG=ja_JP.UTF-8")
  endif()
  if(window)
    vlr_add_gtest(${folder}_window_tests LABEL ${folder} SOURCES ${window} LIBS ${T_LIBS}
                  DISPLAY TIMEOUT ${T_WINDOW_TIMEOUT} ENVIRONMENT ${T_WINDOW_ENVIRONMENT})
  endif()
endfunction()
