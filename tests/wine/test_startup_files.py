"""The startup files and other text files: f0 (the search path), f1, f2, f25 (the line editor),
f3 (SYSTEM.INI's device lines), f21 (CONFIG.SYS minimums) and the line loop f33, through vaskc's
short forms. They edit the prefix's real C:\\AUTOEXEC.BAT, C:\\CONFIG.SYS and
C:\\windows\\SYSTEM.INI (written before each test, put back after) and the registry's system Path;
what they did is checked from outside: the bytes of the files and their backups, the registry
value, the installation log, outAction and the message boxes."""
import os
import re

from resource_ids import IDC_BOX_TEXT
from test_install_file import Held
from vaskwine import (OUTCOME_FAILED, OUTCOME_SUCCESS, WineTestCase, control, reg_add, run_wine, unix_path,
                      windows_path)

ACTION_DEFAULT, ACTION_WINDOWS, ACTION_COMPUTER = 1, 0x42, 0x43
FILE_ERROR = "An error occurred with the file %s."
DIRECTORY_INVALID = "The destination directory is not valid. Please enter a full path."
ENV_KEY = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
AUTOEXEC, CONFIG, SYSTEM_INI = r"C:\AUTOEXEC.BAT", r"C:\CONFIG.SYS", r"C:\windows\SYSTEM.INI"
LONG = "R" * 600


