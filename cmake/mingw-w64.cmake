# Cross build for Windows x86-64 with Debian's MinGW-w64 (posix thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORVAN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORVAN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVAN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVAN_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVAN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The executables must need no DLL that Windows does not ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test executables run under Wine (see wine-run.sh for the prefix it uses).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
