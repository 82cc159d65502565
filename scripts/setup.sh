#!/usr/bin/env bash
# Installs every Debian 12 package the project needs (build, both flavours,
# tests, benchmarks, clang 16 with libFuzzer for the fuzz targets, CUPS for
# the print-queue link and its tests, NSIS and dpkg for the packages). Safe
# to run again: only missing packages are installed. The CUPS scheduler is
# not used: the tests start their own.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libstb-dev zlib1g-dev libz-mingw-w64-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 xvfb xauth x11-utils imagemagick
  zbar-tools libqrencode-dev netcat-openbsd python3
  clang-16 libclang-rt-16-dev
  libcups2-dev cups-daemon cups-client cups nsis dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