def q(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def boxes(run):
    return [control(d, IDC_BOX_TEXT)["text"] for d in run.dialogs if d.get("template") == 114]


def reg_value(key, name):
    """(type, data) of a registry value as `wine reg query` prints it, or None."""
    r = run_wine(["reg", "query", key, "/v", name])
    if r.returncode != 0:
        return None
    for line in r.stdout.decode("utf-8", errors="replace").splitlines():
        parts = re.split(r"\s{2,}|\t", line.strip(), maxsplit=2)
        if len(parts) >= 2 and parts[0].lower() == name.lower() and parts[1].startswith("REG_"):
            return parts[1], parts[2] if len(parts) > 2 else ""
    return None


def on_disk(windows):
    """The Unix path of a C: file, in the case the prefix holds it (Wine made system.ini in lower
    case; a file the engine renames into place takes the case of the name it was given)."""
    unix = unix_path(windows)
    directory, name = os.path.split(unix)
    for entry in os.listdir(directory):
        if entry.lower() == name.lower():
            return os.path.join(directory, entry)
    return unix


class StartupFileCase(WineTestCase):
    def setUp(self):
        super().setUp()
        # The real files of the prefix, put back as they were after each test, with whatever the
        # test left beside them (backups, work files, vaskhold's marks).
        for path in (AUTOEXEC, CONFIG, SYSTEM_INI):
            unix = on_disk(path)
            before = self.bytes(unix)
            directory = os.path.dirname(unix)
            present = set(os.listdir(directory))
            self.addCleanup(self.restore, unix, before, directory, present)
        self.log_file = os.path.join(self.work, "INSTALL.LOG")

    def restore(self, unix, before, directory, present):
        for name in set(os.listdir(directory)) - present:
            p = os.path.join(directory, name)
            if os.path.isfile(p):
                os.remove(p)
        if before is None:
            if os.path.exists(unix):
                os.remove(unix)
        else:
            with open(unix, "wb") as f:
                f.write(before)

    @staticmethod
    def bytes(unix):
        if not os.path.exists(unix):
            return None
        with open(unix, "rb") as f:
            return f.read()

    def put(self, windows, data):
        unix = on_disk(windows)
        if data is None:
            if os.path.exists(unix):
                os.remove(unix)
        else:
            with open(unix, "wb") as f:
                f.write(data)
        return unix

    def get(self, windows):
        return self.bytes(on_disk(windows))

    def new_in(self, directory, before):
        return sorted(set(os.listdir(directory)) - before)

    def run_script(self, body, answers="press 1\n" * 20, **kwargs):
        script = 'language en "English"\nlog-file %s\nset D = %s\n%s\nexit\n' % (
            q(windows_path(self.log_file)), q(windows_path(self.work)), body)
        run = self.run_host(self.compile(script), answers=answers, **kwargs)
        self.assertRanCleanly(run)
        return run

    def log(self):
        data = self.bytes(self.log_file) or b""
        return data


class BootFiles(StartupFileCase):
    def test_line_editor_and_minimums(self):
        autoexec = b"@ECHO OFF\nPATH C:\\DOS\nREM " + LONG.encode() + b"\nSET X=1"
        config = b"FILES=30\rDEVICE=C:\\OLD.SYS\rBUFFERS=20,0\r"
        for personality in (None, "win95"):
            with self.subTest(personality=personality):
                self.put(AUTOEXEC, autoexec)
                self.put(CONFIG, config)
                self.put(r"C:\AUTOEXEC.001", None)
                self.put(r"C:\CONFIG.001", None)
                root = set(os.listdir(unix_path("C:\\")))
                if os.path.exists(self.log_file):
                    os.remove(self.log_file)
                # The File Edit records are written while the log is paused too.
                run = self.run_script(
                    'log mode=pause\n'
                    'edit-autoexec line="SET APPDIR=C:\\\\APP" before begins="PATH" prefix="REM " backup\n'
                    'edit-autoexec line="SET B=2" after begins="set x" backup\n'
                    'edit-config-sys line="DEVICE=C:\\\\APP\\\\A.SYS" replace contains="OLD.SYS" backup\n'
                    'config-minimum files=40 buffers=30\nlog mode=resume\n', personality=personality)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                self.assertEqual(self.get(AUTOEXEC), b"@ECHO OFF\r\nSET APPDIR=C:\\APP\r\nREM PATH C:\\DOS\r\nREM "
                                 + LONG.encode() + b"\r\nSET X=1\r\nSET B=2\r\n")
                self.assertEqual(self.get(CONFIG), b"FILES=40\r\nDEVICE=C:\\APP\\A.SYS\r\nBUFFERS=30\r\n")
                # One backup per file and run, holding the file as it was before the first edit.
                self.assertEqual(self.new_in(unix_path("C:\\"), root), ["AUTOEXEC.001", "CONFIG.001"])
                self.assertEqual(self.get(r"C:\AUTOEXEC.001"), autoexec)
                self.assertEqual(self.get(r"C:\CONFIG.001"), config)
                log = self.log()
                self.assertEqual(log.count(b"File Edit: "), 2, log)
                self.assertIn(b"File Edit: C:\\AUTOEXEC.BAT\r\nBackup Copy: C:\\AUTOEXEC.001\r\n", log)
                self.assertIn(b"File Edit: C:\\CONFIG.SYS\r\nBackup Copy: C:\\CONFIG.001\r\n", log)
                self.assertEqual(run.result["outAction"], ACTION_COMPUTER, run.describe())
                self.put(r"C:\AUTOEXEC.001", None)
                self.put(r"C:\CONFIG.001", None)

    def test_nothing_to_change(self):
        autoexec = b"PATH=C:\\DOS;C:\\APP;C:\\WIN\r\n  set temp=c:\\temp \r\n"
        self.put(AUTOEXEC, autoexec)
        self.put(CONFIG, b"FILES=50\r\n")
        root = set(os.listdir(unix_path("C:\\")))
        run = self.run_script('edit-autoexec line="SET TEMP=C:\\\\TEMP" backup\nconfig-minimum files=20\n'
                              'path-add "C:\\\\APP"\n', personality="win95")
        self.assertEqual((self.get(AUTOEXEC), self.get(CONFIG)), (autoexec, b"FILES=50\r\n"))
        self.assertEqual(self.new_in(unix_path("C:\\"), root), [])
        self.assertEqual(run.result["outAction"], ACTION_DEFAULT, run.describe())

    def test_search_path_in_autoexec(self):
        cases = [
            # (what, AUTOEXEC.BAT before or None, directories added in one run, after, backup kept)
            ("at sign kept, two entries, one backup", b"@PATH C:\\DOS\r\n", ["C:\\APP", "C:\\TOOLS"],
             b"@PATH C:\\DOS;C:\\APP;C:\\TOOLS\r\n", True),
            ("no statement", b"ECHO\n", ["C:\\APP"], b"ECHO\r\nSET PATH=C:\\APP;%PATH%\r\n", True),
            ("no file", None, ["C:\\APP"], b"SET PATH=C:\\APP;%PATH%\r\n", False),
        ]
        for what, before, directories, after, backup in cases:
            with self.subTest(what):
                self.put(AUTOEXEC, before)
                self.put(r"C:\AUTOEXEC.001", None)
                run = self.run_script("".join("path-add %s\n" % q(d) for d in directories), personality="win95")
                self.assertEqual(self.get(AUTOEXEC), after)
                self.assertEqual(self.get(r"C:\AUTOEXEC.001"), before if backup else None)
                self.assertIsNone(self.get(r"C:\AUTOEXEC.002"))
                self.assertEqual(run.result["outAction"], ACTION_COMPUTER, run.describe())
                self.put(r"C:\AUTOEXEC.001", None)

    def test_test_mode_changes_nothing(self):
        self.put(AUTOEXEC, b"PATH C:\\DOS\n")
        self.put(CONFIG, b"FILES=1\n")
        ini = b"[386Enh]\r\ndevice=*v\r\n"
        self.put(SYSTEM_INI, ini)
        text = os.path.join(self.work, "a.txt")
        with open(text, "wb") as f:
            f.write(b"a\nb\n")
        path = reg_value(ENV_KEY, "Path")
        root = set(os.listdir(unix_path("C:\\")))
        for personality in (None, "win95"):
            run = self.run_script(
                'path-add "C:\\\\APP"\nedit-autoexec line="X" backup\nedit-config-sys line="Y"\n'
                'config-minimum files=40\nsystem-ini-device "device=A.386"\n'
                'edit-text "%D%\\\\a.txt" line="c" backup\n'
                'while lines "%D%\\\\a.txt" into L rewrite backup\n  set L = "changed"\nend\n',
                cmdline="/T", personality=personality)
            self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
            self.assertEqual((self.get(AUTOEXEC), self.get(CONFIG), self.get(SYSTEM_INI)),
                             (b"PATH C:\\DOS\n", b"FILES=1\n", ini))
            self.assertEqual(self.bytes(text), b"a\nb\n")
            self.assertEqual([n for n in os.listdir(self.work) if n.startswith("~") or n.endswith(".001")], [])
            self.assertEqual(self.new_in(unix_path("C:\\"), root), [])
            self.assertEqual(reg_value(ENV_KEY, "Path"), path)

    def test_faults_around_the_replacement(self):
        autoexec = b"PATH C:\\DOS\r\n"
        # Another program holds AUTOEXEC.BAT open without delete sharing: it cannot be replaced in
        # one step. Wine (unlike Windows) lets such a file be renamed, so with a backup the old file
        # becomes the backup and the edit completes; either way nothing is lost.
        for flags, edited in (("", False), (" backup", True)):
            with self.subTest("held", flags=flags):
                unix = self.put(AUTOEXEC, autoexec)
                self.put(r"C:\AUTOEXEC.001", None)
                root = set(os.listdir(unix_path("C:\\")))
                held = Held(self, unix)
                run = self.run_script('edit-autoexec line="SET A=1"%s\n' % flags)
                held.close()
                left = [n for n in self.new_in(unix_path("C:\\"), root) if not n.startswith("AUTOEXEC.BAT.")]
                if edited:
                    self.assertEqual(self.get(AUTOEXEC), autoexec + b"SET A=1\r\n")
                    self.assertEqual(self.get(r"C:\AUTOEXEC.001"), autoexec)
                    self.assertEqual(left, ["AUTOEXEC.001"])
                    continue
                self.assertEqual(self.get(AUTOEXEC), autoexec)
                self.assertEqual(boxes(run)[:1], [FILE_ERROR % AUTOEXEC], run.describe())
                self.assertEqual(run.result["outAction"], ACTION_DEFAULT, run.describe())
                self.assertEqual(left, [])
                self.assertNotIn(b"File Edit", self.log())
        # A file under the work file's name is someone else's: it is left alone.
        self.put(AUTOEXEC, autoexec)
        self.put(r"C:\~NPVQ382.TMP", b"someone's")
        run = self.run_script('edit-autoexec line="SET A=1" after begins="PATH"\n')
        self.assertEqual(self.get(AUTOEXEC), b"PATH C:\\DOS\r\nSET A=1\r\n")
        self.assertEqual(self.get(r"C:\~NPVQ382.TMP"), b"someone's")
        self.assertEqual(run.result["outAction"], ACTION_COMPUTER, run.describe())


class RegistryPath(StartupFileCase):
    def setUp(self):
        super().setUp()
        before = reg_value(ENV_KEY, "Path")
        self.addCleanup(lambda: reg_add(ENV_KEY, "Path", before[1], before[0]) if before else None)

    def test_a_long_path_is_extended(self):
        long_path = ";".join("C:\\Dir%04d" % i for i in range(300))[:2990] + ";C:\\End"
        self.assertGreaterEqual(len(long_path), 2990)
        for personality in (None, "nt40"):
            with self.subTest(personality=personality):
                reg_add(ENV_KEY, "Path", long_path, "REG_SZ")
                run = self.run_script('path-add "C:\\\\Program Files\\\\App"\npath-add "c:\\\\dir0001"\n',
                                      personality=personality)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                self.assertEqual(reg_value(ENV_KEY, "Path"),
                                 ("REG_EXPAND_SZ", long_path + ";C:\\Program Files\\App"))
                self.assertEqual(run.result["outAction"], ACTION_WINDOWS, run.describe())
                # Named already: unchanged, no restart.
                run = self.run_script('path-add "C:\\\\END"\n', personality=personality)
                self.assertEqual(reg_value(ENV_KEY, "Path")[1], long_path + ";C:\\Program Files\\App")
                self.assertEqual(run.result["outAction"], ACTION_DEFAULT, run.describe())

    def test_an_entry_that_would_be_several_is_refused(self):
        reg_add(ENV_KEY, "Path", "C:\\windows", "REG_SZ")
        for personality in (None, "win95"):
            self.put(AUTOEXEC, b"PATH C:\\DOS\r\n")
            run = self.run_script('call f0 "C:\\\\A;C:\\\\B"\ncall f0 "\\"C:\\\\A\\""\n', personality=personality)
            self.assertEqual(boxes(run), [DIRECTORY_INVALID] * 2, run.describe())
            self.assertEqual(reg_value(ENV_KEY, "Path"), ("REG_SZ", "C:\\windows"))
            self.assertEqual(self.get(AUTOEXEC), b"PATH C:\\DOS\r\n")


class SystemIni(StartupFileCase):
    def test_device_lines(self):
        ini = b"[boot]\nshell=Explorer.exe\n[386Enh]\ndevice=C:\\OLD\\VXD.386\ndevice=*vpicd\n[other]\nk=v\n"
        for personality in (None, "win95"):
            with self.subTest(personality=personality):
                self.put(SYSTEM_INI, ini)
                self.put(r"C:\windows\SYSTEM.001", None)
                if os.path.exists(self.log_file):
                    os.remove(self.log_file)
                run = self.run_script('system-ini-device "device=C:\\\\NEW\\\\VXD.386"\n'
                                      'system-ini-device "device=APP.386"\n', personality=personality)
                self.assertEqual(self.get(SYSTEM_INI),
                                 b"[boot]\r\nshell=Explorer.exe\r\n[386Enh]\r\n;device=C:\\OLD\\VXD.386\r\n"
                                 b"device=*vpicd\r\ndevice=C:\\NEW\\VXD.386\r\ndevice=APP.386\r\n[other]\r\nk=v\r\n")
                self.assertEqual(self.get(r"C:\windows\SYSTEM.001"), ini)
                self.assertIsNone(self.get(r"C:\windows\SYSTEM.002"))
                log = self.log()
                self.assertIn(b"Add Device: C:\\NEW\\VXD.386\r\n", log)
                self.assertIn(b"Add Device: C:\\windows\\system32\\APP.386\r\n"
                              if personality is None else b"Add Device: C:\\windows\\", log)
                self.assertEqual(log.count(b"File Edit: C:\\windows\\SYSTEM.INI\r\n"), 1, log)
                self.assertEqual(run.result["outAction"], ACTION_WINDOWS, run.describe())
                # Removal comments out and adds nothing; a run of its own makes its own backup.
                os.remove(self.log_file)
                self.run_script('system-ini-device remove "VXD.386"\n', personality=personality)
                self.assertIn(b";device=C:\\NEW\\VXD.386\r\n", self.get(SYSTEM_INI))
                self.assertNotIn(b"Add Device", self.log())
                self.put(r"C:\windows\SYSTEM.001", None)
                self.put(r"C:\windows\SYSTEM.002", None)


class TextFiles(StartupFileCase):
    FIXTURES = [
        ("CR LF", b"one\r\ntwo\r\nthree\r\nfour\r\n"),
        ("LF", b"one\ntwo\nthree\nfour\n"),
        ("CR", b"one\rtwo\rthree\rfour\r"),
        ("mixed", b"one\r\ntwo\nthree\rfour\r\n"),
        ("no final line end", b"one\r\ntwo\r\nthree\r\nfour"),
        ("blank and 600-character lines", b"one\r\n\r\n" + LONG.encode() + b"\nfour\n"),
        ("empty", b""),
    ]

    def test_every_fixture_and_operation(self):
        def placed(lines, match, how):
            for i, line in enumerate(lines):
                if match(line):
                    return lines[:i] + (["NEW", ";" + line] if how == "before" else [line, "NEW"]) + lines[i + 1:]
            return lines + ["NEW"]

        # (operation, its options, the lines after, from the fixture's lines)
        operations = [
            ("line 3 replaced", "replace line-number=3",
             lambda l: l[:2] + ["NEW"] + l[3:] if len(l) >= 3 else l + ["NEW"]),
            ("before the first line holding o", 'before contains="o" prefix=";"',
             lambda l: placed(l, lambda x: "O" in x.upper(), "before")),
            ("after the first line ending in ur", 'after ends="UR"',
             lambda l: placed(l, lambda x: x.upper().endswith("UR"), "after")),
        ]
        path = os.path.join(self.work, "app.cfg")
        for name, data in self.FIXTURES:
            lines = data.replace(b"\r\n", b"\n").replace(b"\r", b"\n").decode().split("\n")
            if lines[-1] == "":
                lines.pop()
            for what, options, after in operations:
                with self.subTest(name, operation=what):
                    for p in (path, os.path.join(self.work, "app.001")):
                        if os.path.exists(p):
                            os.remove(p)
                    with open(path, "wb") as f:
                        f.write(data)
                    run = self.run_script('edit-text "%%D%%\\\\app.cfg" line="NEW" %s backup\n' % options)
                    self.assertEqual(self.bytes(path), "".join(l + "\r\n" for l in after(lines)).encode(),
                                     run.describe())
                    self.assertEqual(self.bytes(os.path.join(self.work, "app.001")), data)
                    self.assertEqual([n for n in os.listdir(self.work) if n.startswith("~")], [])
                    self.assertEqual(run.result["outAction"], ACTION_DEFAULT)

    def test_a_new_file_and_the_work_file_name_taken(self):
        run = self.run_script('edit-text "%D%\\\\new.cfg" line="only" backup\n')
        self.assertEqual(self.bytes(os.path.join(self.work, "new.cfg")), b"only\r\n")
        self.assertFalse(os.path.exists(os.path.join(self.work, "new.001")))
        with open(os.path.join(self.work, "~NPVQ383.TMP"), "wb") as f:
            f.write(b"someone's")
        run = self.run_script('edit-text "%D%\\\\new.cfg" line="second"\n')
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(self.bytes(os.path.join(self.work, "new.cfg")), b"only\r\nsecond\r\n")
        self.assertEqual(self.bytes(os.path.join(self.work, "~NPVQ383.TMP")), b"someone's")

    def test_every_backup_name_taken_fails_the_edit(self):
        path = os.path.join(self.work, "app.cfg")
        with open(path, "wb") as f:
            f.write(b"old\r\n")
        for n in range(1, 1000):
            with open(os.path.join(self.work, "app.%03d" % n), "wb") as f:
                f.write(b"%d" % n)
        run = self.run_script('edit-text "%D%\\\\app.cfg" line="new" backup\n')
        self.assertEqual(boxes(run)[:1], [FILE_ERROR % windows_path(path)], run.describe())
        self.assertEqual(self.bytes(path), b"old\r\n")
        self.assertEqual(self.bytes(os.path.join(self.work, "app.999")), b"999")
        self.assertEqual([n for n in os.listdir(self.work) if n.startswith("~")], [])


class LineLoop(StartupFileCase):
    def loop(self, data, body, options="", outer=1, **kwargs):
        path = os.path.join(self.work, "app.cfg")
        with open(path, "wb") as f:
            f.write(data)
        script = 'set N = ""\nset K = ""\n' + ('while K != "%s"\n  set K += "x"\n' % ("x" * outer))
        script += '  while lines "%%D%%\\\\app.cfg" into L%s\n    set N += "[%%L%%]"\n%s  end\nend\n' % (options, body)
        script += 'message title="r" text="%N%"\n'
        run = self.run_script(script, **kwargs)
        return run, path

    def test_lines_and_a_second_pass(self):
        for data in (b"a\r\nb\r\nc\r\n", b"a\nb\nc", b"a\rb\rc\r"):
            with self.subTest(data=data):
                run, path = self.loop(data, "", outer=2)
                self.assertEqual(boxes(run), ["[a][b][c][a][b][c]"], run.describe())
                self.assertEqual(self.bytes(path), data)

    def test_rewrite(self):
        data = b"one\n\nOldDir=x\r\n" + LONG.encode() + b"\n\nlast"
        for options, backup in ((" rewrite", False), (" rewrite backup", True)):
            with self.subTest(options=options):
                for n in ("app.001",):
                    p = os.path.join(self.work, n)
                    if os.path.exists(p):
                        os.remove(p)
                run, path = self.loop(data, '    if L contains "OldDir="\n      set L = "NewDir=y"\n    end\n',
                                      options=options)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                self.assertEqual(self.bytes(path),
                                 b"one\r\n\r\nNewDir=y\r\n" + LONG.encode() + b"\r\n\r\nlast\r\n")
                self.assertEqual(self.bytes(os.path.join(self.work, "app.001")), data if backup else None)
                self.assertEqual([n for n in os.listdir(self.work) if n.startswith("~")], [])

    def test_a_run_that_ends_inside_the_loop(self):
        data = b"a\nb\nc\n"
        run, path = self.loop(data, '    exit\n', options=" rewrite")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(self.bytes(path), data)
        self.assertEqual([n for n in os.listdir(self.work) if n.startswith("~")], [])

    def test_an_unreadable_file_fails_the_run(self):
        script = 'while lines "%D%\\\\missing.cfg" into L\nend\nmessage title="r" text="after"\n'
        run = self.run_script(script)
        self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
        self.assertEqual(boxes(run)[:1], [FILE_ERROR % (windows_path(self.work) + "\\missing.cfg")], run.describe())
        self.assertNotIn("after", boxes(run))
