# quorvan_cli_case(<name> ARGS a|b|c [STDIN file] [RC n] [STDOUT_FILE file]
#                  [STDOUT regex] [STDERR regex] [RAW_FILE file])
# One run of quorvan-cli, checked by check.cmake. Arguments are separated
# by "|" so that they pass through add_test unchanged.
include_guard(GLOBAL)
set(QUORVAN_CLI_CHECK ${CMAKE_CURRENT_LIST_DIR}/check.cmake)

function(quorvan_cli_case name)
  cmake_parse_arguments(C "" "ARGS;STDIN;RC;STDOUT_FILE;STDOUT;STDERR;RAW_FILE" "" ${ARGN})
  if(NOT DEFINED C_RC)
    set(C_RC 0)
  endif()
  add_test(NAME cli_${name}
    COMMAND ${CMAKE_COMMAND}
      -DCLI=$<TARGET_FILE:quorvan-cli>
      "-DARGS=${C_ARGS}" "-DSTDIN=${C_STDIN}" "-DRC=${C_RC}"
      "-DSTDOUT_FILE=${C_STDOUT_FILE}" "-DSTDOUT=${C_STDOUT}" "-DSTDERR=${C_STDERR}"
      "-DRAW_FILE=${C_RAW_FILE}" "-DWORK=${CMAKE_CURRENT_BINARY_DIR}/cli_${name}"
      -P ${QUORVAN_CLI_CHECK})
  set_tests_properties(cli_${name} PROPERTIES LABELS cli TIMEOUT 60)
endfunction()
