"""Install bench: the build bench's payload installed silently by a Vask installer, by an NSIS
installer (zlib, not solid) and by the floor (vaskfloor.exe: the Vask installer's items expanded
and written without the engine), all in one warm Wine prefix, each run into a fresh directory.

Each side's empty installer is timed too: a run's median minus its side's empty median is the
installing alone, without start-up and (for Vask) the engine's shutdown pause.

A second payload of many small files (by default 20,000 files, 20 MiB, built in WORK/small) is
installed the same way, so that the cost per file shows apart from the cost per byte."""

import os
import subprocess

import benchlib as bl
import payload
import scripts

WORK = os.path.join(bl.OUT_DIR, "install")
TARGET_ROOT = r"C:\vaskbench\install"
SIDES = ("vask", "nsis", "floor")
SILENT = os.environ.get("VASK_SILENT_SWITCH", "/S")
TRIAL_TIMEOUT = 900
# Goals on the installing (median minus the empty installer's median).
GOAL_FLOOR = 1.0
GOAL_NSIS = 0.7


def _target(side):
    return TARGET_ROOT + "\\" + side


def _unix(prefix, windows_path):
    assert windows_path[:3].upper() == "C:\\"
    return os.path.join(prefix, "drive_c", *windows_path[3:].split("\\"))


def _z(path):
    # The floor opens the installer by a Windows path; Z: is the prefix's drive for /.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def make_nsis(work, tree):
    d = os.path.join(work, "nsis")
    os.makedirs(d, exist_ok=True)
    out = {}
    for kind, text in (("payload", lambda exe: scripts.nsis_payload(exe, tree, _target("nsis"))),
                       ("empty", lambda exe: scripts.nsis_empty(exe, _target("nsis")))):
        exe = os.path.join(d, kind + ".exe")
        nsi = os.path.join(d, kind + ".nsi")
        with open(nsi, "w") as f:
            f.write(text(exe))
        bl.run(["makensis", "-V1", nsi], timeout=1800, stdout=subprocess.DEVNULL)
        out[kind] = exe
    return out


def make_vask(tools, work, tree):
    """{kind: installer}, or {} with tools.missing filled when a program is not there."""
    if not (tools.need_vaskc() and tools.need_host()):
        return {}
    sources = {"payload": scripts.vask_payload(tree, _target("vask")), "empty": scripts.vask_empty()}
    return bl.build_vask_installers(tools, work, sources, timeout=1800)


def commands_for(nsis, vask, floor):
    """(name, argv) of every timed command; the floor reads the Vask installers."""
    cmds = [("nsis-payload", ["wine", nsis["payload"], "/S", "/D=" + _target("nsis")]),
            ("nsis-empty", ["wine", nsis["empty"], "/S", "/D=" + _target("nsis")])]
    if vask:
        cmds += [("vask-payload", ["wine", vask["payload"], SILENT]), ("vask-empty", ["wine", vask["empty"], SILENT])]
        if floor:
            cmds += [("floor-payload", ["wine", floor, _z(vask["payload"]), _target("vask"), _target("floor")]),
                     ("floor-empty", ["wine", floor, _z(vask["empty"]), _target("vask"), _target("floor")])]
    return cmds


def check_tree(target, tree):
    """What is wrong with an installed tree: payload files missing or of another size."""
    wrong = []
    for dirpath, _, files in os.walk(tree):
        for name in files:
            src = os.path.join(dirpath, name)
            dst = os.path.join(target, os.path.relpath(src, tree))
            if not os.path.isfile(dst):
                wrong.append("missing " + os.path.relpath(src, tree))
            elif os.path.getsize(dst) != os.path.getsize(src):
                wrong.append("wrong size " + os.path.relpath(src, tree))
    return wrong


def _costs(medians, side):
    full, empty = medians.get(side + "-payload"), medians.get(side + "-empty")
    if full is None or empty is None:
        return None
    return {"whole": full, "empty": empty, "installing": full - empty}


def main(opts):
    tools = bl.VaskTools(opts.vaskc, opts.stub, opts.engine, build=not opts.no_build,
                         floor=getattr(opts, "floor", None))
    result = measure(opts, tools, WORK, opts.files, opts.size_mb)
    if opts.small_files > 0:
        result["small"] = measure(opts, tools, os.path.join(WORK, "small"), opts.small_files, opts.small_size_mb)
    bl.save_results("install", result)
    return result


