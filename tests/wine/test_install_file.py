"""Install File and Install File From Source from outside: the trees, dates, sizes and contents a
run leaves in the prefix, the date and version rules (real version resources, the system's version
installer under Wine), numbered backups, files held open by another program (each answer, and the
replacement at restart through MoveFileEx or WININIT.INI), shared counts under SharedDLLs, wildcard
sources with recursion and empty directories, the test run that changes nothing, the records of
the delivered INSTALL.LOG, a damaged stored item, and paths past 255 characters. Scripts are
compiled with vaskc; INSTALL_RESULT is shown in a message box titled "result"."""
import glob
import os
import re
import shutil
import subprocess
import time

from resource_ids import IDC_BOX_CANCEL, IDC_BOX_FIRST, IDC_BOX_SECOND, IDC_BOX_TEXT, IDD_MESSAGE_BOX
from vaskwine import (OUTCOME_CANCELLED, OUTCOME_FAILED, OUTCOME_SUCCESS, WineTestCase, control, reg_delete,
                      reg_query, run_wine, testbed_program, unix_path, wine_env, windows_path, without_user_rights)

SHARED_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs"
PENDING_KEY = r"HKLM\System\CurrentControlSet\Control\Session Manager"
REPLACE_AT_RESTART = 0x2000
# vaskc's English defaults.
FILE_IN_USE = "The file %s is in use. "  # and what to do about it
FILE_ERROR = "An error occurred with the file %s."
from vaskwine import PAYLOAD_STAMP as STAMP


def boxes(run):
    """The message boxes a run showed; the progress dialog is recorded too while files install."""
    return [d for d in run.dialogs if d["template"] == IDD_MESSAGE_BOX]


BOX = "#%d " % IDD_MESSAGE_BOX  # an answer for the next message box, not the progress dialog


