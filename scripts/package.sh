#!/usr/bin/env bash
# Builds the release packages into build/package/ from the Release builds of
# the linux and windows presets (built here when missing or out of date):
#   quorvan-VERSION-windows-x64.zip   the three Windows programs, README.md,
#                                     "đọc trước.txt", the guide
#                                     huong-dan.html, examples/ (the designs,
#                                     their logos, fendral.json)
#   quorvan-VERSION-setup.exe         per-user NSIS installer of the same
#   quorvan_VERSION_amd64.deb         quorvan-cli and quorvan-printer, their
#                                     man pages, the daily re-upload timer,
#                                     the guide and examples/ as documents
# The programs are stripped copies of the build's outputs; VERSION is the
# project(VERSION) of CMakeLists.txt. tests/package/check_packages.py checks
# what comes out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

for preset in linux windows; do
  [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
done
cmake --build --preset linux --target quorvan-cli quorvan-printer
cmake --build --preset windows --target quorvan quorvan-cli quorvan-printer

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/linux/CMakeCache.txt)
[ -n "$version" ] || { echo "package.sh: no project version in build/linux" >&2; exit 1; }
out=build/package
rm -rf "$out"
mkdir -p "$out"

# The "đọc trước" text: Windows line ends and a byte-order mark, so that every
# Notepad shows it as UTF-8.
readFirst() {
  printf '\xef\xbb\xbf'
  sed "s/@VERSION@/$version/; s/\$/\r/" packaging/doc-truoc.txt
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

echo "== Windows: zip"
win=$out/stage-windows
mkdir -p "$win/examples"
for exe in src/win/quorvan.exe src/cli/quorvan-cli.exe tools/printer/quorvan-printer.exe; do
  x86_64-w64-mingw32-strip -o "$win/$(basename "$exe")" "build/windows/$exe"
done
cp README.md "$win/README.md"
readFirst >"$win/đọc trước.txt"
shipGuideAndDesigns "$win"
zip=$out/quorvan-$version-windows-x64.zip
python3 - "$win" "$zip" <<'EOF'
import os, sys, zipfile
stage, target = sys.argv[1:3]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for root, _, files in sorted(os.walk(stage)):
        for name in sorted(files):
            path = os.path.join(root, name)
            z.write(path, os.path.relpath(path, stage))
EOF

echo "== Windows: installer"
setup=$out/quorvan-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$PWD/$win" -DOUTFILE="$PWD/$setup" \
  -DICON="$PWD/build/windows/src/win/quorvan.ico" packaging/windows/quorvan.nsi

echo "== Debian package"
deb=$out/stage-deb
install -d "$deb/DEBIAN" "$deb/usr/bin" "$deb/usr/share/man/man1" "$deb/usr/lib/systemd/user" \
  "$deb/usr/share/doc/quorvan/examples"
for exe in src/cli/quorvan-cli tools/printer/quorvan-printer; do
  strip -o "$deb/usr/bin/$(basename "$exe")" "build/linux/$exe"
done
for page in quorvan-cli quorvan-printer; do
  sed "s/@VERSION@/$version/" "packaging/man/$page.1" | gzip -9n >"$deb/usr/share/man/man1/$page.1.gz"
done
install -m 644 packaging/systemd/quorvan-reupload.service packaging/systemd/quorvan-reupload.timer \
  "$deb/usr/lib/systemd/user/"
install -m 644 README.md "$deb/usr/share/doc/quorvan/README.md"
shipGuideAndDesigns "$deb/usr/share/doc/quorvan"
# The libraries the programs link against, as dpkg knows them; the fonts
# that stand in for the Windows ones the tickets name.
shlibs=$(mkdir -p "$out/shlibs/debian" && printf 'Source: quorvan\n\nPackage: quorvan\nArchitecture: amd64\n' \
  >"$out/shlibs/debian/control" && cd "$out/shlibs" &&
  dpkg-shlibdeps -O "../stage-deb/usr/bin/quorvan-cli" "../stage-deb/usr/bin/quorvan-printer" 2>/dev/null)
depends="${shlibs#shlibs:Depends=}, fonts-liberation2"
size=$(du -sk --exclude=DEBIAN "$deb" | cut -f1)
sed "s/@VERSION@/$version/; s/@SIZE@/$size/; s/@DEPENDS@/$depends/" packaging/debian/control.in \
  >"$deb/DEBIAN/control"
dpkg-deb --root-owner-group -Zxz -b "$deb" "$out/quorvan_${version}_amd64.deb" >/dev/null

echo "== packages in $out"
ls -l "$zip" "$setup" "$out/quorvan_${version}_amd64.deb"
echo "programs (stripped):"
ls -l "$win"/*.exe "$deb/usr/bin/"*
