"""Start-up bench: how long a Vask installer whose script only ends the installation takes from
start to end, run silently through the real host program in a warm Wine prefix, against an NSIS
installer that installs one small file."""

import os
import shutil
import subprocess

import benchlib as bl
import scripts

WORK = os.path.join(bl.OUT_DIR, "startup")
NSIS_INSTALL_DIR = r"C:\vaskbench\nsis-tiny"
SILENT = os.environ.get("VASK_SILENT_SWITCH", "/S")


def make_nsis():
    d = os.path.join(WORK, "nsis")
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "tiny.txt"), "w") as f:
        f.write("one small file\r\n")
    nsi = os.path.join(d, "tiny.nsi")
    with open(nsi, "w") as f:
        f.write(scripts.nsis_tiny(os.path.join(d, "tiny.exe"), os.path.join(d, "tiny.txt"),
                                  NSIS_INSTALL_DIR))
    bl.run(["makensis", "-V1", nsi], timeout=120, stdout=subprocess.DEVNULL)
    return os.path.join(d, "tiny.exe")


def make_vask(tools):
    """Returns the installer's path, or None (with tools.missing filled) when the programs are
    not there yet."""
    if not (tools.need_vaskc() and tools.need_host()):
        return None
    d = os.path.join(WORK, "vask")
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    script = os.path.join(d, "empty.vsk")
    with open(script, "w") as f:
        f.write(scripts.vask_empty())
    exe = os.path.join(d, "setup.exe")
    bl.run(tools.compile_command(script, exe), timeout=120)
    # The host loads the engine from its own directory.
    shutil.copy(tools.engine, os.path.join(d, "VASK0132.dll"))
    return exe


def _check_once(wine, name, exe, switch):
    p = bl.run(["wine", exe, switch], env=wine.env, timeout=120, check=False,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if p.returncode != 0:
        raise bl.BenchError("%s installer exited with %d on its trial run: wine %s %s"
                            % (name, p.returncode, exe, switch))


def main(opts):
    tools = bl.VaskTools(opts.vaskc, opts.stub, opts.engine, build=not opts.no_build)
    nsis_exe = make_nsis()
    try:
        vask_exe = make_vask(tools)
    except bl.BenchError as e:
        tools.missing.append("the empty-script installer could not be built: %s" % e)
        vask_exe = None

    prefix = os.environ.get("VASK_BENCH_PREFIX", os.path.join(bl.OUT_DIR, "wineprefix"))
    commands = [("nsis", ["wine", nsis_exe, "/S"])]
    if vask_exe:
        commands.insert(0, ("vask", ["wine", vask_exe, SILENT]))
    with bl.WarmWine(prefix) as wine:
        _check_once(wine, "NSIS", nsis_exe, "/S")
        installed = os.path.join(wine.prefix, "drive_c", "vaskbench", "nsis-tiny", "tiny.txt")
        if not os.path.isfile(installed):
            raise bl.BenchError("the NSIS installer did not install %s" % installed)
        if vask_exe:
            _check_once(wine, "Vask", vask_exe, SILENT)
        times = bl.hyperfine(commands, os.path.join(WORK, "hyperfine.json"), runs=opts.runs,
                             warmup=opts.warmup, env=wine.env, rounds=opts.rounds)

    result = {
        "commands": {name: " ".join(argv) for name, argv in commands},
        "wineprefix": prefix,
        "times": times,
        "nsis": bl.summary(times["nsis"]),
        "vask": bl.summary(times["vask"]) if vask_exe else None,
        "missing": tools.missing,
    }
    # The fixed part of every installer: the whole empty-script installer (the setup program, the
    # archive header, the carried engine and a script of one instruction) against NSIS's installer
    # of one small file (its stub, its header and the file).
    result["nsis_size"] = os.path.getsize(nsis_exe)
    if vask_exe:
        result["ratio_vask_to_nsis"] = result["vask"]["median"] / result["nsis"]["median"]
        result["goal_met"] = result["ratio_vask_to_nsis"] <= 1.0
        result["vask_size"] = os.path.getsize(vask_exe)
        result["vask_host_size"] = os.path.getsize(tools.stub)
        result["size_ratio_vask_to_nsis"] = result["vask_size"] / result["nsis_size"]
        result["goal_size_met"] = result["size_ratio_vask_to_nsis"] <= 1.5
    else:
        result["expected_vask_command"] = " ".join(
            ["wine", os.path.join(WORK, "vask", "setup.exe"), SILENT])
    bl.save_results("startup", result)
    return result
