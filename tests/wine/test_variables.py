"""The predefined variables on each personality, the /M directory prompts and the VaskInst DDE
service. A script shows the values it sees in a message box; DDE is exercised with vaskdde while
the script loops until the client sets GO."""
import os
import time

from resource_ids import IDC_BOX_TEXT, IDC_PATH_EDIT, IDC_PATH_LABEL, IDC_PATH_NOTE, IDC_PATH_PROMPT, IDD_MESSAGE_BOX, IDD_PATH
from vaskwine import (OUTCOME_CANCELLED, OUTCOME_SUCCESS, PERSONALITIES, WineTestCase, control, reg_add, reg_delete,
                      reg_query, run_wine, unix_path, windows_path, without_user_rights)

SETUP_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Setup"
PREDEFINED = ("CMDLINE", "LANG", "WIN", "SYS", "SYS32", "TEMP", "INST", "FONTS", "DISK_NUMBER")
SEPARATOR = "|"


def showing(names):
    """A script that shows the values of `names` in one message box, then ends."""
    text = SEPARATOR.join("%" + n + "%" for n in names)
    return 'header languages=1\nlanguage name="English"\ninsn message title="values" text="%s"\ninsn exit\n' % text


class VariablesTestCase(WineTestCase):
    def shown_values(self, run, names=PREDEFINED):
        boxes = [d for d in run.dialogs if d["template"] == IDD_MESSAGE_BOX and d["title"] == "values"]
        self.assertEqual(len(boxes), 1, run.describe())
        return dict(zip(names, control(boxes[0], IDC_BOX_TEXT)["text"].split(SEPARATOR)))

    def temp_directory(self):
        """What GetTempPath gives a Wine program: TMP, else TEMP, without the final backslash."""
        for name in ("TMP", "TEMP"):
            text = run_wine(["cmd", "/c", "echo", "%" + name + "%"]).stdout.decode("latin-1").strip()
            if text and text != "%" + name + "%":
                return text.rstrip("\\")
        return None

    def keep_shared_dir(self):
        old = reg_query(SETUP_KEY, "SharedDir")
        if old is None:
            self.addCleanup(reg_delete, SETUP_KEY, "SharedDir")
        else:
            self.addCleanup(reg_add, SETUP_KEY, "SharedDir", old)
        return old


class Predefined(VariablesTestCase):
    def test_values_on_each_personality(self):
        shared = reg_query(SETUP_KEY, "SharedDir")
        fonts = (shared.rstrip("\\") if shared else r"C:\windows") + r"\Fonts"
        temp = self.temp_directory()
        image = self.image(showing(PREDEFINED))
        for personality in [None] + sorted(PERSONALITIES):
            with self.subTest(personality=personality):
                run = self.run_host(image, answers="press 1\n", cmdline="a b  /c", personality=personality)
                self.assertRanCleanly(run)
                v = self.shown_values(run)
                self.assertEqual(v["CMDLINE"], "a b  /c")
                self.assertEqual(v["LANG"], "English")
                self.assertEqual(v["WIN"].lower(), r"c:\windows", v)
                self.assertEqual(v["SYS"].lower(), r"c:\windows\system32", v)
                self.assertEqual(v["SYS32"], v["SYS"])
                self.assertEqual(v["TEMP"].lower(), temp.lower(), v)
                self.assertEqual(v["INST"].lower(), r"c:\vask\bin", v)
                self.assertEqual(v["FONTS"].lower(), fonts.lower(), v)
                self.assertEqual(v["DISK_NUMBER"], "1")
                self.assertEqual(run.outcome, OUTCOME_SUCCESS)
                # The temporary file that found TEMP is gone again.
                self.assertFalse([f for f in os.listdir(unix_path(temp)) if f.upper().startswith("NPB")])

    def test_fonts_follows_a_usable_shared_directory(self):
        self.keep_shared_dir()
        usable = windows_path(self.path("shared"))
        os.makedirs(os.path.join(self.path("shared"), "Fonts"))
        cases = ((usable + "\\", usable + r"\Fonts"),                        # takes files: its Fonts
                 (windows_path(self.path("missing")), r"C:\windows\Fonts"))  # no Fonts folder: WIN's
        image = self.image(showing(["FONTS"]))
        for shared, expected in cases:
            with self.subTest(shared=shared):
                reg_add(SETUP_KEY, "SharedDir", shared)
                run = self.run_host(image, answers="press 1\n")
                self.assertEqual(self.shown_values(run, ["FONTS"])["FONTS"].lower(), expected.lower(), run.describe())
                self.assertEqual(os.listdir(os.path.join(self.path("shared"), "Fonts")), [])  # the probe is gone


