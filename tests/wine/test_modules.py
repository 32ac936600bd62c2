"""Support items and modules: which items a run writes on each platform, the modules' start and
shutdown calls in their order, start-ups that fail (nothing left behind), HandleFtp, and where the
3-D controls library comes from.

The archives are raw archives written here (support items, then the disk-prompt item): a misplaced
item after a skipped one shows as a damaged prompt item and a failed run. The test bed's modules
(tests/modules) append one line per call to the file %VASK_MODULE_LOG% names; files the run
writes are looked for in the prefix's temporary and Windows directories from outside."""
import glob
import os
import re
import shutil
import subprocess
import zlib

from resource_ids import IDC_BOX_TEXT
from vaskwine import (BIN_DIR, OUTCOME_FAILED, OUTCOME_SUCCESS, WineTestCase, control, mingw_build, native_build,
                      prompt_dialog_set, run_wine, testbed_program, unix_path, windows_path)

OWN_CTL3D, REPLACE_AT_RESTART, HOOK_MODULE, SELF_REGISTER = 0x10, 0x2000, 0x8000, 0x20000
CTL3D_95, HOOK, SELF_REG, PROGRESS, DOWNLOAD, CTL3D_NT, RESTART, RESTART_NT = range(3, 11)
EXIT_IMAGE = "header languages=1\ninsn exit\n"


def deflated(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return b"\x01" + c.compress(data) + c.flush()


def module(name):
    with open(testbed_program(name), "rb") as f:
        return f.read()


class Line:
    """One line of the modules' log: `progress Update code=0 ...` -> who, what, fields."""

    def __init__(self, text):
        parts = text.split(" ")
        self.who, self.what = parts[0], parts[1]
        self.fields = dict(p.split("=", 1) for p in parts[2:] if "=" in p)
        self.text = text

    def __getitem__(self, key):
        return self.fields[key]

    def __repr__(self):
        return self.text


class ModulesTestCase(WineTestCase):
    def setUp(self):
        super().setUp()
        self.log = self.path("modules.log")

    def archive(self, items, sizes=None):
        """A raw archive of `items` ({item: file bytes}, deflated) and the disk-prompt item; `sizes`
        ({item: n}) replaces the sizes the host claims. Returns the test host's arguments."""
        claimed, blob = [0] * 8, b""
        for n in range(3, 11):
            if n in items:
                stored = deflated(items[n])
                claimed[n - 3] = len(stored)
                blob += stored
        for n, size in (sizes or {}).items():
            claimed[n - 3] = size
        # A set that start-up's check takes: read from the wrong place it is a damaged installer.
        prompt_set = prompt_dialog_set()
        prompt = b"\x00" + prompt_set
        path = self.path("support.arc")
        with open(path, "wb") as f:
            f.write(blob + prompt)
        return path, ["--support-sizes", ",".join(map(str, claimed)),
                      "--prompt-dialog", "%d,%d" % (len(prompt), len(prompt_set))]

    def run_items(self, items, options, sizes=None, env=None, **kwargs):
        if os.path.exists(self.log):
            os.remove(self.log)
        archive, extra = self.archive(items, sizes)
        variables = {"VASK_MODULE_LOG": windows_path(self.log)}
        variables.update(env or {})
        return self.run_host(self.image(EXIT_IMAGE), archive=archive, options=options, extra=extra,
                             answers="press 1\n" * 3, env=variables, **kwargs)

    def lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="latin-1") as f:
            return [Line(t) for t in f.read().splitlines() if t]

    def written_files(self):
        """Files of the names support items get, in the prefix's temporary and Windows directories."""
        drive = os.path.join(self.prefix, "drive_c")
        found = set()
        for directory in ("users/*/Temp", "users/*/AppData/Local/Temp", "windows/temp", "windows"):
            for path in glob.glob(os.path.join(drive, directory, "*")):
                name = os.path.basename(path)
                if re.fullmatch(r"(?i)(NP[HJKM_].*\.tmp|NP_.*\.exe|~NPH[0-9a-f]{4}\.TMP)", name):
                    found.add(path)
        return found

    def assertAllFreed(self, lines):
        """Every module that was loaded was freed again (FreeLibrary, not the end of the process)."""
        attached = [l.who for l in lines if l.what == "attach"]
        freed = [l.who for l in lines if l.what == "detach" and l["freed"] == "1"]
        self.assertEqual(sorted(attached), sorted(freed), lines)


