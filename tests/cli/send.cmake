# quorvan-cli send against a printer stand-in on loopback (native only; the
# link itself is tested under Wine by tests/link). Each case is one entry of
# the table in send/run_send.py.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  set(cli_send_cases
    upload_default edits_during_send_kept damaged_during_send_kept queue_off_sira queue_off_tuvo stdout_full threads_cannot_start
    upload_records_the_date test_ticket kind_test
    upload_fails_midway refused spool_without_printer print_queue_unreachable
    host_overrides_link host_port_from_file many_with_unreadable_file
    model_not_chosen build_error two_jobs bad_now no_config unreadable_config
    bad_host host_without_config printer_twice bad_parallel
    one_printer_as_127_1 one_printer_as_localhost one_printer_as_2130706433 one_printer_as_0x7f_0_0_1
    one_printer_as_127_000_000_001
    no_journal journal_unwritable journal_per_printer)
  foreach(case ${cli_send_cases})
    add_test(NAME cli_send_${case}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/send/run_send.py
              $<TARGET_FILE:quorvan-cli> ${CMAKE_CURRENT_BINARY_DIR}/send/${case} ${case})
    set_tests_properties(cli_send_${case} PROPERTIES LABELS cli TIMEOUT 60)
  endforeach()
endif()
