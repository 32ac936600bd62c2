#!/usr/bin/env bash
# Command-line checks of vaskc and vaskdump: the sample compiles the same twice, its dump compiles
# back to the same ScriptImage, a failed build leaves no output, and errors carry their position.
# usage: run.sh VASKC VASKDUMP SOURCE_DIR FIXTURE_STUB
set -euo pipefail
vaskc=$1 vaskdump=$2 src=$3 fixture_stub=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The sample installs programs that the Windows build makes; stand-ins do for compiling it here.
mkdir -p "$work/app"
printf 'MZ sample program' > "$work/app/sample.exe"
printf 'MZ sample library' > "$work/app/vsample.dll"
for sample in "$src/examples/sample/setup.vsk" "$src/examples/complete/setup.vsk"; do
  "$vaskc" -q --raw "$sample" -o "$work/a.img" --archive "$work/a.arc" -D APPDIR="$work/app"
  "$vaskc" -q --raw "$sample" -o "$work/b.img" --archive "$work/b.arc" -j 1 -D APPDIR="$work/app"
  cmp -s "$work/a.img" "$work/b.img" || fail "two builds of $sample give different images"
  cmp -s "$work/a.arc" "$work/b.arc" || fail "two builds of $sample give different archives"

  "$vaskdump" --raw "$work/a.img" > "$work/dump.vsk"
  "$vaskc" -q --raw "$work/dump.vsk" -o "$work/c.img"
  cmp -s "$work/a.img" "$work/c.img" || fail "the dump of $sample does not compile back to the same image"
done
sample=$src/examples/complete/setup.vsk

# The execution level lives in the host program's manifest, not in the script: a dump must still
# carry it, or a rebuilt installer would ask for other rights.
"$fixture_stub" "$work/lvstub.exe"
for level in highest user; do
  printf 'execution-level %s\nexit\n' "$level" > "$work/lv.vsk"
  "$vaskc" -q "$work/lv.vsk" -o "$work/lv.exe" --stub "$work/lvstub.exe" --no-engine
  "$vaskdump" "$work/lv.exe" > "$work/lv-dump.vsk"
  grep -qx "execution-level $level" "$work/lv-dump.vsk" || fail "the dump does not keep execution level $level"
  "$vaskc" -q "$work/lv-dump.vsk" -o "$work/lv2.exe" --stub "$work/lvstub.exe" --no-engine
  "$vaskdump" "$work/lv2.exe" | grep -x "execution-level $level" >/dev/null || fail "a rebuilt installer lost level $level"
done

# Texts: UTF-8 in the script, the code page's bytes in the image, UTF-8 again in the dump.
"$vaskc" -q --raw "$src/examples/sample/setup.vsk" -o "$work/s.img" -D APPDIR="$work/app"
LC_ALL=C grep -q $'Fran\xE7ais' "$work/s.img" || fail "the sample's French name is not in Windows-1252"
"$vaskdump" --raw "$work/s.img" | grep 'language fra "Français"' >/dev/null || fail "the dump does not show the French name"
printf 'codepage 1251\ntitle "Установка"\nexit\n' > "$work/ru.vsk"
"$vaskc" -q --raw "$work/ru.vsk" -o "$work/ru.img"
"$vaskdump" --raw --codepage 1251 "$work/ru.img" > "$work/ru-dump.vsk"
grep -q '^title "Установка"' "$work/ru-dump.vsk" || fail "the Cyrillic title is not readable in the dump"
"$vaskc" -q --raw "$work/ru-dump.vsk" -o "$work/ru2.img"
cmp -s "$work/ru.img" "$work/ru2.img" || fail "the code page 1251 dump does not compile back to the same image"
printf 'title "caf\xE9"\n' > "$work/latin1.vsk"
if "$vaskc" --raw "$work/latin1.vsk" -o "$work/l.img" 2> "$work/err.txt"; then fail "a Latin-1 script accepted"; fi
grep -q "latin1.vsk:1:11: invalid UTF-8 (byte 0xE9)" "$work/err.txt" || fail "unexpected error text: $(cat "$work/err.txt")"

# A failing build: error with position, exit code 1, nothing written, no temporary left.
printf 'exit\nfrobnicate\n' > "$work/bad.vsk"
set +e
"$vaskc" --raw "$work/bad.vsk" -o "$work/bad.img" 2> "$work/err.txt"
rc=$?
set -e
[ "$rc" = 1 ] || fail "a bad script gave exit code $rc"
grep -q "bad.vsk:2:1: unknown instruction 'frobnicate'" "$work/err.txt" || fail "unexpected error text: $(cat "$work/err.txt")"
[ ! -e "$work/bad.img" ] || fail "a failed build left its output"
if ls -a "$work" | grep vaskc- >/dev/null; then fail "a failed build left a temporary"; fi

