#!/usr/bin/env bash
# Command-line checks of vaskc and vaskdump: the sample compiles the same twice, its dump compiles
# back to the same ScriptImage, a failed build leaves no output, and errors carry their position.
# usage: run.sh VASKC VASKDUMP SOURCE_DIR
set -euo pipefail
vaskc=$1 vaskdump=$2 src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for sample in "$src/examples/sample/setup.vsk" "$src/examples/complete/setup.vsk"; do
  "$vaskc" -q --raw "$sample" -o "$work/a.img" --archive "$work/a.arc"
  "$vaskc" -q --raw "$sample" -o "$work/b.img" --archive "$work/b.arc" -j 1
  cmp -s "$work/a.img" "$work/b.img" || fail "two builds of $sample give different images"
  cmp -s "$work/a.arc" "$work/b.arc" || fail "two builds of $sample give different archives"

  "$vaskdump" --raw "$work/a.img" > "$work/dump.vsk"
  "$vaskc" -q --raw "$work/dump.vsk" -o "$work/c.img"
  cmp -s "$work/a.img" "$work/c.img" || fail "the dump of $sample does not compile back to the same image"
done
sample=$src/examples/complete/setup.vsk

# A failing build: error with position, exit code 1, nothing written, no temporary left.
printf 'exit\nfrobnicate\n' > "$work/bad.vsk"
set +e
"$vaskc" --raw "$work/bad.vsk" -o "$work/bad.img" 2> "$work/err.txt"
rc=$?
set -e
[ "$rc" = 1 ] || fail "a bad script gave exit code $rc"
grep -q "bad.vsk:2:1: unknown instruction 'frobnicate'" "$work/err.txt" || fail "unexpected error text: $(cat "$work/err.txt")"
[ ! -e "$work/bad.img" ] || fail "a failed build left its output"
if ls -a "$work" | grep -q vaskc-; then fail "a failed build left a temporary"; fi

# A missing payload file names the line of the install statement.
printf 'install "nothing-here.txt" to "%%MAINDIR%%\\\\x"\n' > "$work/missing.vsk"
if "$vaskc" --raw "$work/missing.vsk" -o "$work/m.img" 2> "$work/err.txt"; then fail "missing payload accepted"; fi
grep -q "missing.vsk:1:9: payload file 'nothing-here.txt' not found" "$work/err.txt" || fail "unexpected error text: $(cat "$work/err.txt")"

# Usage errors and the informational options.
"$vaskc" --help | grep -q "usage: vaskc" || fail "--help"
"$vaskc" --version | grep -q "^vaskc " || fail "--version"
"$vaskdump" --version | grep -q "^vaskdump " || fail "vaskdump --version"
if "$vaskc" 2>/dev/null; then fail "no arguments accepted"; fi

# With a host program (a stand-in file is enough: it is copied, not run), the installer's dump
# compiles back to the same image, and the handler shows up at its place.
printf 'MZ stand-in host' > "$work/stub.exe"
"$vaskc" -q "$sample" -o "$work/setup.exe" --stub "$work/stub.exe" --no-engine
"$vaskdump" "$work/setup.exe" > "$work/setup.vsk"
grep -q "^handler abort" "$work/setup.vsk" || fail "the abort handler is missing from the installer's dump"
"$vaskc" -q --raw "$work/setup.vsk" -o "$work/d.img"
cmp -s "$work/a.img" "$work/d.img" || fail "the installer's dump does not compile back to the same image"
echo "tools CLI checks passed"
