#!/usr/bin/env bash
# Large and awkward inputs, as a table: identical files stored once, the 4 GiB limit, interrupted
# builds, and vaskdump on large, deep or damaged installers. Big files are sparse, so the checks
# need little disk; the memory a program may take is bounded with ulimit (time is measured by
# bench/run, never here).
# usage: scale.sh VASKC VASKDUMP FIXTURE_STUB PATCH_INSTALLER
set -uo pipefail
vaskc=$(realpath "$1") vaskdump=$(realpath "$2") fixture_stub=$(realpath "$3") patch=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL $*" >&2; failures=$((failures + 1)); }

# ---- fixtures --------------------------------------------------------------------------------
"$fixture_stub" stub.exe
printf 'MZ stand-in engine' > engine.dll
I=("$vaskc" -q --stub stub.exe --no-engine)
# 50 identical 1 MiB files of noise (which deflate cannot shrink), and one more that differs only
# in its last byte (same size, so it must be told apart by its bytes).
head -c 1048576 /dev/urandom > one.bin
mkdir same
for i in $(seq 50); do cp one.bin "same/copy$i.bin"; done
cp one.bin same/near.bin && printf 'x' | dd of=same/near.bin bs=1 seek=1048575 conv=notrunc status=none
printf 'install-dir "same" to "%%MAINDIR%%"\nexit\n' > same.vsk
# A tree of 2,000 small files in 20 folders, which a dump lists in about as many lines.
mkdir -p many/d{0..19}
for i in $(seq 2000); do echo "$i" > "many/d$((i % 20))/f$i.txt"; done
printf 'install-dir "many" to "%%MAINDIR%%\\\\App" date-newer description="files"\nexit\n' > many.vsk
# Payloads past 4 GiB, alone, together and in volumes (volumes do not lift the limit).
truncate -s 4G huge.bin
truncate -s 3G big.bin
truncate -s 1500M more.bin
printf 'install "huge.bin" to "a"\n' > huge.vsk
printf 'install "big.bin" to "a"\ninstall "more.bin" to "b"\n' > sum.vsk
printf 'volume-size 1000000000\ninstall "big.bin" to "a"\ninstall "more.bin" to "b"\n' > vol.vsk
# Deep nesting, a script of a million instructions, an installer with a 3 GiB payload (a sparse
# hole), a file that is no installer, a damaged image, an installer that carries its engine.
{ for _ in $(seq 10000); do echo 'if X == "a"'; done; for _ in $(seq 10000); do echo end; done; } > deep.vsk
"$vaskc" -q --raw deep.vsk -o deep.img
yes skip | head -n 1000000 > skips.vsk
"$vaskc" -q --raw skips.vsk -o skips.img
printf 'title "Large"\nexit\n' > small.vsk
"${I[@]}" small.vsk -o large.exe && "$patch" large.exe grow=3221225472
truncate -s 4G junk.exe
cp deep.img damaged.img && printf '\xff' >> damaged.img
"$vaskc" -q --stub stub.exe --engine engine.dll small.vsk -o carried.exe
signed=()
if command -v osslsigncode > /dev/null && command -v openssl > /dev/null; then
  openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 -subj /CN=scale 2> /dev/null &&
    "$vaskc" -q --stub stub.exe --engine engine.dll small.vsk -o signed.exe --sign cert.pem --sign-key key.pem &&
    signed=(signed.exe)
fi

