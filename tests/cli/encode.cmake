# quorvan-cli encode: standard input through the printer encodings.
if(NOT CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/steps/cli_case.cmake)
  # "Số – Đà" followed by a lone E1 byte and "A", no line end.
  set(_in ${CMAKE_SOURCE_DIR}/tests/data/text/sample.txt)
  quorvan_cli_case(encode_cp1258 ARGS encode|--kind|0 STDIN ${_in} STDOUT "^53f4ec209620d0e03f41\n$")
  quorvan_cli_case(encode_utf8 ARGS encode|--kind=1 STDIN ${_in} STDOUT "^53e1bb9120e2809320c490c3a0e141\n$")
  quorvan_cli_case(encode_plain ARGS encode|--kind|2 STDIN ${_in} STDOUT "^536f202d2044613f41\n$")
  quorvan_cli_case(encode_other_kind ARGS encode|--kind|-3 STDIN ${_in} STDOUT "^533f203f203f3f3f41\n$")
  quorvan_cli_case(encode_empty ARGS encode|--kind|0 STDOUT "^\n$")

  quorvan_cli_case(encode_help ARGS encode|--help STDOUT "Usage: quorvan-cli encode")
  quorvan_cli_case(encode_no_kind ARGS encode RC 2 STDERR "--kind")
  quorvan_cli_case(encode_bad_kind ARGS encode|--kind|x1 RC 2 STDERR "--kind wants an integer")
  quorvan_cli_case(encode_unknown_option ARGS encode|--kind|0|--hex RC 2 STDERR "unknown option --hex")
endif()
