"""The Wine test bed: prefixes, the test host, fixtures and what a run leaves behind.

Tests import this module and derive from WineTestCase. The runner (tests/wine/run) prepares one
base prefix, copies it for each worker and sets the environment read here:

  WINEPREFIX          the worker's own prefix (the test host and engine are in C:\\vask\\bin)
  DISPLAY             the worker's own X display (the runner starts one Xvfb per worker)
  VASK_NATIVE_BUILD   native build directory (vask-imagegen)
  VASK_MINGW_BUILD    mingw build directory (vasktesthost.exe, VASK0132.dll)
"""

import functools
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

# The payload's file time in tests: an even second, since MS-DOS times keep two.
PAYLOAD_STAMP = time.mktime((2021, 6, 15, 10, 30, 0, 0, 0, -1))
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Copies of the test host under these names get their own Windows version (AppDefaults).
PERSONALITIES = {
    "win95": "win95",
    "nt40": "nt40",
    "winxp": "winxp",
    "win10": "win10",
}
HOST_EXE = "vasktesthost.exe"
ENGINE_DLL = "VASK0132.dll"
BIN_DIR = r"C:\vask\bin"
WORK_DIR = r"C:\vask\t"

# Exit codes of the test host.
EXIT_OK = 0
EXIT_USAGE = 2
EXIT_NOT_STARTED = 3
EXIT_TIMEOUT = 124
EXIT_CRASH = 125

# RunResult.outcome (HostParams offset 116).
OUTCOME_SUCCESS = 0
OUTCOME_CANCELLED = 1
OUTCOME_FAILED = 2

WINE_TIMEOUT = 30  # seconds for a single wine call unless a test says otherwise


def host_exe_name(personality=None):
    return HOST_EXE if not personality else "vasktesthost-%s.exe" % personality


def native_build():
    return os.path.abspath(os.environ.get("VASK_NATIVE_BUILD", os.path.join(ROOT, "build", "native")))


def mingw_build():
    return os.path.abspath(os.environ.get("VASK_MINGW_BUILD", os.path.join(ROOT, "build", "mingw")))


_INSTRUCTION_ROWS = None


def instruction_rows():
    """The declared instructions as `vaskc --instructions` lists them (from the one declaration
    table): [(keyword, opcode, carried)], so that tests take which opcodes are defined, carried or
    not from the table instead of a list of their own."""
    global _INSTRUCTION_ROWS
    if _INSTRUCTION_ROWS is None:
        out = subprocess.run([os.path.join(native_build(), "tools", "vaskc"), "--instructions"],
                             check=True, capture_output=True).stdout.decode()
        _INSTRUCTION_ROWS = [(m.group(1), int(m.group(2)), "[not carried" not in m.group(0))
                             for m in re.finditer(r"^(\S+)  \(opcode (\d+)\).*$", out, re.M)]
    return _INSTRUCTION_ROWS


def undefined_table_rows():
    """The rows of the 32-row size table that declare no instruction."""
    declared = {opcode for _, opcode, _ in instruction_rows()}
    return [op for op in range(32) if op not in declared]


def not_carried_instruction():
    """(keyword, opcode) of the first declared instruction that this engine build does not carry,
    or None when it carries them all."""
    return next(((name, opcode) for name, opcode, carried in instruction_rows() if not carried), None)


def not_carried_builtin():
    """The export name of the first built-in function this engine build does not carry, or None
    when it carries them all."""
    out = subprocess.run([os.path.join(native_build(), "tools", "vaskc"), "--built-ins"], check=True,
                         capture_output=True).stdout.decode()
    found = re.search(r"^(f\d+) .*\[not carried", out, re.M)
    return found.group(1) if found else None


def not_carried_statement():
    """(statement, text the engine shows) of something this engine build does not carry, for runs
    that must stop at it (vaskc compiles it only with --allow-unsupported): the first instruction
    it does not carry, or, once it carries them all, a call of the first built-in it does not carry;
    None once it carries everything. The statement is in the generic form, which vask-imagegen
    takes after `insn` too."""
    found = not_carried_instruction()
    if found:
        return found[0], "The instruction %s (opcode %d) is not supported by this engine build" % found
    name = not_carried_builtin()
    if not name:
        return None
    return ('call flags=built-in function="%s"' % name,
            "The built-in function %s is not supported by this engine build" % name)