def q(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


class InstallCase(WineTestCase):
    def setUp(self):
        super().setUp()
        self.dest = self.path("dest")
        self.dest_win = windows_path(self.dest)

    def existing(self, name, data, mtime=STAMP):
        p = os.path.join(self.dest, name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)
        os.utime(p, (mtime, mtime))
        return p

    def read(self, *parts):
        with open(os.path.join(self.dest, *parts), "rb") as f:
            return f.read()

    def run_script(self, body, header="", answers="", **kwargs):
        script = ('language en "English"\nset DEST = %s\n%s\n%s\nmessage title="result" text="[%%INSTALL_RESULT%%]"\n'
                  'exit\n' % (q(self.dest_win), header, body))
        image = self.compile(script)
        run = self.run_host(image, answers=answers + "\"result\" press 1\n", archive=self.path("script.arc"),
                            **kwargs)
        self.assertRanCleanly(run)
        return run

    def result_of(self, run):
        results = [d for d in boxes(run) if d["title"] == "result"]
        return control(results[-1], IDC_BOX_TEXT)["text"][1:-1] if results else None

    def log(self, *where):
        p = os.path.join(self.dest, *where, "INSTALL.LOG")
        if not os.path.exists(p):
            return None
        with open(p, "rb") as f:
            data = f.read()
        return without_user_rights(data[data.index(b"Source: "):].split(b"\r\n", 1)[1])

    def leftovers(self, directory=None):
        """Temporary files the engine names beside destinations."""
        return glob.glob(os.path.join(directory or self.dest, "**", "~NPH*"), recursive=True)


class Trees(InstallCase):
    def test_installed_tree_dates_sizes_contents_and_log(self):
        files = {"a.txt": b"alpha\r\n", "sub/b.bin": bytes(range(256)) * 300, "sub/deeper/c.txt": b""}
        for name, data in files.items():
            self.payload("tree/" + name, data)
        run = self.run_script('install-dir "payload/tree" to "%DEST%\\\\app"')
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(self.result_of(run), "")
        for name, data in files.items():
            with self.subTest(name=name):
                p = os.path.join(self.dest, "app", *name.split("/"))
                self.assertEqual(self.read("app", *name.split("/")), data)
                self.assertEqual(os.stat(p).st_mtime, STAMP)
        app = self.dest_win + "\\app"
        self.assertEqual(self.log("app"), ("Made Dir: %s\r\nMade Dir: %s\r\nFile Copy: %s\\a.txt\r\nMade Dir: %s\\sub\r\n"
                                      "File Copy: %s\\sub\\b.bin\r\nMade Dir: %s\\sub\\deeper\r\n"
                                      "File Copy: %s\\sub\\deeper\\c.txt\r\n"
                                      % (self.dest_win, app, app, app, app, app, app)).encode())
        self.assertEqual(self.leftovers(), [])

    def test_files_already_under_the_temporary_names_are_left_alone(self):
        # Someone else's files under the first names the engine would take for its work file.
        planted = {"~NPH0000.TMP": b"not ours", "~NPH0001.TMP": b"nor this"}
        for name, data in planted.items():
            self.existing(name, data)
        run = self.run_script('install "%s" to "%%DEST%%\\\\a.txt"' % self.payload("a.txt", b"new"))
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(self.read("a.txt"), b"new")
        for name, data in planted.items():
            self.assertEqual(self.read(name), data)
        self.assertEqual(sorted(self.leftovers()), sorted(os.path.join(self.dest, n) for n in planted))

    def test_overwrite_is_logged_as_overwrite(self):
        self.existing("a.txt", b"old")
        run = self.run_script('install "%s" to "%%DEST%%\\\\a.txt"' % self.payload("a.txt", b"new"))
        self.assertEqual(self.read("a.txt"), b"new")
        self.assertEqual(self.log(), b"File Overwrite: %s\\a.txt\r\n" % self.dest_win.encode())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_test_run_changes_nothing(self):
        self.existing("a.txt", b"old")
        run = self.run_script('install "%s" to "%%DEST%%\\\\a.txt"\ninstall "%s" to "%%DEST%%\\\\new\\\\b.txt"'
                              % (self.payload("a.txt", b"new"), self.payload("b.txt", b"b")), cmdline="/T")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(sorted(os.listdir(self.dest)), ["a.txt"])
        self.assertEqual(self.read("a.txt"), b"old")

    def test_support_file_in_a_test_run_is_installed_without_a_log(self):
        run = self.run_script('install "%s" to "%%DEST%%\\\\s.txt" support' % self.payload("s.txt", b"s"),
                              cmdline="/T")
        self.assertEqual(self.read("s.txt"), b"s")
        self.assertIsNone(self.log())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)


class DateRules(InstallCase):
    CASES = [
        # rule, existing file's time relative to the new one, INSTALL_RESULT, replaced
        ("date-newer-or-equal", 0, "", True),
        ("date-newer-or-equal", -3600, "", True),
        ("date-newer-or-equal", 3600, "D", False),
        ("date-newer", 0, "D", False),
        ("date-newer", -3600, "", True),
        ("date-newer", 3600, "D", False),
        ("only-if-missing", 0, "E", False),
        ("only-if-missing", -3600, "E", False),
    ]

    def test_date_rules(self):
        for rule, offset, result, replaced in self.CASES:
            with self.subTest(rule=rule, offset=offset):
                shutil.rmtree(self.dest, ignore_errors=True)
                self.existing("f.txt", b"old", STAMP + offset)
                # A file that is not installed does not choose the log's place: the script names it.
                run = self.run_script('install "%s" to "%%DEST%%\\\\f.txt" %s' % (self.payload("f.txt", b"new"), rule),
                                      header='log-file "%DEST%\\\\INSTALL.LOG"')
                self.assertEqual(self.result_of(run), result, run.describe())
                self.assertEqual(self.read("f.txt"), b"new" if replaced else b"old")
                self.assertEqual(self.leftovers(), [])
                log = self.log()
                path = ("%s\\f.txt" % self.dest_win).encode()
                if replaced:
                    self.assertEqual(log, b"File Overwrite: " + path + b"\r\n")
                elif result == "D":
                    self.assertEqual(log, b"Date/Time: Following file not copied.\r\n File Copy: " + path + b"\r\n")
                else:
                    self.assertEqual(log, b"")  # 0x18 keeps the file without a record

    def test_only_if_missing_installs_a_missing_file(self):
        run = self.run_script('install "%s" to "%%DEST%%\\\\g.txt" only-if-missing' % self.payload("g.txt", b"g"))
        self.assertEqual((self.result_of(run), self.read("g.txt")), ("", b"g"))


