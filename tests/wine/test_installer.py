"""Installers as users get them: compiled by vaskc, run through the real setup program
(vasksetup.exe), and the host's own Win32 checks (vask_host_check.exe)."""
import os
import shutil
import subprocess
import unittest

from vaskwine import (ROOT, WineTestCase, mingw_build, native_build, not_carried_statement, run_wine, unix_path,
                      windows_path, without_user_rights)


def windows_path_escaped(path):
    """A Unix path of the prefix as a script's double-quoted string writes it."""
    return windows_path(path).replace("\\", "\\\\")

# Wine hands back the low 8 bits of a Windows exit code.
EXIT_SUCCESS, EXIT_CANCELLED, EXIT_FAILED, EXIT_RESTART = 0, 1602 & 0xFF, 1603 & 0xFF, 3010 & 0xFF


class HostChecks(WineTestCase):
    def test_reader_switches_and_installer_file(self):
        exe = os.path.join(mingw_build(), "host", "tests", "vask_host_check.exe")
        if not os.path.exists(exe):
            self.fail("missing %s: build the mingw preset" % exe)
        local = os.path.join(self.work, "vask_host_check.exe")
        shutil.copy2(exe, local)
        r = run_wine([local], timeout=120)
        self.assertEqual(r.returncode, 0, "%d host checks failed:\n%s" % (
            r.returncode, (r.stdout + r.stderr).decode(errors="replace")[-4000:]))


class CompiledInstaller(WineTestCase):
    def compile(self, script_path, name="setup.exe", *extra):
        out = os.path.join(self.work, name)
        cmd = [os.path.join(native_build(), "tools", "vaskc"), "-q", script_path, "-o", out,
               "--stub", os.path.join(mingw_build(), "host", "setup", "vasksetup.exe"),
               "--engine", os.path.join(mingw_build(), "engine", "VASK0132.dll")] + list(extra)
        subprocess.run(cmd, check=True, stdin=subprocess.DEVNULL, timeout=60)
        # The engine travels in the installer unless it is asked to go beside it.
        self.assertEqual(os.path.exists(os.path.join(self.work, "VASK0132.dll")), "--engine-beside" in extra)
        return out

    def run_setup(self, exe, *switches):
        return run_wine([exe] + list(switches), timeout=60).returncode

    def test_sample_installs_silently(self):
        app = os.path.join(mingw_build(), "examples", "sample", "app")
        exe = self.compile(os.path.join(ROOT, "examples", "sample", "setup.vsk"), "setup.exe", "-D", "APPDIR=" + app)
        target = unix_path(r"C:\Program Files\Vask Sample")
        shutil.rmtree(target, ignore_errors=True)
        self.addCleanup(shutil.rmtree, target, True)
        self.assertEqual(self.run_setup(exe, "/S"), EXIT_SUCCESS)
        for name, source in [("sample.exe", os.path.join(app, "sample.exe")),
                             ("readme.txt", os.path.join(ROOT, "examples", "sample", "payload", "readme.txt")),
                             (os.path.join("docs", "license.txt"),
                              os.path.join(ROOT, "examples", "sample", "payload", "docs", "license.txt"))]:
            with open(os.path.join(target, name), "rb") as got, open(source, "rb") as want:
                self.assertEqual(got.read(), want.read(), name)
        with open(os.path.join(target, "sample.ini"), "rb") as f:
            self.assertEqual(f.read(), b"[Install]\r\nDirectory=C:\\Program Files\\Vask Sample\r\nVersion=1.2\r\n")
        with open(os.path.join(target, "INSTALL.LOG"), "rb") as f:
            log = f.read().decode("cp1252")
        for line in ["Title: Vask Sample 1.2 Setup\r\n", "File Copy: C:\\Program Files\\Vask Sample\\sample.exe\r\n",
                     "File Copy: C:\\windows\\system32\\vsample.dll\r\n", "RegDB Name: InstallDir\r\n"]:
            self.assertIn(line, log)

    def test_exit_codes(self):
        cases = [
            # (what, script, exit code, vaskc's options)
            ("ends normally", "exit\n", EXIT_SUCCESS, ()),
            ("runs into the end of the script", "skip\nskip\n", EXIT_SUCCESS, ()),
            ("exit failed", "exit failed\n", EXIT_FAILED, ()),
        ]
        not_carried = not_carried_statement()
        if not_carried:  # vaskc refuses it unless told to allow it
            cases.append(("something this engine does not carry", not_carried[0] + "\n", EXIT_FAILED,
                          ("--allow-unsupported",)))
        for what, script, code, options in cases:
            with self.subTest(what):
                path = self.write("s.vsk", script)
                exe = self.compile(path, "setup.exe", *options)
                self.assertEqual(self.run_setup(exe, "/S"), code)

    def test_exit_failed_ends_the_run_as_failed(self):
        # Through the engine's own path for an abandoned run: the abort handler runs, the exit code
        # is 1603, the status file says Failed with message 1, and the log ends with message 1.
        # A run that recorded nothing makes no directory for its log; one that did delivers it.
        status = "vask%s.sts" % os.path.basename(self.work)
        status_path = unix_path("C:\\windows\\" + status)
        self.addCleanup(lambda: os.path.exists(status_path) and os.remove(status_path))
        logs = os.path.join(self.work, "logs")
        payload = self.write("readme.txt", "read me\n")
        header = ('message-text 1 "Setup did not finish."\nlog-file "%s\\\\INSTALL.LOG"\n'
                  'status file="%s" template="%%6%%|%%7%%|%%HANDLED%%"\n' % (windows_path_escaped(logs), status))
        handler = 'exit\nhandler abort\nset HANDLED = "abort handler"\n'
        for what, body, log_expected in (
                ("nothing done", "exit failed\n", False),
                ("a file installed", 'install "%s" to "%s\\\\app\\\\readme.txt"\nexit failed\n' % (
                    payload, windows_path_escaped(self.work)), True)):
            with self.subTest(what):
                shutil.rmtree(logs, ignore_errors=True)
                exe = self.compile(self.write("s.vsk", header + body + handler))
                self.assertEqual(self.run_setup(exe, "/S"), EXIT_FAILED)
                with open(status_path, "rb") as f:
                    self.assertEqual(f.read(), b"Failed|Setup did not finish.|abort handler")
                self.assertEqual(os.path.exists(logs), log_expected)
                if log_expected:
                    with open(os.path.join(logs, "INSTALL.LOG"), "rb") as f:
                        self.assertTrue(without_user_rights(f.read()).endswith(b"Setup did not finish.\r\n"))

    def test_damaged_installer_fails_cleanly(self):
        exe = self.compile(self.write("s.vsk", "exit\n"))
        with open(exe, "r+b") as f:
            f.seek(-40, os.SEEK_END)
            f.write(b"\xAA" * 8)
        self.assertEqual(self.run_setup(exe, "/S"), EXIT_FAILED)

    def test_missing_engine_fails_cleanly(self):
        exe = self.compile(self.write("s.vsk", "exit\n"), "setup.exe", "--engine-beside")
        os.remove(os.path.join(self.work, "VASK0132.dll"))
        self.assertEqual(self.run_setup(exe, "/S"), EXIT_FAILED)


if __name__ == "__main__":
    unittest.main()