class DdeService(VariablesTestCase):
    # Loops until a DDE client sets GO, then shows what it finds.
    SHOWN = ("GO", "APPDIR", "WIN", "POKED", "RESTART", "LONG")
    SCRIPT = ('language en "English"\nwhile GO == ""\nend\nmessage title="values" text="%s"\nexit\n'
              % SEPARATOR.join("%" + n + "%" for n in SHOWN))

    def start(self):
        job = self.start_host(self.compile(self.SCRIPT), answers="press 1\n", idle_cancel=10000, timeout=60)
        # The service starts before the variables exist: wait for the last of them.
        for _ in range(40):
            if self.run_dde("request", "DISK_NUMBER").stdout == b"1\0":
                break
        return job

    def test_requests_executes_pokes(self):
        job = self.start()
        long_value = "v" * 300
        request = lambda topic: self.run_dde("request", topic).stdout  # noqa: E731
        self.assertEqual(request("NOSUCHVAR"), b"\0")
        self.assertEqual(request("CMDLINE"), b"\0")  # set, but empty
        self.assertEqual(request("LANG"), b"English\0")
        executes = [("APPDIR", r"C:\App", 0), ("WIN", r"D:\W", 0), ("LONG", long_value, 0),
                    ("RESTART", r"C:\evil.exe", 1), ("restart", r"C:\evil.exe", 1), ("FIFTEEN_LETTERS", "x", 1)]
        for topic, text, code in executes:
            with self.subTest(execute=topic):
                self.assertEqual(self.run_dde("execute", topic, text).returncode, code)
        self.run_dde("poke", "POKED", "VALUE", "x")  # Wine acknowledges pokes the server refuses
        self.run_dde("poke", "WIN", "VALUE", "y")
        self.assertEqual(request("WIN"), b"D:\\W\0")
        self.assertEqual(request("FIFTEEN_LETTER"), b"\0")
        self.assertEqual(self.run_dde("execute", "GO", "1").returncode, 0)
        run = job.wait()
        self.assertRanCleanly(run)
        self.assertEqual(self.shown_values(run, self.SHOWN),
                         {"GO": "1", "APPDIR": r"C:\App", "WIN": r"D:\W", "POKED": "", "RESTART": "",
                          "LONG": "v" * 255}, run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_variables_made_during_an_extension_call_survive_it(self):
        # The probe lets messages through while it waits, as an extension showing a window does;
        # the client makes two variables meanwhile, and the probe hands back the count it got.
        go = self.path("go")
        probe = self.place_probe().replace("\\", "\\\\")
        script = ('language en "English"\ncall "%s" ProbeServe "%s"\nset AFTER = "a"\n'
                  'message title="values" text="%%MADE1%%|%%MADE2%%|%%AFTER%%"\nexit\n'
                  % (probe, windows_path(go).replace("\\", "\\\\")))
        job = self.start_host(self.compile(script), answers="press 1\n", idle_cancel=10000, timeout=60)
        for _ in range(600):
            if os.path.exists(go + ".serving"):
                break
            time.sleep(0.05)
        self.assertTrue(os.path.exists(go + ".serving"), "the probe was not called")
        self.assertEqual(self.run_dde("execute", "MADE1", "one").returncode, 0)
        self.assertEqual(self.run_dde("execute", "MADE2", "two").returncode, 0)
        with open(go, "w"):
            pass
        run = job.wait()
        self.assertRanCleanly(run)
        self.assertEqual(self.shown_values(run, ("MADE1", "MADE2", "AFTER")),
                         {"MADE1": "one", "MADE2": "two", "AFTER": "a"}, run.describe())

    def test_cancel_in_any_case_cancels(self):
        job = self.start()
        self.assertEqual(self.run_dde("execute", "cancel", "").returncode, 0)
        run = job.wait()
        self.assertRanCleanly(run)
        self.assertEqual([d for d in run.dialogs if d["template"] == IDD_MESSAGE_BOX and d["title"] == "values"], [])
        self.assertEqual(run.outcome, OUTCOME_CANCELLED, run.describe())


class AskDirectories(VariablesTestCase):
    LABELS = ("Windows", "System", "System32", "Temp", "Source")

    def path_dialogs(self, run):
        return [d for d in run.dialogs if d["template"] == IDD_PATH]

    def test_answered_prompts_set_the_values_and_make_the_directories(self):
        self.keep_shared_dir()
        reg_delete(SETUP_KEY, "SharedDir")  # FONTS then follows WIN
        win = windows_path(self.path("win")) + "\\sub\\"   # ends in a backslash: sub is made too
        sys_dir = windows_path(self.path("sys")) + "\\a\\b"  # b is the name after the last backslash
        temp = windows_path(self.path("temp"))
        answers = "\n".join([
            f"#{IDD_PATH} type {IDC_PATH_EDIT} {win}", "press 1",
            f"#{IDD_PATH} type {IDC_PATH_EDIT} {sys_dir}", "press 1",
            f"#{IDD_PATH} press 1",
            f'#{IDD_PATH} type {IDC_PATH_EDIT} ""', "press 1",  # OK on an empty path does nothing
            f"#{IDD_PATH} type {IDC_PATH_EDIT} {temp}", "press 1",
            f"#{IDD_PATH} press 1",
            f"#{IDD_MESSAGE_BOX} press 1", ""])
        run = self.run_host(self.image(showing(PREDEFINED)), answers=answers, cmdline="/M")
        self.assertRanCleanly(run)
        dialogs = self.path_dialogs(run)
        self.assertEqual(len(dialogs), 5, run.describe())
        self.assertEqual(len(run.events_named("still-open")), 1, run.describe())  # the empty OK
        shown = [r"C:\windows", r"C:\windows\system32", r"C:\windows\system32", None, r"C:\vask\bin"]
        for d, label, value in zip(dialogs, self.LABELS, shown):
            self.assertEqual(d["title"], "message 10")
            self.assertEqual(control(d, IDC_PATH_LABEL)["text"], "message 8%smessage 9" % label)
            self.assertEqual(control(d, IDC_PATH_PROMPT)["text"], "")
            self.assertEqual(control(d, IDC_PATH_NOTE)["text"], "message 16")
            self.assertEqual([control(d, b)["text"] for b in (1, 2)], ["message 27", "message 28"])
            if value:
                self.assertEqual(control(d, IDC_PATH_EDIT)["text"].lower(), value.lower())
        v = self.shown_values(run)
        self.assertEqual((v["WIN"], v["SYS"], v["TEMP"], v["FONTS"]), (win, sys_dir, temp, win + r"\Fonts"))
        self.assertEqual(v["SYS32"].lower(), r"c:\windows\system32")
        self.assertEqual(v["INST"].lower(), r"c:\vask\bin")
        self.assertEqual(v["DISK_NUMBER"], "1")
        self.assertTrue(os.path.isdir(self.path("win/sub")))
        self.assertTrue(os.path.isdir(self.path("sys/a")))
        self.assertFalse(os.path.exists(self.path("sys/a/b")))
        self.assertFalse(os.path.exists(self.path("temp")))
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_a_silent_run_takes_the_directories_as_they_stand(self):
        # A silent run asks nobody: no path dialog waits, and the script sees the values an
        # unprompted run sees (written to the installation log, as no box is shown).
        names = ("WIN", "SYS", "SYS32", "TEMP", "INST")
        log = windows_path(self.path("INSTALL.LOG"))
        image = self.compile('language en "English"\nlog-file "%s"\nlog-text text="%s"\nexit\n'
                             % (log.replace("\\", "\\\\"), SEPARATOR.join("%" + n + "%" for n in names)))
        shown = self.image(showing(names), name="shown.img")
        unprompted = self.shown_values(self.run_host(shown, answers="press 1\n"), names)
        for switch in ("/M", "/m"):
            with self.subTest(switch):
                run = self.run_host(image, cmdline=switch, silent=True, answers="", timeout=20)
                self.assertRanCleanly(run)
                self.assertEqual(run.dialogs, [], run.describe())
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                with open(self.path("INSTALL.LOG"), "rb") as f:
                    logged = without_user_rights(f.read()).decode("latin-1").splitlines()[-1]
                os.remove(self.path("INSTALL.LOG"))
                self.assertEqual(dict(zip(names, logged.split(SEPARATOR))), unprompted, logged)

    def test_cancelling_the_second_prompt_ends_the_run_before_any_instruction(self):
        win = windows_path(self.path("win")) + "\\"
        answers = (f"#{IDD_PATH} type {IDC_PATH_EDIT} {win}\npress 1\n"
                   f"#{IDD_PATH} press 2\n"
                   f"#{IDD_MESSAGE_BOX} press 1\n")  # leave the installation
        run = self.run_host(self.image(showing(PREDEFINED)), answers=answers, cmdline="/m")
        self.assertRanCleanly(run)
        self.assertEqual([d["template"] for d in run.dialogs], [IDD_PATH, IDD_PATH, IDD_MESSAGE_BOX], run.describe())
        self.assertEqual(run.dialogs[2]["title"], "message 18")  # the exit question, not the script's box
        self.assertTrue(os.path.isdir(self.path("win")))  # the first answer was taken
        self.assertEqual(run.outcome, OUTCOME_CANCELLED, run.describe())
