"""The predefined variables on each personality, the /M directory prompts and the VaskInst DDE
service, observed through a DDE client while the script waits in an error box."""
import os
import subprocess

from resource_ids import IDC_PATH_EDIT, IDC_PATH_LABEL, IDC_PATH_NOTE, IDC_PATH_PROMPT, IDD_MESSAGE_BOX, IDD_PATH
from vaskwine import (OUTCOME_CANCELLED, OUTCOME_FAILED, PERSONALITIES, WineTestCase, control, mingw_build, reg_add,
                      reg_delete, reg_query, run_wine, unix_path, wine_env, windows_path)

# The undefined opcode shows the error box (title "message 17") and the script waits in it.
WAITING = 'header languages=1\nlanguage name="English"\nraw 01\n'
ERROR_TITLE = "message 17"
SETUP_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Setup"
PREDEFINED = ("CMDLINE", "LANG", "WIN", "SYS", "SYS32", "TEMP", "INST", "FONTS", "DISK_NUMBER")


def client_path():
    return os.path.join(mingw_build(), "tests", "ddeclient-lite", "vaskddelite.exe")


class VariablesTestCase(WineTestCase):
    def run_with_client(self, commands, image=None, wait=("--wait-for", "DISK_NUMBER"),
                        presses=((ERROR_TITLE, 1),), **host_args):
        """Runs the host (by default on a script that waits in the error box) while vaskddelite
        carries out `commands` once `wait` holds (by default: the predefined variables exist), then
        presses the buttons `presses` names by window title. Returns the run and the client's
        answers as [(kind, topic, status, bytes or None)]."""
        out = self.path("dde%d.out" % len(os.listdir(self.work)))
        args = ["wine", client_path(), windows_path(out)] + list(wait)
        for title, button in presses:
            args += ["--press", "%s=%d" % (title, button)]
        client = subprocess.Popen(args + list(commands), env=wine_env(self.prefix), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            run = self.run_host(image or self.image(WAITING), idle_cancel=20000, **host_args)
        finally:
            try:
                client.wait(timeout=30)
            except subprocess.TimeoutExpired:
                client.kill()
        self.assertRanCleanly(run)
        answers = []
        if os.path.exists(out):
            with open(out, "rb") as f:
                for line in f.read().decode("latin-1").splitlines():
                    parts = line.split(" ")
                    data = bytes.fromhex(parts[3]) if len(parts) > 3 else None
                    answers.append((parts[0], parts[1], parts[2], data))
        self.assertEqual(len(answers), len(commands), run.describe())
        return run, answers

    def values(self, answers):
        """The requests' answers as texts, each checked to end in its single NUL."""
        out = {}
        for kind, topic, status, data in answers:
            if kind == "request":
                self.assertEqual(status, "ack", topic)
                self.assertTrue(data.endswith(b"\0") and b"\0" not in data[:-1], (topic, data))
                out[topic] = data[:-1].decode("latin-1")
        return out

    def temp_directory(self):
        """What GetTempPath gives the host: TMP, else TEMP, as the environment of a Wine program has it."""
        for name in ("TMP", "TEMP"):
            r = run_wine(["cmd", "/c", "echo", "%" + name + "%"])
            text = r.stdout.decode("latin-1").strip()
            if text and text != "%" + name + "%":
                return text.rstrip("\\")
        return None


class Predefined(VariablesTestCase):
    def test_values_on_each_personality(self):
        shared = reg_query(SETUP_KEY, "SharedDir")
        fonts = (shared.rstrip("\\") if shared else r"C:\windows") + r"\Fonts"
        temp = self.temp_directory()
        for personality in [None] + sorted(PERSONALITIES):
            with self.subTest(personality=personality):
                run, answers = self.run_with_client(["request:" + n for n in PREDEFINED], cmdline="a b  /c",
                                                    personality=personality)
                v = self.values(answers)
                self.assertEqual(v["CMDLINE"], "a b  /c")
                self.assertEqual(v["LANG"], "English")
                self.assertEqual(v["WIN"].lower(), r"c:\windows", v)
                self.assertEqual(v["SYS"].lower(), r"c:\windows\system32", v)
                self.assertEqual(v["SYS32"], v["SYS"])
                self.assertEqual(v["TEMP"].lower(), temp.lower(), v)
                self.assertEqual(v["INST"].lower(), r"c:\vask\bin", v)
                self.assertEqual(v["FONTS"].lower(), fonts.lower(), v)
                self.assertEqual(v["DISK_NUMBER"], "1")
                self.assertEqual(run.outcome, OUTCOME_FAILED)  # the undefined opcode
                self.assertFalse([f for f in os.listdir(unix_path(temp)) if f.upper().startswith("NPB")])

    def test_fonts_follows_a_usable_shared_directory(self):
        old = reg_query(SETUP_KEY, "SharedDir")
        if old is None:
            self.addCleanup(reg_delete, SETUP_KEY, "SharedDir")
        else:
            self.addCleanup(reg_add, SETUP_KEY, "SharedDir", old)
        usable = windows_path(self.path("shared"))
        os.makedirs(os.path.join(self.path("shared"), "Fonts"))
        cases = ((usable + "\\", usable + r"\Fonts"),                        # takes files: its Fonts
                 (windows_path(self.path("missing")), r"C:\windows\Fonts"))  # no Fonts folder: WIN's
        for shared, expected in cases:
            with self.subTest(shared=shared):
                reg_add(SETUP_KEY, "SharedDir", shared)
                run, answers = self.run_with_client(["request:FONTS"])
                self.assertEqual(self.values(answers)["FONTS"].lower(), expected.lower())
                self.assertEqual(os.listdir(os.path.join(self.path("shared"), "Fonts")), [])


class DdeService(VariablesTestCase):
    def test_requests_executes_pokes_and_cancel(self):
        long_value = "v" * 300
        commands = [
            "request:NOSUCHVAR",
            "execute:APPDIR=C:\\App", "request:APPDIR",
            "execute:WIN=D:\\W", "request:WIN",
            "poke:POKED=x", "request:POKED", "poke:WIN=y", "request:WIN",
            "execute:RESTART=C:\\evil.exe", "execute:restart=C:\\evil.exe", "request:RESTART",
            "execute:FIFTEEN_LETTERS=x", "request:FIFTEEN_LETTER",
            "execute:LONG=" + long_value, "request:LONG",
            "execute:cancel=",
        ]
        run, answers = self.run_with_client(commands)
        status = {(kind, topic): st for kind, topic, st, _ in answers}
        for key in (("execute", "APPDIR"), ("execute", "WIN"), ("execute", "LONG"), ("execute", "cancel")):
            self.assertEqual(status[key], "ack", key)
        for key in (("execute", "RESTART"), ("execute", "restart"), ("execute", "FIFTEEN_LETTERS")):
            self.assertEqual(status[key], "nack", key)
        replies = [(topic, data) for kind, topic, _, data in answers if kind == "request"]
        self.assertEqual(replies, [
            ("NOSUCHVAR", b"\0"), ("APPDIR", b"C:\\App\0"), ("WIN", b"D:\\W\0"),
            ("POKED", b"\0"), ("WIN", b"D:\\W\0"), ("RESTART", b"\0"), ("FIFTEEN_LETTER", b"\0"),
            ("LONG", b"v" * 255 + b"\0")])
        self.assertEqual(run.outcome, OUTCOME_CANCELLED, run.describe())


class AskDirectories(VariablesTestCase):
    LABELS = ("Windows", "System", "System32", "Temp", "Source")

    def path_dialogs(self, run):
        return [d for d in run.dialogs if d["template"] == IDD_PATH]

    def test_answered_prompts_set_the_values_and_make_the_directories(self):
        win = windows_path(self.path("win")) + "\\sub\\"   # ends in a backslash: sub is made too
        sys_dir = windows_path(self.path("sys")) + "\\a\\b"  # b is the name after the last backslash
        temp = windows_path(self.path("temp"))
        answers = "\n".join([
            f"#{IDD_PATH} type {IDC_PATH_EDIT} {win}", "press 1",
            f"#{IDD_PATH} type {IDC_PATH_EDIT} {sys_dir}", "press 1",
            f"#{IDD_PATH} press 1",
            f'#{IDD_PATH} type {IDC_PATH_EDIT} ""', "press 1",  # OK on an empty path does nothing
            f"#{IDD_PATH} type {IDC_PATH_EDIT} {temp}", "press 1",
            f"#{IDD_PATH} press 1", ""])
        run, answers = self.run_with_client(["request:" + n for n in PREDEFINED], cmdline="/M", answers=answers)
        v = self.values(answers)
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
        self.assertEqual((v["WIN"], v["SYS"], v["TEMP"]), (win, sys_dir, temp))
        self.assertEqual(v["SYS32"].lower(), r"c:\windows\system32")
        self.assertEqual(v["INST"].lower(), r"c:\vask\bin")
        self.assertEqual(v["DISK_NUMBER"], "1")
        self.assertTrue(os.path.isdir(self.path("win/sub")))
        self.assertTrue(os.path.isdir(self.path("sys/a")))
        self.assertFalse(os.path.exists(self.path("sys/a/b")))
        self.assertFalse(os.path.exists(self.path("temp")))
        self.assertEqual(run.outcome, OUTCOME_FAILED)  # the script's undefined opcode ran

    def test_cancelling_the_second_prompt_ends_the_run_before_any_instruction(self):
        win = windows_path(self.path("win")) + "\\"
        answers = f"#{IDD_PATH} type {IDC_PATH_EDIT} {win}\npress 1\n"
        # While the second prompt is up, WIN already holds the answer to the first; then Cancel
        # and leave the installation.
        run, answers = self.run_with_client(["request:WIN", "request:SYS"], cmdline="/m", answers=answers,
                                            wait=("--wait-value", "WIN=" + win),
                                            presses=(("message 10", 2), ("message 18", 1)))
        self.assertEqual(self.values(answers), {"WIN": win, "SYS": r"C:\windows\system32"})
        self.assertEqual([d["template"] for d in run.dialogs], [IDD_PATH, IDD_PATH, IDD_MESSAGE_BOX], run.describe())
        self.assertEqual(run.dialogs[2]["title"], "message 18")
        self.assertTrue(os.path.isdir(self.path("win")))
        self.assertEqual(run.outcome, OUTCOME_CANCELLED, run.describe())
