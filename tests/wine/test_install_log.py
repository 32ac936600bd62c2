"""The installation log from outside: the bytes of the INSTALL.LOG a run delivers into the prefix,
its Start and Uninstall MIF records, runs that append to one log, Log Control's pause, resume and
new log, test runs, the Made Dir records of mkdir, the record of a run that did not end normally, and the temporary log that is
kept when the final file cannot be made. Scripts are compiled with vaskc."""
import glob
import os
import re
import shutil

from resource_ids import IDC_BOX_TEXT
from vaskwine import (BIN_DIR, OUTCOME_CANCELLED, OUTCOME_FAILED, OUTCOME_SUCCESS, WineTestCase, control,
                      host_exe_name, unix_path, windows_path, testbed_program, without_user_rights, USER_RIGHTS)

START = (rb"\*\*\*  Installation Started (?P<month>\d\d)/(?P<day>\d\d)/\d\d (?P<hour>\d{1,2}):\d\d  \*\*\*\r\n"
         rb"Title: Widget Setup\r\nSource: (?P<source>[^\r\n]*)\r\n")
NOT_COMPLETED = "Setup did not finish."


def quoted(path):
    """A Windows path as a vaskc string."""
    return '"%s"' % path.replace("\\", "\\\\")


class LogCase(WineTestCase):
    def script(self, body, header=""):
        return ('language en "English"\ntitle "Widget Setup"\nmessage-text 1 "%s"\n%s\n%s\nexit\n'
                % (NOT_COMPLETED, header, body))

    def run_script(self, body, header="", answers="press 1\n" * 10, **kwargs):
        image = self.compile(self.script(body, header))
        run = self.run_host(image, answers=answers, **kwargs)
        self.assertRanCleanly(run)
        return run

    def log_path(self, name="INSTALL.LOG"):
        return windows_path(self.path(name))

    def read(self, name="INSTALL.LOG"):
        with open(self.path(name), "rb") as f:
            return f.read()

    def split_logs(self, data):
        """The logs one after the other in a final file: [(start match, body bytes)]."""
        starts = list(re.finditer(START, data))
        self.assertTrue(starts, data)
        self.assertEqual(starts[0].start(), 0, data)
        logs = []
        for i, m in enumerate(starts):
            end = starts[i + 1].start() if i + 1 < len(starts) else len(data)
            logs.append((m, without_user_rights(data[m.end():end])))
        return logs

    def temp_dir(self):
        """The engine's TEMP directory (a Unix path), as a script sees it."""
        run = self.run_script('message title="t" text="%TEMP%"', header="no-log")
        return unix_path(control(run.dialogs[0], IDC_BOX_TEXT)["text"])

    def temp_logs(self, temp):
        return {p for p in glob.glob(os.path.join(temp, "*")) if re.match(r"NP[GI].*\.tmp$", os.path.basename(p), re.I)}


