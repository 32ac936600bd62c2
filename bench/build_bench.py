"""Build bench: the same synthetic payload packed by vaskc and by makensis (zlib, not solid),
several times each; build times, installer sizes and their ratios."""

import os
import re
import shutil
import subprocess

import benchlib as bl
import payload
import scripts

WORK = os.path.join(bl.OUT_DIR, "build")
INSTALL_DIR = r"C:\vaskbench\payload"
CORES = 4


def _core_list():
    avail = sorted(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else list(range(os.cpu_count() or 1))
    cores = avail[:CORES]
    return cores, ",".join(str(c) for c in cores)


def _thread_option(help_text):
    """vaskc's option for its number of worker threads, when it has one."""
    for option in ("--jobs", "--threads", "-j"):
        if re.search(r"(^|[\s,])%s\b" % re.escape(option), help_text, re.M):
            return option
    return None


def _warm_cache(tree):
    # Read the payload once so that neither tool pays for the first read from disk.
    for dirpath, _, files in os.walk(tree):
        for name in files:
            with open(os.path.join(dirpath, name), "rb") as f:
                while f.read(1 << 20):
                    pass


def _output_size(directory):
    # The installer and any volume files; the engine DLL copied beside them is not payload.
    return sum(os.path.getsize(os.path.join(directory, n)) for n in os.listdir(directory)
               if os.path.isfile(os.path.join(directory, n)) and n.upper() != "VASK0132.DLL")


def main(opts):
    cache = os.path.join(bl.OUT_DIR, "payload-s%d-f%d-m%g" % (opts.seed, opts.files, opts.size_mb))
    tree = payload.ensure(cache, opts.seed, opts.files, opts.size_mb)
    pinfo = payload.info(cache)
    _warm_cache(tree)

    cores, core_list = _core_list()
    os.makedirs(WORK, exist_ok=True)

    # makensis: one generated script, output overwritten by each run.
    nsis_dir = os.path.join(WORK, "nsis")
    os.makedirs(nsis_dir, exist_ok=True)
    nsis_exe = os.path.join(nsis_dir, "payload.exe")
    nsi = os.path.join(nsis_dir, "payload.nsi")
    with open(nsi, "w") as f:
        f.write(scripts.nsis_payload(nsis_exe, tree, INSTALL_DIR))
    commands = [("makensis", ["taskset", "-c", core_list, "makensis", "-V1", nsi])]

    # vaskc: the directory short form; threads limited to the same cores.
    tools = bl.VaskTools(opts.vaskc, opts.stub, opts.engine, build=not opts.no_build)
    vask_dir = os.path.join(WORK, "vask")
    out_dir = os.path.join(vask_dir, "out")  # everything vaskc writes, for the size
    vask_exe = os.path.join(out_dir, "setup.exe")
    script = os.path.join(vask_dir, "payload.vsk")
    vask_cmd = None
    if tools.need_vaskc():
        tools.need_host()  # the stub, when vaskc takes one
        shutil.rmtree(vask_dir, ignore_errors=True)
        os.makedirs(out_dir)
        with open(script, "w") as f:
            f.write(scripts.vask_payload(tree, INSTALL_DIR))
        cmd = tools.compile_command(script, vask_exe)
        option = _thread_option(tools.vaskc_help())
        if option:
            cmd += [option, str(len(cores))]
        vask_cmd = ["taskset", "-c", core_list] + cmd
        trial = bl.run(vask_cmd, timeout=1800, check=False, capture_output=True, text=True)
        if trial.returncode != 0:
            tools.missing.append("vaskc failed on the payload script (exit %d): %s"
                                 % (trial.returncode, (trial.stderr or trial.stdout).strip()[:2000]))
            vask_cmd = None
        else:
            commands.insert(0, ("vaskc", vask_cmd))

    times = bl.hyperfine(commands, os.path.join(WORK, "hyperfine.json"), runs=opts.build_runs,
                         warmup=opts.build_warmup, rounds=1)

    result = {
        "payload": pinfo,
        "cores_used": len(cores),
        "core_list": core_list,
        "commands": {name: " ".join(argv) for name, argv in commands},
        "times": times,
        "makensis": bl.summary(times["makensis"]),
        "nsis_size": os.path.getsize(nsis_exe),
        "missing": tools.missing,
    }
    if vask_cmd:
        result["vaskc"] = bl.summary(times["vaskc"])
        result["vask_size"] = _output_size(out_dir)
        result["speedup_vs_makensis"] = result["makensis"]["median"] / result["vaskc"]["median"]
        result["size_ratio_vask_to_nsis"] = result["vask_size"] / result["nsis_size"]
        result["goal_speed_met"] = result["speedup_vs_makensis"] >= 6.0
        result["goal_size_met"] = result["size_ratio_vask_to_nsis"] <= 1.0
    else:
        result["expected_vaskc_command"] = " ".join(
            ["taskset", "-c", core_list] + (tools.compile_command(script, vask_exe) if tools.vaskc
                                            else ["vaskc", script, "-o", vask_exe]))
    bl.save_results("build", result)
    return result
