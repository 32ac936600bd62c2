#!/usr/bin/env bash
# vaskc's command-line behaviour as a table: each row is a build with its exit code, a text its
# messages must hold, and the files it must leave (+name) or must not leave (-name).
# usage: cases.sh VASKC VASKDUMP FIXTURE_STUB
set -uo pipefail
vaskc=$(realpath "$1") vaskdump=$(realpath "$2") fixture_stub=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

# ---- fixtures --------------------------------------------------------------------------------
"$fixture_stub" stub.exe
printf 'exit\n' > ok.vsk
mkdir -p tree/sub tree/.git empty
echo a > tree/a.txt
echo p > 'tree/100%.txt'
ln -s ../a.txt tree/sub/inner.txt          # a link inside the tree
ln -s sub tree/sublink                     # a link to a folder inside the tree
mkdir -p outlink && echo a > outlink/a.txt && ln -s /etc/hostname outlink/escape.txt
mkdir -p cycle/d && ln -s .. cycle/d/up
mkdir -p fifo && mkfifo fifo/pipe
printf 'install-dir "%s" to "%%MAINDIR%%"\n' tree > tree.vsk
printf 'install-dir "tree" to "%%MAINDIR%%" exclude=".git"\n' > exclude.vsk
printf 'install-dir "outlink" to "%%MAINDIR%%"\n' > outlink.vsk
printf 'install-dir "cycle" to "%%MAINDIR%%"\n' > cycle.vsk
printf 'install-dir "fifo" to "%%MAINDIR%%"\n' > fifo.vsk
printf 'install-dir "empty" to "%%MAINDIR%%"\n' > empty.vsk
printf 'install "tree/*.txt" to "%%MAINDIR%%\\\\docs"\n' > wild.vsk
printf 'install "tree/*.none" to "%%MAINDIR%%"\n' > wildnone.vsk
printf 'install "tree\\\\a.txt" to "%%MAINDIR%%\\\\a.txt"\n' > winpath.vsk
printf 'include "tree"\n' > incdir.vsk
printf 'exit\n' > part.vsh; printf 'include "part.vsh"\n' > incl.vsk
printf 'include "b.vsh"\n' > a.vsh; printf 'include "a.vsh"\n' > b.vsh; printf 'include "a.vsh"\n' > cyc.vsk
printf '\xff\xfee\x00x\x00i\x00t\x00\n\x00' > utf16.vsk
printf 'log mode=4294967296\n' > big.vsk
printf 'mkdri path="x"\n' > typo.vsk
printf 'title "${APP}"\n' > undef.vsk
printf 'define APP "script"\ntitle "${APP}"\n' > cmdwins.vsk
printf 'define APP ?= "default"\ntitle "${APP}"\n' > default.vsk
printf 'ifdef DEBUG\ntitle "debug ${NOT_DEFINED}"\nelse\ntitle "release"\nendif\n' > ifdef.vsk
printf 'ifdef DEBUG\ntitle "x"\n' > ifdefopen.vsk
printf 'define A "0123456789abcdef0123456789abcdef"\n' > doubling.vsk
prev=A
for i in $(seq 1 40); do printf 'define A%d "${%s}${%s}"\n' "$i" "$prev" "$prev" >> doubling.vsk; prev=A$i; done
printf 'title "${A40}"\n' >> doubling.vsk
printf 'mkdir path="C:\\temp\\new"\n' > pathesc.vsk
printf 'message text="100%% done"\n' > percent.vsk
printf 'call f16 "0" "X"\n' > f16.vsk
# The first built-in this build's engine does not carry (none once it carries them all), and the
# wizard function, a built-in that the compiler once refused as not carried.
notcarried=$("$vaskc" --built-ins | sed -n 's/^\(f[0-9]*\) .*\[not carried.*/\1/p' | head -n 1)
printf 'exit\ncall flags=built-in function="%s"\n' "$notcarried" > unsupported.vsk
printf 'while call %s "0"\nend\n' "$notcarried" > unsupported-bi.vsk
printf 'while call f31 "0" "D" "C" "0" "0" "0" "0" "0" "0" "P"\nend\n' > wizard-bi.vsk
printf 'language fr "Francais" code="FRA"\nexit\n' > french.vsk
printf 'codepage 1251\nlanguage fr "Francais" code="FRA"\nexit\n' > french1251.vsk
printf 'volume-size 400000\nexit\n' > volumes.vsk
head -c 420000 /dev/urandom > noise.bin
printf 'volume-size 4000\ninstall "noise.bin" to "%%MAINDIR%%\\\\noise.bin"\n' > manyvolumes.vsk
printf 'install "/proc/version" to "%%MAINDIR%%\\\\v.txt"\n' > proc.vsk
mkdir -p outdir
"$vaskc" -q tree.vsk -o built.exe --stub stub.exe --no-engine && "$vaskdump" built.exe > dump.vsk
"$vaskc" -q wild.vsk -o built2.exe --stub stub.exe --no-engine && "$vaskdump" built2.exe > dump2.vsk
printf 'install-list to "%%MAINDIR%%"\n  "a" 0 0 23958 16800 0 0\n  "b" 0 0 23958 61440 0 0\nend\n' > listtime.vsk
printf 'install-list to "%%MAINDIR%%"\n  "a" 0 0 23958 16800 0 0\n' > listopen.vsk
# Pictures: an 8-bit 4 x 4 bitmap whose pixel rows end after one row; a placeable metafile whose
# only record runs past the end of the file.
python3 - <<'PY'
import struct
info = struct.pack("<IiiHHIIiiII", 40, 4, 4, 1, 8, 0, 16, 0, 0, 1, 0)
open("short.bmp", "wb").write(b"BM" + struct.pack("<IHHI", 14 + 40 + 4 + 4, 0, 0, 58) + info + b"\0\0\0\0" + b"\1" * 4)
header = struct.pack("<HHHIHIH", 1, 9, 0x300, 20, 0, 50, 0)
open("cut.wmf", "wb").write(struct.pack("<IHhhhhHIH", 0x9AC6CDD7, 0, 0, 0, 96, 96, 96, 0, 0) + header + struct.pack("<IH", 50, 0x41B))
def bmp(name, w, h, bits):
    row = (w * bits + 31) // 32 * 4
    table = b"\0\0\0\0" if bits <= 8 else b""
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, row * h, 0, 0, 1 if table else 0, 0)
    open(name, "wb").write(b"BM" + struct.pack("<IHHI", 54 + len(table) + row * h, 0, 0, 54 + len(table)) + info + table + b"\0" * (row * h))