class PlatformItems(ModulesTestCase):
    def test_ctl3d_item_by_platform(self):
        # Item 3 on the 95 family, item 8 on NT; the other is stepped over, and the items after
        # both (restart programs, the prompt item) are read from the right place either way.
        items = {CTL3D_95: module("vaskctl3d95.dll"), HOOK: module("vaskhook.dll"),
                 SELF_REG: b"self-registration program", PROGRESS: module("vaskprogress.dll"),
                 DOWNLOAD: module("vaskdownload.dll"), CTL3D_NT: module("vaskctl3dnt.dll") + b"\0" * 999,
                 RESTART: b"restart program", RESTART_NT: b"restart program for NT"}
        options = OWN_CTL3D | HOOK_MODULE | SELF_REGISTER | REPLACE_AT_RESTART
        for personality, tag in (("win95", "ctl3d-95"), ("nt40", "ctl3d-nt"), (None, "ctl3d-nt")):
            with self.subTest(personality=personality):
                before = self.written_files()
                run = self.run_items(items, options, personality=personality)
                self.assertRanCleanly(run)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                self.assertEqual(run.last_error, "", run.describe())
                lines = self.lines()
                ctl3d = [l for l in lines if l.who.startswith("ctl3d")]
                self.assertEqual({l.who for l in ctl3d}, {tag}, lines)
                attach = ctl3d[0]
                self.assertEqual(attach.what, "attach", lines)
                self.assertRegex(attach["path"], r"(?i)^C:\\windows\\~NPH[0-9a-f]{4}\.TMP$")
                self.assertEqual([l.what for l in ctl3d], ["attach", "Ctl3dRegister", "Ctl3dSubclassDlgEx",
                                                           "Ctl3dUnregister", "detach"], lines)
                self.assertEqual(ctl3d[1]["host"], "1")
                self.assertAllFreed(lines)
                self.assertEqual(self.written_files(), before)

    def test_skipped_items_keep_the_archive_position(self):
        # Items the run does not write are stepped over by their size, also when the option bits do
        # not announce them; a size one byte off lands the prompt item elsewhere and fails the run.
        ctl3d = {CTL3D_95: module("vaskctl3d95.dll"), CTL3D_NT: module("vaskctl3dnt.dll")}
        restart = {RESTART: b"restart program", RESTART_NT: b"restart program for NT"}
        cases = [
            # (what, items, options, personality, size changes, succeeds)
            ("3-D items without their option", ctl3d, 0, "win95", None, True),
            ("restart items without their option", restart, 0, None, None, True),
            ("item 8 skipped on the 95 family", ctl3d, OWN_CTL3D, "win95", None, True),
            ("item 3 skipped on NT", ctl3d, OWN_CTL3D, "nt40", None, True),
            ("item 3 claimed one byte short", ctl3d, OWN_CTL3D, "nt40", {CTL3D_95: len(deflated(ctl3d[CTL3D_95])) - 1},
             False),
        ]
        for what, items, options, personality, sizes, succeeds in cases:
            with self.subTest(what):
                run = self.run_items(items, options, sizes=sizes, personality=personality)
                self.assertRanCleanly(run)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS if succeeds else OUTCOME_FAILED, run.describe())

    def test_windows_directory_names_count_on(self):
        # The 3-D library and the restart program share the Windows directory's counter.
        windows = unix_path(r"C:\windows")
        taken = [n for n in os.listdir(windows) if n.upper().startswith("~NPH")]
        self.assertEqual(taken, [], "a ~NPH file is left in the Windows directory")
        run = self.run_items({CTL3D_95: module("vaskctl3d95.dll"), RESTART: b"restart program"},
                             OWN_CTL3D | REPLACE_AT_RESTART, personality="win95")
        self.assertRanCleanly(run)
        attach = [l for l in self.lines() if l.what == "attach"][0]
        self.assertEqual(attach["path"].upper(), r"C:\WINDOWS\~NPH0000.TMP")