class Delivery(LogCase):
    def test_start_record_and_script_text(self):
        run = self.run_script('log-text text="hello %LANG%\\r\\n"', header="log-file " + quoted(self.log_path()))
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        [(start, body)] = self.split_logs(self.read())
        self.assertEqual(start.group("source").decode().lower(),
                         (BIN_DIR + "\\" + host_exe_name()).lower())
        self.assertTrue(1 <= int(start.group("month")) <= 12 and 1 <= int(start.group("day")) <= 31)
        self.assertEqual(body, b"hello English\r\n")

    def test_uninstall_mif_record_expands_only_its_name(self):
        header = ("log-file %s\nstatus mif=\"%%LANG%%.MIF\" manufacturer=\"Acme %%LANG%%\" product=\"Widget\" "
                  "version=\"2.1\" serial=\"123\"" % quoted(self.log_path()))
        self.run_script("", header=header)
        [(_, body)] = self.split_logs(self.read())
        self.assertEqual(body, b"Uninstall MIF: English.MIF\r\nManufacturer: Acme %LANG%\r\nProduct: Widget\r\n"
                               b"Version Number: 2.1\r\nSerial Number: 123\r\n")

    def test_runs_append_to_one_log(self):
        with open(self.path("INSTALL.LOG"), "wb") as f:
            f.write(b"EARLIER INSTALLATION\r\n")
        header = "log-file " + quoted(self.log_path())
        for text in ("first", "second"):
            self.run_script('log-text text="%s\\r\\n"' % text, header=header)
        data = self.read()
        self.assertTrue(data.startswith(b"EARLIER INSTALLATION\r\n"), data)
        logs = self.split_logs(data[len(b"EARLIER INSTALLATION\r\n"):])
        self.assertEqual([body for _, body in logs], [b"first\r\n", b"second\r\n"])

    def test_final_path_is_expanded_at_close_and_its_directories_made(self):
        header = "log-file \"%DEST%\\\\logs\\\\INSTALL.LOG\""
        self.run_script('set DEST = %s\nlog-text text="x"' % quoted(windows_path(self.path("app"))), header=header)
        [(_, body)] = self.split_logs(self.read(os.path.join("app", "logs", "INSTALL.LOG")))
        self.assertEqual(body, b"x")

    def test_log_in_ask_directories_mode(self):
        run = self.run_script('log-text text="asked"', header="log-file " + quoted(self.log_path()), cmdline="/M")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        [(_, body)] = self.split_logs(self.read())
        self.assertEqual(body, b"asked")

    def test_final_file_that_cannot_be_made_keeps_the_temporary_log(self):
        # A file where the log's directory would have to be; a directory where the log would be.
        with open(self.path("BLOCKED"), "wb") as f:
            f.write(b"a file, not a directory")
        os.makedirs(self.path(os.path.join("dir", "INSTALL.LOG")))
        for final in (windows_path(self.path("BLOCKED")) + "\\INSTALL.LOG", windows_path(self.path("dir")) + "\\INSTALL.LOG"):
            with self.subTest(final):
                run = self.run_script('log-text text="kept\\r\\n"', header="log-file " + quoted(final))
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                m = re.fullmatch(r"The installation log could not be added to (.*); it is kept as (.*)", run.last_error)
                self.assertTrue(m, run.describe())
                self.assertEqual(m.group(1), final)
                kept = unix_path(m.group(2))
                self.addCleanup(lambda k=kept: os.path.exists(k) and os.remove(k))
                self.assertTrue(re.fullmatch(r"NPG.*\.tmp", os.path.basename(kept), re.I), kept)
                with open(kept, "rb") as f:
                    [(_, body)] = self.split_logs(f.read())
                self.assertEqual(body, b"kept\r\n")


class UserRights(LogCase):
    def test_rights_come_from_the_token_and_no_library_is_loaded(self):
        # V32INST_PATH_ once named a library in TEMP to ask; any program can set it over DDE.
        temp = self.temp_dir()
        marker = os.path.join(temp, "vaskrights.dll")
        shutil.copy2(testbed_program("vaskmarkerlib.dll"), marker)
        self.addCleanup(lambda: [os.remove(p) for p in (marker, marker + ".loaded") if os.path.exists(p)])
        header = "log-file " + quoted(self.log_path())
        # (personality, the log's last line): Wine's user is an administrator; the 95 family has no
        # rights to tell.
        for personality, last in ((None, USER_RIGHTS), ("win95", b"x\r\n")):
            with self.subTest(personality=personality):
                if os.path.exists(self.path("INSTALL.LOG")):
                    os.remove(self.path("INSTALL.LOG"))
                run = self.run_script('set V32INST_PATH_ = "vaskrights.dll"\nlog-text text="x\\r\\n"', header=header,
                                      personality=personality)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                self.assertTrue(self.read().endswith(b"x\r\n" + (USER_RIGHTS if last == USER_RIGHTS else b"")))
                self.assertFalse(os.path.exists(marker + ".loaded"), "the library V32INST_PATH_ names was loaded")


