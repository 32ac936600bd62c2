"""Extract bench: the build bench's payload as a Vask installer extracted by vaskx, and as an NSIS
installer (zlib, not solid) extracted by 7z, natively; both against the floor of the same work:
copying the uncompressed tree (cp -r) and inflating the same items on one thread (vaskx verify
-j 1: every item expanded and its CRC checked, nothing written)."""

import os
import shutil

import benchlib as bl
import build_bench
import payload
import scripts

WORK = os.path.join(bl.OUT_DIR, "extract")
INSTALL_DIR = r"C:\vaskbench\payload"
# vaskx refuses a destination with a drive; the script installs below a variable instead.
VASK_DIR = "%MAINDIR%"


def _tree_bytes(tree):
    return sum(os.path.getsize(os.path.join(d, n)) for d, _, files in os.walk(tree) for n in files)


def main(opts):
    for tool in ("7z", "cp"):
        if not bl.which(tool):
            raise bl.BenchError("%s is not installed (scripts/install-deps installs p7zip-full)" % tool)
    cache = os.path.join(bl.OUT_DIR, "payload-s%d-f%d-m%g" % (opts.seed, opts.files, opts.size_mb))
    tree = payload.ensure(cache, opts.seed, opts.files, opts.size_mb)
    pinfo = payload.info(cache)
    build_bench._warm_cache(tree)
    cores, core_list = build_bench._core_list()
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)

    tools = bl.VaskTools(opts.vaskc, opts.stub, opts.engine, build=not opts.no_build)
    if not tools.need_vaskc():
        raise bl.BenchError("; ".join(tools.missing))
    vaskx = tools.need_vaskx(getattr(opts, "vaskx", None))
    if not vaskx:
        raise bl.BenchError("; ".join(tools.missing))
    tools.need_host()

    # The two installers of the same payload, built once (untimed).
    nsis_exe = os.path.join(WORK, "payload-nsis.exe")
    nsi = os.path.join(WORK, "payload.nsi")
    with open(nsi, "w") as f:
        f.write(scripts.nsis_payload(nsis_exe, tree, INSTALL_DIR))
    bl.run(["makensis", "-V1", nsi], timeout=3600)
    vask_exe = os.path.join(WORK, "setup.exe")
    script = os.path.join(WORK, "payload.vsk")
    with open(script, "w") as f:
        f.write(scripts.vask_payload(tree, VASK_DIR))
    bl.run(tools.compile_command(script, vask_exe) + ["-q"], timeout=3600)
    for path in (nsis_exe, vask_exe):
        build_bench._warm_cache(os.path.dirname(path))

    outs = {name: os.path.join(WORK, "out-" + name) for name in ("vaskx", "7z", "cp")}
    pin = ["taskset", "-c", core_list]
    commands = [
        ("vaskx", pin + [vaskx, "extract", vask_exe, "-o", outs["vaskx"], "-q", "-j", str(len(cores))]),
        ("7z", pin + ["7z", "x", "-y", "-bd", "-o" + outs["7z"], nsis_exe]),
        ("cp", pin + ["cp", "-r", tree, outs["cp"]]),
        ("inflate", pin + [vaskx, "verify", vask_exe, "-q", "-j", "1"]),
    ]
    prepare = {name: ["rm", "-rf", outs.get(name, os.path.join(WORK, "none"))] for name, _ in commands}
    # One untimed run each: the outputs must be the payload (7z also writes NSIS's own folder).
    for name, argv in commands:
        bl.run(prepare[name], timeout=600)
        bl.run(argv, timeout=3600, stdout=bl.subprocess.DEVNULL)
    extracted = _tree_bytes(os.path.join(outs["vaskx"], "MAINDIR"))
    if extracted != _tree_bytes(tree):
        raise bl.BenchError("vaskx extracted %d bytes of the payload's %d" % (extracted, _tree_bytes(tree)))

    times = bl.hyperfine(commands, os.path.join(WORK, "hyperfine.json"), runs=opts.extract_runs,
                         warmup=opts.extract_warmup, rounds=2, prepare=prepare)
    med = {name: bl.summary(t)["median"] for name, t in times.items()}
    result = {
        "payload": pinfo,
        "cores_used": len(cores),
        "core_list": core_list,
        "commands": {name: " ".join(argv) for name, argv in commands},
        "times": times,
        "summary": {name: bl.summary(t) for name, t in times.items()},
        "vask_size": os.path.getsize(vask_exe),
        "nsis_size": os.path.getsize(nsis_exe),
        "ratio_vaskx_to_7z": med["vaskx"] / med["7z"],
        "ratio_vaskx_to_cp": med["vaskx"] / med["cp"],
        "ratio_vaskx_to_inflate": med["vaskx"] / med["inflate"],
        "goal_7z_met": med["vaskx"] < med["7z"],
        "goal_floor_met": med["vaskx"] <= 1.5 * med["cp"],
        "missing": tools.missing,
    }
    bl.save_results("extract", result)
    return result