bmp("deep.bmp", 4, 4, 24)
bmp("wide.bmp", 700, 2, 8)
bmp("small.bmp", 4, 4, 8)
records = struct.pack("<IHhh", 5, 0x20C, 10, 10) + struct.pack("<IH", 3, 0)
open("plain.wmf", "wb").write(struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(records)) // 2, 0, 5, 0) + records)
PY
printf 'billboard "deep.bmp" transparent\nbillboard "small.bmp" transparent\n' > deep.vsk
printf 'billboard "wide.bmp"\nbillboard "wide.bmp" scale\n' > wide.vsk
printf 'billboard "small.bmp" series\n' > seriesone.vsk
printf 'billboard "small.bmp" series\nbillboard "small.bmp" series erase=16\n' > erase16.vsk
printf 'billboard "plain.wmf"\n' > plainwmf.vsk
printf 'billboard "plain.wmf" size=96,48\n' > plainsized.vsk
printf 'billboard "small.bmp" size=96,48\n' > bmpsized.vsk
printf 'billboard picture="short.bmp"\n' > shortbmp.vsk
printf 'billboard picture="cut.wmf" metafile\n' > cutwmf.vsk
# A compiler in a folder that is no build tree must not take a host program from a tree nearby.
mkdir -p lone/tools unrelated/host/setup && cp "$vaskc" lone/tools/vaskc && printf 'MZ' > unrelated/host/setup/vasksetup.exe