class Backups(InstallCase):
    def test_numbered_backups_and_identical_ones_dropped(self):
        backup = self.path("bak")
        header = "set BACKUPDIR = %s" % q(windows_path(backup))
        contents = [b"one", b"two", b"three"]
        self.existing("README.TXT", b"zero")
        for i, data in enumerate(contents):
            with self.subTest(run=i):
                self.run_script('install "%s" to "%%DEST%%\\\\README.TXT"' % self.payload("README.TXT", data),
                                header=header)
                self.assertEqual(self.read("README.TXT"), data)
        self.assertEqual({n: open(os.path.join(backup, n), "rb").read() for n in os.listdir(backup)},
                         {"README.TXT": b"zero", "README.001": b"one", "README.002": b"two"})
        # Installing what is there already: the backup equals the new file and is dropped again.
        run = self.run_script('install "%s" to "%%DEST%%\\\\README.TXT"' % self.payload("README.TXT", b"three"),
                              header=header)
        self.assertEqual(sorted(os.listdir(backup)), ["README.001", "README.002", "README.TXT"])
        self.assertNotIn(b"Backup Copy", self.log().split(b"***  Installation Started")[-1])
        log = self.log()
        self.assertIn(b"File Overwrite: %s\\README.TXT\r\nBackup Copy: %s\\README.002\r\n"
                      % (self.dest_win.encode(), windows_path(backup).encode()), log)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)


