#!/usr/bin/env bash
# Installs every Debian 12 package the project needs (build, both flavours,
# tests, benchmarks, clang 16 with libFuzzer for the fuzz targets, CUPS for
# the print-queue link and its tests, NSIS, dpkg, lintian and python3-markdown, for
# the guide's HTML, for the packages). Safe to run again: only missing
# packages are installed. The CUPS scheduler is not used: the tests start
# their own.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libstb-dev zlib1g-dev libz-mingw-w64-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 xvfb xauth x11-utils imagemagick
  zbar-tools libqrencode-dev netcat-openbsd python3
  libutf8proc-dev
  clang-16 libclang-rt-16-dev
  libcups2-dev cups-daemon cups-client cups nsis dpkg-dev lintian
  python3-markdown
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# utf8proc for the MinGW build. Debian packages the library for the native
# build only; the Windows build compiles the one source file of Debian's
# source package of the very version installed natively. apt fetches it and
# checks it against the archive's signed index, with a source list of its
# own (the system's Debian entries as deb-src), so the machine's apt
# configuration is left as it is.
utf8procDir=/usr/local/src/quorvan-utf8proc
utf8procVersion=$(dpkg-query -W -f='${Version}' libutf8proc-dev)
if [ "$(cat "$utf8procDir/DEBIAN_VERSION" 2>/dev/null)" != "$utf8procVersion" ]; then
  echo "setup: fetching the source of utf8proc $utf8procVersion for the Windows build"
  work=$(mktemp -d)
  trap '"${sudo[@]}" rm -rf "$work"' EXIT
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/dl" "$work/src" "$work/parts"
  {
    if [ -f /etc/apt/sources.list ]; then sed -n 's/^deb /deb-src /p' /etc/apt/sources.list; fi
    for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && sed -n 's/^deb /deb-src /p' "$f"; done
  } >"$work/sources.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/parts/$(basename "$f")"
  done
  apt=(apt-get -q -o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/parts"
    -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o APT::Sandbox::User=root)
  # A third-party entry without sources fails alone; the fetch below decides.
  "${sudo[@]}" "${apt[@]}" update >"$work/update.log" 2>&1 || true
  if ! (cd "$work/dl" && "${sudo[@]}" "${apt[@]}" source --download-only "utf8proc=$utf8procVersion" >"$work/source.log" 2>&1); then
    cat "$work/update.log" "$work/source.log" >&2
    echo "setup: cannot fetch the source package of utf8proc $utf8procVersion" >&2
    exit 1
  fi
  tar -xzf "$work"/dl/utf8proc_*.orig.tar.gz -C "$work/src" --strip-components=1
  echo "$utf8procVersion" >"$work/src/DEBIAN_VERSION"
  "${sudo[@]}" rm -rf "$utf8procDir"
  "${sudo[@]}" mkdir -p "$utf8procDir"
  "${sudo[@]}" cp "$work/src/utf8proc.c" "$work/src/utf8proc.h" "$work/src/utf8proc_data.c" \
    "$work/src/LICENSE.md" "$work/src/DEBIAN_VERSION" "$utf8procDir/"
fi
