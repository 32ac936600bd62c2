"""The end of an installation from outside: the status file's bytes in the prefix's Windows
directory after each kind of run (and the start-up form a run that dies leaves), the restart
question and what the test host is handed (outAction, restartProgram, restartArguments), the setup
program carrying that out (a command run afterwards, a restart of the Wine prefix's session), and a
hung top-level window that must not stop the settings broadcast. Scripts are compiled with vaskc."""
import glob
import os
import re
import subprocess
import time
import zlib

from resource_ids import IDC_BOX_TEXT, IDD_LANGUAGE, IDD_MESSAGE_BOX
from vaskwine import (BIN_DIR, EXIT_TIMEOUT, OUTCOME_CANCELLED, OUTCOME_FAILED, OUTCOME_SUCCESS, BackgroundRun, WineTestCase,
                      control, host_exe_name, mingw_build, native_build, parse_result_file, prompt_dialog_set, reg_delete, run_wine, testbed_program, unix_path, windows_path)

WINDOWS = "C:\\windows"
RESTART_QUESTION = "Restart to finish?"
QUESTION_TITLE = "Setup question"
NOT_COMPLETED = "Setup did not finish."
ALWAYS_ASK_LANGUAGE = 0x100000
ACTION_DEFAULT, ACTION_WINDOWS, ACTION_COMPUTER = 1, 0x42, 0x43
EXIT_SUCCESS, EXIT_RESTART_NEEDED = 0, 3010 & 0xFF  # Wine hands back the low 8 bits
TEMPLATE = "%1%|%2%|%3%|%4%|%5%|%6%|%7%\\r\\n"
STATUS_LINE = re.compile(rb"Acme (?:English|Deutsch)?\|Widget\|2\.1\|SN-7\|(\d\d)/(\d\d)/(\d\d) (\d{1,2}):(\d\d):(\d\d)\|"
                         rb"(Success|Failed)\|([^\r\n|]*)\r\n\Z")


def quoted(text):
    """A text as a vaskc string: backslashes and quotes escaped."""
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def wait_for(predicate, seconds=30):
    """Waits for something another process does; never an assertion on how long it took."""
    deadline = time.monotonic() + seconds
    while not predicate() and time.monotonic() < deadline:
        time.sleep(0.2)
    return predicate()