# ---- the table -------------------------------------------------------------------------------
# row NAME EXIT 'MESSAGE' 'FILES' -- ARGS...   (MESSAGE: a fixed text of stderr, '' for none;
# FILES: +name must exist afterwards, -name must not; a leading ! in MESSAGE: must not appear)
row() {
  local name=$1 want=$2 message=$3 files=$4
  shift 5
  rm -f out.* out
  "$@" > stdout.txt 2> stderr.txt
  local rc=$? ok=1
  [ "$rc" = "$want" ] || { echo "FAIL $name: exit $rc, expected $want" >&2; ok=0; }
  if [ -n "$message" ]; then
    if [ "${message:0:1}" = '!' ]; then
      ! grep -qF -- "${message:1}" stderr.txt stdout.txt || { echo "FAIL $name: says '${message:1}'" >&2; ok=0; }
    else
      grep -qF -- "$message" stderr.txt stdout.txt || { echo "FAIL $name: no '$message' in: $(cat stderr.txt)" >&2; ok=0; }
    fi
  fi
  for f in $files; do
    case $f in
      +*) [ -e "${f:1}" ] || { echo "FAIL $name: ${f:1} missing" >&2; ok=0; } ;;
      -*) [ ! -e "${f:1}" ] || { echo "FAIL $name: ${f:1} left behind" >&2; ok=0; } ;;
    esac
  done
  [ "$ok" = 1 ] || failures=$((failures + 1))
}
# The destinations of the dump of out.img as destination="...", also those of install-list rows
# (the directory, a backslash, the row's name).
dest() {
  "$vaskdump" --raw out.img | awk '
    /^ *install-list to "/ { match($0, /to "[^"]*"/); dir = substr($0, RSTART + 4, RLENGTH - 5); list = 1; next }
    list && /^ *end$/ { list = 0; next }
    list { match($0, /"[^"]*"/); print "destination=\"" dir "\\\\" substr($0, RSTART + 1, RLENGTH - 2) "\""; next }
    match($0, /destination="[^"]*"/) { print substr($0, RSTART, RLENGTH) }'
}

