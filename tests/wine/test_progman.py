"""Program Manager groups and items: the commands as a stand-in PROGMAN server receives them (the
suffix per personality, hostile values not sent, nothing in a test run), the group list it
answers, the installation log's records, and the Start Menu that Wine's own shell makes of them.

The stand-in is vaskdde-server with --progman: it serves PROGMAN beside Wine's shell and is started
after the desktop, so that a connection reaches it first. Scripts are compiled with vaskc."""
import contextlib
import glob
import os
import time

from test_screen import ENGINE, escaped, parse_states
from vaskwine import (OUTCOME_SUCCESS, BackgroundRun, WineTestCase, run_wine, testbed_program, unescape, unix_path,
                      windows_path)

PROGMAN_TOPMOST = 0x4
EVIL = "X)][DeleteGroup(Tools"
EVIL_QUOTED = 'X")][DeleteGroup("Tools'


def quoted(text):
    """A text as a vaskc string."""
    return '"%s"' % escaped(text)


class ProgmanCase(WineTestCase):
    def script(self, body, header=""):
        return ('language en "English"\ntitle "Widget Setup"\nlog-file %s\n%s\n%s\nexit\n'
                % (quoted(windows_path(self.path("INSTALL.LOG"))), header, body))

    def run_script(self, body, header="", **kwargs):
        run = self.run_host(self.compile(self.script(body, header)), answers="press 1\n" * 5, **kwargs)
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        return run

    def log_records(self):
        """The delivered log's lines after its Start record (the Icon records among them)."""
        path = self.path("INSTALL.LOG")
        if not os.path.exists(path):
            return []
        with open(path, "rb") as f:
            lines = f.read().decode("latin-1").split("\r\n")
        return [l for l in lines if l.startswith("Icon ")]

    @contextlib.contextmanager
    def stand_in(self, groups="", repeat=1):
        """Runs the stand-in PROGMAN server for the body; gives the path of its record."""
        record, ready = self.path("progman.record"), self.path("progman.ready")
        for p in (record, ready):
            if os.path.exists(p):
                os.remove(p)
        # A window of the desktop is up before the stand-in registers, so that the stand-in's
        # server window is the newer one, which a connection's broadcast reaches first.
        run_wine(["cmd", "/c", "exit"], timeout=30)
        server = BackgroundRun(lambda: run_wine(
            [testbed_program("vaskdde-server.exe"), "--timeout", "60000", "--ready", windows_path(ready),
             "--progman", windows_path(record), "--groups", groups, "--repeat", str(repeat)], timeout=80))
        deadline = time.time() + 20
        while not os.path.exists(ready) and time.time() < deadline:
            time.sleep(0.05)
        try:
            self.assertTrue(os.path.exists(ready), "the stand-in did not start")
            yield record
        finally:
            self.run_dde("--service", "PROGMAN", "cancel", wait_ms=2000)
            server.wait()

    def received(self, record):
        """What the stand-in recorded: "connect" and the executes' bytes (NUL included)."""
        if not os.path.exists(record):
            return []
        with open(record, encoding="latin-1") as f:
            lines = f.read().splitlines()
        return [unescape(l[len("execute="):]) if l.startswith("execute=") else l for l in lines]


