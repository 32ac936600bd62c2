"""Fonts, ODBC drivers and data sources, DirectX and self-registering components from outside: the
registry values, files and records the engine leaves in the prefix, and what the stand-in libraries
(tests/helpers/registration_fixtures.cpp) were asked."""
import os
import shutil
import time
import zlib

from resource_ids import IDC_BOX_TEXT, IDC_BUSY_TEXT, IDD_BUSY, IDD_MESSAGE_BOX
from vaskwine import (BackgroundRun, OUTCOME_FAILED, OUTCOME_SUCCESS, WineTestCase, control, reg_delete, reg_query,
                      run_wine, testbed_program, unix_path, windows_path)

SYSTEM = "C:\\windows\\system32"
FONTS_NT = "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
FONTS_95 = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Fonts"
ODBCINST = "HKLM\\Software\\ODBC\\ODBCINST.INI\\"
SELF_REGISTER = 0x20000  # options bit 17: support item 5 is present
REGISTRATION_ITEM = 5
TTF = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# Wine prefers a library of these names found on the search path over its own when told to.
PREFER_PLANTED = "mscoree,mshtml=;odbccp32,odbcinst,ole2,oc25=n,b"


def q(text):
    return '"' + text.replace("\\", "\\\\") + '"'


def stored(data):
    """A support item as the host reads it: method 1, one raw deflate stream."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return b"\x01" + c.compress(data) + c.flush()


def boxes(run):
    return [d for d in run.dialogs if d["template"] == IDD_MESSAGE_BOX]


def wait_for(condition, limit=30):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return False


class RegistrationCase(WineTestCase):
    def setUp(self):
        super().setUp()
        self.wwork = windows_path(self.work)

    def run_script(self, body, header="", registration_program=False, options=0, **kwargs):
        """Runs the script (D is the work directory) and returns the Run and the texts of its boxes.
        With `registration_program`, vaskregister.exe is support item 5 of the archive."""
        image = self.compile('language en "English"\n%s\nset D = %s\n%s\nexit\n' % (header, q(self.wwork), body))
        archive, extra = self.path("script.arc"), []
        if registration_program:
            with open(testbed_program("vaskregister.exe"), "rb") as f:
                item = stored(f.read())
            archive = self.path("with-items.arc")
            with open(archive, "wb") as out, open(self.path("script.arc"), "rb") as arc:
                out.write(item)
                shutil.copyfileobj(arc, out)
            sizes = [0] * 8
            sizes[REGISTRATION_ITEM - 3] = len(item)
            extra = ["--support-sizes", ",".join(map(str, sizes))]
            options |= SELF_REGISTER
        run = self.run_host(image, answers='press 1\n' * 20, archive=archive, options=options, extra=extra, **kwargs)
        self.assertRanCleanly(run)
        return run, [control(b, IDC_BOX_TEXT)["text"] for b in boxes(run)]

    def lines(self, path):
        if not os.path.exists(path):
            return []
        with open(path, "rb") as f:
            return f.read().decode("latin-1").splitlines()


class Fonts(RegistrationCase):
    def place_font(self, name, where):
        directory = unix_path(SYSTEM if where == "system" else "C:\\windows\\Fonts")
        os.makedirs(directory, exist_ok=True)
        path = os.path.join(directory, name)
        shutil.copy(TTF, path)
        self.addCleanup(lambda: os.path.exists(path) and os.remove(path))

    # (personality, where the file lies, key, value's data; "SYS\\" stands for the system directory)
    CASES = [
        (None, "fonts", FONTS_NT, "{name}"),
        (None, "system", FONTS_NT, "SYS\\{name}"),
        ("win95", "fonts", FONTS_95, "{name}"),
        ("win95", "system", FONTS_95, "SYS\\{name}"),
        ("nt40", "system", FONTS_NT, "SYS\\{name}"),
    ]

    def test_value_under_the_platforms_key(self):
        for i, (personality, where, key, data) in enumerate(self.CASES):
            with self.subTest(personality=personality, where=where):
                name = "VASKF%d%s.TTF" % (i, self.id()[-1:].upper())
                display = "Vask Test %d (TrueType)" % i
                self.place_font(name, where)
                self.addCleanup(reg_delete, key, display)
                self.run_script("font %s %s" % (q(name), q(display)), personality=personality)
                expected = data.format(name=name).replace("SYS\\", SYSTEM + "\\")
                self.assertEqual((reg_query(key, display) or "").lower(), expected.lower())
                other = FONTS_NT if key == FONTS_95 else FONTS_95
                self.assertIsNone(reg_query(other, display))

    def test_nt_before_4_would_use_a_font_resource_file(self):
        # Wine reports no NT 3.x personality; NT 4 already registers the TrueType file itself.
        name = "VASKFOT.TTF"
        self.place_font(name, "system")
        self.addCleanup(reg_delete, FONTS_NT, "Vask Fot")
        self.run_script("font %s %s" % (q(name), q("Vask Fot")), personality="nt40")
        self.assertFalse(os.path.exists(os.path.join(unix_path(SYSTEM), "VASKFOT.FOT")))

    def test_no_display_name_and_test_mode_write_nothing(self):
        name = "VASKFNONE.TTF"
        self.place_font(name, "fonts")
        self.addCleanup(reg_delete, FONTS_NT, "Vask None")
        run, _ = self.run_script("font %s %s" % (q(name), q("")))
        run, _ = self.run_script("font %s %s" % (q(name), q("Vask None")), cmdline="/T")
        self.assertIsNone(reg_query(FONTS_NT, "Vask None"))

    def test_a_hung_window_does_not_stop_the_broadcast(self):
        name = "VASKFHUNG.TTF"
        self.place_font(name, "fonts")
        self.addCleanup(reg_delete, FONTS_NT, "Vask Hung")
        log, ready, stop = self.path("windows.log"), self.path("windows.ready"), self.path("windows.stop")
        windows = BackgroundRun(lambda: run_wine([testbed_program("vaskwindows.exe"), "--log", windows_path(log),
                                                  "--ready", windows_path(ready), "--stop", windows_path(stop)],
                                                 timeout=90))
        try:
            self.assertTrue(wait_for(lambda: os.path.exists(ready)), "vaskwindows did not start")
            run, texts = self.run_script("font %s %s\nmessage title=\"r\" text=\"after\"" % (q(name), q("Vask Hung")),
                                         timeout=60)
            self.assertEqual(texts, ["after"])
            self.assertEqual(run.outcome, OUTCOME_SUCCESS)
            self.assertEqual(reg_query(FONTS_NT, "Vask Hung"), name)
            self.assertTrue(wait_for(lambda: "font-change" in self.lines(log), 10), self.lines(log))
        finally:
            open(stop, "w").close()
            windows.wait()


class Odbc(RegistrationCase):
    def setUp(self):
        super().setUp()
        # ODBC joins a bare library name with the system directory.
        tag = os.path.basename(self.work)[-8:]
        self.setup_library = "vaskodbc%s.dll" % tag.replace("-", "").replace("_", "")[:4]
        self.place("vaskodbcsetup.dll", self.setup_library, SYSTEM)
        self.addCleanup(os.remove, os.path.join(unix_path(SYSTEM), self.setup_library))
        self.odbc_log = self.path("odbc.log")
        self.driver = "Vask Driver " + tag
        self.addCleanup(reg_delete, ODBCINST + self.driver)
        self.addCleanup(reg_delete, "HKLM\\Software\\ODBC\\ODBC.INI\\VaskDsn")
        self.addCleanup(reg_delete, "HKCU\\Software\\ODBC\\ODBC.INI\\VaskDsn")

    def driver_statement(self, library="odbccp32"):
        return "odbc-driver %s manager=ODBCDIR directory=DRVDIR %s %s %s" % (
            library, q(self.driver), q("Driver=" + self.setup_library), q("Setup=" + self.setup_library))

    def run_odbc(self, body, **kwargs):
        env = dict(kwargs.pop("env", {}), VASK_ODBC_LOG=windows_path(self.odbc_log))
        return self.run_script('set ODBCDIR = "before"\nset DRVDIR = "before"\n' + body +
                               '\nmessage title="r" text="[%ODBCDIR%][%DRVDIR%]"', env=env, **kwargs)

    def test_driver_and_system_source_with_the_retry(self):
        run, texts = self.run_odbc(self.driver_statement() + "\n" +
                                   "odbc-source odbccp32 system %s DSN=VaskDsn %s" % (q(self.driver), q("Database=C:\\x y.db")))
        self.assertEqual(reg_query(ODBCINST + self.driver, "Setup").lower(), (SYSTEM + "\\" + self.setup_library).lower())
        manager, directory = texts[-1][1:-1].split("][")
        self.assertNotEqual(manager, "before")
        self.assertNotEqual(directory, "before")
        self.assertTrue(manager and directory)
        self.assertEqual(self.lines(self.odbc_log), [
            # ODBC asks the driver to add (then configure) in the system configuration mode (2).
            "ConfigDSN request=1 mode=2 owner=0 driver=%s attributes=DSN=VaskDsn;Database=C:\\x y.db" % self.driver,
            "ConfigDSN request=2 mode=2 owner=0 driver=%s attributes=DSN=VaskDsn;Database=C:\\x y.db" % self.driver,
        ])

    def test_user_source_with_dialogs_and_the_missing_library(self):
        run, texts = self.run_odbc(self.driver_statement() + "\n" +
                                   "odbc-source odbccp32 show-dialogs %s DSN=VaskDsn\n" % q(self.driver) +
                                   "odbc-source odbcinst %s DSN=VaskDsn" % q(self.driver))
        # Wine has no ODBCINST.DLL: the last instruction ends quietly.
        self.assertEqual(self.lines(self.odbc_log), [
            "ConfigDSN request=1 mode=1 owner=1 driver=%s attributes=DSN=VaskDsn" % self.driver,
            "ConfigDSN request=2 mode=1 owner=1 driver=%s attributes=DSN=VaskDsn" % self.driver,
        ])
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_test_mode_sets_both_variables_to_sys(self):
        run, texts = self.run_odbc(self.driver_statement() + "\n" +
                                   "odbc-source odbccp32 system %s DSN=VaskDsn" % q(self.driver), cmdline="/T")
        self.assertEqual(texts[-1].lower(), ("[%s][%s]" % (SYSTEM, SYSTEM)).lower())
        self.assertIsNone(reg_query(ODBCINST + self.driver, "Setup"))
        self.assertEqual(self.lines(self.odbc_log), [])

    def test_a_library_planted_in_the_current_directory_is_never_loaded(self):
        for name in ("ODBCCP32.DLL", "ODBCINST.DLL"):
            self.place("vaskmarkerlib.dll", name)
        run, texts = self.run_odbc(self.driver_statement() + "\n" + self.driver_statement("odbcinst"),
                                   cwd=self.work, env={"WINEDLLOVERRIDES": PREFER_PLANTED})
        self.assertEqual([n for n in os.listdir(self.work) if n.endswith(".loaded")], [])
        self.assertEqual(reg_query(ODBCINST + self.driver, "Setup").lower(), (SYSTEM + "\\" + self.setup_library).lower())


    def test_a_long_directory_stays_in_its_variable(self):
        # A stand-in installer in place of the system's fills the MAX_PATH buffer ODBC requires.
        system_copy = os.path.join(unix_path(SYSTEM), "odbccp32.dll")
        kept = self.path("odbccp32.kept")
        shutil.copy2(system_copy, kept)
        self.addCleanup(shutil.copy2, kept, system_copy)
        shutil.copy2(testbed_program("vaskodbcstandin.dll"), system_copy)
        run, texts = self.run_odbc('set NEXT = "next"\n' + self.driver_statement() +
                                   '\nmessage title="n" text="[%NEXT%]"',
                                   env={"WINEDLLOVERRIDES": "mscoree,mshtml=;odbccp32=n"})
        self.assertEqual(texts[0], "[next]")
        self.assertEqual(texts[1], "[%s][%s]" % ("M" * 255, "D" * 255))
        self.assertEqual(self.lines(self.odbc_log), ["SQLInstallDriverManager max=260", "SQLInstallDriver max=260"])


class DirectX(RegistrationCase):
    def setUp(self):
        super().setUp()
        self.dx = os.path.join(self.work, "dx dir")
        os.makedirs(self.dx)
        self.library = self.place("vaskdxsetup.dll", "DSETUP.DLL", windows_path(self.dx))
        self.place_marker()

    def test_flags_results_and_the_current_directory(self):
        wdx = windows_path(self.dx)
        # (flags, explicit field or None, result, lines expected, RESTART)
        cases = [
            (64, None, "0", ["DirectXSetup owner=1 root=%s flags=512 cwd=%s" % (wdx, wdx)], ""),
            (8, "0", "1", ["DirectXSetup owner=1 root=%s flags=8 cwd=%s" % (wdx, wdx)], "S"),
            (8, "16", "-5", ["DirectXSetup owner=1 root=%s flags=16 cwd=%s" % (wdx, wdx)], ""),
            (128, None, "0", [], ""),
        ]
        for flags, explicit, result, lines, restart in cases:
            with self.subTest(flags=flags, explicit=explicit):
                log = os.path.join(self.dx, "vaskdxsetup.log")
                if os.path.exists(log):
                    os.remove(log)
                call = ('directx %s %s flags=%d' % (q(wdx), q(self.library), flags) if explicit is None else
                        'call f30 "%d" %s %s "%s"' % (flags, q(wdx), q(self.library), explicit))
                run, texts = self.run_script(
                    'set RESTART = ""\n' + call + '\nexecute flags=wait program="%D%\\\\vaskmarker.exe" parameters=""\n'
                    'message title="r" text="[%RESTART%]"', header='log-file "%D%\\\\INSTALL.LOG"',
                    env={"VASK_DX_RESULT": result})
                self.assertEqual(self.lines(log), lines)
                self.assertEqual([t for t in texts if t.startswith("[")], ["[%s]" % restart])
                self.assertEqual(self.marker()["cwd"].lower(), unix_path(self.wwork) and self.marker()["cwd"].lower())
                with open(self.path("INSTALL.LOG"), "rb") as f:
                    record = b"DirectX: Could not install, error -5.\r\n"
                    self.assertEqual(record in f.read(), result == "-5")
                os.remove(self.path("INSTALL.LOG"))

    def test_a_missing_library_is_message_6(self):
        run, texts = self.run_script('directx "%D%" "%D%\\\\none\\\\DSETUP.DLL" flags=8\nmessage title="r" text="after"')
        self.assertEqual(len(texts), 2)
        self.assertIn("none\\DSETUP.DLL", texts[0])
        self.assertEqual(texts[1], "after")


class SelfRegistration(RegistrationCase):
    def setUp(self):
        super().setUp()
        self.components = os.path.join(self.work, "My Components")
        os.makedirs(self.components)
        wdir = windows_path(self.components)
        self.good = self.place("vaskcomponent.dll", "Good Component.dll", wdir)
        self.bad = self.place("vaskcomponent.dll", "Fail Component.dll", wdir)
        self.old = wdir + "\\OLD.DLL"
        with open(unix_path(self.old), "wb") as f:
            f.write(b"MZ" + b"\0" * 62)  # no PE header: not a 32-bit file
        # Planted where the registration loop makes the current directory.
        for name in ("OLE2.DLL", "OC25.DLL"):
            self.place("vaskmarkerlib.dll", name, wdir)

    def registered(self, path):
        """What the component at `path` recorded; it names its record after the name it was loaded
        by, the queue's short form."""
        stem = os.path.basename(path.replace("\\", "/")).split()[0].lower()
        return [line for n in sorted(os.listdir(self.components)) if n.endswith(".registered") and
                n.lower().startswith(stem) for line in self.lines(os.path.join(self.components, n))]

    def records(self):
        with open(self.path("INSTALL.LOG"), "rb") as f:
            return [line for line in f.read().decode("latin-1").split("\r\n") if "Self-Register: " in line]

    def queue(self, *paths):
        return "".join("self-register %s\n" % q(p) for p in paths)

    def test_the_queue_at_the_normal_end(self):
        run, _ = self.run_script(self.queue(self.good, self.bad, self.old), header='log-file "%D%\\\\INSTALL.LOG"',
                                 registration_program=True, env={"WINEDLLOVERRIDES": PREFER_PLANTED})
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)
        for path in (self.good, self.bad):
            [line] = self.registered(path)
            self.assertTrue(line.startswith("registered exe="), line)
            exe = line.split(" cwd=")[0][len("registered exe="):]
            self.assertNotIn("vasktesthost", exe.lower())  # its own process: the registration program
        kinds = [r.split("Self-Register: ")[0] for r in self.records()]
        self.assertEqual(kinds, ["", "Could not ", "Could not "])
        self.assertEqual([n for n in os.listdir(self.components) if n.endswith(".loaded")], [])

    def test_without_the_program_and_after_a_failed_run(self):
        run, _ = self.run_script(self.queue(self.good), header='log-file "%D%\\\\INSTALL.LOG"')
        self.assertEqual(self.registered(self.good), [])
        self.assertEqual([r.split("Self-Register: ")[0] for r in self.records()], ["Could not "])
        os.remove(self.path("INSTALL.LOG"))
        run, _ = self.run_script(self.queue(self.good) + "exit failed", header='log-file "%D%\\\\INSTALL.LOG"',
                                 registration_program=True)
        self.assertEqual(run.outcome, OUTCOME_FAILED)
        self.assertEqual(self.registered(self.good), [])
        self.assertEqual(self.records(), [])

    def test_f29_registers_now_and_the_directory_is_put_back(self):
        self.place_marker()
        run, texts = self.run_script(
            self.queue(self.good) + 'self-register-now "Registering..."\n' +
            'execute flags=wait program="%D%\\\\vaskmarker.exe" parameters=""\n' + self.queue(self.bad),
            header='log-file "%D%\\\\INSTALL.LOG"', registration_program=True)
        self.assertEqual(len(self.registered(self.good)), 1)
        self.assertEqual(len(self.registered(self.bad)), 1)
        self.assertEqual([r.split("Self-Register: ")[0] for r in self.records()], ["", "Could not "])
        self.assertNotIn("components", self.marker()["cwd"].lower())

    def test_the_registration_program_takes_a_quoted_path_with_spaces(self):
        # The engine's command line: the program and the component, each in double quotes (Wine
        # quotes an argument that holds spaces).
        program = self.place("vaskregister.exe", "NPJ1234.tmp")
        for path, code in ((self.good, 0), (self.bad, 1), (self.old, 1), (self.good + ".none", 1)):
            with self.subTest(path=path):
                r = run_wine([unix_path(program), path], timeout=60)
                self.assertEqual(r.returncode, code)
        [line] = [l for n in os.listdir(self.components) if n == "Good Component.dll.registered"
                  for l in self.lines(os.path.join(self.components, n))]
        self.assertIn("exe=" + program, line)

    def test_the_wait_text_shows_the_busy_dialog_unless_silent(self):
        # (silent, something queued, busy dialog shown)
        for silent, queued, shown in ((False, True, True), (True, True, False), (False, False, False)):
            with self.subTest(silent=silent, queued=queued):
                for n in os.listdir(self.components):
                    if n.endswith(".registered"):
                        os.remove(os.path.join(self.components, n))
                run, _ = self.run_script((self.queue(self.good) if queued else "") +
                                         'self-register-now "Registering the components"',
                                         registration_program=True, silent=silent)
                busy = [d for d in run.dialogs if d["template"] == IDD_BUSY]
                self.assertEqual([control(d, IDC_BUSY_TEXT)["text"] for d in busy],
                                 ["Registering the components"] if shown else [], run.describe())
                self.assertEqual(len(self.registered(self.good)), 1 if queued else 0)