class Modules(ModulesTestCase):
    def test_progress_module_start_and_shutdown_order(self):
        # Start: the progress module's code 0 with the host's window in its call block, its dialog
        # given 3-D controls. Shutdown: the download module's t1 with only mainWindow and freed,
        # the 3-D library unregistered and freed, the hook freed, progress code 3 and freed.
        items = {CTL3D_95: module("vaskctl3d95.dll"), HOOK: module("vaskhook.dll"),
                 PROGRESS: module("vaskprogress.dll"), DOWNLOAD: module("vaskdownload.dll"),
                 CTL3D_NT: module("vaskctl3dnt.dll")}
        before = self.written_files()
        run = self.run_items(items, OWN_CTL3D | HOOK_MODULE, personality="nt40", env={"VASK_TEST_DOWNLOAD": "1"})
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        lines = self.lines()
        events = [(l.who, l.what) for l in lines if l.what not in ("HandleFtp", "load-download", "dialog", "t2")]
        self.assertEqual(events, [
            ("hook", "attach"), ("progress", "attach"), ("progress", "Update"),
            ("ctl3d-nt", "attach"), ("ctl3d-nt", "Ctl3dRegister"), ("ctl3d-nt", "Ctl3dSubclassDlgEx"),
            ("download", "attach"),  # on first use (here by the progress module, through the test export)
            ("download", "t1"), ("download", "detach"),
            ("ctl3d-nt", "Ctl3dUnregister"), ("ctl3d-nt", "detach"),
            ("hook", "detach"),
            ("progress", "Update"), ("progress", "detach")], lines)
        start, stop = [l for l in lines if l.what == "Update"]
        self.assertEqual((start["code"], start["info"], start["mainWindowValid"], start["text"]), ("0", "44", "1", "(null)"))
        self.assertEqual((stop["code"], stop["position"], stop["overall"], stop["item"]), ("3", "0", "0", "0"))
        dialog = [l for l in lines if l.what == "dialog"][0]["handle"]
        subclass = [l for l in lines if l.what == "Ctl3dSubclassDlgEx"][0]
        self.assertEqual((subclass["dialog"], subclass["flags"]), (dialog, "0x38"))
        t1 = [l for l in lines if l.what == "t1"][0]
        self.assertEqual(t1["windowValid"], "1")
        self.assertEqual([t1[k] for k in ("cancel", "source", "destination", "bytesDone", "count", "size", "date",
                                          "time")], ["0x0", "0x0", "0x0", "0x0", "0", "0", "0", "0"])
        self.assertAllFreed(lines)
        self.assertEqual(self.written_files(), before)

    def test_handle_ftp(self):
        # HandleFtp reaches "t2" only once the download module is loaded (first use); before that,
        # or without one, it returns 0. The progress module calls it at its start and again once
        # every item is written.
        cases = [
            # (what, items, load the download module, results at the start and later)
            ("no download module", {PROGRESS: module("vaskprogress.dll")}, False, ["0", "0"]),
            ("download module not loaded yet", {PROGRESS: module("vaskprogress.dll"),
                                                DOWNLOAD: module("vaskdownload.dll")}, False, ["0", "0"]),
            ("download module loaded", {PROGRESS: module("vaskprogress.dll"), DOWNLOAD: module("vaskdownload.dll")},
             True, ["0", str(5000 + 11 + 22 + 33)]),
        ]
        for what, items, load, results in cases:
            with self.subTest(what):
                run = self.run_items(items, 0, env={"VASK_TEST_DOWNLOAD": "1" if load else "0"})
                self.assertRanCleanly(run)
                lines = self.lines()
                self.assertEqual([l["result"] for l in lines if l.what == "HandleFtp"], results, lines)
                t2 = [l for l in lines if l.what == "t2"]
                self.assertEqual([(l["a"], l["b"], l["c"]) for l in t2], [("11", "22", "33")] if load else [])
                self.assertEqual(any(l.who == "download" for l in lines), load, lines)

    def test_failed_registration_is_not_undone(self):
        run = self.run_items({CTL3D_95: module("vaskctl3d95.dll"), CTL3D_NT: module("vaskctl3dnt.dll")}, OWN_CTL3D,
                             env={"VASK_CTL3D_REGISTER_FAILS": "1"})
        self.assertRanCleanly(run)
        self.assertEqual([l.what for l in self.lines()], ["attach", "Ctl3dRegister", "detach"], self.lines())