# ---- the table -------------------------------------------------------------------------------
# row NAME EXIT 'MESSAGE' 'FILES' 'LIMITS' -- ARGS...   (MESSAGE: a fixed text of stderr, '' for
# none; FILES: +name must exist afterwards, -name must not, and nothing may be left but the
# fixtures and out* (out.* is removed before each row); LIMITS: ulimit options for the command, e.g. '-v 204800' for 200 MiB of memory)
fixtures=$(ls -A)
row() {
  local name=$1 want=$2 message=$3 files=$4 limits=$5
  shift 6
  rm -f out.* out
  # shellcheck disable=SC2086
  ( [ -z "$limits" ] || ulimit $limits; exec "$@" ) > stdout.txt 2> stderr.txt
  local rc=$? before=$failures
  [ "$rc" = "$want" ] || fail "$name: exit $rc, expected $want ($(head -c 300 stderr.txt))"
  [ -z "$message" ] || grep -F -- "$message" stderr.txt >/dev/null || fail "$name: no '$message' in: $(head -c 300 stderr.txt)"
  for f in $files; do
    case $f in
      +*) [ -e "${f:1}" ] || fail "$name: ${f:1} missing" ;;
      -*) [ ! -e "${f:1}" ] || fail "$name: ${f:1} left behind" ;;
    esac
  done
  local left
  left=$(ls -A | grep -v -x -F "$fixtures" | grep -v -x -e stdout.txt -e stderr.txt -e 'out.*' | tr '\n' ' ')
  [ -z "$left" ] || fail "$name: left $left"
  [ "$failures" = "$before" ]
}
M='-v 262144'  # 256 MiB of address space: a program that loads a payload or a large dump fails
# identical contents once (the copies make an installer of about 2 MiB, not 51)
row same            0 ''                                               '+out-same.exe' '' -- "${I[@]}" same.vsk -o out-same.exe
[ "$(stat -c %s out-same.exe)" -lt 2300000 ] || fail "same: 51 files of 2 contents made a $(stat -c %s out-same.exe)-byte installer"
row same-dump       0 ''                                               '' '' -- "$vaskdump" out-same.exe
# The rows of the dump's listings ("name" dataStart dataEnd ...).
rows() { awk '/^ *install-list /{l=1;next} l&&/^ *end$/{l=0;next} l' "$1"; }
[ "$(grep -c '^install-list ' stdout.txt)" = 1 ] || fail "same-dump: the 51 files are not one listing"
[ "$(rows stdout.txt | wc -l)" = 51 ] || fail "same-dump: not all 51 files installed"
[ "$(rows stdout.txt | awk '{print $2}' | sort -u | wc -l)" = 2 ] || fail "same-dump: not two items"
# a 2,000-file tree dumps as one listing, in about 2,000 lines, and compiles back byte for byte
row many-raw        0 ''                                               '+out-many.img' '' -- "$vaskc" -q --raw many.vsk -o out-many.img --archive out-many.arc
row many-dump       0 ''                                               '+out-many.vsk' "$M" -- "$vaskdump" --raw out-many.img -o out-many.vsk
lines=$(wc -l < out-many.vsk)
[ "$lines" -le 2020 ] || fail "many-dump: 2,000 files take $lines lines"
[ "$(grep -c '^install-list to "%MAINDIR%\\\\App" fileFlags=date-newer sourceFlags=0 description="files"' out-many.vsk)" = 1 ] ||
  fail "many-dump: not one listing of the tree"