C=("$vaskc" --raw)
I=("$vaskc" --stub stub.exe --no-engine)
# pictures the engine could not show
row short-bitmap    1 'short.bmp: the picture cannot be shown: picture needs'  '-out.img' -- "${C[@]}" shortbmp.vsk -o out.img
row deep-transparent 0 'warning 21: picture' '+out.img' -- "${C[@]}" deep.vsk -o out.img
row deep-once        0 '!deep.vsk:2:1: warning 21' '+out.img' -- "${C[@]}" deep.vsk -o out.img
row wide-unscaled    0 'wide.vsk:1:1: warning 23: picture' '+out.img' -- "${C[@]}" wide.vsk -o out.img
row wide-scaled      0 '!wide.vsk:2:1: warning 23' '+out.img' -- "${C[@]}" wide.vsk -o out.img
row series-of-one    0 'seriesone.vsk:1:1: warning 22: a billboard series of one' '+out.img' -- "${C[@]}" seriesone.vsk -o out.img
row erase-above-15   1 'billboards to erase (0 to 15, or all)' '-out.img' -- "${C[@]}" erase16.vsk -o out.img
row plain-metafile   1 'plain.wmf: a plain metafile gives no size: give size=WIDTH,HEIGHT' '-out.img' -- "${C[@]}" plainwmf.vsk -o out.img
row plain-sized      0 '' '+out.img' -- "${C[@]}" plainsized.vsk -o out.img
row bitmap-sized     1 'size=W,H is for metafile pictures' '-out.img' -- "${C[@]}" bmpsized.vsk -o out.img
"$vaskc" -q deep.vsk -o pictures.exe --stub stub.exe --no-engine && "$vaskdump" pictures.exe > pictures.txt
row dump-pictures    0 '# @1304: picture 4 x 4, 8 bits per pixel' '' -- cat pictures.txt
row dump-pictures-24 0 'picture 4 x 4, 24 bits per pixel' '' -- cat pictures.txt
row cut-metafile    1 'cut.wmf: metafile record at byte 40 runs past the end'  '-out.img' -- "${C[@]}" cutwmf.vsk -o out.img
# install-dir and links
row tree-links      0 ''                                                   '+out.img' -- "${C[@]}" tree.vsk -o out.img
dest | grep -F 'destination="%MAINDIR%\\sub\\inner.txt"' >/dev/null || { echo "FAIL tree-links: inner link not installed" >&2; failures=$((failures + 1)); }
dest | grep -F 'destination="%MAINDIR%\\sublink\\inner.txt"' >/dev/null || { echo "FAIL tree-links: folder link not followed" >&2; failures=$((failures + 1)); }
dest | grep -F 'destination="%MAINDIR%\\100%%.txt"' >/dev/null || { echo "FAIL tree-percent: % not doubled" >&2; failures=$((failures + 1)); }
if dest | grep '\.\.\|\\\.\\' >/dev/null; then echo "FAIL tree-links: a destination with . or .." >&2; failures=$((failures + 1)); fi
row link-outside    1 "link 'outlink/escape.txt' points outside the payload directory" '-out.img' -- "${C[@]}" outlink.vsk -o out.img
row link-cycle      1 "link 'cycle/d/up' forms a cycle"                    '-out.img' -- "${C[@]}" cycle.vsk -o out.img
row tree-fifo       1 "'fifo/pipe' is a FIFO, not a regular file"          '-out.img' -- "${C[@]}" fifo.vsk -o out.img
row tree-vcs        0 "warning 13: install-dir packs the version-control folder 'tree/.git'" '+out.img' -- "${C[@]}" tree.vsk -o out.img
row tree-exclude    0 '!warning 13'                                        '+out.img' -- "${C[@]}" exclude.vsk -o out.img
row tree-empty      0 "empty.vsk:1:13: warning 3: install-dir 'empty' installs nothing" '+out.img' -- "${C[@]}" empty.vsk -o out.img
row wildcard        0 ''                                                   '+out.img' -- "${C[@]}" wild.vsk -o out.img
dest | grep -F 'destination="%MAINDIR%\\docs\\a.txt"' >/dev/null || { echo "FAIL wildcard: a.txt not installed" >&2; failures=$((failures + 1)); }
row wildcard-none   1 "no payload file matches 'tree/*.none'"              '-out.img' -- "${C[@]}" wildnone.vsk -o out.img
# a dump keeps no payload: an installer from it is refused (the tree's dump is a listing, the two
# files' are two instructions), the raw image still round-trips
row dump-installer  1 "dump.vsk:12:3: this install-list row's data (dataStart 0 to dataEnd" '-out.exe' -- "${I[@]}" dump.vsk -o out.exe
row dump2-installer 1 "'install' names no file=\"...\" but its dataStart/dataEnd" '-out.exe' -- "${I[@]}" dump2.vsk -o out.exe
row dump-raw        0 ''                                                   '+out.img' -- "${C[@]}" dump.vsk -o out.img
row dump2-raw       0 ''                                                   '+out.img' -- "${C[@]}" dump2.vsk -o out.img
# install-list written by hand: errors at their place
row list-time       1 "listtime.vsk:3:17: fileTime 61440 is no time of day: 30:00:00" '-out.img' -- "${C[@]}" listtime.vsk -o out.img
row list-open       1 "listopen.vsk:1:1: 'install-list' is not closed (missing 'end')" '-out.img' -- "${C[@]}" listopen.vsk -o out.img
# outputs that are inputs
row out-is-script   1 "the output 'tree.vsk' is the script"                '+tree.vsk' -- "${C[@]}" tree.vsk -o tree.vsk
row out-is-payload  1 "is the payload file"                                '+tree/a.txt' -- "${C[@]}" tree.vsk -o tree/a.txt
row out-is-include  1 "the output 'part.vsh' is the included file"          '+part.vsh' -- "${C[@]}" incl.vsk -o part.vsh
row archive-is-in   1 "the output 'tree/a.txt' is the payload file"        '' -- "${C[@]}" tree.vsk -o out.img --archive tree/a.txt
row out-is-stub     1 "is the host program"                                '+stub.exe' -- "${I[@]}" ok.vsk -o stub.exe
printf 'MZ engine' > engine.dll
row out-is-engine   1 "is the engine"                                      '+engine.dll' -- "$vaskc" --stub stub.exe --engine engine.dll ok.vsk -o engine.dll
row out-directory   1 "vaskc: output 'outdir' is a directory"              '' -- "${I[@]}" ok.vsk -o outdir
row out-no-dir      1 "directory '$work/nodir': No such file or directory" '-nodir' -- "${C[@]}" ok.vsk -o nodir/x.img
# -D, define ?=, ifdef
row cmdline-wins    0 "warning 15: 'APP' is given with -D"                 '+out.img' -- "${C[@]}" cmdwins.vsk -o out.img -DAPP=cmd
"$vaskdump" --raw out.img | grep '^title "cmd"' >/dev/null || { echo "FAIL cmdline-wins: the script's define won" >&2; failures=$((failures + 1)); }
row define-default  0 '!warning'                                           '+out.img' -- "${C[@]}" default.vsk -o out.img -DAPP=cmd
"$vaskdump" --raw out.img | grep '^title "cmd"' >/dev/null || { echo "FAIL define-default: ?= replaced -D" >&2; failures=$((failures + 1)); }
row ifdef-skips     0 ''                                                   '+out.img' -- "${C[@]}" ifdef.vsk -o out.img
"$vaskdump" --raw out.img | grep '^title "release"' >/dev/null || { echo "FAIL ifdef-skips: wrong branch" >&2; failures=$((failures + 1)); }
row ifdef-taken     1 "unknown define 'NOT_DEFINED'"                       '-out.img' -- "${C[@]}" ifdef.vsk -o out.img -DDEBUG
row ifdef-open      1 "ifdefopen.vsk:1:1: 'ifdef' is not closed (missing 'endif')" '-out.img' -- "${C[@]}" ifdefopen.vsk -o out.img
# scripts and includes that are not script files
row script-dir      1 "vaskc: script 'tree' is a directory"                '' -- "${C[@]}" tree -o out.img
row include-dir     1 "incdir.vsk:1:9: include file 'tree' is a directory" '-out.img' -- "${C[@]}" incdir.vsk -o out.img
row include-cycle   1 "include cycle: a.vsh -> b.vsh -> a.vsh"             '-out.img' -- "${C[@]}" cyc.vsk -o out.img
row utf16           1 "utf16.vsk:1:1: the file is UTF-16: save it as UTF-8" '-out.img' -- "${C[@]}" utf16.vsk -o out.img
row windows-path    1 "(paths on the build machine are written with '/')"  '-out.img' -- "${C[@]}" winpath.vsk -o out.img
row number-large    1 "big.vsk:1:10: number '4294967296' is too large"     '-out.img' -- "${C[@]}" big.vsk -o out.img
row did-you-mean    1 "unknown instruction 'mkdri' (did you mean 'mkdir'?)" '-out.img' -- "${C[@]}" typo.vsk -o out.img
row undef-mean      1 "unknown define 'APP' (did you mean 'APX'?)"         '-out.img' -- "${C[@]}" undef.vsk -o out.img -DAPX=1
# memory: a chain of doubling defines stops at once
row doubling        1 "the string grows past 65536 bytes where \${A11} is inserted" '-out.img' -- "${C[@]}" doubling.vsk -o out.img
# warnings, -Werror, -w
row warn-escape     0 "pathesc.vsk:1:15: warning 7:"                       '+out.img' -- "${C[@]}" pathesc.vsk -o out.img
row warn-percent    0 "percent.vsk:1:1: warning 8:"                        '+out.img' -- "${C[@]}" percent.vsk -o out.img
row warn-builtin    0 "warning 14: f16 takes 3 parameters (flags, variable, value); this call gives 2" '+out.img' -- "${C[@]}" f16.vsk -o out.img
row werror          1 "1 warning treated as errors (-Werror)"              '-out.img' -- "${C[@]}" f16.vsk -o out.img -Werror
row werror-silenced 0 '!warning 14'                                        '+out.img' -- "${C[@]}" f16.vsk -o out.img -Werror -w 14
row bad-w           2 "no warning number '99' for -w"                      '' -- "${C[@]}" f16.vsk -o out.img -w 99
# what the engine of this build does not carry: refused at its place, no installer written, unless allowed
if [ -n "$notcarried" ]; then
row unsupported     1 "unsupported.vsk:2:1: the engine of this build does not carry the built-in function $notcarried" '-out.exe' -- "${I[@]}" unsupported.vsk -o out.exe
row unsupported-bi  1 "unsupported-bi.vsk:1:1: the engine of this build does not carry the built-in function $notcarried" '-out.img' -- "${C[@]}" unsupported-bi.vsk -o out.img
row allow-unsupp    0 '!does not carry'                                     '+out.exe' -- "${I[@]}" unsupported.vsk -o out.exe --allow-unsupported
row allow-unsupp-bi 0 ''                                                   '+out.img' -- "${C[@]}" unsupported-bi.vsk -o out.img --allow-unsupported
fi
row carried-bi      0 '!does not carry'                                     '+out.img' -- "${C[@]}" wizard-bi.vsk -o out.img
# stock translations: French by its code, unless the code page cannot write it
row french          0 ''                                                   '+out.img' -- "${C[@]}" french.vsk -o out.img
"$vaskdump" --raw out.img | grep 'message-text 35 "&Oui"' >/dev/null || { echo "FAIL french: no &Oui" >&2; failures=$((failures + 1)); }
if "$vaskdump" --raw out.img | grep '&Yes' >/dev/null; then echo "FAIL french: &Yes shown" >&2; failures=$((failures + 1)); fi
row french-1251     0 "warning 16: the stock French messages for language 'fr' need code page 1252" '+out.img' -- "${C[@]}" french1251.vsk -o out.img
# volumes need an extension to replace; an installer without .exe is a warning
row volumes-noext   1 "give it a name that ends in a three-letter extension" '-out' -- "${I[@]}" volumes.vsk -o out
row volumes-past-99 0 ''                                                   '+out.exe +out.W02 +out.W99 +out.W100 -out.W1' -- "${I[@]}" manyvolumes.vsk -o out.exe --level 0
rm -f out.W*
row changed-size    1 "payload file '/proc/version' changed size while it was read" '-out.img' -- "${C[@]}" proc.vsk -o out.img
row no-extension    0 "vaskc: warning 17: the installer 'out' does not end in .exe" '+out' -- "${I[@]}" ok.vsk -o out
# the host program is looked for only in the installed layout and vaskc's own build tree
row host-search     1 "the host program vasksetup.exe was not found"       '-out.exe' -- lone/tools/vaskc ok.vsk -o out.exe
row host-verbose    0 "vaskc: host program $work/stub.exe"                 '+out.exe' -- "${I[@]}" ok.vsk -o out.exe -v
# dialog sets: vaskdump prints an installer's set as a block; that block, shown again, makes an
# installer whose set is dumped as the same block (the set's bytes again)
cat > dialogs.vsk <<'EOS'
dialogs setup
  page dest "Destination" size 240,150
    browser 110 at 10,30 size 170,90 variable=MAINDIR default="C:\\Apps" destination
    button 1 at 125,130 size 50,14 "Next" next default-button
  end