@functools.lru_cache(maxsize=None)
def prompt_dialog_set():
    """A small dialog set of one language that the engine's start-up check takes as a disk-prompt
    item (page 0 shows DISK_NUMBER, OK goes on), for raw archives that carry one."""
    with tempfile.TemporaryDirectory() as tmp:
        source, target = os.path.join(tmp, "prompt.txt"), os.path.join(tmp, "prompt.dlg")
        with open(source, "w") as f:
            f.write('dialog title="Disk" w=160 h=50\n'
                    'text id=10 text="Disk %DISK_NUMBER%" w=140\n'
                    'button id=1 text="OK" action=1 y=30\n')
        subprocess.run([os.path.join(native_build(), "tests", "imagegen", "vask-dialogset"), source, target],
                       check=True, capture_output=True, timeout=30)
        with open(target, "rb") as f:
            return f.read()


def imagegen_path():
    return os.path.join(native_build(), "tests", "imagegen", "vask-imagegen")


def testhost_path():
    return os.path.join(mingw_build(), "tests", "testhost", HOST_EXE)


def engine_path():
    """The engine's test build: the shipped engine plus the export that reports LastErrorText."""
    return os.path.join(mingw_build(), "engine", "test", ENGINE_DLL)


def wine_env(prefix=None, extra=None):
    env = dict(os.environ)
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    # One locale for every Wine process: Wine rewrites the International key when it changes.
    env["LC_ALL"] = "C.UTF-8"
    env.pop("LANG", None)
    env.update(extra or {})
    if prefix:
        env["WINEPREFIX"] = prefix
    return env


def run_wine(args, prefix=None, timeout=WINE_TIMEOUT, check=False, cwd=None, env=None):
    """Runs `wine ARGS` (or another wine tool when args[0] is one) in its own process group, with
    the variables of `env` added to its environment.

    Output goes through files, not pipes: the services Wine starts inherit the descriptors and
    outlive the program, so a pipe would not reach its end when the program does."""
    cmd = list(args)
    if cmd[0] not in ("wine", "wineboot", "wineserver"):
        cmd = ["wine"] + cmd
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = subprocess.Popen(cmd, env=wine_env(prefix, env), stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                start_new_session=True, cwd=cwd)
        # A blocking wait returns the moment the program ends; Popen.wait(timeout) would poll, up
        # to 50 ms late on every one of the suite's thousands of wine calls. A timer ends the group
        # instead when the call takes too long.
        state = {"done": False, "killed": False}
        lock = threading.Lock()

        def kill():
            with lock:
                if not state["done"]:
                    state["killed"] = True
                    try:
                        os.killpg(proc.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
        timer = threading.Timer(timeout, kill)
        timer.daemon = True
        timer.start()
        try:
            proc.wait()
        finally:
            with lock:
                state["done"] = True
            timer.cancel()
        if state["killed"]:
            raise TimeoutError("wine call timed out after %ss: %s" % (timeout, " ".join(cmd)))
        out.seek(0)
        err.seek(0)
        result = subprocess.CompletedProcess(cmd, proc.returncode, out.read(), err.read())
    if check and proc.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(cmd), proc.returncode, result.stderr.decode(errors="replace")))
    return result


def current_prefix():
    prefix = os.environ.get("WINEPREFIX")
    if not prefix:
        raise RuntimeError("WINEPREFIX is not set; run the tests through tests/wine/run")
    return prefix


def unix_path(windows_path, prefix=None):
    """C:\\a\\b -> <prefix>/drive_c/a/b (drive C only)."""
    prefix = prefix or current_prefix()
    m = re.match(r"^[cC]:[\\/]?(.*)$", windows_path)
    if not m:
        raise ValueError("only C: paths map into the prefix: %r" % windows_path)
    return os.path.join(prefix, "drive_c", *[p for p in re.split(r"[\\/]", m.group(1)) if p])


def windows_path(path, prefix=None):
    """A path inside <prefix>/drive_c -> C:\\..."""
    prefix = prefix or current_prefix()
    rel = os.path.relpath(os.path.abspath(path), os.path.join(prefix, "drive_c"))
    if rel.startswith(".."):
        raise ValueError("not inside drive_c: %r" % path)
    return "C:\\" + rel.replace("/", "\\") if rel != "." else "C:\\"