class Held:
    """vaskhold holding a file of the prefix open until the test lets go."""

    def __init__(self, case, path, until_window=None):
        self.release = path + ".release"
        self.proc = subprocess.Popen(["wine", testbed_program("vaskhold.exe"), windows_path(path),
                                      windows_path(self.release)] + ([until_window] if until_window else []),
                                     env=wine_env(), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        for _ in range(400):
            if os.path.exists(path + ".held"):
                break
            time.sleep(0.05)
        else:
            raise RuntimeError("vaskhold did not take the file")
        case.addCleanup(self.close)

    def close(self):
        if not os.path.exists(self.release):
            open(self.release, "w").close()
        self.proc.wait(timeout=30)


class FilesInUse(InstallCase):
    def held_run(self, answers="", options=0, personality=None, flags=""):
        """Installs x.dll over one that vaskhold keeps open; `flags` follow the instruction."""
        target = self.existing("x.dll", b"old")
        self.holder = Held(self, target)
        return self.run_script('install "%s" to "%%DEST%%\\\\x.dll" %s' % (self.payload("x.dll", b"new"), flags),
                               answers=answers, options=options, personality=personality)

    def test_answers(self):
        cases = [
            # answer, personality, outcome, INSTALL_RESULT (None: the run stopped first), log
            ("ignore", None, BOX + "press %d\n" % IDC_BOX_CANCEL, OUTCOME_SUCCESS, "I", b"In Use: %s Not Copied\r\n"),
            ("abort", None, BOX + "press %d\n" % IDC_BOX_FIRST, OUTCOME_CANCELLED, None, b"In Use: %s Not Copied\r\n"),
            # no one-step replacement there: the old file steps aside and comes back
            ("ignore", "win95", BOX + "press %d\n" % IDC_BOX_CANCEL, OUTCOME_SUCCESS, "I", b"In Use: %s Not Copied\r\n"),
        ]
        for name, personality, answers, outcome, result, record in cases:
            with self.subTest(answer=name, personality=personality):
                shutil.rmtree(self.dest, ignore_errors=True)
                run = self.held_run(answers, personality=personality)
                questions = [d for d in boxes(run) if control(d, IDC_BOX_TEXT)["text"].startswith(
                             FILE_IN_USE % (self.dest_win + "\\x.dll"))]
                self.assertEqual(len(questions), 1, run.describe())
                self.assertEqual(run.outcome, outcome, run.describe())
                self.assertEqual(self.result_of(run), result)
                self.assertEqual(self.read("x.dll"), b"old")
                self.assertEqual(self.leftovers(), [])
                self.assertTrue(self.log().startswith(record % (self.dest_win + "\\x.dll").encode()), self.log())

    def test_retry_after_the_file_is_free(self):
        # The holder lets go when the question appears; Retry is answered until the file is free.
        target = self.existing("x.dll", b"old")
        Held(self, target, until_window="Installation Error")
        run = self.run_script('install "%s" to "%%DEST%%\\\\x.dll"' % self.payload("x.dll", b"new"),
                              answers="\"Installation Error\" press %d\n" % IDC_BOX_SECOND * 5)
        self.assertTrue(boxes(run)[0]["title"] == "Installation Error", run.describe())
        self.assertEqual(self.result_of(run), "", run.describe())
        self.assertEqual(self.read("x.dll"), b"new")
        self.assertEqual(self.log(), b"File Overwrite: %s\\x.dll\r\n" % self.dest_win.encode())

    def test_replaced_at_restart_on_nt(self):
        self.addCleanup(reg_delete, PENDING_KEY, "PendingFileRenameOperations")
        run = self.held_run(options=REPLACE_AT_RESTART, answers="\"restart\" press 1\n",
                            flags="\nmessage title=\"restart\" text=\"[%RESTART%]\"")
        self.assertEqual(self.result_of(run), "I", run.describe())
        restart = [control(d, IDC_BOX_TEXT)["text"] for d in boxes(run) if d["title"] == "restart"]
        self.assertEqual(restart, ["[S]"])
        self.assertFalse([d for d in boxes(run) if "in use" in control(d, IDC_BOX_TEXT)["text"]])
        self.assertEqual(self.read("x.dll"), b"old")
        pending = reg_query(PENDING_KEY, "PendingFileRenameOperations") or ""
        temps = self.leftovers()
        self.assertEqual(len(temps), 1, temps)
        self.assertEqual(open(temps[0], "rb").read(), b"new")
        self.assertIn(os.path.basename(temps[0]).upper(), pending.upper())
        self.assertIn("X.DLL", pending.upper())
        self.assertEqual(self.log(), b"File Overwrite: %s\\x.dll\r\n" % self.dest_win.encode())
        # The restart the schedule waits for, simulated in this prefix: the new file takes its place.
        self.holder.close()
        run_wine(["wineboot", "-r"], timeout=120)
        self.assertEqual(self.read("x.dll"), b"new")
        self.assertEqual(self.leftovers(), [])

    def test_replaced_at_restart_on_the_95_family(self):
        windows = unix_path("C:\\windows")
        wininit = os.path.join(windows, "WININIT.INI")  # Wine keeps the case it was written with
        self.assertFalse([n for n in os.listdir(windows) if n.lower() == "wininit.ini"])
        self.addCleanup(lambda: os.path.exists(wininit) and os.remove(wininit))
        run = self.held_run(options=REPLACE_AT_RESTART, personality="win95", answers="\"restart\" press 1\n",
                            flags="\nmessage title=\"restart\" text=\"[%RESTART%]\"")
        restart = [control(d, IDC_BOX_TEXT)["text"] for d in boxes(run) if d["title"] == "restart"]
        self.assertEqual(restart, ["[W]"], run.describe())
        text = open(wininit, "rb").read().decode("latin-1")
        self.assertIn("[rename]", text)
        m = re.search(r"^(.*X\.DLL)=(.*~NPH.*)$", text, re.M | re.I)
        self.assertTrue(m, text)
        self.assertNotIn(" ", m.group(0))  # short paths
        self.assertEqual(self.read("x.dll"), b"old")


    def test_restart_letter_case_on_the_95_family(self):
        # Only an upper-case S or E is kept when a file is scheduled; the completion reads the first
        # letter as it stands, so a lower-case "s" becomes W and the restart is asked for.
        windows = unix_path("C:\\windows")
        wininit = os.path.join(windows, "WININIT.INI")
        self.addCleanup(lambda: os.path.exists(wininit) and os.remove(wininit))
        cases = [
            # RESTART before, after scheduling, outAction after OK
            ("s", "[W]", 0x42),
            ("S", "[S]", 0x43),
        ]
        for before, after, action in cases:
            with self.subTest(restart=before):
                shutil.rmtree(self.dest, ignore_errors=True)
                if os.path.exists(wininit):
                    os.remove(wininit)
                target = self.existing("x.dll", b"old")
                holder = Held(self, target)
                image = self.compile('language en "English"\nset DEST = %s\nset RESTART = "%s"\n'
                                     'install "%s" to "%%DEST%%\\\\x.dll"\n'
                                     'message title="restart" text="[%%RESTART%%]"\nexit\n'
                                     % (q(self.dest_win), before, self.payload("x.dll", b"new")))
                run = self.run_host(image, answers='"restart" press 1\n' + BOX + "press 1\n",
                                    archive=self.path("script.arc"), options=REPLACE_AT_RESTART, personality="win95")
                holder.close()
                self.assertRanCleanly(run)
                shown = [(d["title"], control(d, IDC_BOX_TEXT)["text"]) for d in boxes(run)]
                self.assertEqual(shown[0], ("restart", after), run.describe())
                self.assertEqual(len(shown), 2, run.describe())  # the restart question
                self.assertTrue(shown[1][1].startswith("Windows must be restarted"), run.describe())
                self.assertEqual(run.result["outAction"], action, run.describe())
                self.assertRegex(open(wininit, "rb").read().decode("latin-1"), r"(?im)^.*X\.DLL=.*~NPH")

    def test_a_schedule_that_cannot_be_recorded_is_no_replacement(self):
        # WININIT.INI cannot be written when a directory has its name.
        windows = unix_path("C:\\windows")
        self.assertFalse([n for n in os.listdir(windows) if n.lower() == "wininit.ini"])
        blocker = os.path.join(windows, "WININIT.INI")
        os.makedirs(blocker)
        self.addCleanup(os.rmdir, blocker)
        run = self.held_run(options=REPLACE_AT_RESTART, personality="win95", answers="\"restart\" press 1\n",
                            flags="\nmessage title=\"restart\" text=\"[%RESTART%]\"")
        restart = [control(d, IDC_BOX_TEXT)["text"] for d in boxes(run) if d["title"] == "restart"]
        self.assertEqual(restart, ["[]"], run.describe())
        self.assertEqual(self.result_of(run), "I")
        self.assertEqual(self.read("x.dll"), b"old")
        self.assertEqual(self.leftovers(), [])
        self.assertEqual(self.log(), b"In Use: %s\\x.dll Not Copied\r\n" % self.dest_win.encode())


class SharedCounts(InstallCase):
    def test_counts(self):
        cases = [
            # existing file, value before, value after
            (False, None, 1),
            (True, None, 2),
            (True, 5, 6),
        ]
        for exists, before, after in cases:
            with self.subTest(exists=exists, before=before):
                shutil.rmtree(self.dest, ignore_errors=True)
                name = self.dest_win + "\\shared.dll"
                reg_delete(SHARED_KEY, name)
                self.addCleanup(reg_delete, SHARED_KEY, name)
                if before is not None:
                    run_wine(["reg", "add", SHARED_KEY, "/v", name, "/t", "REG_DWORD", "/d", str(before), "/f"],
                             check=True)
                if exists:
                    self.existing("shared.dll", b"old")
                self.run_script('install "%s" to "%%DEST%%\\\\shared.dll" shared' % self.payload("shared.dll", b"s"))
                self.assertEqual(reg_query(SHARED_KEY, name), "0x%x" % after)


class Versions(InstallCase):
    def version_case(self, existing, new, flags=""):
        shutil.rmtree(self.dest, ignore_errors=True)
        os.makedirs(self.dest)
        if existing:
            shutil.copy(testbed_program(existing), os.path.join(self.dest, "v.dll"))
        p = self.path(os.path.join("payload", "v.dll"))
        os.makedirs(os.path.dirname(p), exist_ok=True)
        shutil.copy(testbed_program(new), p)
        return self.run_script('install "payload/v.dll" to "%%DEST%%\\\\v.dll" version-checked %s' % flags)

    def test_version_installer(self):
        cases = [
            # existing, new, INSTALL_RESULT, installed
            (None, "vaskver-1.0-0409.dll", "", "vaskver-1.0-0409.dll"),
            ("vaskver-1.0-0409.dll", "vaskver-2.0-0409.dll", "", "vaskver-2.0-0409.dll"),
            ("vaskver-2.0-0409.dll", "vaskver-1.0-0409.dll", "V", "vaskver-2.0-0409.dll"),
            # only the language differs: the forced second call installs it
            ("vaskver-1.0-0409.dll", "vaskver-1.0-0407.dll", "", "vaskver-1.0-0407.dll"),
        ]
        for existing, new, result, installed in cases:
            with self.subTest(existing=existing, new=new):
                run = self.version_case(existing, new)
                self.assertEqual(self.result_of(run), result, run.describe())
                with open(testbed_program(installed), "rb") as f:
                    self.assertEqual(self.read("v.dll"), f.read())
                self.assertEqual(self.leftovers(), [])
                if result == "V":
                    self.assertEqual(self.log(), b"Version: Following file not copied.\r\n File Overwrite: %s\\v.dll\r\n"
                                     % self.dest_win.encode())


    def test_a_held_library_is_in_use(self):
        # The version installer cannot replace a library another program holds open: that is the
        # file-in-use question, not an installed file.
        cases = [
            # (what, options, answers, INSTALL_RESULT, the question shown, log)
            ("ignored", 0, BOX + "press %d\n" % IDC_BOX_CANCEL, "I", True, b"In Use: %s\\v.dll Not Copied\r\n"),
            ("replaced at restart", REPLACE_AT_RESTART, "", "I", False, b"File Overwrite: %s\\v.dll\r\n"),
        ]
        for what, options, answers, result, asked, record in cases:
            with self.subTest(what):
                self.addCleanup(reg_delete, PENDING_KEY, "PendingFileRenameOperations")
                shutil.rmtree(self.dest, ignore_errors=True)
                os.makedirs(self.dest)
                target = os.path.join(self.dest, "v.dll")
                shutil.copy(testbed_program("vaskver-1.0-0409.dll"), target)
                holder = Held(self, target)
                p = self.path(os.path.join("payload", "v.dll"))
                os.makedirs(os.path.dirname(p), exist_ok=True)
                shutil.copy(testbed_program("vaskver-2.0-0409.dll"), p)
                run = self.run_script('install "payload/v.dll" to "%DEST%\\\\v.dll" version-checked',
                                      answers=answers, options=options)
                holder.close()
                questions = [d for d in boxes(run) if control(d, IDC_BOX_TEXT)["text"].startswith(
                             FILE_IN_USE % (self.dest_win + "\\v.dll"))]
                self.assertEqual(len(questions), 1 if asked else 0, run.describe())
                self.assertEqual(self.result_of(run), result, run.describe())
                with open(testbed_program("vaskver-1.0-0409.dll"), "rb") as f:
                    self.assertEqual(self.read("v.dll"), f.read())
                self.assertEqual(self.log(), record % self.dest_win.encode())
                # Ignored: the new file is gone; scheduled: it waits beside the old one.
                self.assertEqual(len(self.leftovers()), 0 if asked else 1, self.leftovers())

    def test_a_long_name_survives_a_versioned_replace(self):
        name = "Long Library Name.dll"
        for existing in (None, "vaskver-1.0-0409.dll"):
            with self.subTest(existing=existing):
                shutil.rmtree(self.dest, ignore_errors=True)
                os.makedirs(self.dest)
                if existing:
                    shutil.copy(testbed_program(existing), os.path.join(self.dest, name))
                p = self.path(os.path.join("payload", "v.dll"))
                os.makedirs(os.path.dirname(p), exist_ok=True)
                shutil.copy(testbed_program("vaskver-2.0-0409.dll"), p)
                run = self.run_script('install "payload/v.dll" to "%%DEST%%\\\\%s" version-checked' % name)
                self.assertEqual(self.result_of(run), "", run.describe())
                self.assertEqual(sorted(n for n in os.listdir(self.dest) if n not in ("INSTALL.LOG", "INSTALL.VSU")), [name])
                with open(testbed_program("vaskver-2.0-0409.dll"), "rb") as f:
                    self.assertEqual(self.read(name), f.read())
                self.assertEqual(self.log(), b"File %s: %s\\%s\r\n"
                                 % (b"Overwrite" if existing else b"Copy", self.dest_win.encode(), name.encode()))


class Wildcards(InstallCase):
    def source_tree(self):
        src = self.path("src")
        for name, data in {"F.TXT": b"f", "A/G.TXT": b"g", "A/B/H.TXT": b"h", "100%.TXT": b"p"}.items():
            p = os.path.join(src, *name.split("/"))
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, "wb") as f:
                f.write(data)
        os.makedirs(os.path.join(src, "E"))
        return windows_path(src)

    def test_patterns(self):
        cases = [
            # flags, files expected below the destination, directories expected
            ("wildcard|recurse", {"F.TXT": b"f", "A/G.TXT": b"g", "A/B/H.TXT": b"h", "100%.TXT": b"p"},
             {"A", "A/B", "E"}),
            ("wildcard", {"F.TXT": b"f", "100%.TXT": b"p"}, set()),
        ]
        src = self.source_tree()
        for flags, files, dirs in cases:
            with self.subTest(flags=flags):
                shutil.rmtree(self.dest, ignore_errors=True)
                run = self.run_script('install-from destination="%%DEST%%\\\\out" source=%s fileFlags=from-source '
                                      'sourceFlags=%s' % (q(src + "\\*.*"), flags))
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                out = os.path.join(self.dest, "out")
                found_files, found_dirs = {}, set()
                for root, ds, fs in os.walk(out):
                    rel = os.path.relpath(root, out).replace(os.sep, "/")
                    for d in ds:
                        found_dirs.add(d if rel == "." else rel + "/" + d)
                    for f in fs:
                        if f not in ("INSTALL.LOG", "INSTALL.VSU"):  # the log and its undo journal
                            found_files[f if rel == "." else rel + "/" + f] = open(os.path.join(root, f), "rb").read()
                self.assertEqual(found_files, files)
                self.assertEqual(found_dirs, dirs)

    def test_a_pattern_that_matches_nothing_creates_nothing(self):
        src = self.source_tree()
        run = self.run_script('install-from destination="%%DEST%%\\\\out" source=%s fileFlags=from-source '
                              'sourceFlags=wildcard|recurse' % q(src + "\\*.none"))
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertFalse(os.path.exists(self.dest))

    def test_paths_past_255_characters_are_refused(self):
        src = self.path("deep")
        p = src
        while len(windows_path(p)) < 230:
            p = os.path.join(p, "D" * 20)
        os.makedirs(p)
        with open(os.path.join(p, "F" * 40 + ".TXT"), "wb") as f:
            f.write(b"deep")
        run = self.run_script('install-from destination="%%DEST%%" source=%s fileFlags=from-source '
                              'sourceFlags=wildcard|recurse' % q(windows_path(src) + "\\*.*"), answers="press 1\n")
        self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
        self.assertTrue(control(boxes(run)[0], IDC_BOX_TEXT)["text"].startswith(FILE_ERROR.split("%s")[0]))
        self.assertIn("longer than 255", run.last_error_detail)
        self.assertEqual(glob.glob(os.path.join(self.dest, "**", "F*"), recursive=True), [])


