"""The uninstaller from outside: an installation made by the engine from a compiled script, then
vaskuninstall.exe (installed by the script as UNINSTALL.EXE beside INSTALL.LOG, with the script's
tie table) run silently as a deployment tool runs an entry's QuietUninstallString; the prefix's
files (with hashes) and the registry keys involved compared before the installation and after
the removal, and after a restart (`wineboot -r`). Also: a file changed since, a file held open,
a DLL shared by two products, forged records, and damaged or forged side files."""
import glob
import hashlib
import json
import os
import shutil
import struct
import subprocess
import time
import zlib

from vaskwine import (OUTCOME_SUCCESS, PAYLOAD_STAMP, WineTestCase, mingw_build, native_build, reg_add, reg_delete, reg_query,
                      run_wine, testbed_program, unix_path, windows_path, wine_env)

UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"
SHARED = r"HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs"
PRODUCT_KEY = r"Software\VaskUninstallTest"
# Wine hands back the low 8 bits of an exit code.
EXIT_DONE, EXIT_FAILED, EXIT_RESTART = 0, 1603 & 0xFF, 3010 & 0xFF


def uninstaller():
    return os.path.join(mingw_build(), "host", "uninstall", "vaskuninstall.exe")


def quoted(path):
    return '"%s"' % path.replace("\\", "\\\\")


def journal_entry(kind, payload):
    header = struct.pack("<HHI", kind, 0, len(payload))
    header += struct.pack("<I", zlib.crc32(header))
    body = header + payload
    return body + struct.pack("<I", zlib.crc32(body))


def text(s):
    b = s.encode("latin-1")
    return struct.pack("<I", len(b)) + b


def side_file(log):
    """A side file of one run that ties the whole log to it (the engine's journal with no entries
    between its start and its tie)."""
    start = journal_entry(1, b"VASKUNDO" + struct.pack("<IQ", 1, 0) + text(r"C:\SETUP.EXE") + text("Widget"))
    tie = journal_entry(10, struct.pack("<QQ", 0, len(log)) + hashlib.sha256(log).digest())
    return start + tie


