#!/usr/bin/env python3
"""Where the time of one pass of the interpreter bench's loop goes: the loop installer run once
under `perf record` in a Wine prefix, the engine's samples mapped to its functions through
`i686-w64-mingw32-nm` of an unstripped engine, and grouped by what they do.

    bench/interp_profile.py --engine build/prof-mingw/engine/VASK0132.dll [--passes 5000000]

The engine must keep its symbols: a MinSizeRel build linked without `-s`, for example

    cmake -S . -B build/prof-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/mingw-i686.cmake \\
          -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_SHARED_LINKER_FLAGS_MINSIZEREL=
    cmake --build build/prof-mingw --target vask_engine

WINEPREFIX and DISPLAY are taken from the environment (the interpreter bench's warm prefix and an
Xvfb display serve). Samples are taken at 4,000 a second; a pass's share is the group's samples
over the passes, so start-up counts too (a few hundredths of a microsecond at 5,000,000 passes)."""

import argparse
import bisect
import collections
import os
import re
import subprocess
import tempfile

import scripts

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
FREQUENCY = 4000

# First match wins; names are taken without their argument lists.
GROUPS = [
    ("decoding the instruction (views, strings, fields)",
     r"InstructionView|ViewInstruction|NextStringEnd|FindInstruction|DecodedInstructions|InImage|AtEndOfScript|"
     r"OpcodeAt|FixedLength|InstructionLanguages"),
    ("f16: its fields, value and counter",
     r"BuiltInFields|BuiltInArguments|BuiltInBody16|f16@|NumericField|NextField|CopyField|F16|CountUp|AddToNumber|"
     r"IncrementPlainCounter|ParameterText|Length$|CopyCut|substr|basic_string_view<char, std::char_traits<char> >::basic"),
    ("Call Function: expansions, built-in lookup, call block",
     r"Execute<op9>|CallFunction|FindBuiltIn|FillSmallCallBlock|FillCallBlock|CallLogHandle|Expand|SlotLength"),
    ("variables: lookup and copies", r"FindVariable|GetVariable|SetVariable|CopyValue|FormName|ValueInPlace|allocated"),
    ("If/While: the condition",
     r"Execute<op12>|EvaluateCondition|CompareValues|ReadNumber|PrepareCopy|PlainDigits|ComparePlainNumbers|"
     r"CompareMagnitudes|IfWhile|SkipSeparators"),
    ("blocks: markers, loop stack, End Block", r"CarryOut|LoopStack|ReturnToLoopHead|Execute<op8>|SkipBlock"),
    ("the loop: RunScript, its tail, the run loop",
     r"RunScript|RefreshBetweenInstructions|ClearInstructionMarks|RunLoop|CurrentScript|UpdateScreen"),
]


def engine_symbols(dll):
    out = subprocess.run(["i686-w64-mingw32-nm", "-C", "--defined-only", dll], capture_output=True, text=True,
                         check=True).stdout
    syms = []
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "tTwW":
            syms.append((int(parts[0], 16), parts[2]))
    syms.sort()
    if not syms:
        raise SystemExit("%s has no symbols: link it without -s" % dll)
    return syms


def image_range(dll):
    out = subprocess.run(["i686-w64-mingw32-objdump", "-p", dll], capture_output=True, text=True, check=True).stdout
    base = int(re.search(r"ImageBase\s+([0-9a-fA-F]+)", out).group(1), 16)
    size = int(re.search(r"SizeOfImage\s+([0-9a-fA-F]+)", out).group(1), 16)
    return base, base + size


def split(dll, data, passes):
    syms = engine_symbols(dll)
    addrs = [a for a, _ in syms]
    low, high = image_range(dll)
    out = subprocess.run(["perf", "script", "-i", data, "-F", "comm,ip,dso"], capture_output=True, text=True,
                         check=True).stdout
    counts = collections.Counter()
    for line in out.splitlines():
        f = line.split()
        if len(f) < 3 or not f[0].startswith("setup"):
            continue
        ip = int(f[1], 16)
        if low <= ip < high:
            name = syms[bisect.bisect_right(addrs, ip) - 1][1]
            name = re.sub(r"\(.*", "", name.replace("(vask::format::Op)", "op").replace("(anonymous namespace)", "anon"))
            counts[next((g for g, rx in GROUPS if re.search(rx, name)), "other engine code")] += 1
        elif "msvcrt" in f[2]:
            counts["the C runtime (strlen, memchr, memcmp, memmove)"] += 1
        else:
            counts["Wine and the kernel"] += 1
    total = sum(counts.values())
    print("%-56s %8s %6s %10s" % ("", "samples", "share", "us/pass"))
    for group, n in counts.most_common():
        print("%-56s %8d %5.1f%% %10.3f" % (group, n, 100.0 * n / total, n / FREQUENCY / passes * 1e6))
    print("%-56s %8d %5.1f%% %10.3f" % ("all", total, 100.0, total / FREQUENCY / passes * 1e6))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--engine", required=True, help="an unstripped VASK0132.dll")
    ap.add_argument("--vaskc", default=os.path.join(SOURCE, "build", "native", "tools", "vaskc"))
    ap.add_argument("--stub", default=os.path.join(SOURCE, "build", "mingw", "host", "setup", "vasksetup.exe"))
    ap.add_argument("--passes", type=int, default=5000000)
    opts = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="vask-interp-profile-") as work:
        script = os.path.join(work, "loop.vsk")
        with open(script, "w") as f:
            f.write(scripts.vask_loop(opts.passes))
        setup = os.path.join(work, "setup.exe")
        subprocess.run([opts.vaskc, script, "-o", setup, "--stub", opts.stub, "--engine", opts.engine], check=True,
                       stdout=subprocess.DEVNULL)
        data = os.path.join(work, "perf.data")
        env = dict(os.environ, WINEDEBUG="-all")
        subprocess.run(["perf", "record", "-q", "-F", str(FREQUENCY), "-o", data, "--", "wine", setup, "/S"],
                       cwd=work, env=env, check=True)
        split(opts.engine, data, opts.passes)


if __name__ == "__main__":
    main()
