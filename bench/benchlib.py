"""Shared pieces of the benches: paths, finding or building the Vask programs, hyperfine runs,
the warm Wine prefix and the results file."""

import json
import os
import shutil
import statistics
import subprocess
import sys
import time

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(BENCH_DIR)
OUT_DIR = os.path.join(SOURCE_DIR, "build", "bench")
RESULTS = os.path.join(OUT_DIR, "results.json")


def log(*args):
    print("bench:", *args, file=sys.stderr, flush=True)


class BenchError(Exception):
    pass


def run(cmd, timeout=600, check=True, **kw):
    try:
        p = subprocess.run(cmd, timeout=timeout, **kw)
    except subprocess.TimeoutExpired:
        raise BenchError("timed out after %d s: %s" % (timeout, " ".join(cmd)))
    if check and p.returncode != 0:
        raise BenchError("exit code %d: %s" % (p.returncode, " ".join(cmd)))
    return p


def machine():
    cores = os.cpu_count() or 1
    usable = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else cores
    model = ""
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    # Other work on the machine shows in wall times; the load makes noisy figures explainable.
    load = os.getloadavg()[0] if hasattr(os, "getloadavg") else None
    return {"cores": cores, "usable_cores": usable, "cpu": model, "load_1min": load}


# ---- the Vask programs ----------------------------------------------------------------------

def _first_existing(paths):
    for p in paths:
        if p and os.path.isfile(p):
            return os.path.abspath(p)
    return None


def _find_in(tree, name):
    for dirpath, _, files in os.walk(tree):
        if name in files:
            return os.path.join(dirpath, name)
    return None