# ---- registry ----------------------------------------------------------------------------------

def reg_query(key, value=None, prefix=None):
    """The data of `value` under `key` (None: the default value) as a string, or None when absent."""
    args = ["reg", "query", key] + (["/v", value] if value is not None else ["/ve"])
    r = run_wine(args, prefix=prefix)
    if r.returncode != 0:
        return None
    for line in r.stdout.decode("utf-8", errors="replace").splitlines():
        parts = re.split(r"\s{2,}|\t", line.strip())
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            name = parts[0]
            if (value is None and name in ("(Default)", "")) or (value is not None and name.lower() == value.lower()):
                return parts[2] if len(parts) > 2 else ""
    return None


def reg_add(key, value, data, kind="REG_SZ", prefix=None):
    args = ["reg", "add", key, "/v", value, "/t", kind, "/d", str(data), "/f"]
    run_wine(args, prefix=prefix, check=True)


def reg_delete(key, value=None, prefix=None):
    args = ["reg", "delete", key] + (["/v", value] if value is not None else []) + ["/f"]
    return run_wine(args, prefix=prefix).returncode == 0


INTERNATIONAL_KEY = r"HKCU\Control Panel\International"


# ---- fixtures ----------------------------------------------------------------------------------

class Image:
    """A ScriptImage built by vask-imagegen, with its instruction map."""

    def __init__(self, path, header_length, entries, size):
        self.path = path
        self.header_length = header_length
        self.entries = entries  # [(offset, name, label or None)]
        self.size = size

    def offset(self, label):
        for off, _, lab in self.entries:
            if lab == label:
                return off
        raise KeyError("no instruction labelled %r" % label)


