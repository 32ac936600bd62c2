"""The setup program as shipped: one file that carries its engine, signed installers, the
manifest on old systems, and archive headers that claim more than any installer holds."""
import glob
import os
import shutil
import signal
import subprocess
import time
import unittest

from vaskwine import (WineTestCase, mingw_build, native_build, reg_add, reg_delete, run_wine,
                      testbed_program, unix_path, windows_path, wine_env)

EXIT_SUCCESS, EXIT_FAILED = 0, 1603 & 0xFF  # Wine hands back the low 8 bits
MiB = 1 << 20


def native(*parts):
    return os.path.join(native_build(), *parts)


def stub():
    return os.path.join(mingw_build(), "host", "setup", "vasksetup.exe")


def engine():
    return os.path.join(mingw_build(), "engine", "VASK0132.dll")


FAILING_SCRIPT = "exit failed\n"  # the script ends the run as failed


class SetupTestCase(WineTestCase):
    def compile(self, script, name="setup.exe", extra=(), engine_path=None):
        out = self.path(name)
        cmd = [native("tools", "vaskc"), "-q", self.write(name + ".vsk", script), "-o", out, "--stub", stub(),
               "--engine", engine_path or engine()] + list(extra)
        r = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        return out

    def patch(self, exe, *edits):
        subprocess.run([native("tests", "imagegen", "vask-patch-installer"), exe] + list(edits), check=True,
                       timeout=60)

    def run_setup(self, exe, *switches):
        return run_wine([exe, "/S"] + list(switches), timeout=90).returncode

    def private_dirs(self):
        drive = os.path.join(self.prefix, "drive_c")
        found = []
        for pattern in ("users/*/Temp/vask-*", "users/*/AppData/Local/Temp/vask-*", "windows/temp/vask-*"):
            found += glob.glob(os.path.join(drive, pattern))
        return sorted(found)


