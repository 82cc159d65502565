#!/bin/sh
# Runs a Windows executable under wine64 with a quiet, private prefix.
# WINEPREFIX may be set by the caller; otherwise one prefix per user is shared.
: "${WINEPREFIX:=${HOME:-/tmp}/.cache/quorvan-wine}"
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree,mshtml=}"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wine wineboot -i >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
fi
exec wine "$@"