class VaskTools:
    """Locations of vaskc, the host program, the engine DLL and the install bench's floor.
    Explicit paths (options or VASKC / VASK_STUB / VASK_ENGINE / VASK_FLOOR) win; otherwise the
    bench builds the tree in its own build directories. A missing program leaves its field None
    and the reason in `missing`."""

    def __init__(self, vaskc=None, stub=None, engine=None, build=True, floor=None):
        self.vaskc = vaskc or os.environ.get("VASKC")
        self.stub = stub or os.environ.get("VASK_STUB")
        self.engine = engine or os.environ.get("VASK_ENGINE")
        self.floor = floor or os.environ.get("VASK_FLOOR")
        self.native_dir = os.path.join(SOURCE_DIR, "build", "bench-native")
        self.mingw_dir = os.path.join(SOURCE_DIR, "build", "bench-mingw")
        self.build = build
        self.missing = []
        self._built = set()
        self._help = None

    def _cmake(self, preset, tree, target=None):
        if tree in self._built:
            return
        self._built.add(tree)
        if not self.build:
            return
        log("building %s in %s" % (preset, os.path.relpath(tree, SOURCE_DIR)))
        try:
            # The compiler is timed, so it gets a full optimised build; the Windows side keeps
            # its preset's settings, which are what ships.
            extra = ["-DCMAKE_BUILD_TYPE=Release"] if preset == "native" else []
            run(["cmake", "--preset", preset, "-B", tree] + extra,
                cwd=SOURCE_DIR, stdout=subprocess.DEVNULL, timeout=300)
            cmd = ["cmake", "--build", tree, "-j", str(os.cpu_count() or 2)]
            if target:
                # Only the target the bench needs; fall back to everything if it is unknown.
                if run(cmd + ["--target", target], cwd=SOURCE_DIR, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=1200).returncode == 0:
                    return
            run(cmd, cwd=SOURCE_DIR, stdout=subprocess.DEVNULL, timeout=1200)
        except BenchError as e:
            log("build failed (%s); using whatever is already built" % e)

    def need_vaskc(self):
        if not self.vaskc:
            self._cmake("native", self.native_dir, "vaskc")
            self.vaskc = _first_existing([os.path.join(self.native_dir, "tools", "vaskc")]) \
                or (os.path.isdir(self.native_dir) and _find_in(self.native_dir, "vaskc"))
        if not self.vaskc:
            self.missing.append("vaskc (expected at build/bench-native/tools/vaskc, or set VASKC)")
        return self.vaskc

    def need_vaskx(self, given=None):
        """vaskx: the given path, $VASKX, beside vaskc, or built in build/bench-native."""
        vaskx = given or os.environ.get("VASKX")
        if not vaskx and self.vaskc and os.path.exists(os.path.join(os.path.dirname(self.vaskc), "vaskx")):
            vaskx = os.path.join(os.path.dirname(self.vaskc), "vaskx")
        if not vaskx:
            self._built.discard(self.native_dir)  # vaskc's build may have taken only its target
            self._cmake("native", self.native_dir, "vaskx")
            vaskx = _first_existing([os.path.join(self.native_dir, "tools", "vaskx")])
        if not vaskx:
            self.missing.append("vaskx (expected at build/bench-native/tools/vaskx, or set VASKX)")
        return vaskx

    def need_host(self):
        if not (self.stub and self.engine):
            self._cmake("mingw", self.mingw_dir)
            self.stub = self.stub or _first_existing([os.path.join(self.mingw_dir, "host", "setup", "vasksetup.exe"),
                                                         os.path.join(self.mingw_dir, "host", "vasksetup.exe")]) \
                or (os.path.isdir(self.mingw_dir) and _find_in(self.mingw_dir, "vasksetup.exe"))
            self.engine = self.engine or _first_existing([os.path.join(self.mingw_dir, "engine", "VASK0132.dll")]) \
                or (os.path.isdir(self.mingw_dir) and _find_in(self.mingw_dir, "VASK0132.dll"))
        if not self.stub:
            self.missing.append("vasksetup.exe (expected at build/bench-mingw/host/vasksetup.exe, or set VASK_STUB)")
        if not self.engine:
            self.missing.append("VASK0132.dll (expected at build/bench-mingw/engine/VASK0132.dll, or set VASK_ENGINE)")
        return self.stub and self.engine

    def need_floor(self):
        """The install bench's floor program (bench/floor, built by the mingw preset)."""
        if not self.floor:
            self._cmake("mingw", self.mingw_dir)
            self.floor = _first_existing([os.path.join(self.mingw_dir, "bench", "floor", "vaskfloor.exe")])
        if not self.floor:
            self.missing.append("vaskfloor.exe (expected at build/bench-mingw/bench/floor/vaskfloor.exe, or set VASK_FLOOR)")
        return self.floor

    def vaskc_help(self):
        if self._help is not None:
            return self._help
        try:
            p = subprocess.run([self.vaskc, "--help"], capture_output=True, text=True, timeout=30)
            self._help = p.stdout + p.stderr
        except (OSError, subprocess.TimeoutExpired):
            self._help = ""
        return self._help

    def compile_command(self, script, output):
        """The vaskc command line that builds SCRIPT into OUTPUT with the bench's host program."""
        cmd = [self.vaskc, script, "-o", output]
        if self.stub and "--stub" in self.vaskc_help():
            cmd += ["--stub", self.stub]
        if self.engine and "--engine" in self.vaskc_help():
            cmd += ["--engine", self.engine]
        return cmd


# ---- hyperfine -------------------------------------------------------------------------------

def build_vask_installers(tools, work, sources, timeout):
    """Compiles each {kind: script text} into work/vask/<kind>/setup.exe with the engine beside it
    (the host loads it from its own directory); {kind: installer}."""
    out = {}
    for kind, text in sources.items():
        d = os.path.join(work, "vask", kind)
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        script = os.path.join(d, kind + ".vsk")
        with open(script, "w") as f:
            f.write(text)
        exe = os.path.join(d, "setup.exe")
        run(tools.compile_command(script, exe), timeout=timeout, stdout=subprocess.DEVNULL)
        shutil.copy(tools.engine, os.path.join(d, "VASK0132.dll"))
        out[kind] = exe
    return out


def hyperfine(named_commands, json_path, runs, warmup, env=None, rounds=1, prepare=None):
    """Times each (name, argv) with hyperfine, without a shell. With several rounds the commands
    take turns in alternating order (A B, B A, ...) so that drift in the machine's state falls
    on both alike. `prepare` maps a name to an argv run before each of its runs, untimed (every
    command then needs one). Returns {name: [seconds...]}."""
    times = {name: [] for name, _ in named_commands}
    raw = []
    for r in range(rounds):
        order = named_commands if r % 2 == 0 else list(reversed(named_commands))
        path = json_path if rounds == 1 else "%s.%d.json" % (json_path[:-5], r)
        cmd = ["hyperfine", "-N", "--style", "basic", "--warmup", str(warmup), "--runs", str(runs),
               "--export-json", path]
        if prepare:
            for name, _ in order:
                cmd += ["--prepare", " ".join(_quote(a) for a in prepare[name])]
        for name, argv in order:
            cmd += ["-n", name, " ".join(_quote(a) for a in argv)]
        run(cmd, env=env, timeout=7200, stdout=sys.stderr)
        with open(path) as f:
            data = json.load(f)
        raw.append(data)
        for res in data["results"]:
            times[res["command"]].extend(res["times"])
    if rounds > 1:
        with open(json_path, "w") as f:
            json.dump({"rounds": raw}, f, indent=1)
    return times