def measure(opts, tools, work, files, size_mb):
    """Builds and times the three sides on one payload: the figures and ratios."""
    cache = os.path.join(bl.OUT_DIR, "payload-s%d-f%d-m%g" % (opts.seed, files, size_mb))
    tree = payload.ensure(cache, opts.seed, files, size_mb)
    pinfo = payload.info(cache)

    nsis = make_nsis(work, tree)
    try:
        vask = make_vask(tools, work, tree)
    except bl.BenchError as e:
        tools.missing.append("the install bench's Vask installers could not be built: %s" % e)
        vask = {}
    floor = tools.need_floor() if vask else None

    prefix = os.environ.get("VASK_BENCH_PREFIX", os.path.join(bl.OUT_DIR, "wineprefix"))
    commands = commands_for(nsis, vask, floor)
    not_built = {}
    with bl.WarmWine(prefix) as wine:
        # Each run starts from no target directory: removed before every run, outside the timing.
        prepare = {name: ["rm", "-rf", _unix(wine.prefix, _target(name.split("-")[0]))] for name, _ in commands}
        # One untimed run of each installer, checked, so that a side that installs nothing or
        # fails is reported instead of timed.
        for name, argv in commands:
            bl.run(prepare[name], timeout=300)
            try:
                code = bl.run(argv, env=wine.env, timeout=TRIAL_TIMEOUT, check=False,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
            except bl.BenchError:
                code = None
            side, kind = name.split("-")
            problem = None
            if code != 0:
                problem = "timed out" if code is None else "exit code %d" % code
            elif kind == "payload":
                wrong = check_tree(_unix(wine.prefix, _target(side)), tree)
                if wrong:
                    problem = "%d payload files not installed as they are (first: %s)" % (len(wrong), wrong[0])
            if problem and side == "nsis":
                raise bl.BenchError("NSIS %s installer, trial run: %s" % (kind, problem))
            if problem:
                not_built[name] = "%s trial run: %s" % (name, problem)
        # A Vask side that fails takes the floor with it: the floor reads the Vask installer.
        failed = {n.split("-")[0] for n in not_built}
        if "vask" in failed:
            failed.add("floor")
        commands = [(n, a) for n, a in commands if n.split("-")[0] not in failed]
        samples = bl.hyperfine(commands, os.path.join(work, "hyperfine.json"), runs=opts.install_runs,
                               warmup=opts.install_warmup, env=wine.env, rounds=opts.install_rounds,
                               prepare={n: prepare[n] for n, _ in commands})
        for name, _ in commands:
            bl.run(prepare[name], timeout=300)

    medians = {name: bl.summary(t)["median"] for name, t in samples.items()}
    result = {
        "payload": pinfo,
        "commands": {name: " ".join(argv) for name, argv in commands},
        "wineprefix": prefix,
        "times": samples,
        "medians": medians,
        "not_built": not_built,
        "missing": tools.missing,
    }
    for side in SIDES:
        result[side] = _costs(medians, side)
        if result[side]:
            result[side]["us_per_file"] = result[side]["installing"] / pinfo["files"] * 1e6
    v, n, f = result["vask"], result["nsis"], result["floor"]
    if v and f:
        result["whole_vask_to_floor"] = v["whole"] / f["whole"]
        result["installing_vask_to_floor"] = bl.ratio(v["installing"], f["installing"])
        result["goal_floor_met"] = result["installing_vask_to_floor"] is not None and \
            result["installing_vask_to_floor"] <= GOAL_FLOOR
    if v and n:
        result["whole_vask_to_nsis"] = v["whole"] / n["whole"]
        result["installing_vask_to_nsis"] = bl.ratio(v["installing"], n["installing"])
        result["goal_nsis_met"] = result["installing_vask_to_nsis"] is not None and \
            result["installing_vask_to_nsis"] <= GOAL_NSIS
    if n and f:
        result["installing_nsis_to_floor"] = bl.ratio(n["installing"], f["installing"])
    return result