end
dialog setup
EOS
"${I[@]}" -q dialogs.vsk -o dlg.exe --allow-unsupported && "$vaskdump" dlg.exe > dlg.dump
if grep -q '^dialogs dialog1' dlg.dump && grep -q '    browser 110 at 10,30 size 170,90 text="C:\\\\Apps" variable=MAINDIR destination' dlg.dump; then
  { sed -n '/^dialogs dialog1/,/^end/p' dlg.dump; echo 'dialog dialog1'; } > dlg2.vsk
  "${I[@]}" -q dlg2.vsk -o dlg2.exe --allow-unsupported && "$vaskdump" dlg2.exe > dlg2.dump
  cmp -s <(sed -n '/^dialogs dialog1/,$p' dlg.dump) <(sed -n '/^dialogs dialog1/,$p' dlg2.dump) ||
    { echo "FAIL dialogs-dump: the dumped set compiles to another set" >&2; failures=$((failures + 1)); }
  grep -q 'item 0 to ' dlg2.dump || { echo "FAIL dialogs-dump: no set in the second installer" >&2; failures=$((failures + 1)); }
else
  echo "FAIL dialogs-dump: the set is not printed as a block" >&2; cat dlg.dump >&2; failures=$((failures + 1))
fi
# a set with pictures: with -o its pictures are written beside the dump, which compiles back
{ printf 'BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0'
  head -c 16 /dev/zero; printf '\0\0\xff\0'; } > red.bmp  # 1 x 1, 24 bits: red