class StandIn(ProgmanCase):
    BODY = "\n".join([
        'set GROUP = "Acme Tools"',
        'set MAINDIR = "C:\\\\Program Files\\\\Acme (x86)"',
        'set EVIL = %s' % quoted(EVIL),
        'set QEVIL = %s' % quoted(EVIL_QUOTED),
        "open-progman",
        'progman-group "%GROUP%" common',
        'progman group-suffix command="[CreateGroup(%GROUP%"',
        'progman-item "%MAINDIR%\\\\APP.EXE" "My App"',
        'progman group-suffix command="[CreateGroup(%EVIL%"',     # refused: outside quotes
        'progman-group "%EVIL%"',                                  # sent: inside quotes
        'progman-group "%QEVIL%"',                                 # refused: a quote inside quotes
        'progman command="[AddItem(%MAINDIR%\\\\APP.EXE,Two)]"',    # refused: the directory's brackets
        'progman command="[ShowGroup(Acme Tools,1)]"',
        "close-progman",
        'progman command="[AddItem(after,close)]"',                # not sent, still logged
    ])

    def test_commands_as_received_per_personality(self):
        for personality, suffix, common in (("win95", ")]", ")]"), ("nt40", ",0)]", ",1)]"), (None, ",0)]", ",1)]")):
            with self.subTest(personality=personality), self.stand_in() as record:
                if os.path.exists(self.path("INSTALL.LOG")):
                    os.remove(self.path("INSTALL.LOG"))
                self.run_script(self.BODY, personality=personality)
                self.assertEqual(self.received(record), [
                    "connect",
                    '[CreateGroup("Acme Tools"%s\0' % common,
                    "[CreateGroup(Acme Tools%s\0" % suffix,
                    '[AddItem("C:\\Program Files\\Acme (x86)\\APP.EXE","My App")]\0',
                    '[CreateGroup("%s"%s\0' % (EVIL, suffix),
                    "[ShowGroup(Acme Tools,1)]\0",
                ])
                self.assertEqual(self.log_records(), [
                    "Icon Group: Acme Tools", "Icon Group: Acme Tools",
                    "Icon Name: My App", "Icon Cmd: C:\\Program Files\\Acme (x86)\\APP.EXE",
                    "Icon Group: " + EVIL,
                    "Icon Name: close", "Icon Cmd: after",
                ])

    def test_nothing_in_a_test_run(self):
        with self.stand_in() as record:
            self.run_script(self.BODY, cmdline="/T")
            self.assertEqual(self.received(record), [])
        self.assertFalse(os.path.exists(self.path("INSTALL.LOG")))

    def test_topmost_between_open_and_close_with_the_option(self):
        states = self.path("states")
        state = 'call "%s" VaskTestScreen "state=%s"' % (escaped(ENGINE), escaped(windows_path(states)))
        body = "\n".join([state, "open-progman", state, "close-progman", state])
        for options, during in ((PROGMAN_TOPMOST, 1), (0, 0)):
            with self.subTest(options=options):
                if os.path.exists(states):
                    os.remove(states)
                self.run_script(body, options=options)
                self.assertEqual([s["mainTopmost"] for s in parse_states(states)], [0, during, 0])

    def test_group_list(self):
        out = self.path("groups")
        call = 'call "%s" VaskTestProgmanGroups %s' % (escaped(ENGINE), quoted(windows_path(out)))
        cases = (("Accessories\\x0D\\x0AGames\\x0D\\x0A", 1, b"Accessories\r\nGames\r\n"),
                 # A list longer than the work buffer: 30,719 bytes and the NUL.
                 ("G" * 1000, 40, b"G" * 30719))
        for groups, repeat, expected in cases:
            with self.subTest(size=len(expected)), self.stand_in(groups=groups, repeat=repeat) as record:
                self.run_script(call)
                with open(out, "rb") as f:
                    self.assertEqual(f.read(), expected)
                # A conversation of its own, which sends nothing.
                self.assertEqual(self.received(record), ["connect"])


class WineShell(ProgmanCase):
    """Wine's shell answers PROGMAN: CreateGroup makes a Start Menu folder, AddItem a shortcut."""

    def programs(self):
        return glob.glob(unix_path("C:\\users") + "/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")[0]

    def test_groups_and_items_in_the_start_menu(self):
        group = "Vask Test %d" % os.getpid()
        target = windows_path(self.path("APP.EXE"))
        with open(self.path("APP.EXE"), "wb") as f:
            f.write(b"MZ")
        body = "\n".join([
            "set GROUP = %s" % quoted(group),
            "set EVIL = %s" % quoted(EVIL.replace("Tools", group)),
            "set TARGET = %s" % quoted(target),
            "open-progman",
            'progman-group "%GROUP%"',
            'progman-item "%TARGET%" "My App"',
            # Would end the command and delete the group with its shortcut: refused.
            'progman group-suffix command="[CreateGroup(%EVIL%"',
            "close-progman",
            # The group list in a conversation of its own, after the AddItem of the other one.
            'call "%s" VaskTestProgmanGroups %s' % (escaped(ENGINE), quoted(windows_path(self.path("groups")))),
        ])
        self.run_script(body, personality="win95")
        folder = os.path.join(self.programs(), group)
        self.addCleanup(lambda: run_wine(["cmd", "/c", "rmdir", "/s", "/q", windows_path(folder)], timeout=30))
        deadline = time.time() + 10
        while not os.path.exists(os.path.join(folder, "My App.lnk")) and time.time() < deadline:
            time.sleep(0.1)
        self.assertTrue(os.path.isdir(folder), os.listdir(self.programs()))
        self.assertEqual(os.listdir(folder), ["My App.lnk"])
        self.assertFalse(os.path.exists(os.path.join(self.programs(), "X")))
        self.assertEqual(self.log_records(), ["Icon Group: " + group, "Icon Name: My App", "Icon Cmd: " + target])
        with open(self.path("groups"), "rb") as f:
            names = f.read().decode("latin-1").split("\r\n")
        self.assertIn(group, names)
        self.assertNotIn("X", names)
