# The designs shipped in examples/: each one loads as written (no warning,
# no key ignored or repaired), previews without a message (a logo that
# cannot be read would name itself; Model Sira's byte count is the one
# message allowed, within its 48 bytes), and gives an upload's steps.
# Included by tests/cli/CMakeLists.txt; the test runs this same file as a
# script (cmake -P) over every file in examples/ at the time it runs. The
# commands run in a folder of their own, away from the designs: a design's
# logo path (logos/…) leads from the design's own folder, wherever the
# program is started.
# Under Wine only the preview runs (PREVIEW_ONLY): what differs there is
# the text backend and the file names, and each start of Wine takes seconds;
# loading and the programmes are the same code as natively.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_test(NAME cli_examples
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:quorvan-cli> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
      "-DPREVIEW_ONLY=${CMAKE_CROSSCOMPILING}" -DROOT=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/examples
      -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(cli_examples PROPERTIES TIMEOUT 300 LABELS cli)
  if(CMAKE_CROSSCOMPILING)
    set_tests_properties(cli_examples PROPERTIES RUN_SERIAL TRUE)
  endif()
  return()
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(NOW --now 2026-03-02T07:30)
# The six ready-made designs and the settings of the demo.
set(AT_LEAST 7)

include(${CMAKE_CURRENT_LIST_DIR}/lib/script.cmake)

# run(<args>...): quorvan-cli in the work folder, which holds no logos.
macro(run)
  cli_run(IN ${WORK} ARGS ${ARGN})
endmacro()

# Every failure is collected, so that one run names them all.
function(failed what)
  set_property(GLOBAL APPEND_STRING PROPERTY example_failures "\n  ${what}")
endfunction()

# Every key of the file stands in the settings as loaded, with the same
# value: a misspelt key would be ignored, a value out of range repaired,
# both silently.
function(check_loaded name file_json loaded_json)
  string(JSON n LENGTH "${file_json}")
  math(EXPR last "${n} - 1")
  foreach(i RANGE ${last})
    string(JSON key MEMBER "${file_json}" ${i})
    string(JSON want GET "${file_json}" ${key})
    string(JSON got ERROR_VARIABLE missing GET "${loaded_json}" ${key})
    if(missing)
      failed("${name}: key \"${key}\" is not a settings key")
      continue()
    endif()
    string(JSON type TYPE "${file_json}" ${key})
    string(JSON loaded_type TYPE "${loaded_json}" ${key})
    if(type STREQUAL "OBJECT" OR type STREQUAL "ARRAY")
      string(JSON same EQUAL "${want}" "${got}")
      if(NOT same)
        failed("${name}: \"${key}\" changes once loaded (a key inside ignored or a value repaired)")
      endif()
    elseif(NOT type STREQUAL loaded_type OR NOT want STREQUAL got)
      failed("${name}: \"${key}\" is ${want} in the file but ${got} once loaded")
    endif()
  endforeach()
endfunction()

# value_of(JSON KEY DEFAULT VAR): the key's value, or DEFAULT where the file
# leaves the key out (the settings' default then stands).
function(value_of json key default var)
  string(JSON value ERROR_VARIABLE missing GET "${json}" ${key})
  if(missing)
    set(value "${default}")
  endif()
  set(${var} "${value}" PARENT_SCOPE)
endfunction()

function(check_design path)
  get_filename_component(name ${path} NAME_WE)
  get_filename_component(folder ${path} DIRECTORY)
  file(READ ${path} text)

  if(PREVIEW_ONLY)
    set(loaded "${text}")
  else()
    run(config --config ${path})
    if(NOT RC EQUAL 0 OR NOT ERR STREQUAL "")
      failed("${name}: config exits ${RC} and says [${ERR}]")
      return()
    endif()
    set(loaded "${OUT}")
    check_loaded(${name} "${text}" "${loaded}")
  endif()

  # A logo travels with the designs: a path relative to the design's folder,
  # to a file that is there.
  value_of("${loaded}" logo "" logo)
  if(NOT logo STREQUAL "")
    if(IS_ABSOLUTE "${logo}" OR logo MATCHES "^[A-Za-z]:" OR logo MATCHES "\\\\")
      failed("${name}: logo path ${logo} is not a relative path with forward slashes")
    elseif(NOT EXISTS ${folder}/${logo})
      failed("${name}: logo ${logo} is missing beside the design")
    endif()
  endif()

  run(preview --config ${path} ${NOW} -o ${WORK}/${name}.png)
  value_of("${loaded}" brand 0 brand)
  value_of("${loaded}" paper 576 paper)
  set(allowed "")
  if(brand EQUAL 1)
    set(allowed "^Văn bản hãng 2: ([0-9]+)/48 byte\n$")
  endif()
  if(NOT RC EQUAL 0)
    failed("${name}: preview exits ${RC}: ${ERR}")
  elseif(NOT ERR STREQUAL "" AND (allowed STREQUAL "" OR NOT ERR MATCHES "${allowed}"))
    failed("${name}: the preview says [${ERR}]")
  else()
    png_size(${WORK}/${name}.png size)
    if(NOT size MATCHES "^${paper}x")
      failed("${name}: preview of ${size} dots on paper ${paper} dots wide")
    endif()
  endif()

  if(NOT PREVIEW_ONLY)
    run(steps --upload --config ${path} ${NOW})
    if(NOT RC EQUAL 0 OR OUT STREQUAL "")
      failed("${name}: no upload can be built (exit ${RC}): ${ERR}")
    endif()
  endif()
endfunction()

file(GLOB designs ${ROOT}/examples/*.json)
list(LENGTH designs count)
if(count LESS AT_LEAST)
  message(FATAL_ERROR "${count} designs in ${ROOT}/examples, at least ${AT_LEAST} expected")
endif()
foreach(design ${designs})
  check_design(${design})
endforeach()
get_property(failures GLOBAL PROPERTY example_failures)
if(failures)
  message(FATAL_ERROR "examples:${failures}")
endif()
message(STATUS "${count} designs checked")
