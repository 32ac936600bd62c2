"""Interpreter bench: a script loop against the same loop in NSIS, and a run of Inert
instructions against NSIS Nop, all silent in one warm Wine prefix.

Each installer's median minus the median of its side's empty installer is the cost of the work
itself, so that start-up and the engine's shutdown pause do not count."""

import os
import subprocess

import benchlib as bl
import scripts

WORK = os.path.join(bl.OUT_DIR, "interp")
INSTALL_DIR = r"C:\vaskbench\nsis-interp"
SILENT = os.environ.get("VASK_SILENT_SWITCH", "/S")
TRIAL_TIMEOUT = 300


def _make_nsis(name, text):
    d = os.path.join(WORK, "nsis")
    os.makedirs(d, exist_ok=True)
    nsi = os.path.join(d, name + ".nsi")
    with open(nsi, "w") as f:
        f.write(text(os.path.join(d, name + ".exe")))
    bl.run(["makensis", "-V1", nsi], timeout=600, stdout=subprocess.DEVNULL)
    return os.path.join(d, name + ".exe")


def make_nsis(n):
    return {
        "empty": _make_nsis("empty", lambda out: scripts.nsis_empty(out, INSTALL_DIR)),
        "loop": _make_nsis("loop", lambda out: scripts.nsis_loop(out, INSTALL_DIR, n)),
        "tail": _make_nsis("nop", lambda out: scripts.nsis_nops(out, INSTALL_DIR, n)),
    }


def make_vask(tools, n):
    """{kind: installer} for the Vask side; {} (with tools.missing filled) when vaskc or the host
    program is not there."""
    if not (tools.need_vaskc() and tools.need_host()):
        return {}
    sources = {"empty": scripts.vask_empty(), "loop": scripts.vask_loop(n), "tail": scripts.vask_inert(n)}
    return bl.build_vask_installers(tools, WORK, sources, timeout=300)


def _trial(wine, argv):
    """The exit code of one untimed run, or None when it did not end in time."""
    try:
        p = bl.run(argv, env=wine.env, timeout=TRIAL_TIMEOUT, check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except bl.BenchError:
        return None
    return p.returncode


def _cost(times, kind, n):
    """Seconds and microseconds per unit of `kind` beyond the empty installer, from medians."""
    if kind not in times or "empty" not in times:
        return None
    seconds = bl.summary(times[kind])["median"] - bl.summary(times["empty"])["median"]
    return {"seconds": seconds, "us_per_unit": seconds / n * 1e6}


def main(opts):
    n = opts.iterations
    tools = bl.VaskTools(opts.vaskc, opts.stub, opts.engine, build=not opts.no_build)
    nsis = make_nsis(n)
    try:
        vask = make_vask(tools, n)
    except bl.BenchError as e:
        tools.missing.append("the interpreter bench's installers could not be built: %s" % e)
        vask = {}

    prefix = os.environ.get("VASK_BENCH_PREFIX", os.path.join(bl.OUT_DIR, "wineprefix"))
    not_built = {}
    with bl.WarmWine(prefix) as wine:
        for kind, exe in nsis.items():
            code = _trial(wine, ["wine", exe, "/S"])
            if code != 0:
                raise bl.BenchError("NSIS %s installer ended with %s on its trial run" % (kind, code))
        # A Vask installer that fails is an engine that does not carry the instructions yet: its
        # half is reported as not built and the rest is still measured.
        for kind, exe in list(vask.items()):
            code = _trial(wine, ["wine", exe, SILENT])
            if code != 0:
                not_built[kind] = "timed out" if code is None else "exit code %d" % code
        if "empty" in not_built:
            for kind in list(vask):
                not_built.setdefault(kind, "the empty installer failed")
        vask = {k: v for k, v in vask.items() if k not in not_built}
        commands = [("nsis-" + k, ["wine", exe, "/S"]) for k, exe in nsis.items()]
        commands += [("vask-" + k, ["wine", exe, SILENT]) for k, exe in vask.items()]
        samples = bl.hyperfine(commands, os.path.join(WORK, "hyperfine.json"), runs=opts.interp_runs,
                               warmup=opts.interp_warmup, env=wine.env, rounds=opts.interp_rounds)

    def side(name):
        times = {k[len(name) + 1:]: v for k, v in samples.items() if k.startswith(name + "-")}
        return {
            "times": times,
            "medians": {k: bl.summary(v)["median"] for k, v in times.items()},
            "loop": _cost(times, "loop", n),
            "tail": _cost(times, "tail", n),
        }

    result = {
        "iterations": n,
        "commands": {name: " ".join(argv) for name, argv in commands},
        "wineprefix": prefix,
        "nsis": side("nsis"),
        "vask": side("vask"),
        "not_built": {k: "Vask %s installer: %s on its trial run" % (k, why) for k, why in not_built.items()},
        "missing": tools.missing,
    }
    v, s = result["vask"]["loop"], result["nsis"]["loop"]
    if v and s and s["seconds"] > 0:
        result["loop_ratio_vask_to_nsis"] = v["seconds"] / s["seconds"]
        result["goal_met"] = result["loop_ratio_vask_to_nsis"] <= 1.0
    bl.save_results("interp", result)
    return result
