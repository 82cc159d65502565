# The printers of quorvan-cli send: --host and --config grouping, the
# bounded parallel run (both flavours).
quorvan_test(test_cli_printers SOURCES ${CMAKE_CURRENT_LIST_DIR}/printers_test.cpp LIBS quorvan_cli_lib)