printf '\x01\0\x09\0\0\x03\x18\0\0\0\0\0\x07\0\0\0\0\0\x05\0\0\0\x0c\x02\x0a\0\x14\0\x07\0\0\0\x1b\x04\x0a\0\x14\0\0\0\0\0\x03\0\0\0\0\0' > box.wmf
cat > pics.vsk <<'EOS'
dialogs setup
  page one "One" size 100,60
    picture at 5,5 size 20,10 "red.bmp" fit
    picture at 30,5 size 40,20 "box.wmf"
    button 1 at 5,40 size 40,14 "Next" next
  end
end
dialog setup
EOS
mkdir -p dumped
"${I[@]}" -q pics.vsk -o pics.exe --allow-unsupported && "$vaskdump" pics.exe -o dumped/pics.vsk
if grep -q '^    picture at 5,5 size 20,10 "pics-dialog1-p0-1.bmp" fit$' dumped/pics.vsk &&
   grep -q '^    picture at 30,5 size 40,20 "pics-dialog1-p0-2.wmf"$' dumped/pics.vsk && cmp -s red.bmp dumped/pics-dialog1-p0-1.bmp; then
  { sed -n '/^dialogs dialog1/,/^end/p' dumped/pics.vsk; echo 'dialog dialog1'; } > dumped/again.vsk
  "${I[@]}" -q dumped/again.vsk -o pics2.exe --allow-unsupported && "$vaskdump" pics2.exe -o dumped/pics2.vsk
  # the same block but for the files' names, which follow the dump's
  cmp -s <(sed -n '/^dialogs dialog1/,$p' dumped/pics.vsk) <(sed -n '/^dialogs dialog1/,$p' dumped/pics2.vsk | sed 's/"pics2-/"pics-/') ||
    { echo "FAIL dialogs-pictures: the dumped set compiles to another set" >&2; failures=$((failures + 1)); }
  "$vaskdump" pics.exe | grep -q '^  bytes "' ||
    { echo "FAIL dialogs-pictures: without -o the set is not printed as bytes" >&2; failures=$((failures + 1)); }
else
  echo "FAIL dialogs-pictures: the set is not printed with its files" >&2; cat dumped/pics.vsk >&2; failures=$((failures + 1))
fi
printf 'dialog set="dialogs.vsk"\n' > dlgfile.vsk
row dialog-set-file 1 "dialog set 'dialogs.vsk' is damaged (1 language): dialog 0: extra at 544434031 passes" '-out.exe' -- "${I[@]}" dlgfile.vsk -o out.exe --allow-unsupported

[ "$failures" = 0 ] || { echo "$failures CLI case(s) failed" >&2; exit 1; }
echo "tools CLI cases passed"
