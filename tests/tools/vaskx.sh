#!/usr/bin/env bash
# vaskx's command-line behaviour as a table, on installers built by vaskc: each row is a command
# with its exit code, a text its output must hold, and the files it must leave (+path) or must
# not leave (-path). Then the checks of what was written: every file byte for byte, its date.
# usage: vaskx.sh VASKC VASKX FIXTURE_STUB
set -uo pipefail
vaskc=$(realpath "$1") vaskx=$(realpath "$2") fixture_stub=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL $*" >&2; failures=$((failures + 1)); }

# ---- fixtures --------------------------------------------------------------------------------
"$fixture_stub" stub.exe
I=("$vaskc" -q --stub stub.exe --no-engine)
# A tree of text, noise, an empty file, a name with a percent sign, a file past the whole-item
# bounds (deflated in pieces, expanded as a stream); dates on even seconds, which MS-DOS keeps.
mkdir -p payload/bin payload/docs/deep
for i in $(seq 40); do seq "$i" 3000 > "payload/docs/f$i.txt"; done
head -c 300000 /dev/urandom > payload/bin/noise.bin
: > payload/empty.txt
echo percent > 'payload/100%.txt'
yes 'a line that repeats' | head -c 18000000 > payload/docs/deep/big.log
find payload -type f -exec touch -d '2021-03-04 05:06:08' {} +
touch -d '1999-12-31 23:59:58' payload/docs/f1.txt
printf 'install-dir "payload" to "%%MAINDIR%%"\nexit\n' > tree.vsk
"${I[@]}" tree.vsk -o tree.exe
printf 'volume-size 200000\ninstall-dir "payload" to "%%MAINDIR%%"\nexit\n' > vol.vsk
mkdir vol && "${I[@]}" vol.vsk -o vol/setup.exe
mkdir vol-upper && cp vol/setup.exe vol-upper/setup.exe && for f in vol/setup.W*; do cp "$f" "vol-upper/$(basename "$f" | tr a-z A-Z)"; done
mkdir vol-missing && cp vol/setup.* vol-missing/ && rm vol-missing/setup.W03
# Hostile destinations (vaskc warns about some of them, but writes them), two entries with one
# destination, and a file of the target machine.
echo one > one.txt
echo two > two.txt
cat > hostile.vsk <<'EOF'
install "one.txt" to "%MAINDIR%\\..\\..\\escape.txt"
install "one.txt" to "C:\\Windows\\escape.txt"
install "one.txt" to "\\escape.txt"
install "one.txt" to "%MAINDIR%\\NUL.txt"
install "one.txt" to "%MAINDIR%\\a:b.txt"
install "one.txt" to "%MAINDIR%\\x\x1b]0;title\x07.txt"
install "one.txt" to "%MAINDIR%\\same.txt"
install "two.txt" to "%MAINDIR%\\SAME.txt"
install "one.txt" to "%MAINDIR%\\ok.txt"
install-from destination="%SYS%\\tool.dll" source="%SRCDIR%\\tool.dll"
EOF
"${I[@]}" -w 5 -w 6 hostile.vsk -o hostile.exe
# The last item of the tree lies just before the trailer: damage its middle. Make it big.log.
printf 'install-dir "payload" to "%%MAINDIR%%" exclude="big.log"\ninstall "payload/docs/deep/big.log" to "%%MAINDIR%%\\\\docs\\\\deep\\\\big.log"\nexit\n' > last.vsk
"${I[@]}" last.vsk -o damaged.exe
stored=$("$vaskx" list --json damaged.exe | python3 -c 'import json,sys; print(max((e["dataEnd"], e["stored"]) for e in json.load(sys.stdin)["entries"])[1])')
size=$(stat -c %s damaged.exe)
printf '\xAA\x55\xAA\x55' | dd of=damaged.exe bs=1 seek=$((size - 16 - stored / 2)) conv=notrunc status=none
head -c 100000 /dev/urandom > junk.exe
signed=()
if command -v osslsigncode > /dev/null && command -v openssl > /dev/null; then
  openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 -subj /CN=vaskx 2> /dev/null &&
    "${I[@]}" tree.vsk -o signed.exe --sign cert.pem --sign-key key.pem && signed=(signed.exe)
