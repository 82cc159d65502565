# shellcheck shell=sh
# Wine for the project's scripts: a quiet prefix made on first use, and the
# window program staged beside its probe. Sourced by cmake/wine-run.sh (sh)
# and by the bash scripts; it runs nothing by itself. Messages name the
# script that sourced it. The functions that only check or copy run in a
# subshell, so their variables never touch the caller's.

# need_tools TOOL...: fails, naming the first one, unless every tool is on
# the PATH.
need_tools() (
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      { echo "$(basename "$0" .sh): $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
  done
)

# wine_prefix DIR: Wine runs in the prefix DIR, quiet (WINEDEBUG=-all) and
# without offering to install Mono or Gecko, unless the caller set
# WINEDEBUG or WINEDLLOVERRIDES; the prefix is made the first time, and
# Wine has finished with it when this returns.
wine_prefix() {
  WINEPREFIX=$1
  : "${WINEDEBUG:=-all}"
  : "${WINEDLLOVERRIDES:=mscoree,mshtml=}"
  export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wine wineboot -i >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
  fi
}

# stage_window BUILD STAGE: builds quorvan.exe and quorvan-probe.exe in the
# Windows build folder BUILD (configured with the windows preset first when
# it is new) and copies both into the folder STAGE, made if missing. Fails
# when either was not built.
stage_window() (
  build=$1 stage=$2
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset windows -B "$build" || exit
  fi
  cmake --build "$build" -j2 --target quorvan quorvan-probe || exit
  exe=$(find "$build" -name quorvan.exe -path '*src/win/*' | head -n1)
  probe=$(find "$build" -name quorvan-probe.exe | head -n1)
  if [ -z "$exe" ] || [ -z "$probe" ]; then
    echo "$(basename "$0" .sh): quorvan.exe or quorvan-probe.exe was not built" >&2
    exit 1
  fi
  mkdir -p "$stage" && cp "$exe" "$stage/quorvan.exe" && cp "$probe" "$stage/quorvan-probe.exe"
)