[ "$(rows out-many.vsk | wc -l)" = 2000 ] || fail "many-dump: not 2,000 rows"
row many-again      0 ''                                               '+out.img' '' -- "$vaskc" -q --raw out-many.vsk -o out.img
cmp -s out.img out-many.img || fail "many-again: the listing does not compile back to the same image"
# the same from the installer (whose dump has an options line), which the dump cannot rebuild
row many-exe        0 ''                                               '+out-many.exe' '' -- "${I[@]}" many.vsk -o out-many.exe
row many-exe-dump   0 ''                                               '+out-many2.vsk' "$M" -- "$vaskdump" out-many.exe -o out-many2.vsk
row many-exe-again  0 ''                                               '+out.img' '' -- "$vaskc" -q --raw out-many2.vsk -o out.img
cmp -s out.img out-many.img || fail "many-exe-again: the installer's listing does not compile back to its image"
row many-rebuild    1 "out-many2.vsk:12:3: this install-list row's data" '-out.exe' '' -- "${I[@]}" out-many2.vsk -o out.exe
# the 4 GiB limit, before any compression (in far less memory than the payload)
row limit-file      1 "huge.vsk:1:9: payload file 'huge.bin' is 4294967296 bytes: an installer holds at most 4 GiB" '-out.exe' "$M" -- "${I[@]}" huge.vsk -o out.exe
row limit-sum       1 "sum.vsk:2:9: the payload passes 4 GiB with 'more.bin'" '-out.exe' "$M" -- "${I[@]}" sum.vsk -o out.exe
row limit-volumes   1 "vol.vsk:3:9: the payload passes 4 GiB with 'more.bin'" '-out.exe' "$M" -- "${I[@]}" vol.vsk -o out.exe
row limit-raw       1 "the payload passes 4 GiB with 'more.bin'"     '-out.img -out.arc' "$M" -- "$vaskc" -q --raw sum.vsk -o out.img --archive out.arc
# vaskdump reads the headers and the script, never the payload; it streams the text
row dump-3g         0 ''                                               '' "$M" -- "$vaskdump" large.exe
row dump-junk       1 "junk.exe: no installer archive at the end of the file" '' "$M" -- "$vaskdump" junk.exe
row dump-million    0 ''                                               '' "$M" -- "$vaskdump" --raw skips.img
row dump-deep       0 ''                                               '+out-deep.vsk' '-f 8192' -- "$vaskdump" --raw deep.img -o out-deep.vsk
row deep-again      0 ''                                               '+out.img' '' -- "$vaskc" -q --raw out-deep.vsk -o out.img
cmp -s out.img deep.img || fail "deep-again: the dump of the deep nesting does not compile back to the same image"
row dump-damaged    1 "undecodable instruction (opcode 255)"         '-out.vsk' '' -- "$vaskdump" --raw damaged.img -o out.vsk
row dump-carried    0 ''                                               '+out.vsk' '' -- "$vaskdump" carried.exe -o out.vsk
grep -qF 'title "Large"' out.vsk || fail "dump-carried: the script is not in the dump"
grep -qF 'title "Large"' <("$vaskdump" large.exe) || fail "dump-3g: the script is not in the dump"
if [ ${#signed[@]} = 1 ]; then
  row dump-signed   0 ''                                               '' '' -- "$vaskdump" signed.exe
  grep -qF 'title "Large"' stdout.txt || fail "dump-signed: the script is not in the dump"
fi

# SIGINT or SIGTERM while the installer is being made, or a dump written: the program ends by
# the signal and leaves neither the output nor a temporary file.
printf 'install "big.bin" to "a"\n' > long.vsk
fixtures=$(ls -A)
yes skip | head -n 3000000 > longdump.vsk
"$vaskc" -q --raw longdump.vsk -o longdump.img
for sig in INT TERM; do
  for what in build dump; do
    if [ $what = build ]; then
      "${I[@]}" long.vsk -o out.exe -j 1 2> stderr.txt &
    else
      "$vaskdump" --raw longdump.img -o out.vsk 2> stderr.txt &
    fi
    pid=$!
    # Once the temporary file or directory is there, the work is under way.
    for _ in $(seq 1000); do ls -A | grep -e '\.vaskc-' -e '\.vaskdump-' >/dev/null && break; sleep 0.01; done
    kill -"$sig" "$pid"
    wait "$pid"
    rc=$?
    [ "$rc" -gt 128 ] || fail "$what SIG$sig: ended with $rc, not by the signal"
    left=$(ls -A | grep -v -x -F "$fixtures" | grep -v -x -e stdout.txt -e stderr.txt -e longdump.vsk -e longdump.img | tr '\n' ' ')
    [ -z "$left" ] || fail "$what SIG$sig: left $left"
  done
done

[ "$failures" = 0 ] || { echo "$failures scale check(s) failed" >&2; exit 1; }
echo "tools scale checks passed"
