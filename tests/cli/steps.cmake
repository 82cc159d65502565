# quorvan-cli steps: the programmes of the golden files, through settings files.
if(NOT CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/steps/cli_case.cmake)
  set(_cfg ${CMAKE_CURRENT_LIST_DIR}/steps)
  set(_golden ${CMAKE_SOURCE_DIR}/tests/data/ticket)
  set(_now --now|2025-03-05T09:07)

  quorvan_cli_case(steps_upload_cp1258 ARGS steps|--config|${_cfg}/pelo_text.json|${_now}
    STDOUT_FILE ${_golden}/pelo_text_cp1258.steps)
  quorvan_cli_case(steps_upload_clinic58 ARGS steps|--config|${_cfg}/clinic58.json|${_now}
    STDOUT_FILE ${_golden}/pelo_clinic58.steps)
  quorvan_cli_case(steps_test_clinic58 ARGS steps|--config|${_cfg}/clinic58.json|${_now}|--test
    STDOUT_FILE ${_golden}/pelo_clinic58_test.steps)
  quorvan_cli_case(steps_upload_sira ARGS steps|--config|${_cfg}/sira_bank.json|--now=2025-03-05T09:07
    STDOUT_FILE ${_golden}/sira_bank.steps)
  quorvan_cli_case(steps_kind_test ARGS steps|--kind-test|--config|${_cfg}/pelo_text.json|${_now}
    STDOUT_FILE ${_golden}/kind_test_cp1258.steps)
  quorvan_cli_case(steps_queue_off ARGS steps|--config|${_cfg}/pelo_text.json|--queue-off
    STDOUT "^500 1f1b160f\n$")
  quorvan_cli_case(steps_raw ARGS steps|--config|${_cfg}/clinic58.json|${_now}|--raw|@RAW@
    STDOUT "^$" RAW_FILE ${_golden}/pelo_clinic58.steps)

  # A build error: message on standard error, status 1, nothing on standard output.
  quorvan_cli_case(steps_build_error ARGS steps|--config|${_cfg}/sira_broadcast.json|${_now}
    RC 1 STDOUT "^$" STDERR "không được là 255\\.255\\.255\\.255")

  # Usage errors.
  quorvan_cli_case(steps_help ARGS steps|--help STDOUT "Usage: quorvan-cli steps")
  quorvan_cli_case(steps_two_jobs ARGS steps|--config|${_cfg}/pelo_text.json|--test|--kind-test RC 2
    STDERR "at most one")
  quorvan_cli_case(steps_bad_now ARGS steps|--config|${_cfg}/pelo_text.json|--now|05/03/2025 RC 2 STDERR "--now")
  quorvan_cli_case(steps_missing_config ARGS steps|--config|${_cfg}/no-such-file.json RC 2 STDERR "no-such-file")
  quorvan_cli_case(steps_unknown_option ARGS steps|--config|${_cfg}/pelo_text.json|--uplaod RC 2
    STDERR "unknown option --uplaod")
  # --upload names the default job, as for send.
  quorvan_cli_case(steps_upload_flag ARGS steps|--config|${_cfg}/pelo_text.json|${_now}|--upload
    STDOUT_FILE ${_golden}/pelo_text_cp1258.steps)
  quorvan_cli_case(steps_raw_unwritable ARGS steps|--config|${_cfg}/pelo_text.json|--raw|/nonexistent/dir/x.bin RC 2
    STDERR "cannot write")
endif()
