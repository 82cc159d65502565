# quorvan-cli on hostile and unusual input (tests/cli/hostile/run.sh), and
# parallel saves of one settings file (tests/cli/hostile/concurrent_save.sh).
# Native only: FIFOs, /dev/full, file-size limits and parallel processes.
if(NOT CMAKE_CROSSCOMPILING)
  foreach(hostile_case damaged_config special_config unreadable_config no_probe_with_config qr_endless_input
                       encode_endless_input outputs_full_device outputs_disk_full stdout_full
                       steps_raw_disk_full logo_fifo)
    add_test(NAME cli_hostile_${hostile_case}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/hostile/run.sh ${hostile_case} $<TARGET_FILE:quorvan-cli>
              ${CMAKE_CURRENT_BINARY_DIR}/hostile/${hostile_case})
    set_tests_properties(cli_hostile_${hostile_case} PROPERTIES TIMEOUT 120 LABELS cli)
  endforeach()
endif()
if(NOT CMAKE_CROSSCOMPILING)
  # 4 × 30 rounds take about five seconds on a busy two-core machine (4 × 200,
  # run by hand: about 33 s).
  add_test(NAME cli_hostile_concurrent_save
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/hostile/concurrent_save.sh 30 $<TARGET_FILE:quorvan-cli>
            ${CMAKE_CURRENT_BINARY_DIR}/hostile/concurrent_save)
  set_tests_properties(cli_hostile_concurrent_save PROPERTIES TIMEOUT 300 LABELS cli)
endif()
