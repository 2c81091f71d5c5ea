# Adds every direct sub-folder of the current folder that has a CMakeLists.txt.
function(kvo_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS entries)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# kvo_add_test(NAME name [ON_X_DISPLAY] SOURCES ... LIBS ...): a GoogleTest executable whose
# tests each run in a process of their own (the ODBC driver manager caches ini look-ups
# within a process), offscreen, with a private runtime folder. ON_X_DISPLAY: each on an X
# display of its own instead (Xvfb), for what only a real X server has.
function(kvo_add_test)
  cmake_parse_arguments(T "ON_X_DISPLAY" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  if(T_ON_X_DISPLAY)
    # The discovery and every test run through the launcher (the emulator of the test runner).
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
      "/usr/bin/python3;${PROJECT_SOURCE_DIR}/tests/support/on_private_display.py")
  endif()
  # gtest_discover_tests hands PROPERTIES on as text, so the list separator must be escaped.
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen\\;KVO_TEST_BUILD_DIR=${CMAKE_BINARY_DIR}"
               TIMEOUT 120)
endfunction()

# kvo_add_test_at_dpi(<target> <dpi> [<gtest filter>]): the target's tests (those the filter
# picks) once more, each in a process started with QT_FONT_DPI, which Qt reads only at start-up.
function(kvo_add_test_at_dpi target dpi)
  set(filter "*")
  if(ARGC GREATER 2)
    set(filter "${ARGV2}")
  endif()
  gtest_discover_tests(${target}
    TEST_SUFFIX ".at${dpi}dpi"
    TEST_FILTER "${filter}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen\\;QT_FONT_DPI=${dpi}\\;KVO_TEST_BUILD_DIR=${CMAKE_BINARY_DIR}"
               TIMEOUT 120)
endfunction()

# kvo_export_only(<target> <version script>): a shared library of the program folder whose
# exports are exactly those its version script names; everything else stays hidden.
function(kvo_export_only target script)
  target_link_options(${target} PRIVATE -Wl,--version-script=${script} -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${script}
    LIBRARY_OUTPUT_DIRECTORY ${KVO_PROGRAM_DIR})
endfunction()
