"""Installers as deployment tools drive them: /D= for the destination, /LOG= and /RESULT= after
every kind of end, exit codes, and the uninstall entry that `uninstall` writes (checked with
`wine reg query`)."""
import json
import os
import shutil
import subprocess
import time
import zlib

from test_install_file import Held
from vaskwine import (BackgroundRun, WineTestCase, mingw_build, native_build, reg_delete, reg_query, run_wine,
                      testbed_program, unix_path, windows_path)

# Wine hands back the low 8 bits of a Windows exit code.
EXIT_SUCCESS, EXIT_CANCELLED, EXIT_FAILED, EXIT_RESTART = 0, 1602 & 0xFF, 1603 & 0xFF, 3010 & 0xFF
EXIT_BAD_COMMAND_LINE = 1639 & 0xFF
ENTRY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"


def escaped(path):
    return path.replace("\\", "\\\\")


class Deployment(WineTestCase):
    def setUp(self):
        super().setUp()
        # A stand-in for the uninstaller: what matters here is that `uninstall` carries and
        # installs the program it finds, byte for byte.
        self.uninstaller = testbed_program("vaskmarker.exe")
        self.payload_file = self.write("app.txt", "x" * 3000)

    def compile(self, script, name="setup.exe", uninstaller=None):
        source = self.write(name + ".vsk", script)
        out = self.path(name)
        subprocess.run([os.path.join(native_build(), "tools", "vaskc"), "-q", source, "-o", out,
                        "--stub", os.path.join(mingw_build(), "host", "setup", "vasksetup.exe"),
                        "--engine", os.path.join(mingw_build(), "engine", "VASK0132.dll")],
                       check=True, stdin=subprocess.DEVNULL, timeout=60,
                       env=dict(os.environ, VASK_UNINSTALL=uninstaller or self.uninstaller))
        return out

    def run_setup(self, exe, *switches, env=None):
        return run_wine([exe] + list(switches), timeout=90, env=env, cwd=self.work).returncode

    def run_line(self, exe, line):
        """Runs the installer with `line` as its command line exactly as written (Wine would quote
        an argument with blanks), through a batch file."""
        bat = self.write("run.bat", '@"%s" %s\r\n@exit /b %%errorlevel%%\r\n' % (windows_path(exe), line))
        return run_wine(["cmd", "/c", windows_path(bat)], timeout=90, cwd=self.work).returncode

    def result(self, name="result.json"):
        with open(self.path(name), "rb") as f:
            return json.loads(f.read().decode("utf-8"))

    def run_log(self, name="run.txt"):
        with open(self.path(name), "rb") as f:
            return f.read().decode("cp1252")

    def default_dir(self):
        return windows_path(self.path("default dir"))

    def script(self, body=""):
        return ('destination MAINDIR "%s"\ninstall "%s" to "%%MAINDIR%%\\\\app.txt"\n' % (
            escaped(self.default_dir()), self.payload_file)) + body

    def test_destination_with_blanks_installs_there(self):
        exe = self.compile(self.script())
        target = self.path("Acme Widget 2")
        # Unquoted and last, blanks and all; quoted anywhere (here before /S); a trailing
        # backslash is dropped.
        for what, line in (("unquoted, last", "/S /D=" + windows_path(target)),
                           ("quoted", '/D="%s\\" /S' % windows_path(target)),
                           ("quoted whole", '"/D=%s" /S' % windows_path(target))):
            with self.subTest(what):
                shutil.rmtree(target, ignore_errors=True)
                self.assertEqual(self.run_line(exe, line), EXIT_SUCCESS)
                self.assertTrue(os.path.isfile(os.path.join(target, "app.txt")))
                self.assertFalse(os.path.exists(self.path("default dir")))
        # Without /D= the script's default holds, whatever the caller's environment says.
        shutil.rmtree(target, ignore_errors=True)
        self.assertEqual(self.run_setup(exe, "/S", env={"VASK_DESTINATION": windows_path(target)}), EXIT_SUCCESS)
        self.assertTrue(os.path.isfile(os.path.join(self.path("default dir"), "app.txt")))
        self.assertFalse(os.path.exists(target))

    def test_destination_not_a_full_path_is_refused(self):
        exe = self.compile(self.script())
        for what, dir in (("relative", "Acme"), ("parent", "..\\Acme"), ("no drive", "\\Acme"),
                          ("drive-relative", "C:Acme"), ("empty", ""), ("a wildcard", "C:\\Ac*me")):
            with self.subTest(what):
                code = self.run_setup(exe, "/S", "/LOG=run.txt", "/RESULT=result.json", "/D=" + dir)
                self.assertEqual(code, EXIT_BAD_COMMAND_LINE)
                self.assertFalse(os.path.exists(self.path("default dir")))
                r = self.result()
                self.assertEqual((r["outcome"], r["exitCode"], r["installLog"]), ("failed", 1639, ""))
                self.assertIn("/D=", r["error"])
                log = self.run_log()
                self.assertIn("Exit code: 1639\r\n", log)
                self.assertIn("Outcome: failed\r\n", log)

    def test_log_and_result_after_success_failure_and_cancel(self):
        # The run log and the result are written for every end; the run's records follow the
        # facts when the engine names its delivered log.
        cases = (("success", "", EXIT_SUCCESS, "success", 0),
                 ("failure", "exit failed\n", EXIT_FAILED, "failed", 1603),
                 ("cancel", 'set GO = "0"\nwhile GO != "1"\nend\n', EXIT_CANCELLED, "cancelled", 1602))
        for what, body, code, outcome, exit_code in cases:
            with self.subTest(what):
                target = self.path(what)
                exe = self.compile(self.script(body), what + ".exe")
                switches = ["/S", "/LOG=run.txt", "/RESULT=" + windows_path(self.path("result.json")),
                            "/D=" + windows_path(target)]
                if what == "cancel":
                    job = BackgroundRun(lambda: self.run_setup(exe, *switches))
                    self.assertEqual(run_wine([testbed_program("vaskdde.exe"), "--wait", "30000", "execute", "cancel", ""],
                                              timeout=60).returncode, 0)
                    got = job.wait()
                else:
                    got = self.run_setup(exe, *switches)
                self.assertEqual(got, code)
                r = self.result()
                self.assertEqual((r["outcome"], r["exitCode"], r["restartNeeded"], r["queuedForRestart"]),
                                 (outcome, exit_code, False, []))
                self.assertEqual(r["log"], windows_path(self.path("run.txt")))
                self.assertEqual(r["error"] == "", outcome == "success", r["error"])
                self.assertFalse(any(n.endswith(".tmp") or ".tmp" in n for n in os.listdir(self.work)),
                                 os.listdir(self.work))
                log = self.run_log()
                self.assertTrue(log.startswith("Command line: "), log)
                for line in ("Outcome: %s" % outcome, "Exit code: %d" % exit_code, "Restart needed: no",
                             "Queued for restart: none"):
                    self.assertIn(line + "\r\n", log)
                install_log = os.path.join(target, "INSTALL.LOG")
                self.assertTrue(os.path.isfile(install_log))  # stays where the installation put it
                self.assertEqual(r["installLog"].lower(), windows_path(install_log).lower())
                self.assertIn("Installation log: %s\r\n" % r["installLog"], log)
                # This run's records follow, as they stand in the installation log.
                with open(install_log, "rb") as f:
                    records = f.read().decode("cp1252")
                self.assertTrue(records.startswith("***  Installation Started "), records)
                self.assertTrue(log.endswith("\r\n\r\n" + records), log)
                self.assertIn("File Copy: %s\\app.txt\r\n" % windows_path(target), log)

    def test_file_queued_for_restart(self):
        # A file held open is replaced at restart: 3010 under /NORESTART, and the result and the
        # run log name it.
        pending = r"HKLM\System\CurrentControlSet\Control\Session Manager"
        self.addCleanup(reg_delete, pending, "PendingFileRenameOperations")
        target = self.path("held")
        os.makedirs(target)
        held = os.path.join(target, "x.dll")
        with open(held, "wb") as f:
            f.write(b"old")
        restart = self.write("restart.exe", "stand-in restart program")
        exe = self.compile('options replace-at-restart\nsupport restart "%s"\nsupport restart-nt "%s"\n%s' % (
            restart, restart, self.script('install "%s" to "%%MAINDIR%%\\\\x.dll"\n' % self.write("x.dll", "new"))))
        holder = Held(self, held)
        code = self.run_setup(exe, "/S", "/NORESTART", "/LOG=run.txt", "/RESULT=result.json", "/D=" + windows_path(target))
        holder.close()
        self.assertEqual(code, EXIT_RESTART)
        r = self.result()
        self.assertEqual((r["outcome"], r["exitCode"], r["restartNeeded"]), ("success", 3010, True))
        self.assertEqual([q.lower() for q in r["queuedForRestart"]], [windows_path(held).lower()])
        log = self.run_log()
        self.assertIn("Restart needed: yes\r\n", log)
        self.assertIn("Queued for restart: %s\r\n" % r["queuedForRestart"][0], log)

    def test_uninstall_entry_in_the_registry(self):
        for scope, root in (("machine", "HKLM"), ("user", "HKCU")):
            with self.subTest(scope):
                key = "VaskDeploy%s%s" % (scope, os.path.basename(self.work).replace("-", ""))
                entry = "%s\\%s\\%s" % (root, ENTRY, key)
                self.addCleanup(reg_delete, entry)
                exe = self.compile(
                    'destination MAINDIR "%s"\n'
                    'uninstall key="%s" name="Acme Widget" version="2.1" publisher="Acme Ltd" dir="%%MAINDIR%%" '
                    'icon="%%MAINDIR%%\\\\app.ico" scope=%s\n'
                    'install "%s" to "%%MAINDIR%%\\\\app.txt"\n' % (
                        escaped(self.default_dir()), key, scope, self.payload_file), scope + ".exe")
                target = self.path("Acme " + scope)
                dir = windows_path(target)
                self.assertEqual(self.run_setup(exe, "/S", "/D=" + dir), EXIT_SUCCESS)
                with open(os.path.join(target, "UNINSTALL.EXE"), "rb") as got, open(self.uninstaller, "rb") as want:
                    self.assertEqual(got.read(), want.read())
                kb = (3000 + os.path.getsize(self.uninstaller) + 1023) // 1024
                command = '"%s\\UNINSTALL.EXE" ' % dir
                want = {"DisplayName": "Acme Widget", "DisplayVersion": "2.1", "Publisher": "Acme Ltd",
                        "InstallLocation": dir, "UninstallString": command + "/KEY=" + key,
                        "QuietUninstallString": command + "/S /KEY=" + key, "EstimatedSize": "0x%x" % kb,
                        "NoModify": "0x1", "NoRepair": "0x1", "DisplayIcon": dir + "\\app.ico"}
                self.assertEqual({name: reg_query(entry, name) for name in want}, want)
                # The entry's values are ordinary logged edits, in the entry's directory's log.
                with open(os.path.join(target, "INSTALL.LOG"), "rb") as f:
                    log = f.read().decode("cp1252")
                self.assertIn("RegDB Key: %s\\%s\r\nRegDB Val: Acme Widget\r\nRegDB Name: DisplayName\r\n" % (ENTRY, key), log)
                self.assertIn("File Copy: %s\\UNINSTALL.EXE\r\n" % dir, log)
                # The script's tie table for the uninstaller, beside the log, named after the CRC of its
                # bytes before its own CRC (the whole table's CRC is the same for every table).
                [table] = [n for n in os.listdir(target) if n.endswith(".VST")]
                with open(os.path.join(target, table), "rb") as f:
                    content = f.read()
                self.assertTrue(content.startswith(b"VASKTIE\x01"))
                self.assertEqual(table, "%08X.VST" % zlib.crc32(content[:-4]))
                self.assertIn("File Copy: %s\\%s\r\n" % (dir, table), log)

    def test_removed_through_the_quiet_uninstall_string(self):
        # As deployment tools remove it: the entry's QuietUninstallString, run as it stands, with
        # the project's uninstaller and the tie table the compiler wrote.
        key = "VaskRemove" + os.path.basename(self.work).replace("-", "")
        entry = "HKLM\\%s\\%s" % (ENTRY, key)
        self.addCleanup(reg_delete, entry)
        uninstaller = os.path.join(mingw_build(), "host", "uninstall", "vaskuninstall.exe")
        exe = self.compile('destination MAINDIR "%s"\nuninstall key="%s" name="Acme" dir="%%MAINDIR%%"\n'
                           'install "%s" to "%%MAINDIR%%\\\\app.txt"\n'
                           'registry root=local-machine key="%s" valueName="Extra" data="1"\n' % (
                               escaped(self.default_dir()), key, self.payload_file, escaped(ENTRY + "\\" + key)),
                           uninstaller=uninstaller)
        target = self.path("Acme Removed")
        self.assertEqual(self.run_line(exe, "/S /D=" + windows_path(target)), EXIT_SUCCESS)
        quiet = reg_query(entry, "QuietUninstallString")
        self.assertEqual(quiet, '"%s\\UNINSTALL.EXE" /S /KEY=%s' % (windows_path(target), key))
        bat = self.write("remove.bat", "@%s\r\n@exit /b %%errorlevel%%\r\n" % quiet)
        self.assertEqual(run_wine(["cmd", "/c", windows_path(bat)], timeout=120, cwd=self.work).returncode, 0)
        # The uninstaller's own file may go a moment after it ends (a bound, not a measure).
        for _ in range(300):
            if not os.path.exists(target):
                break
            time.sleep(0.1)
        self.assertFalse(os.path.exists(target), os.listdir(target) if os.path.exists(target) else "")
        self.assertIsNone(reg_query(entry, "DisplayName"))
        self.assertIsNone(reg_query(entry, "Extra"))

    def test_upgrade_logs_the_earlier_entry(self):
        key = "VaskUpgrade" + os.path.basename(self.work).replace("-", "")
        entry = "HKLM\\%s\\%s" % (ENTRY, key)
        self.addCleanup(reg_delete, entry)
        target = self.path("Acme")
        for version in ("1.0", "2.0"):
            exe = self.compile('destination MAINDIR "%s"\nuninstall key="%s" name="Acme %s" version="%s" dir="%%MAINDIR%%"\n'
                               'install "%s" to "%%MAINDIR%%\\\\app.txt"\n' % (
                                   escaped(self.default_dir()), key, version, version, self.payload_file),
                               "setup%s.exe" % version)
            self.assertEqual(self.run_setup(exe, "/S", "/LOG=run.txt", "/D=" + windows_path(target)), EXIT_SUCCESS)
        self.assertEqual((reg_query(entry, "DisplayName"), reg_query(entry, "DisplayVersion")), ("Acme 2.0", "2.0"))
        # The upgrade's run log holds its own section of the shared log alone.
        run_log = self.run_log()
        self.assertEqual(run_log.count("***  Installation Started "), 1, run_log)
        self.assertIn("RegDB Old: 1.0\r\n", run_log)
        with open(os.path.join(target, "INSTALL.LOG"), "rb") as f:
            log = f.read().decode("cp1252")
        first, second = log.split("***  Installation Started ")[1:]
        self.assertIn("RegDB Val: 1.0\r\nRegDB Name: DisplayVersion\r\n", first)
        self.assertNotIn("RegDB Old:", first)
        # The upgrade's records hold the earlier entry's values, for its undo.
        self.assertIn("RegDB Val: 2.0\r\nRegDB Name: DisplayVersion\r\nRegDB Root: 2\r\nRegDB Old: 1.0\r\n", second)
        self.assertIn("File Overwrite: %s\\UNINSTALL.EXE\r\n" % windows_path(target), second)