def _quote(arg):
    if arg and all(c.isalnum() or c in "/._-=:+,@%" for c in arg):
        return arg
    return "'" + arg.replace("'", "'\\''") + "'"


def summary(samples):
    return {
        "median": statistics.median(samples),
        "mean": statistics.fmean(samples),
        "min": min(samples),
        "max": max(samples),
        "stdev": statistics.stdev(samples) if len(samples) > 1 else 0.0,
        "runs": len(samples),
    }


# ---- the warm Wine prefix ----------------------------------------------------------------------

class WarmWine:
    """A private Wine prefix kept warm for a whole bench: its wineserver persistent, a hidden
    window program holding the desktop process up, and an Xvfb display when there is none."""

    def __init__(self, prefix):
        self.prefix = os.path.abspath(prefix)
        self.env = dict(os.environ)
        self.env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        self.xvfb = None
        self.keeper = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def _start(self):
        if not self.env.get("DISPLAY"):
            r, w = os.pipe()
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(w)
            with os.fdopen(r) as f:
                number = f.readline().strip()
            if not number:
                raise BenchError("Xvfb did not start")
            self.env["DISPLAY"] = ":" + number
        if not os.path.isfile(os.path.join(self.prefix, "system.reg")):
            log("making Wine prefix %s" % self.prefix)
            os.makedirs(self.prefix, exist_ok=True)
            run(["wineboot", "-i"], env=self.env, timeout=300,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            run(["wineserver", "-w"], env=self.env, timeout=120, check=False)
            # No sound device here; an empty driver list keeps Wine from probing for one.
            run(["wine", "reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Audio", "/d", "",
                 "/f"], env=self.env, timeout=60, check=False,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        run(["wineserver", "-p"], env=self.env, timeout=60, check=False)
        keeper = build_keeper()
        self.keeper = subprocess.Popen(["wine", keeper], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        time.sleep(2.0)
        if self.keeper.poll() is not None:
            raise BenchError("the hidden-window program ended at once (exit %s)" % self.keeper.returncode)

    def stop(self):
        if self.keeper and self.keeper.poll() is None:
            self.keeper.terminate()
            try:
                self.keeper.wait(10)
            except subprocess.TimeoutExpired:
                self.keeper.kill()
        if os.path.isdir(self.prefix):
            # Ends every process of this private prefix only, and its persistent server.
            run(["wineserver", "-k"], env=self.env, timeout=60, check=False,
                stderr=subprocess.DEVNULL)
        if self.xvfb:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
            self.xvfb = None


def build_keeper():
    out = os.path.join(OUT_DIR, "keeper.exe")
    src = os.path.join(BENCH_DIR, "keeper.c")
    if not os.path.isfile(out) or os.path.getmtime(out) < os.path.getmtime(src):
        os.makedirs(OUT_DIR, exist_ok=True)
        run(["i686-w64-mingw32-gcc", "-O2", "-s", "-mwindows", "-o", out, src], timeout=120)
    return out


# ---- results ---------------------------------------------------------------------------------

def save_results(section, data):
    """Stores one bench's figures under its name in results.json, keeping the other bench's."""
    os.makedirs(OUT_DIR, exist_ok=True)
    try:
        with open(RESULTS) as f:
            all_results = json.load(f)
    except (OSError, ValueError):
        all_results = {}
    all_results["machine"] = machine()
    all_results[section] = data
    with open(RESULTS + ".tmp", "w") as f:
        json.dump(all_results, f, indent=2)
    os.replace(RESULTS + ".tmp", RESULTS)


def ratio(a, b):
    return a / b if a is not None and b else None


def which(name):
    return shutil.which(name)
