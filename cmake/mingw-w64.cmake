# Cross build for Windows x86-64 with Debian's MinGW-w64 (posix thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORVAN_MINGW x86_64-w64-mingw32)

# The posix flavour of the compilers, by their own names: with the win32
# thread model (which the plain x86_64-w64-mingw32-g++ may be) GCC has no
# std::thread or std::mutex, which the jobs and the link rely on. A missing
# tool stops the configuration here, naming the package that has it.
function(quorvan_mingw_tool var name package)
  find_program(${var} ${QUORVAN_MINGW}-${name})
  if(NOT ${var})
    message(FATAL_ERROR "The Windows build needs MinGW-w64 with the posix thread model, and "
                        "${QUORVAN_MINGW}-${name} is not on the PATH: install the Debian package "
                        "${package} (scripts/setup.sh installs everything the build needs).")
  endif()
endfunction()
quorvan_mingw_tool(QUORVAN_MINGW_CC gcc-posix gcc-mingw-w64-x86-64-posix)
quorvan_mingw_tool(QUORVAN_MINGW_CXX g++-posix g++-mingw-w64-x86-64-posix)
quorvan_mingw_tool(QUORVAN_MINGW_RC windres binutils-mingw-w64-x86-64)
set(CMAKE_C_COMPILER ${QUORVAN_MINGW_CC})
set(CMAKE_CXX_COMPILER ${QUORVAN_MINGW_CXX})
set(CMAKE_RC_COMPILER ${QUORVAN_MINGW_RC})

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVAN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The executables must need no DLL that Windows does not ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test executables run under Wine (see wine-run.sh for the prefix it uses).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
