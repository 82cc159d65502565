# The libraries the build takes from the system, each looked for as CMake
# looks for packages (in CMAKE_PREFIX_PATH, then the system's prefixes):
# through the CMake package it installs where it has one (nlohmann_json
# here, GTest in QuorvanTesting.cmake, benchmark in bench/), else through a
# find module: CMake's own (ZLIB, Freetype, Fontconfig, Cups), ours
# (cmake/FindStb.cmake), or pkg-config (utf8proc). What each found is a
# cache variable, which can be set to point the build elsewhere. Nothing is
# downloaded.

# Header-only libraries hold no machine code: the cross build may take them
# from the build machine (after looking in its own root).
if(CMAKE_CROSSCOMPILING)
  set(QUORVAN_ALSO_HOST CMAKE_FIND_ROOT_PATH_BOTH)
endif()
find_package(nlohmann_json 3.2 CONFIG REQUIRED ${QUORVAN_ALSO_HOST})
find_package(Stb REQUIRED)

# quorvan_sysdeps: the header-only libraries.
add_library(quorvan_sysdeps INTERFACE)
if(CMAKE_CROSSCOMPILING)
  # Their folder (/usr/include on Debian) also holds the build machine's C
  # headers, which the cross compiler must not see: each library's own
  # folder is exposed through a private include folder of symbolic links.
  set(QUORVAN_SYSDEPS ${CMAKE_BINARY_DIR}/sysdeps)
  file(MAKE_DIRECTORY ${QUORVAN_SYSDEPS})
  get_target_property(json_include nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
  list(GET json_include 0 json_include)
  foreach(link IN ITEMS "nlohmann=${json_include}" "stb=${Stb_INCLUDE_DIR}")
    string(REPLACE "=" ";" link "${link}")
    list(GET link 0 name)
    list(GET link 1 folder)
    if(NOT IS_DIRECTORY ${folder}/${name})
      message(FATAL_ERROR "${folder}/${name} is missing: run scripts/setup.sh")
    endif()
    file(CREATE_LINK ${folder}/${name} ${QUORVAN_SYSDEPS}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(quorvan_sysdeps SYSTEM INTERFACE ${QUORVAN_SYSDEPS})
else()
  target_link_libraries(quorvan_sysdeps INTERFACE nlohmann_json::nlohmann_json Stb::Stb)
endif()

if(NOT WIN32)
  find_package(Freetype REQUIRED)
  find_package(Fontconfig REQUIRED)
endif()

# utf8proc composes decomposed text (NFC). Natively it is the system's
# library (pkg-config's libutf8proc; Debian ships no CMake package for it).
# Debian has no MinGW build of it, so the Windows build compiles the one
# source file of Debian's source package of the same version, which
# scripts/setup.sh fetches (through apt) into QUORVAN_UTF8PROC_SOURCE.
if(WIN32)
  find_path(QUORVAN_UTF8PROC_SOURCE NAMES utf8proc.c HINTS /usr/local/src/quorvan-utf8proc
    DOC "utf8proc sources for the MinGW build" NO_CMAKE_FIND_ROOT_PATH)
  if(NOT QUORVAN_UTF8PROC_SOURCE)
    message(FATAL_ERROR "utf8proc.c is missing: run scripts/setup.sh, or set QUORVAN_UTF8PROC_SOURCE "
                        "to a folder of utf8proc's sources")
  endif()
  add_library(quorvan_utf8proc STATIC ${QUORVAN_UTF8PROC_SOURCE}/utf8proc.c)
  set_target_properties(quorvan_utf8proc PROPERTIES C_STANDARD 99)
  target_compile_options(quorvan_utf8proc PRIVATE -w)
  target_compile_definitions(quorvan_utf8proc PUBLIC UTF8PROC_STATIC)
  target_include_directories(quorvan_utf8proc SYSTEM PUBLIC ${QUORVAN_UTF8PROC_SOURCE})
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
  add_library(quorvan_utf8proc INTERFACE)
  target_link_libraries(quorvan_utf8proc INTERFACE PkgConfig::UTF8PROC)
endif()