class RelativeDestinations(InstallCase):
    def test_a_destination_that_is_not_a_full_path_is_refused(self):
        # A mistyped variable leaves "\\a.txt": message 26 with the path, the run ends as failed, and
        # nothing lands in the root of the current drive (nor in the current directory). A pattern's
        # files and its empty directories are refused the same way.
        self.payload("a.txt", b"alpha")
        src = Wildcards.source_tree(self)
        cases = [
            ("a mistyped variable", 'install "payload/a.txt" to "%MAINDIRR%\\\\a.txt"', "\\a.txt"),
            ("a relative path", 'install "payload/a.txt" to "sub\\\\a.txt"', "sub\\a.txt"),
            ("a drive without its root", 'install "payload/a.txt" to "C:a.txt"', "C:a.txt"),
            ("a pattern's file", 'install-from destination="%%NOPE%%" source=%s fileFlags=from-source '
                                 'sourceFlags=wildcard' % q(src + "\\F*.TXT"), "\\F.TXT"),
            ("a pattern's empty directory", 'install-from destination="%%NOPE%%" source=%s fileFlags=from-source '
                                            'sourceFlags=wildcard' % q(src + "\\E\\*.*"), "\\*.*"),
        ]
        for what, body, shown in cases:
            with self.subTest(what):
                run = self.run_script(body, answers="press 1\n", cwd=self.work)
                self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
                self.assertEqual(control(boxes(run)[0], IDC_BOX_TEXT)["text"], FILE_ERROR % shown)
                self.assertEqual(run.last_error, FILE_ERROR % shown)  # the status file's reason
                self.assertIn("is not a full path", run.last_error_detail)
                for place in (unix_path("C:\\a.txt"), unix_path("C:\\F.TXT"), unix_path("C:\\E"),
                              os.path.join(self.work, "sub"), os.path.join(self.work, "a.txt")):
                    self.assertFalse(os.path.exists(place), place)


