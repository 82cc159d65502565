#!/usr/bin/env bash
# Builds the release packages into build/package/ from the Release builds of
# the linux and windows presets (built here when missing or out of date):
#   quorvan-VERSION-windows-x64.zip   the three Windows programs, README.md,
#                                     LICENSE.txt, THIRD-PARTY-NOTICES.txt,
#                                     "đọc trước.txt", the guide
#                                     huong-dan.html, examples/ (the designs,
#                                     their logos, fendral.json)
#   quorvan-VERSION-setup.exe         per-user NSIS installer of the same,
#                                     showing the licence
#   quorvan_VERSION_amd64.deb         quorvan-cli and quorvan-printer, their
#                                     man pages, the daily re-upload timer,
#                                     the guide and examples/ as documents,
#                                     the copyright file and the changelog
#   SHA256SUMS                        the checksum of each package
# With --deb-only, the .deb alone (and only its programs are built).
#
# The programs are stripped copies of the build's outputs; VERSION is the
# project(VERSION) of CMakeLists.txt. The notices of the third-party code in
# the programs are written by scripts/notices.py from what was linked in.
# One commit gives the same bytes wherever and whenever it is packaged:
# every file in the archives has the time SOURCE_DATE_EPOCH (the commit's
# time, unless set), fixed modes and a fixed order, and a program holding
# the path of this tree stops the script. tests/package/check_packages.py
# checks what comes out.
set -euo pipefail
umask 022
cd "$(dirname "$0")/.."
debOnly=false
case "${1:-}" in
  --deb-only) debOnly=true ;;
  "") ;;
  *) echo "usage: scripts/package.sh [--deb-only]" >&2; exit 2 ;;