# A missing payload file names the line of the install statement.
printf 'install "nothing-here.txt" to "%%MAINDIR%%\\\\x"\n' > "$work/missing.vsk"
if "$vaskc" --raw "$work/missing.vsk" -o "$work/m.img" 2> "$work/err.txt"; then fail "missing payload accepted"; fi
grep -q "missing.vsk:1:9: payload file 'nothing-here.txt' not found" "$work/err.txt" || fail "unexpected error text: $(cat "$work/err.txt")"

# A directory named where one file is expected, and the other way round.
mkdir -p "$work/pdir"
printf 'install "pdir" to "%%MAINDIR%%\\\\x"\n' > "$work/dir.vsk"
if "$vaskc" --raw "$work/dir.vsk" -o "$work/m.img" 2> "$work/err.txt"; then fail "a directory accepted as a payload file"; fi
grep -q "dir.vsk:1:9: payload file 'pdir' is a directory (install-dir installs a directory)" "$work/err.txt" || fail "unexpected error text: $(cat "$work/err.txt")"
printf 'install-dir "missing.vsk" to "%%MAINDIR%%"\n' > "$work/file.vsk"
if "$vaskc" --raw "$work/file.vsk" -o "$work/m.img" 2> "$work/err.txt"; then fail "a file accepted as a payload directory"; fi
grep -q "file.vsk:1:13: payload directory 'missing.vsk' is a file (install installs one file)" "$work/err.txt" || fail "unexpected error text: $(cat "$work/err.txt")"

# Usage errors and the informational options.
"$vaskc" --help | grep "usage: vaskc" >/dev/null || fail "--help"
"$vaskc" --version | grep "^vaskc " >/dev/null || fail "--version"
"$vaskdump" --version | grep "^vaskdump " >/dev/null || fail "vaskdump --version"
if "$vaskc" 2>/dev/null; then fail "no arguments accepted"; fi
printf 'title "${APP} ${VER}"\n' > "$work/def.vsk"
"$vaskc" -q --raw "$work/def.vsk" -o "$work/def.img" -DAPP=Tool -D VER
"$vaskdump" --raw "$work/def.img" | grep '^title "Tool 1"' >/dev/null || fail "-DNAME=VALUE or a bare -D NAME not taken"
if "$vaskc" --raw "$work/def.vsk" -o "$work/def.img" -D '=x' 2> "$work/err.txt"; then fail "-D without a name accepted"; fi
grep -q "bad define name ''" "$work/err.txt" || fail "unexpected error text: $(cat "$work/err.txt")"

# With a host program (a stand-in with a manifest is enough: it is copied, not run), the
# installer's dump compiles back to the same image, and the handler shows up at its place.
"$fixture_stub" "$work/stub.exe"
"$vaskc" -q "$sample" -o "$work/setup.exe" --stub "$work/stub.exe" --no-engine
"$vaskdump" "$work/setup.exe" > "$work/setup.vsk"
grep -q "^handler abort" "$work/setup.vsk" || fail "the abort handler is missing from the installer's dump"
"$vaskc" -q --raw "$work/setup.vsk" -o "$work/d.img"
cmp -s "$work/a.img" "$work/d.img" || fail "the installer's dump does not compile back to the same image"

# A volume size that cannot hold the host program and the script says how much is needed.
printf 'volume-size 64\nexit\n' > "$work/vol.vsk"
if "$vaskc" -q "$work/vol.vsk" -o "$work/vol.exe" --stub "$work/stub.exe" --no-engine 2> "$work/err.txt"; then
  fail "a volume smaller than the host program accepted"
fi
grep -q "volume-size 64 is too small: the first volume must hold the host program, script and support items ([0-9]* bytes" "$work/err.txt" ||
  fail "unexpected error text: $(cat "$work/err.txt")"
[ ! -e "$work/vol.exe" ] || fail "a failed volume build left its output"
# Host program, engine and signing mistakes: exit code, message, and nothing left behind.
printf 'MZ no manifest' > "$work/plain.exe"
printf 'MZ' > "$work/engine.dll"
printf 'exit\n' > "$work/one.vsk"
printf 'execution-level root\nexit\n' > "$work/level.vsk"
# (arguments; exit code; message)
while IFS=';' read -r args code message; do
  set +e
  # shellcheck disable=SC2086
  "$vaskc" -q $args -o "$work/out.exe" 2> "$work/err.txt"
  rc=$?
  set -e
  [ "$rc" = "$code" ] || fail "vaskc $args gave exit code $rc: $(cat "$work/err.txt")"
  grep -qF -- "$message" "$work/err.txt" || fail "vaskc $args: unexpected error text: $(cat "$work/err.txt")"
  [ ! -e "$work/out.exe" ] || fail "vaskc $args left its output"
  if ls -a "$work" | grep vaskc- >/dev/null; then fail "vaskc $args left a temporary"; fi
