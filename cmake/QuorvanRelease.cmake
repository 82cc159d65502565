# What makes the shipped programs: their version resource on Windows, and
# the release link that keeps them small.

# Every function in a section of its own, so that the linker drops whatever
# nothing calls (the window program is held to 2 MB stripped:
# tests/package/check_packages.py measures it). GCC builds only: the linux
# and windows presets. Objects get sections of their own only on ELF: for
# PE, GCC puts zero-filled objects into .data$ sections, which take room in
# the file (the renderer's 64 KB table would).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options("$<$<CONFIG:Release>:-ffunction-sections>")
  if(NOT WIN32)
    add_compile_options("$<$<CONFIG:Release>:-fdata-sections>")
  endif()
  add_link_options("$<$<CONFIG:Release>:LINKER:--gc-sections>")
endif()

# The same sources give the same bytes: a PE file gets no link-time stamp
# (MinGW's ld writes the time by default). scripts/package.sh checks that no
# program holds the path of the tree or of its build folder, and
# tests/package/check_packages.py compares two packages built in different
# folders. (The compiler gets no -ffile-prefix-map: its absolute path would
# keep ccache from sharing objects between checkouts, and a release build
# writes no path today.)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND WIN32)
  add_link_options("$<$<CONFIG:Release>:LINKER:--no-insert-timestamp>")
endif()

# quorvan_version_resource(<target> <description>): the Windows version
# resource (product and file version from project(VERSION)) of an executable.
function(quorvan_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(QV_RC_NAME ${target})
  set(QV_RC_DESCRIPTION "${description}")
  set(rc ${PROJECT_BINARY_DIR}/generated/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

# quorvan_link_map(<target>): the linker writes a map of the program next to
# it (PROGRAM.map: quorvan-cli.map, quorvan-cli.exe.map): every object,
# archive member and shared library that went in. scripts/notices.py reads
# it to name the third-party code inside.
function(quorvan_link_map target)
  get_target_property(dir ${target} BINARY_DIR)
  target_link_options(${target} PRIVATE "LINKER:-Map=${dir}/${target}${CMAKE_EXECUTABLE_SUFFIX}.map")
endfunction()
