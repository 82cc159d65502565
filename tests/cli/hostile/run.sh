#!/usr/bin/env bash
# quorvan-cli on hostile and unusual input: damaged and special settings
# files, endless standard input, outputs that cannot be written, a FIFO as
# the logo, standard output on a full device. One case per run:
#   run.sh CASE CLI WORK
# Native only (FIFOs, /dev/full, file-size limits).
set -uo pipefail
case_=$1
cli=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 2

failures=0
fail() {
  echo "FAIL [$case_]: $*" >&2
  failures=$((failures + 1))
}
# run ARGS...: runs the CLI (at most 20 s) with standard input from $in
# (default /dev/null); sets rc, out, err.
in=/dev/null
run() {
  timeout 20 "$cli" "$@" <"$in" >out.txt 2>err.txt
  rc=$?
  out=$(tr -d '\0' <out.txt)
  err=$(cat err.txt)
}
expect_rc() { [ "$rc" = "$1" ] || fail "exit status $rc, want $1; stderr: $err"; }
expect_err() { grep -qF -- "$1" err.txt || fail "standard error lacks [$1]: $err"; }
# Nothing but the given names in the working folder (besides the run's own
# out.txt and err.txt).
expect_only() {
  local got want
  got=$(ls -A | grep -vx 'out.txt\|err.txt' | sort | tr '\n' ' ')
  want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "folder holds [$got], want [$want]"
}

settings() {  # settings FILE JSON-MEMBERS: a ticket with a model chosen
  printf '{"modelSet": true, "brand": 0, %s}' "$2" >"$1"
}

case $case_ in
damaged_config)
  printf '{\n  "host": "10.0.0.9",\n}' >f.json
  cp f.json original
  run config --config f.json
  expect_rc 0
  expect_err "cảnh báo: file cài đặt f.json hỏng (dòng 3, cột 1)"
  expect_err "f.json.damaged"
  grep -q '"host": "192.168.1.100"' out.txt || fail "not the defaults: $out"
  run config --config f.json --save
  expect_rc 0
  expect_err "the damaged file was kept as f.json.damaged"
  cmp -s f.json.damaged original || fail "f.json.damaged is not the old file"
  run config --config f.json
  [ -z "$err" ] || fail "the saved file still warns: $err"
  expect_only f.json f.json.damaged original
  ;;
special_config)
  mkfifo fifo.json
  for f in fifo.json /dev/zero /dev/full; do
    run config --config "$f"
    expect_rc 2
    expect_err "cannot read settings file $f"
    run config --config "$f" --save
    expect_rc 2
  done
  [ -p fifo.json ] || fail "the FIFO was replaced"
  ;;
unreadable_config)
  # The program's own file, beside the executable, that its user may write
  # but not read; as root, the check runs as nobody.
  as=()
  cp "$cli" qv
  chmod 755 qv
  echo '{"host": "10.0.0.9"}' >fendral.json
  if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || { echo "no setpriv: skipped"; exit 0; }
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chown 65534:65534 fendral.json
    chmod 777 "$work"
  fi
  chmod 200 fendral.json
  timeout 20 "${as[@]}" ./qv config --save >out.txt 2>err.txt
  rc=$?
  err=$(cat err.txt)
  expect_rc 1
  expect_err "cảnh báo: không đọc được file cài đặt"
  expect_err "cannot save"
  timeout 20 "${as[@]}" ./qv config --config fendral.json >out.txt 2>err.txt
  rc=$?
  err=$(cat err.txt)
  expect_rc 2
  expect_err "cannot read settings file fendral.json"
  chmod 600 fendral.json
  grep -q 10.0.0.9 fendral.json || fail "the unreadable file was replaced"
  expect_only qv fendral.json
  ;;
no_probe_with_config)
  # A probe of the executable's folder would fail on the folder named like
  # its probe file and fall back to the configuration folder, creating
  # Nalvoro there.
  mkdir bin xdg bin/fendral.json.test
  cp "$cli" bin/quorvan-cli
  echo '{}' >f.json
  XDG_CONFIG_HOME=$work/xdg timeout 20 bin/quorvan-cli config --config f.json --save >out.txt 2>err.txt || fail "config --save failed: $(cat err.txt)"
  [ ! -e xdg/Nalvoro ] || fail "the executable's folder was probed although --config was given"
  XDG_CONFIG_HOME=$work/xdg timeout 20 bin/quorvan-cli config >out.txt 2>err.txt
  [ -d xdg/Nalvoro ] || fail "without --config the place is chosen (the probe test itself is broken)"
  ;;
qr_endless_input)
  in=/dev/zero
  run qr
  expect_rc 1
  expect_err "nội dung mã QR quá dài (hơn 2331 byte, tối đa 2331)"
  head -c 3000 /dev/zero >big.bin
  in=big.bin
  run qr --png q.png
  expect_rc 1
  expect_err "nội dung mã QR quá dài (3000 byte, tối đa 2331)"
  head -c 2331 /dev/zero >max.bin
  in=max.bin
  run qr
  expect_rc 0
  ;;