class Control(LogCase):
    # (what, header, body, {final file: its logs' bodies, or None when it must not exist})
    CASES = [
        ("pause and resume", "", 'log-text text="A"\nlog mode=pause\nlog-text text="B"\nlog mode=resume\n'
         'log-text text="C"', {"INSTALL.LOG": [b"AC"]}),
        ("paused at close discards the log", "", 'log-text text="A"\nlog mode=pause', {"INSTALL.LOG": None}),
        ("a new log delivers the first", "", 'log-text text="A"\nlog mode=new-log path=SECOND\nlog-text text="B"',
         {"INSTALL.LOG": [b"A"], "SECOND.LOG": [b"B"]}),
        ("a new log while paused: the first is discarded, the new one is not paused", "",
         'log mode=pause\nlog-text text="A"\nlog mode=new-log path=SECOND\nlog-text text="B"',
         {"INSTALL.LOG": None, "SECOND.LOG": [b"B"]}),
        ("a header without a log: only the new one", "no-log",
         'log-text text="A"\nlog mode=new-log path=SECOND\nlog-text text="B"',
         {"INSTALL.LOG": None, "SECOND.LOG": [b"B"]}),
        ("mode 7 is a new log too", "", 'log-text text="A"\nlog mode=7 path=SECOND\nlog-text text="B"',
         {"INSTALL.LOG": [b"A"], "SECOND.LOG": [b"B"]}),
    ]

    def test_log_control(self):
        for i, (what, header, body, files) in enumerate(self.CASES):
            with self.subTest(what):
                names = {name: "%d-%s" % (i, name) for name in files}
                second = quoted(windows_path(self.path(names.get("SECOND.LOG", "unused"))))
                run = self.run_script(body.replace("path=SECOND", "path=" + second),
                                      header="log-file %s\n%s" % (quoted(self.log_path(names["INSTALL.LOG"])), header))
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                for name, bodies in files.items():
                    if bodies is None:
                        self.assertFalse(os.path.exists(self.path(names[name])), name)
                    else:
                        self.assertEqual([b for _, b in self.split_logs(self.read(names[name]))], bodies, name)


class LiteralPercent(LogCase):
    """A '%' that a path holds once expanded (written %% in the script, or in a found name) stays a
    '%': the log goes to that path, and a file or directory that the text would name if it were
    expanded again is left as it was."""

    def test_log_paths_are_expanded_once(self):
        src = self.path("src")
        os.makedirs(os.path.join(src, "p%WIN%q"))
        with open(os.path.join(src, "p%WIN%q", "x.txt"), "wb") as f:
            f.write(b"x")
        out = windows_path(self.path("found"))

        def script_path(name):  # a directory of the work directory inside a vaskc string
            return windows_path(self.path(name)).replace("\\", "\\\\")

        cases = [
            # (what, body, where the log belongs, its body, the unrelated file a second expansion names)
            ("a destination", 'install "%s" to "%s\\\\100%%%%\\\\f.txt"' % (self.payload("f.txt", b"f"),
                                                                       script_path("dest")),
             os.path.join("dest", "100%", "INSTALL.LOG"),
             b"Made Dir: %s\\100%%\r\nFile Copy: %s\\100%%\\f.txt\r\n" % ((windows_path(self.path("dest")).encode(),) * 2),
             os.path.join("dest", "100")),
            ("a found name", "install-from destination=%s source=%s fileFlags=from-source sourceFlags=wildcard|recurse"
             % (quoted(out), quoted(windows_path(src) + "\\*.*")),
             os.path.join("found", "p%WIN%q", "INSTALL.LOG"),
             b"Made Dir: %s\r\nMade Dir: %s\\p%%WIN%%q\r\nFile Copy: %s\\p%%WIN%%q\\x.txt\r\n"
             % (out.encode(), out.encode(), out.encode()), None),
            ("a new log of Log Control", 'log mode=new-log path="%s\\\\50%%%%\\\\x.log"\nlog-text text="B"'
             % script_path("new"),
             os.path.join("new", "50%", "x.log"), b"B", os.path.join("new", "50")),
        ]
        for what, body, where, record, unrelated in cases:
            with self.subTest(what):
                if unrelated:
                    os.makedirs(os.path.dirname(self.path(unrelated)), exist_ok=True)
                    with open(self.path(unrelated), "wb") as f:
                        f.write(b"another program's file")
                run = self.run_script(body, header="no-log" if "new-log" in body else "", answers="",
                                      archive=self.path("script.arc"))
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                self.assertTrue(os.path.exists(self.path(where)), run.describe())
                [(_, log)] = self.split_logs(self.read(where))
                self.assertEqual(log, record)
                if unrelated:
                    self.assertEqual(self.read(unrelated), b"another program's file")
        # Nothing was made where "%WIN%" expanded would point.
        self.assertEqual(sorted(os.listdir(self.path("found"))), ["p%WIN%q"])