def build_image(description, out_path):
    """Writes the image described by `description` (the imagegen language) to out_path."""
    desc_path = out_path + ".desc"
    map_path = out_path + ".map"
    with open(desc_path, "w") as f:
        f.write(description)
    r = subprocess.run([imagegen_path(), "--map", map_path, desc_path, out_path],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    if r.returncode != 0:
        raise RuntimeError("vask-imagegen: " + r.stderr.decode(errors="replace"))
    header_length, entries, size = 0, [], 0
    with open(map_path) as f:
        for line in f:
            parts = line.split()
            if parts[0] == "header":
                header_length = int(parts[1])
            elif parts[0] == "size":
                size = int(parts[1])
            else:
                entries.append((int(parts[0]), parts[1], None if parts[2] == "-" else parts[2]))
    return Image(out_path, header_length, entries, size)


# ---- features that are not built yet ----

def not_built_yet(reason):
    """Marks a test of a feature the engine does not carry yet as an expected failure: it must fail
    today, and once the feature lands its success fails the suite until the marker is removed, so a
    later regression can never hide as a skip."""
    def mark(test):
        test.__not_built_yet__ = reason
        return unittest.expectedFailure(test)
    return mark


# Wine runs programs with the Administrators group enabled in their token, so on the NT family a log
# ends with this line (docs/install-log.md); the dedicated test is in test_install_log.py.
USER_RIGHTS = b"User Rights: Admin\r\n"


def without_user_rights(body):
    """A log's records without the User Rights line at their end (a 95 run has none)."""
    return body[:-len(USER_RIGHTS)] if body.endswith(USER_RIGHTS) else body


# ---- the test bed's programs: probe extension, marker program, DDE client ---------------------

# File name -> folder of the mingw build that makes it.
TESTBED_PROGRAMS = {
    "vaskprobe.dll": "tests/probe",
    "vaskprobe-load.exe": "tests/probe",
    "vaskmarker.exe": "tests/helpers",
    "vaskwindows.exe": "tests/helpers",
    "vaskhold.exe": "tests/helpers",
    "vaskanswer.exe": "tests/helpers",
    "vaskmarkerlib.dll": "tests/helpers",
    "vaskidle.exe": "tests/helpers",
    "vaskcomponent.dll": "tests/helpers",
    "vaskodbcsetup.dll": "tests/helpers",
    "vaskdxsetup.dll": "tests/helpers",
    "vaskodbcstandin.dll": "tests/helpers",
    "vaskregister.exe": "host/register",
    "vaskver-1.0-0409.dll": "tests/helpers",
    "vaskver-2.0-0409.dll": "tests/helpers",
    "vaskver-1.0-0407.dll": "tests/helpers",
    "vaskdde.exe": "tests/ddeclient",
    "vaskdde-server.exe": "tests/ddeclient",
    "vaskprogress.dll": "tests/modules",
    "vaskhook.dll": "tests/modules",
    "vaskdownload.dll": "tests/modules",
    "vaskctl3d95.dll": "tests/modules",
    "vaskctl3dnt.dll": "tests/modules",
}
PROBE_DUMP = "vaskprobe.dump"  # what the probe writes beside itself unless told otherwise


def testbed_program(name):
    return os.path.join(mingw_build(), *TESTBED_PROGRAMS[name].split("/"), name)


def unescape(text):
    """Undoes the escapes of the probe's dump and the marker: \\xHH and \\\\."""
    return re.sub(r"\\(\\|x[0-9A-Fa-f]{2})", lambda m: "\\" if m.group(1) == "\\" else chr(int(m.group(1)[1:], 16)), text)


class ProbeCall:
    """One call of the probe as its dump records it. Texts are str, one character per ANSI byte."""

    def __init__(self, lines):
        self.lines = lines            # [(key, raw value)] in order
        self.values = {}              # key -> last value, unescaped
        self.variables = []           # [(name, value)] as received, slot order
        self.fields = []              # the parameter string's fields
        self.messages = {}            # message index -> text
        self.wrote, self.errors = [], []
        for key, value in lines:
            if key == "var":
                _, name, val = value.split("\t", 2)
                self.variables.append((unescape(name), unescape(val)))
            elif key == "field":
                self.fields.append(unescape(value))
            elif key == "message":
                index, text = value.split("\t", 1)
                self.messages[int(index)] = unescape(text)
            elif key == "wrote":
                self.wrote.append(unescape(value))
            elif key == "error":
                self.errors.append(unescape(value))
            else:
                self.values[key] = unescape(value)

    def __getitem__(self, key):
        v = self.values[key]
        return int(v) if re.fullmatch(r"-?\d+", v) else v

    def get(self, key, default=None):
        return self[key] if key in self.values else default

    def var(self, name):
        """The value of %NAME% as received (first slot of that exact name), or None."""
        for n, v in self.variables:
            if n == "%" + name + "%":
                return v
        return None

    def __repr__(self):
        return "ProbeCall(%s)" % ", ".join("%s=%s" % kv for kv in self.lines if kv[0] != "message")


def parse_probe_dump(path):
    """Every call recorded in a probe dump, in order ([] when the file does not exist)."""
    calls, current = [], None
    if not os.path.exists(path):
        return calls
    with open(path, encoding="latin-1", newline="\n") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            if key == "call":
                current = [(key, value)]
            elif current is not None and key == "end":
                calls.append(ProbeCall(current))
                current = None
            elif current is not None:
                current.append((key, value))
    return calls


def parse_marker(path):
    """The marker file of vaskmarker as a dict (numbers converted), or None when it was not written."""
    if not os.path.exists(path):
        return None
    marker = {}
    with open(path, encoding="latin-1", newline="\n") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            value = unescape(value)
            marker[key] = int(value) if re.fullmatch(r"-?\d+", value) else value
    return marker


class BackgroundRun:
    """A run of the test host in a thread, for tests that act on the engine while it runs."""

    def __init__(self, target):
        import threading
        self._run = None
        self._error = None

        def body():
            try:
                self._run = target()
            except BaseException as e:  # handed to wait()
                self._error = e
        self._thread = threading.Thread(target=body, daemon=True)
        self._thread.start()

    def running(self):
        return self._thread.is_alive()

    def wait(self):
        self._thread.join()
        if self._error:
            raise self._error
        return self._run


# ---- a run of the test host ------------------------------------------------------------------

class Run:
    """What one run of the test host left: exit code, transcript, result file, output."""

    def __init__(self, exit_code, transcript, result, stdout, stderr):
        self.exit_code = exit_code
        self.transcript = transcript  # every line, as dicts
        self.result = result          # the result file as a dict (numbers converted), {} when missing
        self.stdout = stdout
        self.stderr = stderr

    @property
    def dialogs(self):
        return [e for e in self.transcript if "event" not in e]

    @property
    def events(self):
        return [e for e in self.transcript if "event" in e]

    def events_named(self, name):
        return [e for e in self.transcript if e.get("event") == name]

    @property
    def outcome(self):
        return self.result.get("outcome")

    @property
    def last_error(self):
        """The engine's LastErrorText after the run: the shown error or why the run stopped."""
        return self.result.get("lastError", "")

    @property
    def last_error_detail(self):
        """The English detail of the engine's last reported error ("" when it gave none)."""
        return self.result.get("lastErrorDetail", "")

    @property
    def log_path(self):
        """VaskLogPath after the run: the delivered log, or the temporary log kept ("" none)."""
        return self.result.get("logPath", "")

    @property
    def failure_reason(self):
        """VaskFailureReason after the run: the error's detail, else LastErrorText."""
        return self.result.get("failureReason", "")

    def describe(self):
        return "exit %s, result %s\ntranscript:\n%s\nstderr: %s" % (
            self.exit_code, self.result, "\n".join(json.dumps(e) for e in self.transcript),
            self.stderr.decode(errors="replace")[-2000:])


def parse_result_file(path):
    result = {}
    if not os.path.exists(path):
        return result
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if "=" not in line:
                continue
            k, v = line.split("=", 1)
            if re.fullmatch(r"-?\d+", v):
                v = int(v)
            result[k] = v
    return result


def parse_transcript(path):
    entries = []
    if not os.path.exists(path):
        return entries
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line:
                entries.append(json.loads(line))
    return entries


def control(dialog, control_id):
    """The control of a transcript dialog with the given id (KeyError when absent)."""
    for c in dialog["controls"]:
        if c["id"] == control_id:
            return c
    raise KeyError("dialog %r has no control %d" % (dialog.get("title"), control_id))


def width(rect):
    return rect[2] - rect[0]


def height(rect):
    return rect[3] - rect[1]


def centre_x(rect):
    return (rect[0] + rect[2]) / 2


class WineTestCase(unittest.TestCase):
    """A test with its own work directory C:\\vask\\t\\<n> inside the worker's prefix."""

    maxDiff = None
    _counter = 0

    def setUp(self):
        self.prefix = current_prefix()
        WineTestCase._counter += 1
        base = unix_path(WORK_DIR)
        os.makedirs(base, exist_ok=True)
        self.work = tempfile.mkdtemp(prefix="t%03d-" % WineTestCase._counter, dir=base)
        self.addCleanup(shutil.rmtree, self.work, True)

    def path(self, name):
        return os.path.join(self.work, name)

    def image(self, description, name="script.img"):
        return build_image(description, self.path(name))

    def compile(self, script, name="script", allow_unsupported=False):
        """Compiles `script` (text in the script language) with vaskc into a raw image and archive
        in the work directory; returns the image's path (the archive is `<name>.arc` beside it).
        With `allow_unsupported`, what the engine does not carry is compiled too."""
        source = self.write(name + ".vsk", script)
        image = self.path(name + ".img")
        r = subprocess.run([os.path.join(native_build(), "tools", "vaskc"), "-q", "--raw", source, "-o", image,
                            "--archive", self.path(name + ".arc")] + (["--allow-unsupported"] if allow_unsupported else []),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if r.returncode != 0:
            raise RuntimeError("vaskc: " + r.stderr.decode(errors="replace"))
        return image

    def write(self, name, text):
        p = self.path(name)
        with open(p, "w", newline="") as f:
            f.write(text)
        return p

    def payload(self, name, data, mtime=PAYLOAD_STAMP):
        """A payload file under the work directory with the given bytes and last-write time; its path
        as a script names it."""
        p = self.path(os.path.join("payload", name))
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)
        os.utime(p, (mtime, mtime))
        return "payload/" + name

    def run_host(self, image, answers=None, cmdline=None, options=0, exit_handler=None, abort_handler=None,
                 silent=False, screen=None, personality=None, archive=None, idle_cancel=1000,
                 timeout=30, extra=(), cwd=None, env=None, installer=None, host=None):
        """Runs the test host on `image` (an Image or a path) and returns a Run; `cwd` (a Unix
        path) is its current directory, `env` variables added to its environment. With
        `installer` (a compiled installer's Unix path; `image` is then None) the host opens it as
        the setup program opens its own file; `host` (a Unix path) is a copy of the test host to
        run instead of the one in BIN_DIR, with the engine of BIN_DIR."""
        tag = "run%d" % len(os.listdir(self.work))
        transcript = self.path(tag + ".jsonl")
        result = self.path(tag + ".result")
        program = host or os.path.join(unix_path(BIN_DIR), host_exe_name(personality))
        source = (["--installer", windows_path(installer)] if installer else
                  ["--script", windows_path(image.path if isinstance(image, Image) else image)])
        args = [program] + source + [
                "--transcript", windows_path(transcript), "--result", windows_path(result),
                "--timeout", str(timeout)]
        if host:
            args += ["--engine", BIN_DIR + "\\" + ENGINE_DLL]
        if answers is not None:
            args += ["--answers", windows_path(self.write(tag + ".answers", answers))]
        if cmdline is not None:
            args += ["--cmdline-file", windows_path(self.write(tag + ".cmdline", cmdline))]
        if options:
            args += ["--options", "%x" % options]
        if exit_handler is not None:
            args += ["--exit-handler", str(exit_handler)]
        if abort_handler is not None:
            args += ["--abort-handler", str(abort_handler)]
        if silent:
            args.append("--silent")
        if screen:
            args += ["--screen", "%dx%d" % screen]
        if archive:
            args += ["--archive", windows_path(archive)]
        if idle_cancel is not None:
            args += ["--idle-cancel", str(idle_cancel)]
        args += list(extra)
        r = run_wine(args, timeout=timeout + 15, cwd=cwd, env=env)
        return Run(r.returncode, parse_transcript(transcript), parse_result_file(result), r.stdout, r.stderr)

    def start_host(self, image, **kwargs):
        """run_host in the background; .wait() returns the Run."""
        return BackgroundRun(lambda: self.run_host(image, **kwargs))

    def place(self, program, name=None, directory=None):
        """Copies a test-bed program (TESTBED_PROGRAMS) into the work directory or `directory`
        (a Windows path in the prefix), under `name`; returns its Windows path."""
        target_dir = unix_path(directory) if directory else self.work
        os.makedirs(target_dir, exist_ok=True)
        target = os.path.join(target_dir, name or program)
        shutil.copy2(testbed_program(program), target)
        return windows_path(target)

    def place_probe(self, name="vaskprobe.dll", directory=None):
        return self.place("vaskprobe.dll", name, directory)

    def place_marker(self, name="vaskmarker.exe", directory=None):
        return self.place("vaskmarker.exe", name, directory)

    def probe_calls(self, directory=None, dump=PROBE_DUMP):
        """The probe's calls recorded beside it (work directory unless `directory`)."""
        return parse_probe_dump(os.path.join(unix_path(directory) if directory else self.work, dump))

    def marker(self, name="vaskmarker.exe", directory=None):
        """What vaskmarker placed as `name` recorded (None when it did not run)."""
        base = os.path.join(unix_path(directory) if directory else self.work, name)
        return parse_marker(os.path.splitext(base)[0] + ".marker")

    def run_dde(self, *args, wait_ms=10000, timeout=30):
        """Runs the DDE client (vaskdde COMMAND ARGS...); stdout holds a request's answer exactly."""
        return run_wine([testbed_program("vaskdde.exe"), "--wait", str(wait_ms)] + [str(a) for a in args],
                        timeout=timeout + wait_ms / 1000.0)

    def set_system_language(self, code):
        """Sets sLanguage of HKCU\\Control Panel\\International for this test; restored afterwards."""
        old = reg_query(INTERNATIONAL_KEY, "sLanguage")
        reg_add(INTERNATIONAL_KEY, "sLanguage", code)
        if old is None:
            self.addCleanup(reg_delete, INTERNATIONAL_KEY, "sLanguage")
        else:
            self.addCleanup(reg_add, INTERNATIONAL_KEY, "sLanguage", old)

    def assertRanCleanly(self, run):
        """The host ran the engine to its end: no crash, no watchdog, a result file."""
        self.assertEqual(run.exit_code, EXIT_OK, run.describe())
        self.assertEqual(run.result.get("started"), 1, run.describe())
        self.assertFalse(run.events_named("crash"), run.describe())


# ---- prefix and display set-up (used by the runner) ------------------------------------------

# Bump when the base prefix's settings change, so that an old prefix is made again.
PREFIX_VERSION = "2"
DESKTOP_SIZE = "1280x1024"


def _prefix_registry():
    lines = ["Windows Registry Editor Version 5.00", "",
             r"[HKEY_CURRENT_USER\Software\Wine\Drivers]", '"Audio"=""', "",
             # A crash ends the process instead of waiting on a crash dialog.
             r"[HKEY_CURRENT_USER\Software\Wine\WineDbg]", '"ShowCrashDialog"=dword:00000000', "",
             # A virtual desktop gives the same window frames with or without a window manager.
             r"[HKEY_CURRENT_USER\Software\Wine\Explorer]", '"Desktop"="Default"', "",
             r"[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]", '"Default"="%s"' % DESKTOP_SIZE, "",
             # Xvfb runs no window manager: a managed window makes Wine wait for one (about 2 s)
             # whenever such a window is hidden, which every answered dialog is.
             r"[HKEY_CURRENT_USER\Software\Wine\X11 Driver]", '"Managed"="N"', ""]
    for name, version in sorted(PERSONALITIES.items()):
        lines += [r"[HKEY_CURRENT_USER\Software\Wine\AppDefaults\%s]" % host_exe_name(name),
                  '"Version"="%s"' % version, ""]
    return "\r\n".join(lines) + "\r\n"


def prefix_is_ready(prefix):
    marker = os.path.join(prefix, "drive_c", "vask", "prefix-version")
    try:
        with open(marker) as f:
            return f.read().strip() == PREFIX_VERSION and os.path.exists(os.path.join(prefix, "system.reg"))
    except OSError:
        return False


def make_base_prefix(prefix, log=print):
    """Makes the base prefix once (wineboot -i and the test bed's settings); reused while valid."""
    if prefix_is_ready(prefix):
        return
    log("wine: making the test prefix %s" % prefix)
    shutil.rmtree(prefix, ignore_errors=True)
    os.makedirs(os.path.dirname(prefix) or ".", exist_ok=True)
    run_wine(["wineboot", "-i"], prefix=prefix, timeout=180)
    run_wine(["wineserver", "-w"], prefix=prefix, timeout=120)
    vask_dir = os.path.join(prefix, "drive_c", "vask")
    os.makedirs(vask_dir, exist_ok=True)
    reg_file = os.path.join(vask_dir, "settings.reg")
    with open(reg_file, "w", newline="") as f:
        f.write(_prefix_registry())
    run_wine(["reg", "import", r"C:\vask\settings.reg"], prefix=prefix, timeout=60, check=True)
    run_wine(["wineserver", "-k"], prefix=prefix, timeout=60)
    run_wine(["wineserver", "-w"], prefix=prefix, timeout=60)
    with open(os.path.join(vask_dir, "prefix-version"), "w") as f:
        f.write(PREFIX_VERSION + "\n")


def install_binaries(prefix):
    """Copies the test host (under every personality's name) and the engine into C:\\vask\\bin."""
    bin_dir = unix_path(BIN_DIR, prefix)
    shutil.rmtree(bin_dir, ignore_errors=True)
    os.makedirs(bin_dir)
    shutil.copy2(engine_path(), os.path.join(bin_dir, ENGINE_DLL))
    for name in [None] + sorted(PERSONALITIES):
        shutil.copy2(testhost_path(), os.path.join(bin_dir, host_exe_name(name)))


def _display_free(n):
    return not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n)


def start_xvfb(log=print):
    """Starts Xvfb on a free display; returns (process, ':N')."""
    import time
    for n in range(90, 200):
        if not _display_free(n):
            continue
        proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", DESKTOP_SIZE + "x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        for _ in range(50):
            if proc.poll() is not None:
                break  # another server took the display first (another run): try the next one
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                time.sleep(0.2)
                if proc.poll() is None:  # ours, not one that another run started meanwhile
                    return proc, ":%d" % n
                break
            time.sleep(0.1)
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    raise RuntimeError("could not start Xvfb")
