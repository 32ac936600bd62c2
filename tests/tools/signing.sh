#!/usr/bin/env bash
# docs/shipping.md's signing round, run exactly as written there: the commands of the block that
# names this script make a test certificate, sign an installer and check it. The check must
# succeed, and fail once a byte of the signed file is changed.
# usage: signing.sh VASKC SOURCE_DIR FIXTURE_STUB
set -euo pipefail
vaskc=$1 src=$2 fixture_stub=$3
for tool in openssl osslsigncode; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The indented lines after the paragraph that names this script, up to the next blank line.
mapfile -t commands < <(awk '/tests\/tools\/signing\.sh/ { found = 1; next }
  found && /^    / { sub(/^    /, ""); print; seen = 1; next }
  found && seen && /^$/ { exit }' "$src/docs/shipping.md")
[ ${#commands[@]} = 3 ] || fail "expected the three documented commands, found ${#commands[@]}: ${commands[*]:-}"

cd "$work"
printf 'exit\n' > setup.vsk
"$fixture_stub" stub.exe
printf 'MZ stand-in engine' > engine.dll
export PATH="$(dirname "$vaskc"):$PATH" VASK_STUB="$work/stub.exe" VASK_ENGINE="$work/engine.dll"
for command in "${commands[@]}"; do
  bash -c "$command" > out.txt 2>&1 || fail "'$command' failed: $(tail -5 out.txt)"
done
tail -1 out.txt | grep -qx Succeeded || fail "the check did not end with Succeeded: $(tail -3 out.txt)"

# The check checks: a byte changed inside the signed part of the file fails it.
verify=${commands[2]}
printf '\x55' | dd of=setup.exe bs=1 seek=600 conv=notrunc status=none
if bash -c "$verify" > out.txt 2>&1; then fail "a changed installer passed '$verify'"; fi
echo "signing: the documented commands sign and check an installer"