class TestRun(LogCase):
    def test_test_run_leaves_no_log(self):
        temp = self.temp_dir()
        before = self.temp_logs(temp)
        probe = quoted(self.place_probe())
        body = ('log-text text="A"\ncall %s Probe ""\nlog mode=new-log path=%s\nlog-text text="B"\ncall %s Probe ""'
                % (probe, quoted(self.log_path("SECOND.LOG")), probe))
        run = self.run_script(body, header="log-file " + quoted(self.log_path()), cmdline="/T")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertFalse(os.path.exists(self.path("INSTALL.LOG")))
        self.assertFalse(os.path.exists(self.path("SECOND.LOG")))
        self.assertEqual(self.temp_logs(temp), before)
        # Log Control still runs: the new log is open (and discarded at the end).
        first, second = self.probe_calls()
        self.assertEqual(first["logHandle"], "0xFFFFFFFF")
        self.assertNotEqual(second["logHandle"], "0xFFFFFFFF")

    def test_extension_functions_get_the_open_log(self):
        run = self.run_script('call %s Probe ""' % quoted(self.place_probe()), header="log-file " + quoted(self.log_path()))
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        [call] = self.probe_calls()
        self.assertNotEqual(call["logHandle"], "0xFFFFFFFF")


class Endings(LogCase):
    # (what, body, answers, outcome, whether the log ends with the unsuccessful-end record)
    CASES = [
        ("normal end", 'log-text text="x\\r\\n"', "", OUTCOME_SUCCESS, False),
        ("cancelled", 'log-text text="x\\r\\n"\nmessage two-answers title="q" text="Q"\nend', "press 2\npress 1\n",
         OUTCOME_CANCELLED, True),
        ("failed", 'log-text text="x\\r\\n"\ncall PROBE Probe "result=1" or-abandon', "", OUTCOME_FAILED, True),
    ]

    def test_unsuccessful_end_record(self):
        probe = quoted(self.place_probe())
        for i, (what, body, answers, outcome, record) in enumerate(self.CASES):
            with self.subTest(what):
                name = "%d.LOG" % i
                run = self.run_script(body.replace("PROBE", probe), header="log-file " + quoted(self.log_path(name)),
                                      answers=answers + "press 1\n" * 5)
                self.assertEqual(run.outcome, outcome, run.describe())
                [(_, log)] = self.split_logs(self.read(name))
                self.assertEqual(log, b"x\r\n" + (NOT_COMPLETED.encode() + b"\r\n" if record else b""))
                if what == "failed":
                    self.assertEqual(len(self.probe_calls()), 1)


class MadeDirectories(LogCase):
    def test_made_dir_records(self):
        made = windows_path(self.path("new")) + "\\sub\\"
        self.run_script("mkdir path=%s" % quoted(made), header="log-file " + quoted(self.log_path()))
        [(_, body)] = self.split_logs(self.read())
        self.assertEqual(body, ("Made Dir: %s\r\nMade Dir: %s\r\n" % (made[:-5], made[:-1])).encode())