class FailedStartUp(ModulesTestCase):
    def test_unusable_module_stops_start_up_and_leaves_nothing(self):
        # "Internal Error", VaskMain returns 0 without running the script or the shutdown, and what
        # was written or loaded before the failure is released and deleted.
        progress, hook = module("vaskprogress.dll"), module("vaskhook.dll")
        ctl3d = {CTL3D_95: module("vaskctl3d95.dll"), CTL3D_NT: module("vaskctl3dnt.dll")}
        cases = [
            # (what, items, options, size changes, LastErrorText contains)
            ("hook module without f1", {HOOK: progress}, HOOK_MODULE, None, "has no entry point f1"),
            ("progress module without Update", {HOOK: hook, PROGRESS: hook}, HOOK_MODULE, None,
             "has no entry point Update"),
            ("progress module that is no library", {HOOK: hook, PROGRESS: b"not a library"}, HOOK_MODULE, None,
             "cannot be loaded"),
            ("hook announced but not carried", {PROGRESS: progress}, HOOK_MODULE, None, "cannot be loaded"),
            ("hook item longer than the archive", {HOOK: hook}, HOOK_MODULE, {HOOK: len(deflated(hook)) + 100},
             "could not be read"),
            ("skipped item past 4 GiB", {**ctl3d, PROGRESS: progress}, OWN_CTL3D,
             {CTL3D_95: 0xFFFFFFF0}, "past the end of any archive"),
            ("restart program past 4 GiB, after the modules started",
             {**ctl3d, HOOK: hook, PROGRESS: progress, RESTART: b"x", RESTART_NT: b"y"},
             OWN_CTL3D | HOOK_MODULE | REPLACE_AT_RESTART, {RESTART: 0xFFFFFFF0}, "past the end of any archive"),
        ]
        for what, items, options, sizes, error in cases:
            with self.subTest(what):
                before = self.written_files()
                run = self.run_items(items, options, sizes=sizes, personality="nt40")
                self.assertRanCleanly(run)
                self.assertEqual([control(d, IDC_BOX_TEXT)["text"] for d in run.dialogs], ["Internal Error"],
                                 run.describe())
                self.assertEqual(run.result["return"], 0, run.describe())
                self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
                self.assertIn(error, run.last_error_detail)
                self.assertAllFreed(self.lines())
                self.assertEqual(self.written_files(), before)

    def test_modules_started_before_the_failure_are_stopped(self):
        # The progress module got its start call and the 3-D library registered: both are undone.
        items = {CTL3D_95: module("vaskctl3d95.dll"), PROGRESS: module("vaskprogress.dll"),
                 CTL3D_NT: module("vaskctl3dnt.dll"), RESTART: b"x", RESTART_NT: b"y"}
        run = self.run_items(items, OWN_CTL3D | REPLACE_AT_RESTART, sizes={RESTART_NT: 0xFFFFFFFF},
                             personality="nt40")
        self.assertRanCleanly(run)
        events = [(l.who, l.what, l.fields.get("code")) for l in self.lines() if l.what in ("Update", "Ctl3dRegister",
                                                                                            "Ctl3dUnregister")]
        self.assertEqual(events, [("progress", "Update", "0"), ("ctl3d-nt", "Ctl3dRegister", None),
                                  ("ctl3d-nt", "Ctl3dUnregister", None), ("progress", "Update", "3")])


class SystemCtl3d(ModulesTestCase):
    def test_ctl3d32_beside_the_program_or_in_the_current_directory_is_not_loaded(self):
        # Without a carried library the engine takes CTL3D32.DLL from the system directory only.
        # Wine would prefer its own library to any file of that name: the override makes it take
        # the first file the search finds, as Windows does.
        placed = [os.path.join(unix_path(BIN_DIR), "CTL3D32.DLL"), self.path("CTL3D32.DLL")]
        for path in placed:
            shutil.copy2(testbed_program("vaskctl3d95.dll"), path)
            self.addCleanup(os.remove, path)
        for personality in (None, "win95"):
            with self.subTest(personality=personality):
                run = self.run_items({PROGRESS: module("vaskprogress.dll")}, 0, personality=personality,
                                     cwd=self.work, env={"WINEDLLOVERRIDES": "mscoree,mshtml=;ctl3d32=n,b"})
                self.assertRanCleanly(run)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                lines = self.lines()
                self.assertTrue(any(l.who == "progress" for l in lines), lines)
                self.assertFalse([l for l in lines if l.who.startswith("ctl3d")], lines)


class CompiledInstaller(ModulesTestCase):
    def test_support_directives_carry_the_modules(self):
        # vaskc's support directives put the items into an installer; the setup program runs them.
        for name in ("vaskprogress.dll", "vaskhook.dll", "vaskctl3d95.dll", "vaskctl3dnt.dll"):
            shutil.copy2(testbed_program(name), self.path(name))
        script = self.write("setup.vsk", 'support ctl3d-95 "vaskctl3d95.dll"\nsupport ctl3d-nt "vaskctl3dnt.dll"\n'
                                         'support hook "vaskhook.dll"\nsupport progress "vaskprogress.dll"\nexit\n')
        exe = self.path("setup.exe")
        r = subprocess.run([os.path.join(native_build(), "tools", "vaskc"), "-q", script, "-o", exe,
                            "--stub", os.path.join(mingw_build(), "host", "setup", "vasksetup.exe"),
                            "--engine", os.path.join(mingw_build(), "engine", "VASK0132.dll")],
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        before = self.written_files()
        code = run_wine([exe, "/S"], timeout=90, env={"VASK_MODULE_LOG": windows_path(self.log)}).returncode
        self.assertEqual(code, 0)
        lines = self.lines()
        self.assertEqual([(l.who, l.what) for l in lines if l.what not in ("HandleFtp", "dialog")], [
            ("hook", "attach"), ("progress", "attach"), ("progress", "Update"),
            ("ctl3d-nt", "attach"), ("ctl3d-nt", "Ctl3dRegister"), ("ctl3d-nt", "Ctl3dSubclassDlgEx"),
            ("ctl3d-nt", "Ctl3dUnregister"), ("ctl3d-nt", "detach"), ("hook", "detach"),
            ("progress", "Update"), ("progress", "detach")], lines)
        self.assertEqual(self.written_files(), before)
