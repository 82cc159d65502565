# Third-party headers that Debian installs under /usr/include are exposed
# through a private include folder of symlinks, so the MinGW cross build can
# use the same header-only libraries without seeing the host's C headers.
set(QUORVAN_SYSDEPS ${CMAKE_BINARY_DIR}/sysdeps)
file(MAKE_DIRECTORY ${QUORVAN_SYSDEPS})
foreach(dep nlohmann stb)
  if(NOT EXISTS /usr/include/${dep})
    message(FATAL_ERROR "/usr/include/${dep} is missing: run scripts/setup.sh")
  endif()
  if(NOT EXISTS ${QUORVAN_SYSDEPS}/${dep})
    file(CREATE_LINK /usr/include/${dep} ${QUORVAN_SYSDEPS}/${dep} SYMBOLIC)
  endif()
endforeach()

add_library(quorvan_sysdeps INTERFACE)
target_include_directories(quorvan_sysdeps SYSTEM INTERFACE ${QUORVAN_SYSDEPS})

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
endif()

# utf8proc composes decomposed text (NFC). Natively it is Debian's library;
# Debian has no MinGW build of it, so the Windows build compiles the one
# source file of Debian's source package of the same version, which
# scripts/setup.sh fetches (through apt) into QUORVAN_UTF8PROC_SOURCE.
if(WIN32)
  set(QUORVAN_UTF8PROC_SOURCE /usr/local/src/quorvan-utf8proc CACHE PATH "utf8proc sources for the MinGW build")
  if(NOT EXISTS ${QUORVAN_UTF8PROC_SOURCE}/utf8proc.c)
    message(FATAL_ERROR "${QUORVAN_UTF8PROC_SOURCE}/utf8proc.c is missing: run scripts/setup.sh")
  endif()
  add_library(quorvan_utf8proc STATIC ${QUORVAN_UTF8PROC_SOURCE}/utf8proc.c)
  set_target_properties(quorvan_utf8proc PROPERTIES C_STANDARD 99)
  target_compile_options(quorvan_utf8proc PRIVATE -w)
  target_compile_definitions(quorvan_utf8proc PUBLIC UTF8PROC_STATIC)
  target_include_directories(quorvan_utf8proc SYSTEM PUBLIC ${QUORVAN_UTF8PROC_SOURCE})
else()
  pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
  add_library(quorvan_utf8proc INTERFACE)
  target_link_libraries(quorvan_utf8proc INTERFACE PkgConfig::UTF8PROC)
endif()