class UninstallCase(WineTestCase):
    def setUp(self):
        super().setUp()
        self.key = "VaskUninstallTest%d" % os.getpid()
        self.addCleanup(reg_delete, r"HKLM\%s\%s" % (UNINSTALL, self.key))
        self.addCleanup(reg_delete, r"HKLM\%s" % PRODUCT_KEY)
        self.root = self.path("target")
        os.makedirs(self.root)

    def win(self, *parts):
        return windows_path(os.path.join(self.root, *parts))

    def product(self, name, files, shared=(), extra="", root="local-machine", elsewhere=(), directory=None,
                personality=None):
        """Compiles and runs an installation of `files` ({name: bytes}) into target\\<name>, with
        `shared` files counted into target\\common, the entry, the uninstaller and the tie table."""
        maindir = self.win(directory or name)
        payload = {}
        for f, data in files.items():
            payload[f] = self.payload("%s/%s" % (name, f), data)
        for f in elsewhere:
            payload["else/" + f] = self.payload("%s/else/%s" % (name, f), b"elsewhere")
        for f in shared:
            payload["shared/" + f] = self.payload("%s/shared/%s" % (name, f), b"shared " + f.encode())
        shutil.copy2(uninstaller(), self.path("payload/%s/UNINSTALL.EXE" % name))

        def script(table=None):
            lines = ['language en "English"', 'title "Widget Setup"', "set MAINDIR = %s" % quoted(maindir),
                     'install "payload/%s/UNINSTALL.EXE" to "%%MAINDIR%%\\\\UNINSTALL.EXE"' % name]
            lines += ['install "%s" to "%%MAINDIR%%\\\\%s"' % (payload[f], f) for f in files]
            lines += ['install "%s" to %s shared' % (payload["shared/" + f], quoted(self.win("common", f))) for f in shared]
            lines += ['install "%s" to %s' % (payload["else/" + f], quoted(self.win("elsewhere", f))) for f in elsewhere]
            lines += ["registry root=%s valueType=string key='%s\\%s' valueName=\"DisplayName\" data=\"Widget %s\""
                      % (root, UNINSTALL, self.key, name),
                      "registry root=%s valueType=string key='%s\\%s' valueName=\"UninstallString\" "
                      "data='\"%%MAINDIR%%\\UNINSTALL.EXE\" /KEY=%s'" % (root, UNINSTALL, self.key, self.key)]
            if table:
                lines.append('install "payload/%s/%s" to "%%MAINDIR%%\\\\%s"' % (name, table, table))
            return "\n".join(lines) + "\n" + extra + "\nexit\n"

        # The tie table leaves out the instruction that installs it: compile, take the table's
        # name, then compile with that instruction.
        first = self.compile(script(), name=name + "-first")
        out = subprocess.run([os.path.join(native_build(), "tests", "imagegen", "vask-tietable"), first,
                              self.path("payload/" + name)], capture_output=True, check=True, timeout=30)
        table = out.stdout.decode().strip()
        os.utime(self.path("payload/%s/%s" % (name, table)), (PAYLOAD_STAMP, PAYLOAD_STAMP))
        run = self.run_host(self.compile(script(table), name=name), archive=self.path(name + ".arc"), timeout=60,
                            personality=personality)
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        return maindir

    def uninstall(self, maindir, *switches, key=None, personality=None):
        result = self.path("result%d.json" % len(os.listdir(self.work)))
        log = result[:-5] + ".log"
        if personality:
            defaults = r"HKCU\Software\Wine\AppDefaults\UNINSTALL.EXE"
            reg_add(defaults, "Version", personality)
            self.addCleanup(reg_delete, defaults)
        r = run_wine([unix_path(maindir + r"\UNINSTALL.EXE"), "/KEY=" + (key or self.key), "/S",
                      "/LOG=" + windows_path(log), "/RESULT=" + windows_path(result)] + list(switches), timeout=60)
        with open(result, "rb") as f:
            data = json.loads(f.read().decode("utf-8"))
        with open(log, "rb") as f:
            data["logText"] = f.read().decode("latin-1")
        return r.returncode, data

    def attended(self, maindir, answers, *switches, personality=None):
        """Runs the entry's UninstallString as it stands (attended; `switches` and a log and result
        added) through vaskanswer, which presses `answers` on its message boxes in turn. Gives the
        uninstaller's whole exit code, the transcript's dialogs, and the result."""
        if personality:
            defaults = r"HKCU\Software\Wine\AppDefaults\UNINSTALL.EXE"
            reg_add(defaults, "Version", personality)
            self.addCleanup(reg_delete, defaults)
        tag = self.path("attended%d" % len(os.listdir(self.work)))
        command = reg_query(r"HKLM\%s\%s" % (UNINSTALL, self.key), "UninstallString")
        self.assertEqual(command, '"%s\\UNINSTALL.EXE" /KEY=%s' % (maindir, self.key))
        command += " /LOG=%s /RESULT=%s %s" % (windows_path(tag + ".log"), windows_path(tag + ".json"), " ".join(switches))
        run_wine([testbed_program("vaskanswer.exe"), windows_path(tag + ".jsonl"), ",".join(map(str, answers)), command],
                 timeout=150)
        with open(tag + ".jsonl", encoding="utf-8") as f:
            lines = [json.loads(l) for l in f.read().splitlines()]
        with open(tag + ".json", "rb") as f:
            result = json.loads(f.read().decode("utf-8"))
        with open(tag + ".log", "rb") as f:
            result["logText"] = f.read().decode("latin-1")
        return lines[-1]["exit"], [l for l in lines if "dialog" in l], result

    def hold(self, path):
        """Holds the file open with vaskhold until the file this gives (outside the installation) is
        made, or the test ends."""
        release = self.path("release%d" % len(os.listdir(self.work)))
        held = subprocess.Popen(["wine", testbed_program("vaskhold.exe"), windows_path(path), windows_path(release)],
                                env=wine_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(held.wait, 30)
        self.addCleanup(lambda: open(release, "w").close())
        for _ in range(400):
            if os.path.exists(path + ".held"):
                break
            time.sleep(0.05)
        os.remove(path + ".held")
        return release

    def wait_gone(self, path):
        """The program's own file and directory go just after it ended: wait for that, bounded."""
        for _ in range(200):
            if not os.path.exists(path):
                return True
            time.sleep(0.05)
        return False

    def wait_batch_done(self):
        """The batch file that removes the program ends by deleting itself: wait for that, bounded."""
        drive = unix_path("C:\\")
        for _ in range(200):
            if not glob.glob(os.path.join(drive, "users", "*", "Temp", "VSU*.BAT")) + \
                   glob.glob(os.path.join(drive, "windows", "temp", "VSU*.BAT")):
                return True
            time.sleep(0.05)
        return False

    def snapshot(self):
        """The target tree's files with their hashes and the registry keys the installations touch."""
        files = {}
        for base, dirs, names in os.walk(self.root):
            rel = os.path.relpath(base, self.root)
            files[rel + "/"] = "dir"
            for n in names:
                with open(os.path.join(base, n), "rb") as f:
                    files[os.path.join(rel, n)] = hashlib.sha256(f.read()).hexdigest()
        reg = {}
        for key in (r"HKLM\%s" % PRODUCT_KEY, r"HKLM\%s\%s" % (UNINSTALL, self.key), SHARED):
            out = self.path("export.reg")
            if os.path.exists(out):
                os.remove(out)
            run_wine(["reg", "export", key, windows_path(out), "/y"])
            lines = []
            if os.path.exists(out):
                with open(out, "rb") as f:
                    lines = [l for l in f.read().decode("utf-16", errors="replace").splitlines()
                             if l.strip() and self.root.lower() not in l.lower().replace("\\\\", "/")]
                # SharedDLLs holds every test's counts: only those of this test's files.
                lines = [l for l in lines if key != SHARED or "target" not in l]
            reg[key] = sorted(lines)
        return files, reg


class Removal(UninstallCase):
    def test_an_installation_goes_and_leaves_the_prefix_as_it_was(self):
        reg_add(r"HKLM\%s" % PRODUCT_KEY, "Path", "before")
        ini = self.win("widget.ini")
        with open(unix_path(ini), "w", newline="") as f:
            f.write("[Main]\r\nDir=before\r\n")
        before = self.snapshot()
        new_ini = self.win("fresh.ini")
        extra = ("registry root=local-machine valueType=string key='%s' valueName=\"Path\" data=\"%%MAINDIR%%\"\n"
                 "registry root=local-machine valueType=number key='%s' valueName=\"Runs\" data=\"7\"\n"
                 "registry root=local-machine valueType=multi-string key='%s\\New\\Deeper' valueName=\"List\" "
                 "data=\"one\\x7Ftwo\"\n"
                 "ini file=%s section=\"Main\" entries=\"Dir=%%MAINDIR%%\\r\\nAdded=yes\"\n"
                 "ini file=%s section=\"Other\" entries=\"Fresh=1\"\n"
                 "ini file=%s section=\"Made\" entries=\"Here=1\"\n"
                 % (PRODUCT_KEY, PRODUCT_KEY, PRODUCT_KEY, quoted(ini), quoted(ini), quoted(new_ini)))
        maindir = self.product("one", {"app.exe": b"app", "readme.txt": b"readme"}, extra=extra)
        self.assertEqual(reg_query(r"HKLM\%s" % PRODUCT_KEY, "Path"), maindir)
        self.assertTrue(os.path.exists(unix_path(maindir + r"\INSTALL.VSU")))
        code, result = self.uninstall(maindir)
        self.assertEqual(code, EXIT_DONE, result["logText"])
        self.assertEqual((result["outcome"], result["exitCode"], result["restartNeeded"], result["failed"]),
                         ("success", 0, False, []), result)
        self.assertEqual(result["installLog"], maindir + r"\INSTALL.LOG")
        self.assertTrue(self.wait_gone(unix_path(maindir)))
        self.assertEqual(self.snapshot(), before)
        run_wine(["wineboot", "-r"], timeout=60)
        self.assertEqual(self.snapshot(), before)

    def test_a_file_changed_since_is_kept_and_reported(self):
        maindir = self.product("one", {"app.exe": b"app", "notes.txt": b"notes"})
        with open(unix_path(maindir + r"\notes.txt"), "wb") as f:
            f.write(b"the user's own notes")
        code, result = self.uninstall(maindir)
        self.assertEqual(code, EXIT_DONE, result["logText"])
        self.assertEqual(result["kept"], [{"path": maindir + r"\notes.txt", "reason": "changed since it was installed"}])
        self.assertFalse(os.path.exists(unix_path(maindir + r"\app.exe")))
        self.assertTrue(self.wait_gone(unix_path(maindir + r"\UNINSTALL.EXE")))
        self.assertEqual(sorted(os.listdir(unix_path(maindir))), ["notes.txt"])
        self.assertIsNone(reg_query(r"HKLM\%s\%s" % (UNINSTALL, self.key), "DisplayName"))

    def test_a_file_held_open_is_queued_and_gone_after_the_restart(self):
        maindir = self.product("one", {"app.exe": b"app"})
        app = unix_path(maindir + r"\app.exe")
        # vaskhold marks the file it holds beside it; its release file lies outside the installation.
        release = self.path("app.release")
        hold = subprocess.Popen(["wine", testbed_program("vaskhold.exe"), windows_path(app), windows_path(release)],
                                env=wine_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(hold.wait, 30)
        self.addCleanup(lambda: open(release, "w").close())
        for _ in range(400):
            if os.path.exists(app + ".held"):
                break
            time.sleep(0.05)
        os.remove(app + ".held")
        code, result = self.uninstall(maindir)
        open(release, "w").close()
        self.assertEqual(code, EXIT_RESTART, result["logText"])
        self.assertEqual((result["outcome"], result["restartNeeded"], result["queuedForRestart"]),
                         ("success", True, [maindir + r"\app.exe"]), result)
        hold.wait(30)
        self.assertTrue(self.wait_gone(unix_path(maindir + r"\UNINSTALL.EXE")) and self.wait_batch_done())
        self.assertEqual(os.listdir(unix_path(maindir)), ["app.exe"])
        pending = reg_query(r"HKLM\SYSTEM\CurrentControlSet\Control\Session Manager", "PendingFileRenameOperations")
        run_wine(["wineboot", "-r"], timeout=60)
        self.assertFalse(os.path.exists(unix_path(maindir)), (pending, os.path.exists(unix_path(maindir)) and os.listdir(unix_path(maindir))))

    def test_a_dll_shared_by_two_products_goes_with_the_last(self):
        # The first product makes the shared file's directory; removed last, it takes it along.
        before = self.snapshot()
        one = self.product("one", {"a.txt": b"a"}, shared=("common.dll",))
        first_key = self.key
        self.key = first_key + "b"
        self.addCleanup(reg_delete, r"HKLM\%s\%s" % (UNINSTALL, self.key))
        two = self.product("two", {"b.txt": b"b"}, shared=("common.dll",))
        dll = self.win("common", "common.dll")
        self.assertEqual(reg_query(SHARED, dll), "0x2")
        code, result = self.uninstall(two)
        self.assertEqual(code, EXIT_DONE, result["logText"])
        self.assertEqual(reg_query(SHARED, dll), "0x1")
        self.assertTrue(os.path.exists(unix_path(dll)))
        code, result = self.uninstall(one, key=first_key)
        self.assertEqual(code, EXIT_DONE, result["logText"])
        self.assertIsNone(reg_query(SHARED, dll))
        self.assertTrue(self.wait_gone(unix_path(one)) and self.wait_gone(unix_path(two)))
        self.assertEqual(self.snapshot()[0], before[0])

    def test_directories_two_products_share_go_with_the_last_in_either_order(self):
        # The first product makes the shared DLL's directory and one its plain files share; the
        # second only puts files there. Whichever goes first leaves them, the last takes them.
        left = r"HKLM\Software\Vask"
        for first_goes_first in (True, False):
            with self.subTest(first_goes_first=first_goes_first):
                before = self.snapshot()
                first_key, second_key = self.key + "a", self.key + "b"
                for key in (first_key, second_key):
                    self.addCleanup(reg_delete, r"HKLM\%s\%s" % (UNINSTALL, key))
                self.key = first_key
                one = self.product("one", {"a.txt": b"a"}, shared=("common.dll",), elsewhere=("one.txt",))
                self.key = second_key
                two = self.product("two", {"b.txt": b"b"}, shared=("common.dll",), elsewhere=("two.txt",))
                order = [(one, first_key), (two, second_key)]
                if not first_goes_first:
                    order.reverse()
                waits = "not empty: it goes with the last installation that uses it"
                kept = [{"path": self.win(d), "reason": waits} for d in ("elsewhere", "common")]
                for n, (maindir, key) in enumerate(order):
                    code, result = self.uninstall(maindir, key=key)
                    self.assertEqual((code, result["kept"]), (EXIT_DONE, kept if n == 0 and first_goes_first else []),
                                     result["logText"])
                self.assertTrue(self.wait_gone(unix_path(one)) and self.wait_gone(unix_path(two)))
                self.key = first_key[:-1]
                self.assertEqual(self.snapshot(), before)
                self.assertNotEqual(run_wine(["reg", "query", left]).returncode, 0, "the notes of directories left go too")

    def test_a_program_manager_group_goes_with_its_items_unless_it_holds_others(self):
        # Wine has no Program Manager: its shell serves PROGMAN, keeps a group as a folder of the
        # Start menu's programs and an item as a shortcut in it, and does not answer what a group
        # holds, so the folder tells. The engine makes them in the 95 personality.
        programs = glob.glob(unix_path("C:\\users") + "/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")[0]
        for n, (foreign, personality) in enumerate(((None, None), ("Other.lnk", "win95"))):
            with self.subTest(foreign=foreign, personality=personality):
                group = "Vask Removal %d-%d" % (os.getpid(), n)
                folder = os.path.join(programs, group)
                self.addCleanup(lambda folder=folder: os.path.isdir(folder) and shutil.rmtree(folder))
                extra = "\n".join(["set GROUP = %s" % quoted(group), "open-progman", 'progman-group "%GROUP%"',
                                    'progman-item "%MAINDIR%\\\\app.exe" "My App"',
                                    'progman-item "%MAINDIR%\\\\readme.txt" "Read Me"', "close-progman"])
                maindir = self.product("one", {"app.exe": b"app", "readme.txt": b"readme"}, extra=extra,
                                       personality="win95", directory="progman%d" % n)
                for _ in range(100):
                    if os.path.isdir(folder) and len(os.listdir(folder)) == 2:
                        break
                    time.sleep(0.1)
                self.assertEqual(sorted(os.listdir(folder)), ["My App.lnk", "Read Me.lnk"])
                if foreign:
                    with open(os.path.join(folder, foreign), "wb") as f:
                        f.write(b"another product's shortcut")
                code, result = self.uninstall(maindir, personality=personality)
                self.assertEqual(code, EXIT_DONE, result["logText"])
                if foreign:
                    self.assertEqual(result["kept"], [{"path": group, "reason": "the group holds other items"}])
                    self.assertEqual(os.listdir(folder), [foreign])
                else:
                    self.assertEqual(result["kept"], [])
                    self.assertFalse(os.path.exists(folder), (os.path.exists(folder) and os.listdir(folder)))
                self.assertTrue(self.wait_gone(unix_path(maindir)))

    def test_two_installations_in_one_directory_each_go_with_their_own_entry(self):
        before = self.snapshot()
        maindir = self.product("one", {"a.txt": b"a"}, directory="both")
        first_key = self.key
        self.key = first_key + "b"
        self.addCleanup(reg_delete, r"HKLM\%s\%s" % (UNINSTALL, self.key))
        self.product("two", {"b.txt": b"b"}, directory="both")
        code, result = self.uninstall(maindir, key=first_key)
        self.assertEqual(code, EXIT_DONE, result["logText"])
        # The log and the program stay for the other installation, which then removes the rest.
        self.assertEqual(sorted(f for f in os.listdir(unix_path(maindir)) if not f.endswith(".VST")),
                         ["INSTALL.LOG", "INSTALL.VSU", "UNINSTALL.EXE", "b.txt"])
        code, result = self.uninstall(maindir)
        self.assertEqual((code, result["kept"]), (EXIT_DONE, []), result["logText"])
        self.assertTrue(self.wait_gone(unix_path(maindir)))
        self.key = first_key
        self.assertEqual(self.snapshot()[0], before[0])

    def test_a_run_killed_after_lowering_a_count_does_not_lower_it_again(self):
        one = self.product("one", {"a.txt": b"a"}, shared=("common.dll",))
        first_key = self.key
        self.key = first_key + "b"
        self.addCleanup(reg_delete, r"HKLM\%s\%s" % (UNINSTALL, self.key))
        self.product("two", {"b.txt": b"b"}, shared=("common.dll",))
        dll = self.win("common", "common.dll")
        # The state a run of the first product's uninstaller leaves when it is killed right after
        # lowering the count: 1, and the step noted beside the log by the section's offset and the
        # record's index (the log holds whole records only, each starting with one of these words).
        reg_add(SHARED, dll, "1", kind="REG_DWORD")
        starts = (b"***", b"Made Dir:", b"File Copy:", b"RegDB Key:", b"User Rights:")
        lines = open(unix_path(one + r"\INSTALL.LOG"), "rb").read().split(b"\r\n")
        records = [l for l in lines if l.startswith(starts)]
        index = records.index(b"File Copy: " + dll.encode())
        with open(unix_path(one + r"\INSTALL.VSD"), "wb") as f:
            f.write(b"0 %d count\r\n" % index)
        code, result = self.uninstall(one, key=first_key)
        self.assertEqual(code, EXIT_DONE, result["logText"])
        self.assertEqual(reg_query(SHARED, dll), "0x1")
        self.assertTrue(os.path.exists(unix_path(dll)))
        self.assertFalse(os.path.exists(unix_path(one + r"\a.txt")))

    def test_the_95_and_nt4_personalities(self):
        for personality in ("win95", "nt40"):
            with self.subTest(personality):
                before = self.snapshot()
                maindir = self.product(personality, {"app.exe": b"app"})
                code, result = self.uninstall(maindir, personality=personality)
                self.assertEqual(code, EXIT_DONE, result["logText"])
                self.assertTrue(self.wait_gone(unix_path(maindir)))
                self.assertEqual(self.snapshot(), before)

    def test_a_user_scope_entry_acts_only_in_the_profile_and_its_directory(self):
        self.addCleanup(reg_delete, r"HKCU\%s\%s" % (UNINSTALL, self.key))
        maindir = self.product("one", {"app.exe": b"app"}, root="current-user", elsewhere=("outside.txt",))
        self.assertIsNotNone(reg_query(r"HKCU\%s\%s" % (UNINSTALL, self.key), "DisplayName"))
        code, result = self.uninstall(maindir)
        self.assertEqual(code, EXIT_DONE, result["logText"])
        outside = self.win("elsewhere", "outside.txt")
        self.assertEqual(result["kept"], [
            {"path": outside, "reason": "refused: outside the user's profile and the installation's directory"},
            {"path": self.win("elsewhere"), "reason": "refused: outside the user's profile and the installation's directory"}])
        self.assertTrue(os.path.exists(unix_path(outside)))
        self.assertTrue(self.wait_gone(unix_path(maindir)))
        self.assertIsNone(reg_query(r"HKCU\%s\%s" % (UNINSTALL, self.key), "DisplayName"))


class Refusals(UninstallCase):
    def test_a_raw_line_naming_another_file_is_left_alone(self):
        victim = self.win("victim.txt")
        with open(unix_path(victim), "wb") as f:
            f.write(b"not the installation's")
        maindir = self.product("one", {"app.exe": b"app"},
                               extra='log-text text="File Copy: %s\\r\\n"\n' % victim.replace("\\", "\\\\"))
        self.assertIn(("File Copy: " + victim).encode(), open(unix_path(maindir + r"\INSTALL.LOG"), "rb").read())
        code, result = self.uninstall(maindir)
        self.assertEqual(code, EXIT_DONE, result["logText"])
        self.assertTrue(os.path.exists(unix_path(victim)))
        self.assertIn("not written by an instruction of the installation", result["logText"])
        self.assertFalse(os.path.exists(unix_path(maindir + r"\app.exe")))

    def damaged(self, damage):
        """Installs, seals a side file, applies `damage` (maindir, log bytes, journal bytes), and
        returns the uninstaller's exit code and result, with the files checked unchanged."""
        maindir = self.product("one", {"app.exe": b"app"})
        log_path = unix_path(maindir + r"\INSTALL.LOG")
        log = open(log_path, "rb").read()
        journal = side_file(log)
        with open(unix_path(maindir + r"\INSTALL.VSU"), "wb") as f:
            f.write(journal)
        reg_add(r"HKLM\%s\%s" % (UNINSTALL, self.key), "VaskSeal", hashlib.sha256(journal).hexdigest())
        damage(maindir, log, journal)
        files_before = sorted(os.listdir(unix_path(maindir)))
        code, result = self.uninstall(maindir)
        self.assertEqual(sorted(os.listdir(unix_path(maindir))), files_before)
        self.assertEqual(reg_query(r"HKLM\%s\%s" % (UNINSTALL, self.key), "DisplayName"), "Widget one")
        return code, result

    def test_damaged_and_forged_installations_are_refused_whole(self):
        def inserted(maindir, log, journal):
            with open(unix_path(maindir + r"\INSTALL.LOG"), "wb") as f:
                f.write(log.replace(b"File Copy:", b"File Copy: " + self.win("victim.txt").encode() + b"\r\nFile Copy:", 1))

        def cut(maindir, log, journal):
            with open(unix_path(maindir + r"\INSTALL.LOG"), "wb") as f:
                f.write(log[:-10])

        def changed(maindir, log, journal):
            with open(unix_path(maindir + r"\INSTALL.VSU"), "wb") as f:
                f.write(journal[:-1] + bytes([journal[-1] ^ 1]))

        def deleted(maindir, log, journal):
            os.remove(unix_path(maindir + r"\INSTALL.VSU"))

        for damage, error in ((inserted, "a section of the log differs from its digest"),
                              (cut, "a section of the log is missing (the log was cut)"),
                              (changed, "the side file differs from its seal"),
                              (deleted, "the side file is missing")):
            with self.subTest(damage.__name__):
                code, result = self.damaged(damage)
                self.assertEqual(code, EXIT_FAILED, result["logText"])
                self.assertEqual((result["outcome"], result["exitCode"], result["error"]), ("failed", 1603, error))
                shutil.rmtree(self.root)
                os.makedirs(self.root)
                reg_delete(r"HKLM\%s\%s" % (UNINSTALL, self.key))

    def test_a_sealed_side_file_that_ties_the_log_lets_it_go(self):
        maindir = self.product("one", {"app.exe": b"app"})
        log = open(unix_path(maindir + r"\INSTALL.LOG"), "rb").read()
        journal = side_file(log)
        with open(unix_path(maindir + r"\INSTALL.VSU"), "wb") as f:
            f.write(journal)
        reg_add(r"HKLM\%s\%s" % (UNINSTALL, self.key), "VaskSeal", hashlib.sha256(journal).hexdigest())
        code, result = self.uninstall(maindir)
        self.assertEqual(code, EXIT_DONE, result["logText"])
        self.assertTrue(self.wait_gone(unix_path(maindir)))

    def test_no_entry_is_a_failure_with_its_result(self):
        maindir = self.product("one", {"app.exe": b"app"})
        code, result = self.uninstall(maindir, key="NoSuchEntry")
        self.assertEqual(code, EXIT_FAILED)
        self.assertEqual((result["outcome"], result["error"]), ("failed", "there is no entry NoSuchEntry"))
        self.assertTrue(os.path.exists(unix_path(maindir + r"\app.exe")))


class Attended(UninstallCase):
    """The entry's UninstallString as a user starts it from Add/Remove Programs: one question,
    a progress window, and at the end what was kept; the caller gets the final exit code."""
    YES, NO, OK = 6, 7, 1

    def test_asks_once_shows_progress_and_what_it_kept(self):
        maindir = self.product("one", {"app.exe": b"app", "notes.txt": b"notes"})
        with open(unix_path(maindir + r"\notes.txt"), "wb") as f:
            f.write(b"the user's own notes")
        code, dialogs, result = self.attended(maindir, [self.YES, self.OK])
        self.assertEqual(code, 0, result["logText"])
        self.assertEqual([(d["title"], d["texts"][-1]) for d in dialogs], [
            ("Uninstall", "Remove Widget one and all of its parts?"),
            ("Uninstall", "Widget one was removed.\n\nThese were left in place:\n%s\\notes.txt: changed since it was "
                          "installed\n" % maindir)])
        # The progress window stays under the closing message with its last line.
        self.assertEqual([(w["title"], w["texts"]) for w in dialogs[1]["others"]],
                         [("Removing Widget one", ["Finished: 1 kept, 0 failed"])])
        # Ended means done: the entry and the files are gone when the caller gets the code, and
        # the program's own file follows within seconds (a bound, not a measure).
        self.assertIsNone(reg_query(r"HKLM\%s\%s" % (UNINSTALL, self.key), "DisplayName"))
        self.assertFalse(os.path.exists(unix_path(maindir + r"\app.exe")))
        self.assertTrue(self.wait_gone(unix_path(maindir + r"\UNINSTALL.EXE")))
        self.assertEqual(os.listdir(unix_path(maindir)), ["notes.txt"])

    def test_no_at_the_question_is_declined_with_nothing_removed(self):
        maindir = self.product("one", {"app.exe": b"app"})
        files = sorted(os.listdir(unix_path(maindir)))
        # No, and a question closed without an answer (Cancel posted to it).
        for answers in ([self.NO], []):
            with self.subTest(answers=answers):
                code, dialogs, result = self.attended(maindir, answers)
                self.assertEqual(code, 1602, result["logText"])
                self.assertEqual(len(dialogs), 1)
                self.assertEqual((result["outcome"], result["exitCode"], result["kept"], result["failed"]),
                                 ("cancelled", 1602, [], []))
                self.assertEqual(sorted(os.listdir(unix_path(maindir))), files)
                self.assertEqual(reg_query(r"HKLM\%s\%s" % (UNINSTALL, self.key), "DisplayName"), "Widget one")

    def test_a_file_held_open_gives_the_caller_3010_and_a_restart_question(self):
        # The restart question (answered No) comes only without /NORESTART.
        for n, (switches, answers) in enumerate((((), [self.YES, self.OK, self.NO]), (("/NORESTART",), [self.YES, self.OK]))):
            with self.subTest(switches=switches):
                maindir = self.product("one", {"app.exe": b"app"}, directory="held%d" % n)
                release = self.hold(unix_path(maindir + r"\app.exe"))
                code, dialogs, result = self.attended(maindir, answers, *switches)
                open(release, "w").close()
                self.assertEqual(code, 3010, result["logText"])
                self.assertEqual([d["texts"][-1] for d in dialogs][2:],
                                 ["Some files are removed when Windows restarts. Restart now?"] if not switches else [])
                self.assertEqual(len(dialogs), len(answers))
                self.assertEqual(result["queuedForRestart"], [maindir + r"\app.exe"])
                self.assertIsNone(reg_query(r"HKLM\%s\%s" % (UNINSTALL, self.key), "DisplayName"))
                self.assertTrue(self.wait_gone(unix_path(maindir + r"\UNINSTALL.EXE")))
