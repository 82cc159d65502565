#!/bin/sh
# Runs a Windows executable under wine64 with a quiet, private prefix.
# WINEPREFIX may be set by the caller; otherwise one prefix per user is shared.
# shellcheck source=scripts/lib/wine.sh
. "$(dirname "$0")/../scripts/lib/wine.sh"
wine_prefix "${WINEPREFIX:-${HOME:-/tmp}/.cache/quorvan-wine}"
exec wine "$@"
