# Tests of "quorvan-cli qr". Included by tests/cli/CMakeLists.txt, this file
# registers the cases; each case runs this same file as a script (cmake -P)
# that feeds standard input to the command and checks what comes out.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  # zbarimg, a native program, reads the PNG back in the native build.
  find_program(QUORVAN_ZBARIMG zbarimg)
  set(qr_zbar "")
  if(QUORVAN_ZBARIMG AND NOT CMAKE_CROSSCOMPILING)
    set(qr_zbar ${QUORVAN_ZBARIMG})
  endif()
  foreach(qr_case rows png too-long usage)
    add_test(NAME cli_qr_${qr_case}
      COMMAND ${CMAKE_COMMAND} -DCASE=${qr_case} -DCLI=$<TARGET_FILE:quorvan-cli>
        "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" "-DZBARIMG=${qr_zbar}"
        -DDATA=${CMAKE_SOURCE_DIR}/tests/data/qr -DWORK=${CMAKE_CURRENT_BINARY_DIR}/qr-${qr_case}
        -P ${CMAKE_CURRENT_LIST_FILE})
    set_tests_properties(cli_qr_${qr_case} PROPERTIES TIMEOUT 120 LABELS cli)
    if(CMAKE_CROSSCOMPILING)
      set_tests_properties(cli_qr_${qr_case} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
  return()
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/lib/script.cmake)

# run(<input file> <args>...): sets OUT, ERR and RC.
macro(run input)
  cli_run(INPUT ${input} ARGS qr ${ARGN})
endmacro()

function(expect what got want)
  if(NOT "${got}" STREQUAL "${want}")
    message(FATAL_ERROR "${what}: got [${got}], want [${want}]\nstderr: ${ERR}")
  endif()
endfunction()

file(WRITE ${WORK}/empty.bin "")

if(CASE STREQUAL "rows")
  # Bytes a text-mode reader would alter: CR LF, Ctrl-Z, NUL, 0xFF.
  run(${DATA}/ticket.bin)
  expect("status" "${RC}" 0)
  file(READ ${DATA}/ticket.rows want)
  expect("rows" "${OUT}" "${want}")
  # The empty input is a version-1 symbol.
  run(${WORK}/empty.bin)
  expect("status of empty input" "${RC}" 0)
  string(REGEX MATCHALL "[01]+\n" lines "${OUT}")
  list(LENGTH lines n)
  expect("rows of empty input" "${n}" 21)
  string(LENGTH "${OUT}" len)
  expect("characters of empty input" "${len}" 462)

elseif(CASE STREQUAL "png")
  run(${DATA}/ticket.bin --png ${WORK}/ticket.png --scale 3)
  expect("status" "${RC}" 0)
  expect("stdout" "${OUT}" "")
  # Width and height from the PNG header: (25 modules + 2 × 4 quiet) × 3.
  file(READ ${WORK}/ticket.png header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 magic)
  string(SUBSTRING "${header}" 32 16 dims)
  expect("PNG signature" "${magic}" "89504e470d0a1a0a")
  expect("PNG size" "${dims}" "0000006300000063")
  if(ZBARIMG)
    execute_process(COMMAND ${ZBARIMG} --raw -q -Sbinary ${WORK}/ticket.png
      OUTPUT_FILE ${WORK}/decoded.bin RESULT_VARIABLE zrc ERROR_QUIET)
    expect("zbarimg status" "${zrc}" 0)
    file(READ ${WORK}/decoded.bin got HEX)
    file(READ ${DATA}/ticket.bin want HEX)
    expect("decoded bytes" "${got}" "${want}")
  endif()
  run(${DATA}/ticket.bin --png ${WORK}/no-such-folder/x.png)
  expect("status for an unwritable file" "${RC}" 1)

elseif(CASE STREQUAL "too-long")
  string(REPEAT "a" 2332 long)
  file(WRITE ${WORK}/long.bin "${long}")
  run(${WORK}/long.bin)
  expect("status" "${RC}" 1)
  expect("stdout" "${OUT}" "")
  expect("stderr" "${ERR}" "quorvan-cli qr: nội dung mã QR quá dài (2332 byte, tối đa 2331)\n")
  run(${WORK}/long.bin --png ${WORK}/long.png)
  expect("status with --png" "${RC}" 1)
  if(EXISTS ${WORK}/long.png)
    message(FATAL_ERROR "a PNG was written for data that does not fit")
  endif()

elseif(CASE STREQUAL "usage")
  foreach(args "--scale;0;--png;x.png" "--scale;65;--png;x.png" "--scale;3x;--png;x.png" "--scale;2" "--bogus")
    run(${WORK}/empty.bin ${args})
    expect("status for ${args}" "${RC}" 2)
    expect("stdout for ${args}" "${OUT}" "")
  endforeach()
  run(${WORK}/empty.bin --help)
  expect("status of --help" "${RC}" 0)
  if(NOT OUT MATCHES "^Usage: quorvan-cli qr")
    message(FATAL_ERROR "--help printed: ${OUT}")
  endif()

else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()