class CompletionCase(WineTestCase):
    def setUp(self):
        super().setUp()
        self.status_name = "vask%s.sts" % os.path.basename(self.work)

    def status_header(self, name=None, template=TEMPLATE):
        return ('status file=%s template="%s" manufacturer="Acme %%LANG%%" product="Widget" version="2.1" '
                'serial="SN-7"\n' % (quoted(name or self.status_name), template))

    def script(self, body, header="", languages='language en "English"\n'):
        return (languages + 'message-text 1 "%s"\nmessage-text 18 "%s"\nmessage-text 23 "%s"\n%s\n%s\nexit\n'
                % (NOT_COMPLETED, QUESTION_TITLE, RESTART_QUESTION, header, body))

    def run_script(self, body, header="", answers="", languages='language en "English"\n', **kwargs):
        image = self.compile(self.script(body, header, languages))
        return self.run_host(image, answers=answers, **kwargs)

    def status_path(self, name=None):
        return unix_path(WINDOWS + "\\" + (name or self.status_name))

    def status(self, name=None):
        """The status file's bytes, removed afterwards; None when there is none."""
        path = self.status_path(name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            data = f.read()
        os.remove(path)
        return data

    def assertStatus(self, data, result, reason):
        self.assertIsNotNone(data, "no status file")
        m = STATUS_LINE.match(data)
        self.assertIsNotNone(m, data)
        month, day, _, hour, minute, second = (int(g) for g in m.groups()[:6])
        self.assertTrue(1 <= month <= 12 and 1 <= day <= 31 and hour < 24 and minute < 60 and second < 60, data)
        self.assertEqual((m.group(7).decode(), m.group(8).decode("latin-1")), (result, reason), data)


class StatusFile(CompletionCase):
    def test_bytes_after_each_kind_of_run(self):
        # (what, body, answers, languages, outcome, variable 6, variable 7)
        two = 'language en "English" code="ENU"\nlanguage de "Deutsch" code="DEU"\n'
        cases = [
            ("success", 'message title="t" text="hello"', "press 1\n", None, OUTCOME_SUCCESS, "Success", ""),
            ("a failure names its reason", 'call "nosuch.dll" "Fn"', "press 1\n", None, OUTCOME_FAILED, "Failed",
             "Unable to call a function of nosuch.dll."),
            ("cancelled: message 1", 'message title="t" text="leave?"', "press 2\npress 1\n", None,
             OUTCOME_CANCELLED, "Failed", NOT_COMPLETED),
            ("cancelled in the language dialog", "", "#%d press 2\n" % IDD_LANGUAGE, two, OUTCOME_CANCELLED,
             "Failed", "The installation was cancelled before a language was chosen."),
            ("exit failed after the user's No: message 1",
             'message title="t" text="Install?" two-answers\nelse\nexit failed\nend', "press 3\n", None,
             OUTCOME_FAILED, "Failed", NOT_COMPLETED),
            ("the same Yes goes on", 'message title="t" text="Install?" two-answers\nelse\nexit failed\nend',
             "press 1\n", None, OUTCOME_SUCCESS, "Success", ""),
        ]
        for what, body, answers, languages, outcome, result, reason in cases:
            with self.subTest(what):
                extra = {"languages": languages, "options": ALWAYS_ASK_LANGUAGE} if languages else {}
                run = self.run_script(body, self.status_header(), answers, **extra)
                self.assertRanCleanly(run)
                self.assertEqual(run.outcome, outcome, run.describe())
                self.assertStatus(self.status(), result, reason)

    def test_a_reported_error_is_the_text_shown_in_the_installations_language(self):
        # Variable 7 is what the user saw, not the engine's English detail of it.
        self.set_system_language("DEU")
        two = ('language en "English" code="ENU"\nlanguage de "Deutsch" code="DEU"\n'
               'message-text[de] 44 "Die Registrierung ist nicht beschreibbar."\n'
               'message-text[de] 0 "Die Datei %s ist nicht anzulegen."\n')
        out = self.path("out")
        os.makedirs(os.path.join(out, "a.txt"))  # a directory where the extracted file goes
        payload = self.payload("a.txt", b"a")
        key = "Software\\vask-%s" % os.path.basename(self.work)
        self.addCleanup(reg_delete, "HKCU\\" + key)
        cases = [
            # (what, body, command line, variable 7, the detail the test build reports)
            ("a failed registry write",
             "registry root=current-user valueType=string key='%s\\\\%s' valueName=\"v\" data=\"x\""
             % (key.replace("\\", "\\\\"), "k" * 300), None, "Die Registrierung ist nicht beschreibbar.",
             'The registry value "v" could not be written (error'),
            ("an extracted file that cannot be created", "install \"%s\" to '%%MAINDIR%%\\a.txt'" % payload,
             "/X " + windows_path(out), "Die Datei %s\\a.txt ist nicht anzulegen." % windows_path(out),
             "The file %s\\a.txt cannot be created" % windows_path(out)),
        ]
        for what, body, cmdline, reason, detail in cases:
            with self.subTest(what):
                run = self.run_script(body, self.status_header(), "press 1\n", languages=two, cmdline=cmdline,
                                      archive=self.path("script.arc"))
                self.assertRanCleanly(run)
                self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
                self.assertStatus(self.status(), "Failed", reason)
                self.assertEqual(run.last_error, reason, run.describe())
                self.assertTrue(run.last_error_detail.startswith(detail), run.describe())

    def test_a_run_that_dies_leaves_the_start_up_failure(self):
        # The watchdog ends the host while the engine waits in its message box.
        run = self.run_script('message title="t" text="waiting"', self.status_header(), "", idle_cancel=120000,
                              timeout=8)
        self.assertEqual(run.exit_code, EXIT_TIMEOUT, run.describe())
        self.assertStatus(self.status(), "Failed", "Installation terminated abnormally.")

    def test_the_start_up_form_is_there_while_the_run_goes_on(self):
        # The script copies the status file aside from inside the run (Execute Program through the
        # command interpreter), so the copy shows what a process killed at that point leaves.
        copy = self.path("during.sts")
        body = ('execute program="cmd.exe" parameters=%s wait'
                % quoted('/C copy "%s" "%s"' % (WINDOWS + "\\" + self.status_name, windows_path(copy))))
        run = self.run_script(body, self.status_header())
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        with open(copy, "rb") as f:
            self.assertStatus(f.read(), "Failed", "Installation terminated abnormally.")
        self.assertStatus(self.status(), "Success", "")

    def test_names_that_leave_the_windows_directory_write_nothing(self):
        escape = "vaskescape%s.sts" % os.path.basename(self.work)
        work = windows_path(self.work)
        cases = [
            ("a parent directory", "..\\" + escape, unix_path("C:\\" + escape)),
            ("a full path", work + "\\" + escape, os.path.join(self.work, escape)),
            ("a subdirectory", "system32\\" + escape, unix_path(WINDOWS + "\\system32\\" + escape)),
            ("a drive-relative name", "C:" + escape, unix_path("C:\\" + escape)),
            ("a variable holding a path", "%INST%\\" + escape, unix_path("C:\\vask\\bin\\" + escape)),
        ]
        for what, name, where in cases:
            with self.subTest(what):
                run = self.run_script("", self.status_header(name))
                self.assertRanCleanly(run)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                self.assertFalse(os.path.exists(where), where)
                self.assertIsNone(self.status(escape))

    def test_a_dde_client_cannot_move_the_status_file(self):
        # WIN changed over DDE during the run: the final status still goes to the Windows directory.
        job = self.start_host(self.compile(self.script('message title="t" text="wait"', self.status_header())),
                              answers="", idle_cancel=5000)
        moved = self.run_dde("execute", "WIN", windows_path(self.work))
        self.assertEqual(moved.returncode, 0, moved.stderr)
        run = job.wait()
        self.assertRanCleanly(run)
        self.assertFalse(os.path.exists(os.path.join(self.work, self.status_name)))
        self.assertIsNotNone(self.status())


class RestartDecision(CompletionCase):
    def test_restart_values(self):
        comspec = "C:\\windows\\system32\\cmd.exe"
        # (what, RESTART, answers, run options, question shown, outAction, restartProgram, restartArguments)
        cases = [
            ("empty", "", "", {}, False, ACTION_DEFAULT, "", ""),
            ("W, OK", "W", "press 1\n", {}, True, ACTION_WINDOWS, "", ""),
            ("W, Cancel", "W", "press 2\n", {}, True, ACTION_DEFAULT, "", ""),
            ("S, OK", "S", "press 1\n", {}, True, ACTION_COMPUTER, "", ""),
            ("S, Cancel", "S", "press 2\n", {}, True, ACTION_DEFAULT, "", ""),
            ("S on NT 4", "S", "press 1\n", {"personality": "nt40"}, True, ACTION_COMPUTER, "", ""),
            ("W on the 95 family", "W", "press 1\n", {"personality": "win95"}, True, ACTION_WINDOWS, "", ""),
            ("E: a command, no question", "E  NOTEPAD README.TXT", "", {}, False, ACTION_DEFAULT, comspec,
             "/C NOTEPAD README.TXT"),
            ("E with nothing to run", "E   ", "", {}, False, ACTION_DEFAULT, "", ""),
            ("I", "I", "", {}, False, ACTION_DEFAULT, "", ""),
            ("lower case", "w", "", {}, False, ACTION_DEFAULT, "", ""),
            ("a test run asks nothing", "W", "", {"cmdline": "/T"}, False, ACTION_DEFAULT, "", ""),
            ("a silent run restarts without a question", "S", "", {"silent": True}, False, ACTION_COMPUTER, "", ""),
        ]
        for what, restart, answers, options, asked, action, program, arguments in cases:
            with self.subTest(what):
                run = self.run_script("set RESTART = %s" % quoted(restart), answers=answers, **options)
                self.assertRanCleanly(run)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                boxes = [d for d in run.dialogs if d["template"] == IDD_MESSAGE_BOX]
                self.assertEqual([(b["title"], control(b, IDC_BOX_TEXT)["text"]) for b in boxes],
                                 [(QUESTION_TITLE, RESTART_QUESTION)] if asked else [], run.describe())
                self.assertFalse(run.events_named("auto-cancel"), run.describe())
                self.assertEqual((run.result["outAction"], run.result["restartProgram"].lower(),
                                  run.result["restartArguments"]), (action, program.lower(), arguments))

    def test_the_longest_command_reaches_the_host_whole(self):
        command = "x" * 253
        run = self.run_script("set RESTART = %s" % quoted("E " + command))
        self.assertRanCleanly(run)
        self.assertEqual(run.result["restartArguments"], "/C " + command)


class RestartPrograms(CompletionCase):
    """The restart programs an installer carries (support items 9 and 10, options bit 13)."""

    def support_archive(self):
        """A raw archive of the two restart programs and the disk-prompt item; the test host's
        arguments for it."""
        def deflated(data):
            c = zlib.compressobj(9, zlib.DEFLATED, -15)
            return b"\x01" + c.compress(data) + c.flush()
        other, nt = deflated(b"restart program"), deflated(b"restart program for NT")
        prompt = b"\x00" + prompt_dialog_set()
        path = self.path("support.arc")
        with open(path, "wb") as f:
            f.write(other + nt + prompt)
        sizes = [0] * 6 + [len(other), len(nt)]
        return path, ["--support-sizes", ",".join(map(str, sizes)), "--prompt-dialog", "%d,%d" % (len(prompt), len(prompt) - 1)]

    def restart_files(self):
        drive = os.path.join(self.prefix, "drive_c")
        found = set()
        for pattern in ("users/*/Temp/NP_*", "users/*/AppData/Local/Temp/NP_*", "windows/temp/NP_*",
                        "windows/~NPH*", "windows/_MSRSTRT.EXE"):
            found.update(glob.glob(os.path.join(drive, pattern)))
        return found

    def test_the_nt_restart_program_is_handed_to_the_host(self):
        # (what, personality, answers, outAction, the NT program handed over)
        cases = [
            ("NT, OK", None, "press 1\n", ACTION_DEFAULT, True),
            ("NT 4, OK", "nt40", "press 1\n", ACTION_DEFAULT, True),
            ("NT, Cancel", None, "press 2\n", ACTION_DEFAULT, False),
            ("the 95 family restarts the computer", "win95", "press 1\n", ACTION_COMPUTER, False),
        ]
        image = self.compile(self.script('set RESTART = "S"'))
        for what, personality, answers, action, handed in cases:
            with self.subTest(what):
                before = self.restart_files()
                archive, extra = self.support_archive()
                run = self.run_host(image, answers=answers, archive=archive, options=0x2000, extra=extra,
                                    personality=personality)
                self.assertRanCleanly(run)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                self.assertEqual(run.result["outAction"], action)
                left = self.restart_files() - before
                program = run.result["restartProgram"]
                if handed:
                    self.assertRegex(program, r"(?i)\\NP_[^\\]*\.EXE$")
                    self.assertNotIn(" ", program)  # the short form
                    [kept] = left
                    with open(kept, "rb") as f:
                        self.assertEqual(f.read(), b"restart program for NT")
                    os.remove(kept)
                else:
                    self.assertEqual((program, left), ("", set()))
                self.assertEqual(run.result["restartArguments"], "")


class SetupProgram(CompletionCase):
    """vasksetup.exe as users run it, carrying out what the engine hands over."""

    def build(self, script, name="setup.exe"):
        out = self.path(name)
        cmd = [os.path.join(native_build(), "tools", "vaskc"), "-q", self.write(name + ".vsk", script), "-o", out,
               "--stub", os.path.join(mingw_build(), "host", "setup", "vasksetup.exe"),
               "--engine", os.path.join(mingw_build(), "engine", "VASK0132.dll")]
        r = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        return out

    def test_a_command_runs_after_setup(self):
        marker = self.place_marker("after.exe")
        command = '%s first "two words"' % marker
        # (what, how setup is started, exit code)
        cases = [
            ("attended", [], EXIT_SUCCESS),
            ("/NORESTART declines restarts, not commands", ["/NORESTART"], EXIT_SUCCESS),
        ]
        for what, switches, code in cases:
            with self.subTest(what):
                exe = self.build(self.script("set RESTART = %s" % quoted("E " + command)))
                r = run_wine([exe, "/S"] + switches, timeout=90)
                self.assertEqual(r.returncode, code)
                self.assertTrue(wait_for(lambda: self.marker("after.exe") is not None), "the command never ran")
                self.assertTrue(self.marker("after.exe")["cmdline"].endswith('first "two words"'),
                                self.marker("after.exe"))
                os.remove(os.path.join(self.work, "after.marker"))

    def test_a_command_without_comspec_uses_the_systems_interpreter(self):
        marker = self.place_marker("nocomspec.exe")
        script = self.script("set RESTART = %s" % quoted("E %s plain" % marker))
        # The command interpreter removes COMSPEC from the environment the program inherits: the
        # engine then hands over the command alone ...
        result = self.path("nocomspec.result")
        r = run_wine(["cmd.exe", "/C", "set COMSPEC=&& %s\\%s --script %s --result %s" % (
            BIN_DIR, host_exe_name(), windows_path(self.compile(script)), windows_path(result))], timeout=90)
        self.assertEqual(r.returncode, 0, r.stderr)
        handed = parse_result_file(result)
        self.assertEqual((handed["restartProgram"], handed["restartArguments"]), ("", "/C %s plain" % marker))
        # ... and the setup program runs it through the system's interpreter.
        exe = self.build(script)
        r = run_wine(["cmd.exe", "/C", "set COMSPEC=&& %s /S" % windows_path(exe)], timeout=90)
        self.assertEqual(r.returncode, EXIT_SUCCESS, r.stderr)
        self.assertTrue(wait_for(lambda: self.marker("nocomspec.exe") is not None), "the command never ran")
        self.assertTrue(self.marker("nocomspec.exe")["cmdline"].endswith("plain"), self.marker("nocomspec.exe"))

    def test_a_restart_ends_the_session_of_the_prefix(self):
        # The setup program's restart under Wine ends the session of this worker's prefix (never the
        # test machine): a window of another program is asked and told. /NORESTART declines it.
        exe = self.build(self.script('set RESTART = "S"'))
        # (what, switches, exit code, session ended)
        cases = [
            ("declined", ["/NORESTART"], EXIT_RESTART_NEEDED, False),
            ("restart", [], EXIT_SUCCESS, True),
        ]
        for what, switches, code, ended in cases:
            with self.subTest(what):
                log, ready, stop = (self.path(what + ext) for ext in (".log", ".ready", ".stop"))
                windows = BackgroundRun(lambda: run_wine([testbed_program("vaskwindows.exe"), "--log",
                                                          windows_path(log), "--ready", windows_path(ready),
                                                          "--stop", windows_path(stop), "--no-hung"], timeout=90))
                self.assertTrue(wait_for(lambda: os.path.exists(ready)), "vaskwindows did not start")
                r = run_wine([exe, "/S"] + switches, timeout=90)
                self.assertEqual(r.returncode, code)
                if ended:
                    wait_for(lambda: "end-session=1" in self.lines(log))
                with open(stop, "w"):
                    pass
                windows.wait()
                self.assertEqual("end-session=1" in self.lines(log), ended, self.lines(log))

    def lines(self, path):
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return f.read().splitlines()


class HungWindow(CompletionCase):
    def test_a_hung_window_does_not_stop_the_installation(self):
        log, ready = self.path("windows.log"), self.path("windows.ready")
        windows = BackgroundRun(lambda: run_wine([testbed_program("vaskwindows.exe"), "--log", windows_path(log),
                                                  "--ready", windows_path(ready), "--until-environment",
                                                  "--lifetime", "60000"], timeout=90))
        self.assertTrue(wait_for(lambda: os.path.exists(ready)), "vaskwindows did not start")
        body = "ini file=%s section=\"S\" entries=\"A=1\"" % quoted(windows_path(self.path("a.ini")))
        run = self.run_script(body, self.status_header(), timeout=60)
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertStatus(self.status(), "Success", "")
        windows.wait()
        with open(log) as f:
            self.assertEqual(f.read().splitlines(), ["setting=(null)", "setting=Environment"])
