cmake_minimum_required(VERSION 3.25)
# Runs quorvan-cli once and checks what it did.
#   CLI            the executable
#   ARGS           its arguments, separated by "|" (@WORK@ stands for WORK)
#   WORK           a scratch folder, emptied first
#   SEED, SEED_AS  copy the file SEED to WORK/SEED_AS before the run
#   TMPDIR_AS      create the folder WORK/TMPDIR_AS before the run
#   READONLY       make WORK/SEED_AS read-only (no write permission at all)
#   RC             the expected exit status
#   STDOUT_FILE    standard output must equal this file byte for byte
#   STDOUT_EMPTY   standard output must be empty
#   STDOUT_REGEX   standard output must match
#   STDERR_REGEX   standard error must match (and be one line)
#   FILE, FILE_IS  after the run WORK/FILE must equal the file FILE_IS
#   ABSENT         WORK/ABSENT must not exist after the run
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
if(SEED)
  configure_file("${SEED}" "${WORK}/${SEED_AS}" COPYONLY)
endif()
if(TMPDIR_AS)
  file(MAKE_DIRECTORY "${WORK}/${TMPDIR_AS}")
endif()
if(READONLY)
  file(CHMOD "${WORK}/${SEED_AS}" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
endif()

string(REPLACE "@WORK@" "${WORK}" args "${ARGS}")
string(REPLACE "|" ";" args "${args}")
execute_process(COMMAND "${CLI}" ${args}
  RESULT_VARIABLE rc ERROR_VARIABLE err
  OUTPUT_FILE "${WORK}/.stdout")
file(READ "${WORK}/.stdout" out)

set(problems "")
if(NOT rc STREQUAL RC)
  string(APPEND problems "exit status ${rc}, expected ${RC}\n")
endif()
if(STDOUT_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/.stdout" "${STDOUT_FILE}" RESULT_VARIABLE diff)
  if(diff)
    string(APPEND problems "standard output differs from ${STDOUT_FILE}\n")
  endif()
endif()
if(STDOUT_EMPTY AND NOT out STREQUAL "")
  string(APPEND problems "standard output is not empty\n")
endif()
if(STDOUT_REGEX AND NOT out MATCHES "${STDOUT_REGEX}")
  string(APPEND problems "standard output does not match ${STDOUT_REGEX}\n")
endif()
if(STDERR_REGEX)
  if(NOT err MATCHES "${STDERR_REGEX}")
    string(APPEND problems "standard error does not match ${STDERR_REGEX}\n")
  endif()
  if(NOT err MATCHES "^[^\n]*\n$")
    string(APPEND problems "standard error is not exactly one line\n")
  endif()
endif()
if(FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${FILE}" "${FILE_IS}" RESULT_VARIABLE diff)
  if(diff)
    string(APPEND problems "${FILE} differs from ${FILE_IS}\n")
  endif()
endif()
if(ABSENT AND EXISTS "${WORK}/${ABSENT}")
  string(APPEND problems "${ABSENT} was left behind\n")
endif()

if(problems)
  message(FATAL_ERROR "quorvan-cli ${ARGS}\n${problems}--- stdout:\n${out}\n--- stderr:\n${err}")
endif()
