"""Memory bench: the peak resident size of vaskc and of makensis (zlib, not solid) packing one
large file, by default of 1 GiB and of 3 GiB; also each build's wall time and installer size."""

import os
import random
import subprocess

import benchlib as bl
import scripts

WORK = os.path.join(bl.OUT_DIR, "memory")
INSTALL_DIR = r"C:\vaskbench\large"
GOAL_MIB = 256
BLOCK = 1 << 20
VERSION = 1  # of the generator below: a new one makes new files


def _blocks(seed, count=64):
    """Distinct 1 MiB blocks, each half text and half noise, so that the file deflates to about
    60% and no block repeats within deflate's window."""
    rnd = random.Random(seed)
    words = [bytes(rnd.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rnd.randint(2, 9))) for _ in range(3000)]
    out = []
    for _ in range(count):
        text = bytearray()
        while len(text) < BLOCK // 2:
            text += b" ".join(rnd.choice(words) for _ in range(12)) + b"\n"
        out.append(bytes(text[:BLOCK // 2]) + rnd.randbytes(BLOCK // 2))
    return out


def ensure_file(size_mib, seed=1):
    """A generated file of SIZE_MIB MiB, kept in build/bench/memory for the next run."""
    os.makedirs(WORK, exist_ok=True)
    path = os.path.join(WORK, "large-v%d-s%d-%dm.bin" % (VERSION, seed, size_mib))
    if os.path.exists(path) and os.path.getsize(path) == size_mib * BLOCK:
        return path
    bl.log("generating %s" % os.path.relpath(path, bl.SOURCE_DIR))
    blocks = _blocks(seed)
    tmp = path + ".part"
    with open(tmp, "wb") as f:
        for i in range(size_mib):
            f.write(blocks[i % len(blocks)])
    os.replace(tmp, path)
    return path


# The peak resident size of a process counts what it had before exec, so the program measured must
# be started by a small process, not by this interpreter: GNU time when it is installed, else a
# fresh interpreter that forks it (which adds the few MiB of that interpreter's own pages).
_TRAMPOLINE = """
import os, sys, time
t0 = time.monotonic()
pid = os.fork()
if pid == 0:
    os.execvp(sys.argv[2], sys.argv[2:])
_, status, usage = os.wait4(pid, 0)
with open(sys.argv[1], "w") as f:
    f.write("%d %.3f %d" % (usage.ru_maxrss, time.monotonic() - t0, os.waitstatus_to_exitcode(status)))
"""


def peak(cmd, timeout=3600):
    """Runs CMD; returns (exit code, peak resident size in bytes, wall seconds)."""
    figures = os.path.join(WORK, "peak.txt")
    gnu_time = bl.which("/usr/bin/time")
    if gnu_time:
        wrapped = ["/usr/bin/time", "-o", figures, "-f", "%M %e %x"] + cmd
    else:
        wrapped = ["python3", "-c", _TRAMPOLINE, figures] + cmd
    p = subprocess.run(wrapped, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout)
    with open(figures) as f:
        words = f.read().split()[-3:]  # GNU time puts "Command exited with..." first on failure
    rss_kib, secs, rc = int(words[0]), float(words[1]), int(words[2])
    if rc != 0:
        bl.log("%s ended with %d: %s" % (os.path.basename(cmd[0]), rc, p.stderr.decode(errors="replace").strip()[:500]))
    return rc, rss_kib * 1024, secs


def main(opts):
    tools = bl.VaskTools(opts.vaskc, opts.stub, opts.engine, build=not opts.no_build)
    have_vaskc = tools.need_vaskc() and tools.need_host()
    rows = []
    for size_mib in opts.memory_sizes:
        path = ensure_file(size_mib)
        d = os.path.join(WORK, "out-%dm" % size_mib)
        os.makedirs(d, exist_ok=True)
        row = {"size_mib": size_mib, "file": os.path.relpath(path, bl.SOURCE_DIR)}

        nsis_exe = os.path.join(d, "large-nsis.exe")
        nsi = os.path.join(d, "large.nsi")
        with open(nsi, "w") as f:
            f.write(scripts.nsis_large(nsis_exe, path, INSTALL_DIR))
        rc, rss, secs = peak(["makensis", "-V1", nsi])
        row["makensis"] = {"exit": rc, "peak_rss": rss, "seconds": secs,
                           "size": os.path.getsize(nsis_exe) if rc == 0 and os.path.exists(nsis_exe) else None}
        if os.path.exists(nsis_exe):
            os.remove(nsis_exe)

        if have_vaskc:
            vsk = os.path.join(d, "large.vsk")
            vask_exe = os.path.join(d, "large-vask.exe")
            with open(vsk, "w") as f:
                f.write(scripts.vask_large(path, INSTALL_DIR))
            rc, rss, secs = peak(tools.compile_command(vsk, vask_exe))
            row["vaskc"] = {"exit": rc, "peak_rss": rss, "seconds": secs,
                            "size": os.path.getsize(vask_exe) if rc == 0 and os.path.exists(vask_exe) else None}
            if os.path.exists(vask_exe):
                os.remove(vask_exe)
            if rc == 0:
                row["goal_met"] = row["vaskc"]["peak_rss"] <= GOAL_MIB << 20
                if row["makensis"]["exit"] == 0:  # it refuses files past 2 GiB
                    row["ratio_vask_to_nsis"] = bl.ratio(row["vaskc"]["peak_rss"], row["makensis"]["peak_rss"])
        rows.append(row)
    result = {"sizes": rows, "goal_mib": GOAL_MIB, "cores": os.cpu_count(), "missing": tools.missing}
    bl.save_results("memory", result)
    return result