fi
# A link planted in the target directory, pointing out of it.
mkdir -p outside planted && echo keep > outside/ok.txt && ln -s "$work/outside" planted/MAINDIR

# ---- the table -------------------------------------------------------------------------------
# row NAME EXIT 'MESSAGE' 'FILES' -- ARGS...   (MESSAGE: a fixed text of stdout or stderr, '' for
# none, a leading ! for a text that must not appear; FILES: +path must exist, -path must not)
row() {
  local name=$1 want=$2 message=$3 files=$4
  shift 5
  "$@" > stdout.txt 2> stderr.txt
  local rc=$? before=$failures
  [ "$rc" = "$want" ] || fail "$name: exit $rc, expected $want ($(head -c 400 stderr.txt))"
  if [ -n "$message" ]; then
    if [ "${message:0:1}" = '!' ]; then
      ! grep -qF -- "${message:1}" stdout.txt stderr.txt || fail "$name: says '${message:1}'"
    else
      grep -qF -- "$message" stdout.txt stderr.txt || fail "$name: no '$message' in: $(head -c 400 stderr.txt stdout.txt)"
    fi
  fi
  for f in $files; do
    case $f in
      +*) [ -e "${f:1}" ] || fail "$name: ${f:1} missing" ;;
      -*) [ ! -e "${f:1}" ] && [ ! -L "${f:1}" ] || fail "$name: ${f:1} left behind" ;;
    esac
  done
  [ "$failures" = "$before" ]
}
X=("$vaskx")
row list            0 '%MAINDIR%\docs\deep\big.log'                           '' -- "${X[@]}" list tree.exe
grep -qF '2021-03-04 05:06:08' stdout.txt || fail "list: the recorded date is not shown"
row list-json       0 '"path": "MAINDIR/100%.txt"'                           '' -- "${X[@]}" list --json tree.exe
python3 -m json.tool stdout.txt > /dev/null || fail "list-json: not JSON"
row extract         0 '44 files extracted to out'                             '+out/MAINDIR/docs/deep/big.log +out/MAINDIR/empty.txt' -- "${X[@]}" extract tree.exe -o out
diff -r payload out/MAINDIR > /dev/null || fail "extract: the files differ from the payload"
[ -z "$(find out -name '.vaskx-partial*')" ] || fail "extract: temporary files left"
row extract-again   0 '44 files extracted'                                    '' -- "${X[@]}" extract tree.exe -o out -j 1
row flat            0 ''                                                      '+flat/big.log +flat/f40.txt -flat/MAINDIR' -- "${X[@]}" extract tree.exe -o flat --flat
row volumes         0 '44 files extracted'                                    '+vout/MAINDIR/docs/deep/big.log' -- "${X[@]}" extract vol/setup.exe -o vout
diff -r payload vout/MAINDIR > /dev/null || fail "volumes: the files differ from the payload"
row volumes-case    0 ''                                                      '' -- "${X[@]}" verify vol-upper/setup.exe
row volume-missing  3 "cannot open volume 'vol-missing/setup.W03'"            '+mout/MAINDIR/docs/f1.txt' -- "${X[@]}" extract vol-missing/setup.exe -o mout
row verify          0 '44 items verified, 0 damaged'                          '' -- "${X[@]}" verify tree.exe
row verify-damaged  3 "'%MAINDIR%\docs\deep\big.log' (offset"                 '' -- "${X[@]}" verify damaged.exe
grep -qF '1 damaged' stdout.txt || fail "verify-damaged: not one damaged item"
row extract-damaged 3 'not written'                                           '+dout/MAINDIR/docs/f1.txt -dout/MAINDIR/docs/deep/big.log' -- "${X[@]}" extract damaged.exe -o dout
[ -z "$(find dout -name '.vaskx-partial*')" ] || fail "extract-damaged: a partial file was left"
row hostile         3 "refused '%MAINDIR%\..\..\escape.txt' (offset"          '+hout/MAINDIR/ok.txt -escape.txt -hout/escape.txt -../escape.txt' -- "${X[@]}" extract hostile.exe -o hout
for text in "names a drive (C:)" "starts with a backslash" "'NUL.txt' in the destination is a device name" \
  "holds ':'" 'control character \x1B' "the later one is extracted" "1 not in the archive"; do
  grep -qF -- "$text" stderr.txt stdout.txt || fail "hostile: no '$text'"