esac
scripts/setup.sh

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    { echo "package.sh: not a git checkout: set SOURCE_DATE_EPOCH (seconds since 1970)" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH

presets=(linux)
$debOnly || presets+=(windows)
for preset in "${presets[@]}"; do
  [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
done
cmake --build --preset linux --target quorvan-cli quorvan-printer
$debOnly || cmake --build --preset windows --target quorvan quorvan-cli quorvan-printer

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/linux/CMakeCache.txt)
[ -n "$version" ] || { echo "package.sh: no project version in build/linux" >&2; exit 1; }
changed=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
[ "$changed" = "$version" ] || {
  echo "package.sh: the latest entry of packaging/debian/changelog is $changed, the project is at $version:" \
    "add an entry for $version" >&2
  exit 1
}
out=build/package
rm -rf "$out"
mkdir -p "$out"

# A text for Windows: Windows line ends, and with --bom a byte-order mark,
# so that every Notepad shows it as UTF-8.
windowsText() {
  if [ "${1:-}" = --bom ]; then printf '\xef\xbb\xbf'; shift; fi
  sed 's/$/\r/' "$1"
}

# The Vietnamese guide as one HTML file, and the ready-made designs with
# their logos (as the designs name them: examples/logos/...), into DIR.
shipGuideAndDesigns() {
  install -d -m 755 "$1/examples/logos"
  install -m 644 examples/*.json "$1/examples/"
  install -m 644 examples/logos/*.png "$1/examples/logos/"
  # Debian's interpreter: python3-markdown serves it.
  /usr/bin/python3 scripts/guide-html.py docs/huong-dan.md "$1/huong-dan.html"
  chmod 644 "$1/huong-dan.html"
}

# The shipped programs must not depend on where the tree was built.
noBuildPath() {
  local f p
  for f; do
    for p in "$PWD" "$(pwd -P)"; do
      if grep -qaF "$p" "$f"; then
        echo "package.sh: $f holds the path $p: it would differ when built elsewhere" >&2
        exit 1
      fi
    done
  done
}

# Fixed modes and times for everything an archive takes from a stage.
normalise() {
  find "$1" -type d -exec chmod 755 {} +
  find "$1" -type f -exec chmod 644 {} +
  shift
  [ $# -eq 0 ] || chmod 755 "$@"
}
stamp() {
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

windowsPackages() {
  echo "== Windows: zip"
  local win=$out/stage-windows texts=$out/stage-texts exe
  mkdir -p "$win/examples" "$texts"
  # strip stamps a PE file with SOURCE_DATE_EPOCH (without it, the time).
  for exe in src/win/quorvan.exe src/cli/quorvan-cli.exe tools/printer/quorvan-printer.exe; do
    x86_64-w64-mingw32-strip -o "$win/$(basename "$exe")" "build/windows/$exe"
  done
  noBuildPath "$win"/*.exe
  cp README.md "$win/README.md"
  windowsText LICENSE >"$win/LICENSE.txt"
  scripts/notices.py text build/windows src/win/quorvan.exe src/cli/quorvan-cli.exe \
    tools/printer/quorvan-printer.exe -o "$texts/notices.txt"
  windowsText --bom "$texts/notices.txt" >"$win/THIRD-PARTY-NOTICES.txt"
  sed "s/@VERSION@/$version/" packaging/doc-truoc.txt >"$texts/doc-truoc.txt"
  windowsText --bom "$texts/doc-truoc.txt" >"$win/đọc trước.txt"
  shipGuideAndDesigns "$win"
  normalise "$win" "$win"/*.exe
  stamp "$win"
  zipStage "$win" "$out/quorvan-$version-windows-x64.zip"
  packages+=("quorvan-$version-windows-x64.zip")

  echo "== Windows: installer"
  makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$PWD/$win" \
    -DOUTFILE="$PWD/$out/quorvan-$version-setup.exe" -DICON="$PWD/build/windows/src/win/quorvan.ico" \
    packaging/windows/quorvan.nsi
  packages+=("quorvan-$version-setup.exe")
}

# A zip of a stage: names in sorted order, each with the stage's mode and
# the time SOURCE_DATE_EPOCH (in UTC; a zip cannot hold a time before 1980).
zipStage() {
  python3 - "$1" "$2" <<'EOF'
import os, sys, time, zipfile
stage, target = sys.argv[1:3]
when = max(time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6], (1980, 1, 1, 0, 0, 0))
paths = sorted(os.path.relpath(os.path.join(root, name), stage)
               for root, _, files in os.walk(stage) for name in files)
with zipfile.ZipFile(target, "w") as z:
    for rel in paths:
        info = zipfile.ZipInfo(rel, date_time=when)
        info.external_attr = (os.stat(os.path.join(stage, rel)).st_mode & 0xFFFF) << 16
        with open(os.path.join(stage, rel), "rb") as f:
            z.writestr(info, f.read(), compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
EOF
}

debPackage() {
  echo "== Debian package"
  local deb=$out/stage-deb exe page doc=$out/stage-deb/usr/share/doc/quorvan
  install -d "$deb/DEBIAN" "$deb/usr/bin" "$deb/usr/share/man/man1" "$deb/usr/lib/systemd/user" \
    "$doc/examples"
  # Without the compiler's notes (.comment), as Debian's tools strip.
  for exe in src/cli/quorvan-cli tools/printer/quorvan-printer; do
    strip --remove-section=.comment --remove-section=.note -o "$deb/usr/bin/$(basename "$exe")" "build/linux/$exe"
  done
  noBuildPath "$deb"/usr/bin/*
  for page in quorvan-cli quorvan-printer; do
    sed "s/@VERSION@/$version/" "packaging/man/$page.1" | gzip -9n >"$deb/usr/share/man/man1/$page.1.gz"
  done
  cp packaging/systemd/quorvan-reupload.service packaging/systemd/quorvan-reupload.timer \
    "$deb/usr/lib/systemd/user/"
  cp README.md "$doc/README.md"
  shipGuideAndDesigns "$doc"
  gzip -9n <packaging/debian/changelog >"$doc/changelog.gz"
  scripts/notices.py deb-copyright build/linux src/cli/quorvan-cli tools/printer/quorvan-printer -o "$doc/copyright"
  debControl "$deb"
  (cd "$deb" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums)
  normalise "$deb" "$deb"/usr/bin/*
  stamp "$deb"
  # One compressor thread: the same bytes whatever the machine's cores.
  dpkg-deb --root-owner-group -Zxz --threads-max=1 -b "$deb" "$out/quorvan_${version}_amd64.deb" >/dev/null
  packages+=("quorvan_${version}_amd64.deb")
}

# DEBIAN/control: the libraries the programs link against, as dpkg knows
# them, and the fonts that stand in for the Windows ones the tickets name;
# the installed size counted as dpkg-gencontrol counts it (KiB per file,
# rounded up, and one per folder or link), not by the disk the stage is on.
debControl() {
  local deb=$1 shlibs depends size
  shlibs=$(mkdir -p "$out/shlibs/debian" && printf 'Source: quorvan\n\nPackage: quorvan\nArchitecture: amd64\n' \
    >"$out/shlibs/debian/control" && cd "$out/shlibs" &&
    dpkg-shlibdeps -O "../stage-deb/usr/bin/quorvan-cli" "../stage-deb/usr/bin/quorvan-printer" 2>/dev/null)
  depends="${shlibs#shlibs:Depends=}, fonts-liberation2"
  size=$(find "$deb" -mindepth 1 -path "$deb/DEBIAN" -prune -o -printf '%y %s\n' |
    awk '$1 == "f" { n += int(($2 + 1023) / 1024) } $1 != "f" { n += 1 } END { print n }')
  sed "s/@VERSION@/$version/; s/@SIZE@/$size/; s/@DEPENDS@/$depends/" packaging/debian/control.in \
    >"$deb/DEBIAN/control"
}

packages=()
$debOnly || windowsPackages
debPackage
(cd "$out" && sha256sum -- "${packages[@]}" >SHA256SUMS)

echo "== packages in $out (sha256sum -c SHA256SUMS checks them)"
(cd "$out" && ls -l -- "${packages[@]}")
echo "programs (stripped):"
ls -l "$out"/stage-*/*.exe "$out"/stage-deb/usr/bin/* 2>/dev/null || true
