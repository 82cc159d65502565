# Helpers of the quorvan-cli test scripts (each a cmake -P run): the
# command run as a user runs it, under Wine through EMULATOR in the Windows
# build, and the size a PNG file's header gives. The including script sets
# CLI and EMULATOR.

# cli_run([IN DIR] [INPUT FILE] ARGS <args>...): runs quorvan-cli with the
# arguments, in DIR and with FILE as standard input when given; sets OUT,
# ERR (carriage returns dropped) and RC in the caller's scope.
function(cli_run)
  cmake_parse_arguments(R "" "IN;INPUT" "ARGS" ${ARGN})
  set(where "")
  if(R_IN)
    set(where WORKING_DIRECTORY ${R_IN})
  endif()
  if(R_INPUT)
    list(APPEND where INPUT_FILE ${R_INPUT})
  endif()
  execute_process(COMMAND ${EMULATOR} ${CLI} ${R_ARGS} ${where}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(REPLACE "\r" "" out "${out}")
  string(REPLACE "\r" "" err "${err}")
  set(OUT "${out}" PARENT_SCOPE)
  set(ERR "${err}" PARENT_SCOPE)
  set(RC "${rc}" PARENT_SCOPE)
endfunction()

# png_size(FILE VAR): the width and height in FILE's header as "WxH"; a file
# that is not a PNG stops the script.
function(png_size file var)
  file(READ ${file} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 magic)
  if(NOT magic STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${file} is not a PNG file")
  endif()
  string(SUBSTRING "${header}" 32 8 w)
  string(SUBSTRING "${header}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${var} "${w}x${h}" PARENT_SCOPE)
endfunction()