done
grep -q $'\x1b' stderr.txt stdout.txt && fail "hostile: a control character reached the terminal"
[ "$(cat hout/MAINDIR/SAME.txt 2> /dev/null)" = two ] || fail "hostile: the later of two entries did not win"
[ "$(find hout -type f | wc -l)" = 2 ] || fail "hostile: files beside ok.txt and SAME.txt: $(find hout -type f)"
row hostile-list    0 'refused: the destination goes up a directory'          '' -- "${X[@]}" list hostile.exe
grep -qF 'not in the archive: taken from the target machine' stdout.txt || fail "hostile-list: install-from not shown"
row planted-link    3 "'MAINDIR' is a symbolic link in the target directory: not followed" '' -- "${X[@]}" extract tree.exe -o planted
[ "$(ls outside)" = ok.txt ] || fail "planted-link: wrote through the link: $(ls outside)"
row junk            1 'no installer archive at the end of the file'           '' -- "${X[@]}" list junk.exe
row missing         1 "cannot open 'nothing.exe'"                             '' -- "${X[@]}" verify nothing.exe
row no-command      2 'no command given'                                      '' -- "${X[@]}"
row no-target       2 'extract needs -o DIR'                                  '' -- "${X[@]}" extract tree.exe
row bad-command     2 "unknown command 'unpack'"                              '' -- "${X[@]}" unpack tree.exe
row json-not-list   2 '--json goes with list'                                 '' -- "${X[@]}" verify tree.exe --json
row target-is-file  1 "cannot open the target directory 'one.txt'"            '' -- "${X[@]}" extract tree.exe -o one.txt
if [ ${#signed[@]} = 1 ]; then
  row signed        0 '44 files extracted'                                    '' -- "${X[@]}" extract signed.exe -o sout
  diff -r payload sout/MAINDIR > /dev/null || fail "signed: the files differ from the payload"
fi

# Dates: each file's modification time is the payload's (MS-DOS keeps even seconds, local time).
(cd payload && find . -type f -printf '%P %TY-%Tm-%Td %TH:%TM:%.2TS\n' | sort) > want-dates.txt
(cd out/MAINDIR && find . -type f -printf '%P %TY-%Tm-%Td %TH:%TM:%.2TS\n' | sort) > got-dates.txt
cmp -s want-dates.txt got-dates.txt || fail "dates: $(diff want-dates.txt got-dates.txt | head -5)"
TZ=America/New_York "$vaskx" -q extract tree.exe -o tzout && TZ=America/New_York find tzout/MAINDIR/docs/f1.txt -printf '%TY-%Tm-%Td %TH:%TM:%.2TS\n' > tz.txt
[ "$(cat tz.txt)" = '1999-12-31 23:59:58' ] || fail "dates: in another time zone the file's local time is $(cat tz.txt)"

# What round-trips: the extracted tree, packed again as the original was, gives the same
# installer byte for byte (names, contents and dates, hence every field of the records).
printf 'install-dir "out/MAINDIR" to "%%MAINDIR%%"\nexit\n' > again.vsk
"${I[@]}" again.vsk -o again.exe && cmp -s again.exe tree.exe || fail "round trip: the rebuilt installer differs"

# SIGINT or SIGTERM while a large file is written: vaskx ends by the signal and leaves no
# temporary file (nor the file it was writing).
for sig in INT TERM; do
  rm -rf sigout
  "$vaskx" extract tree.exe -o sigout -j 1 2> /dev/null &
  pid=$!
  for _ in $(seq 1000); do [ -n "$(find sigout -name '.vaskx-partial*' 2> /dev/null)" ] && break; sleep 0.005; done
  kill -"$sig" "$pid"
  wait "$pid"
  rc=$?
  if [ "$rc" -le 128 ] && [ "$rc" != 0 ]; then fail "SIG$sig: ended with $rc, not by the signal"; fi
  [ -z "$(find sigout -name '.vaskx-partial*')" ] || fail "SIG$sig: a temporary file was left"
done

[ "$failures" = 0 ] || { echo "$failures vaskx case(s) failed" >&2; exit 1; }
echo "vaskx CLI cases passed"