done <<EOF2
$work/one.vsk --stub $work/plain.exe --no-engine;1;the host program has no application manifest
$work/level.vsk --stub $work/stub.exe --no-engine;1;level.vsk:1:17: unknown execution level 'root' (admin, highest, user)
$work/one.vsk --stub $work/stub.exe --engine $work/missing.dll;1;cannot open the engine '$work/missing.dll'
$work/one.vsk --stub $work/stub.exe --engine $work/one.vsk;1;is not a Windows DLL
$work/one.vsk --stub $work/stub.exe --no-engine --sign $work/one.vsk;2;--sign and --sign-key go together
$work/one.vsk --stub $work/stub.exe --no-engine --sign-pass $work/one.vsk;2;--sign-pass and --sign-timestamp need --sign
EOF2
if command -v osslsigncode > /dev/null; then
  if "$vaskc" -q "$work/one.vsk" -o "$work/out.exe" --stub "$work/stub.exe" --engine "$work/engine.dll" \
      --sign "$work/one.vsk" --sign-key "$work/one.vsk" 2> "$work/err.txt"; then
    fail "signing with a certificate that is not one succeeded"
  fi
  grep -q "osslsigncode could not sign the installer" "$work/err.txt" || fail "unexpected error text: $(cat "$work/err.txt")"
  [ ! -e "$work/out.exe" ] || fail "a failed signing left its output"
fi

# Support items: in the installer's archive header, printed back by vaskdump; the dump compiles to
# the same ScriptImage, but not into a new installer (the items' bytes are not in the dump).
head -c 5000 /dev/urandom > "$work/progress.dll"
printf 'support progress "progress.dll"\nsupport hook "progress.dll"\nexit\n' > "$work/support.vsk"
"$vaskc" -q "$work/support.vsk" -o "$work/support.exe" --stub "$work/stub.exe" --no-engine
"$vaskdump" "$work/support.exe" > "$work/support-dump.vsk"
grep -q '^support hook stored=[1-9]' "$work/support-dump.vsk" || fail "the dump lacks the hook item"
grep -q '^support progress stored=[1-9]' "$work/support-dump.vsk" || fail "the dump lacks the progress item"
# Self-registering components bring the registration program as item 5 with option bit 17, found
# through VASK_REGISTER here; a script's own item 5 replaces it, and without components none is added.
printf 'REGISTER' > "$work/vaskregister.exe"
printf 'self-register "C:\\\\A B\\\\A.OCX"\nexit\n' > "$work/register.vsk"
VASK_REGISTER="$work/vaskregister.exe" "$vaskc" -q "$work/register.vsk" -o "$work/register.exe" --stub "$work/stub.exe" --no-engine
"$vaskdump" "$work/register.exe" > "$work/register-dump.vsk"
grep -q '^support self-register stored=[1-9]' "$work/register-dump.vsk" || fail "no registration program carried"
grep -q '^options .*self-register' "$work/register-dump.vsk" || fail "the registration program's option bit is not set"
printf 'support self-register "progress.dll"\nself-register "C:\\\\A.OCX"\nexit\n' > "$work/register2.vsk"
VASK_REGISTER=/nonexistent "$vaskc" -q "$work/register2.vsk" -o "$work/register2.exe" --stub "$work/stub.exe" --no-engine ||
  fail "a script's own registration program was not taken"
VASK_REGISTER=/nonexistent "$vaskc" -q "$work/support.vsk" -o "$work/support3.exe" --stub "$work/stub.exe" --no-engine ||
  fail "an installer without components looked for the registration program"
"$vaskc" -q --raw "$work/support.vsk" -o "$work/support-a.img"
"$vaskc" -q --raw "$work/support-dump.vsk" -o "$work/support-b.img"
cmp -s "$work/support-a.img" "$work/support-b.img" || fail "the dump with support items does not compile back"
if "$vaskc" -q "$work/support-dump.vsk" -o "$work/support2.exe" --stub "$work/stub.exe" --no-engine 2> "$work/err.txt"; then
  fail "a dump's support items compiled into an installer without their bytes"
fi
grep -q "support hook names no file" "$work/err.txt" || fail "unexpected error text: $(cat "$work/err.txt")"

echo "tools CLI checks passed"
