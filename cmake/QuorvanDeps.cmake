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
