# Tests of "quorvan-cli preview" and "quorvan-cli blocks". Included by
# tests/cli/CMakeLists.txt, this file registers the cases; each case runs this
# same file as a script (cmake -P) that runs the command and checks what it
# writes. The settings are the golden tickets of tests/data/render/golden.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  # Natively the text backend is the one the golden rasters were made with,
  # so the PNG files must match them byte for byte.
  set(pv_exact 1)
  if(CMAKE_CROSSCOMPILING)
    set(pv_exact 0)
  endif()
  foreach(pv_case preview preview-messages preview-usage blocks blocks-empty blocks-errors)
    add_test(NAME cli_${pv_case}
      COMMAND ${CMAKE_COMMAND} -DCASE=${pv_case} -DCLI=$<TARGET_FILE:quorvan-cli>
        "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DEXACT=${pv_exact}
        -DGOLDEN=${CMAKE_SOURCE_DIR}/tests/data/render/golden -DWORK=${CMAKE_CURRENT_BINARY_DIR}/pv-${pv_case}
        -P ${CMAKE_CURRENT_LIST_FILE})
    set_tests_properties(cli_${pv_case} PROPERTIES TIMEOUT 120 LABELS cli)
    if(CMAKE_CROSSCOMPILING)
      set_tests_properties(cli_${pv_case} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
  return()
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(NOW --now 2025-03-05T09:07)

include(${CMAKE_CURRENT_LIST_DIR}/lib/script.cmake)

# run(<args>...): runs in the golden folder (the logo path in the settings is
# relative to it); sets OUT, ERR and RC.
macro(run)
  cli_run(IN ${GOLDEN} ARGS ${ARGN})
endmacro()

function(expect what got want)
  if(NOT "${got}" STREQUAL "${want}")
    message(FATAL_ERROR "${what}: got [${got}], want [${want}]\nstdout: ${OUT}\nstderr: ${ERR}")
  endif()
endfunction()

# A settings file in WORK from a golden one with one key replaced.
function(settings name from key value)
  file(READ ${GOLDEN}/${from}.json json)
  string(JSON json SET "${json}" ${key} "${value}")
  file(WRITE ${WORK}/${name}.json "${json}")
endfunction()

if(CASE STREQUAL "preview")
  foreach(name default clinic_logo_qr tuvo)
    run(preview --config ${name}.json ${NOW} -o ${WORK}/${name}.png)
    expect("status of ${name}" "${RC}" 0)
    expect("message of ${name}" "${ERR}" "")
    expect("stdout of ${name}" "${OUT}" "")
    png_size(${WORK}/${name}.png size)
    if(name STREQUAL "clinic_logo_qr")
      string(REGEX MATCH "^384x[0-9]+$" ok "${size}")
    else()
      string(REGEX MATCH "^576x[0-9]+$" ok "${size}")
    endif()
    if(NOT ok)
      message(FATAL_ERROR "preview of ${name} is ${size}")
    endif()
  endforeach()
  # --output is the long spelling of -o.
  run(preview --output=${WORK}/long.png --config default.json ${NOW})
  expect("status with --output" "${RC}" 0)
  file(READ ${WORK}/long.png a HEX)
  file(READ ${WORK}/default.png b HEX)
  expect("--output and -o write the same picture" "${a}" "${b}")

elseif(CASE STREQUAL "preview-messages")
  # A logo that cannot be read is left out and named on standard error.
  settings(nologo clinic_logo_qr logo "\"nope.png\"")
  run(preview --config ${WORK}/nologo.json ${NOW} -o ${WORK}/nologo.png)
  expect("status without the logo" "${RC}" 0)
  expect("message without the logo" "${ERR}" "không mở được file logo nope.png\n")
  if(NOT EXISTS ${WORK}/nologo.png)
    message(FATAL_ERROR "no preview without the logo")
  endif()
  # Model Sira: the byte count of its text.
  settings(sira default brand 1)
  run(preview --config ${WORK}/sira.json ${NOW} -o ${WORK}/sira.png)
  expect("status of Model Sira" "${RC}" 0)
  expect("message of Model Sira" "${ERR}" "Văn bản hãng 2: 22/48 byte\n")
  png_size(${WORK}/sira.png size)
  expect("size of the Model Sira preview" "${size}" "576x170")

elseif(CASE STREQUAL "blocks")
  foreach(name default clinic_logo_qr tuvo)
    run(blocks --config ${name}.json ${NOW} -o ${WORK}/${name})
    expect("status of ${name}" "${RC}" 0)
    foreach(part head foot)
      set(file ${WORK}/${name}-${part}.png)
      png_size(${file} size)
      if(NOT OUT MATCHES "${part} ${size} [^\n]*${name}-${part}\\.png\n")
        message(FATAL_ERROR "blocks of ${name} printed [${OUT}] for a ${part} of ${size}")
      endif()
      if(EXACT)
        file(READ ${file} got HEX)
        file(READ ${GOLDEN}/${name}-${part}.png want HEX)
        if(NOT got STREQUAL want)
          message(FATAL_ERROR "${file} differs from the golden ${name}-${part}.png")
        endif()
      endif()
    endforeach()
  endforeach()

elseif(CASE STREQUAL "blocks-empty")
  # Nothing stored: printer text and Model Sira. Old files of those names go.
  file(WRITE ${WORK}/text-head.png "old")
  settings(text default mode 1)
  run(blocks --config ${WORK}/text.json ${NOW} -o ${WORK}/text)
  expect("status of printer text" "${RC}" 0)
  expect("stdout of printer text" "${OUT}" "head empty\nfoot empty\n")
  if(EXISTS ${WORK}/text-head.png OR EXISTS ${WORK}/text-foot.png)
    message(FATAL_ERROR "a file was left for a part that is not stored")
  endif()
  settings(sira default brand 1)
  run(blocks --config ${WORK}/sira.json ${NOW} -o ${WORK}/sira)
  expect("stdout of Model Sira" "${OUT}" "head empty\nfoot empty\n")
  # Only a QR code at the end: a foot and no head.
  file(WRITE ${WORK}/qr.json [=[{"lines": [{"text": ""}, {"text": ""}, {"text": ""}, {"text": ""}],
    "label": {"text": ""}, "dateMode": 0, "qr": "HELLO", "qrPos": 1}]=])
  run(blocks --config ${WORK}/qr.json ${NOW} -o ${WORK}/qr)
  expect("status of a QR code alone" "${RC}" 0)
  expect("stdout of a QR code alone" "${OUT}" "head empty\nfoot 576x119 ${WORK}/qr-foot.png\n")

elseif(CASE STREQUAL "blocks-errors")
  settings(nologo clinic_logo_qr logo "\"nope.png\"")
  run(blocks --config ${WORK}/nologo.json ${NOW} -o ${WORK}/nologo)
  expect("status without the logo" "${RC}" 1)
  expect("message without the logo" "${ERR}" "Lỗi: không mở được file logo nope.png\n")
  if(EXISTS ${WORK}/nologo-foot.png)
    message(FATAL_ERROR "a foot was written although the upload would fail")
  endif()
  # A head too tall to store.
  file(READ ${GOLDEN}/default.json json)
  string(JSON json SET "${json}" lines
    [=[[{"text": "W", "pt": 200, "top": true}, {"text": "W", "pt": 200, "top": true},
        {"text": "W", "pt": 200, "top": true}, {"text": "W", "pt": 200, "top": true}]]=])
  file(WRITE ${WORK}/tall.json "${json}")
  run(blocks --config ${WORK}/tall.json ${NOW} -o ${WORK}/tall)
  expect("status of a tall head" "${RC}" 1)
  if(NOT ERR MATCHES "^Lỗi: phần trên số cao [0-9]+ chấm, tối đa 2304")
    message(FATAL_ERROR "message of a tall head: ${ERR}")
  endif()
  run(blocks --config default.json ${NOW} -o ${WORK}/no-such-folder/x)
  expect("status for an unwritable file" "${RC}" 1)
  if(NOT ERR MATCHES "cannot write")
    message(FATAL_ERROR "unwritable file: ${ERR}")
  endif()

elseif(CASE STREQUAL "preview-usage")
  foreach(cmd preview blocks)
    run(${cmd} --help)
    expect("status of ${cmd} --help" "${RC}" 0)
    if(NOT OUT MATCHES "^Usage: quorvan-cli ${cmd}")
      message(FATAL_ERROR "${cmd} --help printed: ${OUT}")
    endif()
    foreach(args "--config;default.json" "--config;default.json;-o" "--config;default.json;-o;a;--output;b"
        "--config;default.json;-o;a;--bogus" "--config;default.json;-o;a;--now;05/03/2025"
        "--config;no-such.json;-o;a")
      run(${cmd} ${args})
      expect("status of ${cmd} ${args}" "${RC}" 2)
      expect("stdout of ${cmd} ${args}" "${OUT}" "")
    endforeach()
  endforeach()

else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()
