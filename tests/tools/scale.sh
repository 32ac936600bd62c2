#!/usr/bin/env bash
# Command-line checks of large and awkward inputs: identical files stored once, the 4 GiB limit,
# interrupted builds, and vaskdump on large, deep or damaged installers. Big files are sparse, so
# the checks need little disk. Memory and time bounds are measured by bench/run, not here.
# usage: scale.sh VASKC VASKDUMP FIXTURE_STUB
set -euo pipefail
vaskc=$(realpath "$1") vaskdump=$(realpath "$2") fixture_stub=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"
"$fixture_stub" stub.exe
build() { "$vaskc" -q "$@" --stub stub.exe --no-engine; }
# Nothing but the inputs may be left in the directory after a failed or interrupted build.
no_leftovers() {
  local left
  left=$(ls -A | grep -v -E '^(stub\.exe|err\.txt|.*\.vsk|.*\.bin)$' || true)
  [ -z "$left" ] || fail "$1 left: $left"
}

# 50 identical 1 MiB files (of noise, which deflate cannot shrink) make an installer of about 1 MiB.
head -c 1048576 /dev/urandom > one.bin
mkdir in
for i in $(seq 50); do cp one.bin "in/copy$i.bin"; done
printf 'install-dir "in" to "%%MAINDIR%%"\nexit\n' > same.vsk
build same.vsk -o same.exe
size=$(stat -c %s same.exe)
[ "$size" -lt 1200000 ] || fail "50 identical 1 MiB files made a $size-byte installer"
"$vaskdump" same.exe | grep -c '^install' | grep -qx 50 || fail "the 50 copies are not all installed"
rm -rf in same.exe

# Payloads past 4 GiB are refused with the file that passes the limit, before any compression.
truncate -s 4G huge.bin
truncate -s 3G big.bin
truncate -s 1500M more.bin
printf 'install "huge.bin" to "a"\n' > huge.vsk
printf 'install "big.bin" to "a"\ninstall "more.bin" to "b"\n' > sum.vsk
printf 'volume-size 1000000000\ninstall "big.bin" to "a"\ninstall "more.bin" to "b"\n' > vol.vsk
# script | exit code | message
while IFS='|' read -r script want message; do
  set +e
  build "$script" -o out.exe 2> err.txt
  rc=$?
  set -e
  [ "$rc" = "$want" ] || fail "$script: exit code $rc, not $want"
  grep -qF -- "$message" err.txt || fail "$script: unexpected message: $(cat err.txt)"
  no_leftovers "$script"
done <<'EOF'
huge.vsk|1|huge.vsk:1:9: payload file 'huge.bin' is 4294967296 bytes: an installer holds at most 4 GiB
sum.vsk|1|sum.vsk:2:9: the payload passes 4 GiB with 'more.bin'
vol.vsk|1|the payload passes 4 GiB with 'more.bin'
EOF

# SIGINT or SIGTERM while the installer is being made: the build ends by the signal and leaves
# neither the output nor its temporary directory.
printf 'install "big.bin" to "a"\n' > long.vsk
for sig in INT TERM; do
  set +e
  "$vaskc" -q long.vsk -o long.exe --stub stub.exe --no-engine -j 1 2> err.txt &
  pid=$!
  for _ in $(seq 500); do ls -A | grep -q 'vaskc-' && break; sleep 0.01; done
  sleep 0.2
  kill -"$sig" "$pid"
  wait "$pid"
  rc=$?
  set -e
  [ "$rc" -gt 128 ] || fail "SIG$sig: vaskc ended with $rc, not by the signal"
  no_leftovers "SIG$sig"
done
rm -f huge.bin big.bin more.bin

echo "tools scale checks passed"
