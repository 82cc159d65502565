# quorvan-cli config. Native only: the command is the same code on Windows,
# where the settings library's own tests run under Wine.
if(NOT CMAKE_CROSSCOMPILING)
  set(cli_config_data ${PROJECT_SOURCE_DIR}/tests/data/settings)

  # cli_config_case(<name> <key=value>...): one run of tests/cli/config/run.cmake.
  function(cli_config_case name)
    set(defs "")
    foreach(kv ${ARGN})
      list(APPEND defs "-D${kv}")
    endforeach()
    add_test(NAME cli_config_${name}
      COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:quorvan-cli> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/config/${name}
              ${defs} -P ${CMAKE_CURRENT_SOURCE_DIR}/config/run.cmake)
    set_tests_properties(cli_config_${name} PROPERTIES LABELS cli)
  endfunction()

  # The old file of the example is migrated, printed as saved, and left alone.
  cli_config_case(prints_migrated "ARGS=config|--config|@WORK@/fendral.json"
    SEED=${cli_config_data}/v1.json SEED_AS=fendral.json RC=0
    STDOUT_FILE=${cli_config_data}/v1-repaired.json
    FILE=fendral.json FILE_IS=${cli_config_data}/v1.json)
  cli_config_case(not_json_prints_defaults "ARGS=config|--config|@WORK@/fendral.json"
    SEED=${cli_config_data}/not-json.txt SEED_AS=fendral.json RC=0
    STDOUT_FILE=${cli_config_data}/defaults.json)
  cli_config_case(save "ARGS=config|--config|@WORK@/fendral.json|--save"
    SEED=${cli_config_data}/v1.json SEED_AS=fendral.json RC=0 STDOUT_EMPTY=1
    "STDERR_REGEX=saved to .*fendral\\.json"
    FILE=fendral.json FILE_IS=${cli_config_data}/v1-repaired.json ABSENT=fendral.json.tmp)
  # A read-only file is not replaced (root included).
  cli_config_case(save_fails_keeps_file "ARGS=config|--config|@WORK@/fendral.json|--save"
    SEED=${cli_config_data}/v1.json SEED_AS=fendral.json READONLY=1 RC=1 STDOUT_EMPTY=1
    "STDERR_REGEX=cannot save.*chỉ đọc"
    FILE=fendral.json FILE_IS=${cli_config_data}/v1.json)
  # A folder at the old fixed temporary name is no obstacle any more.
  cli_config_case(save_beside_tmp_folder "ARGS=config|--config|@WORK@/fendral.json|--save"
    SEED=${cli_config_data}/v1.json SEED_AS=fendral.json TMPDIR_AS=fendral.json.tmp RC=0 STDOUT_EMPTY=1
    "STDERR_REGEX=saved to .*fendral\\.json"
    FILE=fendral.json FILE_IS=${cli_config_data}/v1-repaired.json)
  cli_config_case(missing_file "ARGS=config|--config|@WORK@/none.json" RC=2 STDOUT_EMPTY=1
    "STDERR_REGEX=cannot read settings file .*none\\.json" ABSENT=none.json)
  cli_config_case(unknown_option "ARGS=config|--verbose" RC=2 STDOUT_EMPTY=1
    "STDERR_REGEX=unknown option --verbose")
  cli_config_case(option_without_value "ARGS=config|--config" RC=2 STDOUT_EMPTY=1
    "STDERR_REGEX=--config needs a value")
  cli_config_case(help "ARGS=config|--help" RC=0 "STDOUT_REGEX=--config FILE.*--save")
endif()