encode_endless_input)
  in=/dev/zero
  run encode --kind 0
  expect_rc 1
  expect_err "văn bản quá dài (hơn 16777216 byte, tối đa 16777216)"
  printf 'Vie\xcc\x82\xcc\xa3t' >nfd.txt
  in=nfd.txt
  for k in "0 5669eaf274" "1 5669e1bb8774" "2 56696574"; do
    run encode --kind "${k% *}"
    [ "$out" = "${k#* }" ] || fail "kind ${k% *}: $out, want ${k#* }"
  done
  ;;
outputs_full_device)
  settings s.json '"mode": 0'
  run preview --config s.json -o /dev/full
  expect_rc 1
  expect_err "cannot write /dev/full"
  in=s.json
  run qr --png /dev/full
  expect_rc 1
  expect_err "cannot write /dev/full"
  in=/dev/null
  # A special file that takes the bytes still works as a target, a pipe
  # as well as a file opened for appending.
  timeout 20 "$cli" preview --config s.json -o /dev/stdout 2>err.txt | head -c 4 >sig.txt
  [ "$(tail -c 3 sig.txt)" = PNG ] || fail "no PNG through a pipe: $(cat err.txt)"
  echo "log line" >log.txt
  timeout 20 "$cli" preview --config s.json -o /dev/stdout >>log.txt 2>err.txt || fail "append: $(cat err.txt)"
  [ "$(head -n 1 log.txt)" = "log line" ] || fail "the file opened for appending was replaced"
  grep -q PNG log.txt || fail "no PNG appended"
  rm -f sig.txt log.txt
  ;;
outputs_disk_full)
  # The file-size limit makes the system refuse the rest of a write (EFBIG)
  # as a full disk would; the signal it also sends is ignored.
  settings s.json '"mode": 0, "qr": "https://q.vn/abc"'
  echo old >p.png
  (trap '' XFSZ; ulimit -f 2; exec timeout 20 "$cli" preview --config s.json -o p.png >out.txt 2>err.txt)
  rc=$?
  err=$(cat err.txt)
  expect_rc 1
  expect_err "cannot write"
  [ "$(cat p.png)" = old ] || fail "p.png was changed"
  (trap '' XFSZ; ulimit -f 2; exec timeout 20 "$cli" blocks --config s.json -o b >out.txt 2>err.txt)
  rc=$?
  err=$(cat err.txt)
  expect_rc 1
  grep -q "^head" out.txt && fail "blocks listed a part it did not write: $(cat out.txt)"
  (trap '' XFSZ; ulimit -f 2; exec timeout 20 "$cli" qr --png q.png --scale 20 <s.json >out.txt 2>err.txt)
  rc=$?
  err=$(cat err.txt)
  expect_rc 1
  expect_only s.json p.png
  ;;
stdout_full)
  # Standard output on a full device: every command that prints fails with
  # a message instead of exiting 0 with its result lost.
  settings s.json '"mode": 0, "qr": "https://q.vn/abc"'
  echo "abc" >abc.txt
  while IFS='|' read -r input args; do
    in=$input
    # shellcheck disable=SC2086
    timeout 20 "$cli" $args <"$in" >/dev/full 2>err.txt
    rc=$?
    err=$(cat err.txt)
    [ "$rc" != 0 ] || fail "$args: exit status 0 with standard output full"
    expect_err "cannot write standard output (No space left on device)"
  done <<'CASES'
/dev/null|config --config s.json
/dev/null|steps --config s.json --now 2025-03-05T09:07
/dev/null|steps --config s.json --queue-off
/dev/null|blocks --config s.json -o b
abc.txt|encode --kind 1
abc.txt|qr
/dev/null|steps --help
/dev/null|--version
CASES
  expect_only s.json abc.txt b-head.png b-foot.png
  ;;
steps_raw_disk_full)
  # steps --raw on a disk that refuses the rest of a write: the file it
  # would replace stays as it was, and nothing is left beside it.
  settings s.json '"mode": 0, "qr": "https://q.vn/abc"'
  echo old >raw.bin
  (trap '' XFSZ; ulimit -f 2; exec timeout 20 "$cli" steps --config s.json --raw raw.bin >out.txt 2>err.txt)
  rc=$?
  err=$(cat err.txt)
  expect_rc 2
  expect_err "cannot write raw.bin"
  [ "$(cat raw.bin)" = old ] || fail "raw.bin was changed"
  expect_only s.json raw.bin
  run steps --config s.json --raw /dev/full
  expect_rc 2
  expect_err "cannot write /dev/full"
  ;;
logo_fifo)
  mkfifo logo.png logo.bmp
  for logo in logo.png logo.bmp; do
    settings s.json "\"mode\": 0, \"logo\": \"$work/$logo\""
    run preview --config s.json -o p.png
    expect_rc 0
    expect_err "file logo $logo"
    run steps --config s.json
    expect_rc 1
    expect_err "Lỗi: "
  done
  ;;
*)
  echo "no case $case_" >&2
  exit 2
  ;;
esac
((failures == 0)) || exit 1
echo "ok [$case_]"