class OneFile(SetupTestCase):
    def test_carried_engine_runs_and_leaves_nothing(self):
        # (what, script, extra vaskc options, engine, exit code)
        bad_dll = self.path("bad.dll")
        with open(bad_dll, "wb") as f:
            f.write(b"MZ" + bytes(4000))
        cases = [
            ("ends normally", "exit\n", [], None, EXIT_SUCCESS),
            ("the script fails", FAILING_SCRIPT, [], None, EXIT_FAILED),
            ("the engine does not load", "exit\n", [], bad_dll, EXIT_FAILED),
            ("volumes", "volume-size 3000000\nexit\n", [], None, EXIT_SUCCESS),
        ]
        before = self.private_dirs()
        for what, script, extra, dll, code in cases:
            with self.subTest(what):
                exe = self.compile(script, extra=extra, engine_path=dll)
                self.assertFalse(os.path.exists(self.path("VASK0132.dll")))
                self.assertEqual(self.run_setup(exe), code)
                self.assertEqual(self.private_dirs(), before, "the engine's private directory was left behind")

    def test_a_killed_run_leaves_no_directory_for_long(self):
        before = self.private_dirs()
        shutil.copy2(testbed_program("vaskmarker.exe"), self.path("hold.exe"))
        waiting = self.compile('execute flags=wait program="%INST%\\\\hold.exe" parameters="--delay 60000"\n',
                               name="waiting.exe")
        quick = self.compile("exit\n", name="quick.exe")
        proc = subprocess.Popen(["wine", waiting, "/S"], env=wine_env(self.prefix), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            deadline = time.monotonic() + 60
            while not os.path.exists(self.path("hold.marker")) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertTrue(os.path.exists(self.path("hold.marker")), "the waiting installer did not start")
            [held] = sorted(set(self.private_dirs()) - set(before))
            # Another installer's clean-up leaves the directory of one still running.
            self.assertEqual(self.run_setup(quick), EXIT_SUCCESS)
            self.assertIn(held, self.private_dirs())
        finally:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        time.sleep(1)  # the server lets go of the killed process's handles
        self.assertIn(held, self.private_dirs(), "a killed run leaves its directory")
        self.assertEqual(self.run_setup(quick), EXIT_SUCCESS)
        self.assertEqual(self.private_dirs(), before, "the next run removes what a killed run left")

    def test_damaged_engine_item_is_a_damaged_installer(self):
        exe = self.compile("exit\n")
        self.patch(exe, "damage-engine=1000")
        before = self.private_dirs()
        self.assertEqual(self.run_setup(exe), EXIT_FAILED)
        self.assertEqual(self.private_dirs(), before)

    def test_dll_beside_the_program_when_none_is_carried(self):
        exe = self.compile("exit\n", extra=["--no-engine"])
        self.assertEqual(self.run_setup(exe), EXIT_FAILED)  # nothing carried, nothing beside
        shutil.copy2(engine(), self.path("VASK0132.dll"))
        self.assertEqual(self.run_setup(exe), EXIT_SUCCESS)


class SilentSwitches(SetupTestCase):
    """A silent run never waits: /M confirms nothing, and an answer file that cannot be read (a
    device would wait for input for ever) ends the run as failed, within seconds, leaving nothing."""

    def test_each_ends_with_its_documented_outcome(self):
        status = "vask-%s.sts" % os.path.basename(self.work)
        status_path = unix_path("C:\\windows\\" + status)
        self.addCleanup(lambda: os.path.exists(status_path) and os.remove(status_path))
        exe = self.compile('status file="%s" template="%%6%%|%%7%%"\ncall f16 "128" "A" "default"\nexit\n' % status)
        os.makedirs(self.path("answers.dir"))
        work = windows_path(self.work)
        def unreadable(name, why):  # the status file's reason: the text a user would have been shown
            return "An error occurred with the file %s\\%s. The answer file %s." % (work, name, why)
        cases = [  # (switches after /S, exit code, the status file's reason)
            (["/M"], EXIT_SUCCESS, ""),
            (["/m"], EXIT_SUCCESS, ""),
            (["/M=missing.txt"], EXIT_FAILED, unreadable("missing.txt", "does not exist")),
            (["/M=COM1"], EXIT_FAILED, unreadable("COM1", "names a device, not a file")),
            (["/M=AUX"], EXIT_FAILED, unreadable("AUX", "names a device, not a file")),
            (["/M=" + work + "\\answers.dir"], EXIT_FAILED, unreadable("answers.dir", "is a directory, not a file")),
        ]
        before = self.private_dirs()
        for switches, code, reason in cases:
            with self.subTest(switches):
                self.assertEqual(run_wine([exe, "/S"] + switches, timeout=30).returncode, code)
                with open(status_path, "rb") as f:
                    self.assertEqual(f.read().decode("latin-1"), ("Success|" if code == EXIT_SUCCESS else "Failed|") + reason)
                self.assertEqual(self.private_dirs(), before, "the engine's private directory was left behind")


# Libraries planted beside the installer: the engine's and the setup program's imports that are not
# the setup program's own (those the loader resolves before any instruction of any program, and
# Windows protects them as known libraries), what both load by name, and what the system libraries
# they use load in turn.
PLANTED = ("version", "advapi32", "shell32", "comdlg32", "ctl3d32", "imm32", "uxtheme", "shlwapi", "comctl32",
           "ole32", "oleaut32", "rpcrt4", "sechost", "winmm", "msctf", "dwmapi")


class PlantedLibraries(SetupTestCase):
    """A marker library under every name beside setup.exe, with Wine told to prefer native
    libraries (as Windows does for any library that is not a known one): none may load, except
    what Wine's own start-up of a windowed program loads by name before its first instruction,
    measured with a program that does nothing."""

    def plant(self):
        for name in PLANTED:
            shutil.copy2(testbed_program("vaskmarkerlib.dll"), self.path(name + ".dll"))

    def loaded(self, *args):
        for name in PLANTED:
            if os.path.exists(self.path(name + ".dll.loaded")):
                os.remove(self.path(name + ".dll.loaded"))
        env = {"WINEDLLOVERRIDES": "mscoree,mshtml=;%s=n,b" % ",".join(PLANTED)}
        code = run_wine(list(args), timeout=90, cwd=self.work, env=env).returncode
        return code, {n for n in PLANTED if os.path.exists(self.path(n + ".dll.loaded"))}

    def test_no_planted_library_loads(self):
        self.write("a.txt", "payload")
        exe = self.compile('install "a.txt" to "%TEMP%\\\\planted\\\\a.txt" version-checked\n')
        self.plant()
        shutil.copy2(testbed_program("vaskidle.exe"), self.path("idle.exe"))
        code, wine_own = self.loaded(self.path("idle.exe"))
        self.assertEqual(code, 0)
        # Wine's user32 loads these by name into every windowed program before its first
        # instruction (on Windows advapi32 and imm32 are known libraries, and user32 does not load
        # version); a program can do nothing about them, so they are not planted for the runs below.
        self.assertLessEqual(wine_own, {"version", "advapi32", "imm32", "sechost"})
        for name in wine_own:
            os.remove(self.path(name + ".dll"))
        for what, switches in (("install", ["/S"]), ("extract", ["/S", "/X", "C:\\planted-x"]),
                               ("test run", ["/S", "/T"])):
            with self.subTest(what):
                code, loaded = self.loaded(exe, *switches)
                self.assertEqual(code, EXIT_SUCCESS, "the engine did not run: a planted import was taken")
                self.assertEqual(loaded, set())


class PlantedPrograms(SetupTestCase):
    """A program named without a directory runs from the system's directories, never beside the
    installer (which is here the current directory too); the same name with a directory runs as
    written."""

    def test_bare_names_never_run_beside_the_installer(self):
        for name in ("cmd.exe", "vaskplanted.exe"):
            shutil.copy2(testbed_program("vaskmarker.exe"), self.path(name))
        # (what, Execute Program's program and parameters, exit code, the planted program that runs)
        cases = [
            ("a system program", "cmd", "/c exit", EXIT_SUCCESS, None),
            ("a name found nowhere else", "vaskplanted", "", EXIT_FAILED, None),
            ("the empty-program form", "", "cmd /c exit", EXIT_SUCCESS, None),
            ("a name with a directory", "%INST%\\\\vaskplanted.exe", "", EXIT_SUCCESS, "vaskplanted"),
        ]
        for what, program, parameters, code, runs in cases:
            with self.subTest(what):
                for name in ("cmd", "vaskplanted"):
                    if os.path.exists(self.path(name + ".marker")):
                        os.remove(self.path(name + ".marker"))
                exe = self.compile('execute flags=wait program="%s" parameters="%s"\n' % (program, parameters))
                self.assertEqual(run_wine([exe, "/S"], timeout=90, cwd=self.work).returncode, code)
                for name in ("cmd", "vaskplanted"):
                    self.assertEqual(os.path.exists(self.path(name + ".marker")), name == runs, name)


class OldSystems(SetupTestCase):
    def test_95_and_nt4_run_the_manifested_program(self):
        for level in ("admin", "user"):
            exe = self.compile("execution-level %s\nexit\n" % level, "lvl.exe")
            for version in ("win95", "nt40"):
                with self.subTest(level=level, version=version):
                    name = "setup-%s.exe" % version
                    key = r"HKCU\Software\Wine\AppDefaults\%s" % name
                    reg_add(key, "Version", version)
                    self.addCleanup(reg_delete, key)
                    shutil.copy2(exe, self.path(name))
                    before = self.private_dirs()
                    self.assertEqual(self.run_setup(self.path(name)), EXIT_SUCCESS)
                    self.assertEqual(self.private_dirs(), before)


class OversizeHeader(SetupTestCase):
    def test_script_item_larger_than_any_script(self):
        # The header claims a stored script far beyond the largest ScriptImage and the (sparse)
        # file is that large: refused before anything is read or allocated, as a damaged installer.
        for claim in (768 * MiB, 0xC0000000):
            with self.subTest(claim=claim):
                exe = self.compile("exit\n")
                self.patch(exe, "script-stored=%d" % claim, "grow=%d" % (claim + MiB))
                self.assertEqual(self.run_setup(exe), EXIT_FAILED)
                os.remove(exe)


class Signed(SetupTestCase):
    def setUp(self):
        super().setUp()
        if not shutil.which("osslsigncode") or not shutil.which("openssl"):
            self.skipTest("osslsigncode and openssl are needed (scripts/install-deps)")
        self.cert, self.key = self.path("cert.pem"), self.path("key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", self.key,
                        "-out", self.cert, "-days", "2", "-subj", "/CN=Vask test signer"],
                       check=True, capture_output=True, timeout=60)

    def sign(self, exe, out):
        subprocess.run(["osslsigncode", "sign", "-certs", self.cert, "-key", self.key, "-in", exe, "-out", out],
                       check=True, capture_output=True, timeout=60)
        return out

    def dump(self, exe):
        return subprocess.run([native("tools", "vaskdump"), exe], capture_output=True, timeout=60)

    def test_signed_in_the_same_step_runs(self):
        # Sizes 8-aligned and not: the signer pads the file before its certificate table.
        for what, script in [("exit", "exit\n"), ("other length", "skip\nskip\nexit\n")]:
            with self.subTest(what):
                exe = self.compile(script, extra=["--sign", self.cert, "--sign-key", self.key])
                v = subprocess.run(["osslsigncode", "verify", "-in", exe], capture_output=True, timeout=60)
                self.assertIn(b"Signature", v.stdout + v.stderr)
                self.assertEqual(self.run_setup(exe), EXIT_SUCCESS)
                d = self.dump(exe)
                self.assertEqual(d.returncode, 0, d.stderr)
                self.assertIn(b"exit", d.stdout)

    def test_signing_does_not_hide_damage(self):
        good = self.compile("exit\n", "good.exe")
        signed = self.sign(good, self.path("signed.exe"))
        size = os.path.getsize(signed)

        def damage_before_signing(path):
            with open(path, "r+b") as f:
                f.seek(-40, os.SEEK_END)  # inside the archive, before the trailer
                f.write(b"\xAA" * 8)
            return self.sign(path, self.path("damaged-signed.exe"))

        def cut(path):
            with open(path, "r+b") as f:
                f.truncate(size - 1)
            return path

        def appended(path):
            with open(path, "ab") as f:
                f.write(b"\0" * 8)
            return path

        def table_moved(path):  # the certificate table no longer reaches the end
            with open(path, "ab") as f:
                f.write(b"VaskTail" * 2)
            return path

        # (what, damage, whether vaskdump sees it: it reads the layout and the script, not the data)
        for what, damage, layout in [("damaged, then signed", damage_before_signing, False),
                                     ("signed, then cut", cut, True),
                                     ("signed, then appended to", appended, True),
                                     ("a trailer after the signature", table_moved, True)]:
            with self.subTest(what):
                shutil.copy2(good if damage is damage_before_signing else signed, self.path("case.exe"))
                exe = damage(self.path("case.exe"))
                self.assertEqual(self.run_setup(exe), EXIT_FAILED)
                if layout:
                    self.assertNotEqual(self.dump(exe).returncode, 0)


if __name__ == "__main__":
    unittest.main()
