# pb_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS l ...])
# One GoogleTest executable; each TEST becomes its own CTest case.
function(pb_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT PB_TESTS)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main pthread)
  target_compile_definitions(${T_NAME} PRIVATE
    PB_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    PB_BIN_DIR="${PB_BIN_DIR}")
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # A label list does not survive the discovery script (its separators are
  # lost), so the labels travel as one joined label; ctest -L matches parts.
  string(JOIN "-" labels ${T_LABELS})
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${labels}"
    DISCOVERY_TIMEOUT 60)
endfunction()