class DamagedData(InstallCase):
    def test_corrupt_item_asks_and_keeps_the_old_file(self):
        self.existing("big.bin", b"old")
        data = os.urandom(200000)
        image = self.compile('language en "English"\nset DEST = %s\ninstall "%s" to "%%DEST%%\\\\big.bin"\nexit\n'
                             % (q(self.dest_win), self.payload("big.bin", data)))
        arc = self.path("script.arc")
        raw = bytearray(open(arc, "rb").read())
        raw[len(raw) - 100] ^= 0xFF  # stored (random data does not deflate): the checksum fails at the end
        open(arc, "wb").write(bytes(raw))
        run = self.run_host(image, archive=arc, answers="press %d\npress 1\n" % IDC_BOX_FIRST)
        self.assertRanCleanly(run)
        self.assertEqual(boxes(run)[0]["title"], "Installation")  # the retry question
        self.assertNotEqual(run.outcome, OUTCOME_SUCCESS)
        self.assertEqual(self.read("big.bin"), b"old")
        self.assertEqual(self.leftovers(), [])


class Sources(InstallCase):
    def test_downloads_and_packages_need_the_download_module(self):
        cases = [
            ("address", 'install-from destination="%DEST%\\\\d.txt" source="http://example.invalid/d.txt" '
                        'fileFlags=from-source fileSize=3', 0),
            ("package item", 'install destination="%DEST%\\\\p.txt" dataStart=5 dataEnd=10 fileSize=3', 0x400000),
        ]
        for name, body, options in cases:
            with self.subTest(source=name):
                self.existing("d.txt", b"old")
                run = self.run_script(body, answers=BOX + "press 1\n" + BOX + "press 1\n", options=options)
                self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
                self.assertIn("error 11", control(boxes(run)[0], IDC_BOX_TEXT)["text"] + run.last_error_detail)
                self.assertEqual(self.read("d.txt"), b"old")
                self.assertEqual(self.leftovers(), [])
