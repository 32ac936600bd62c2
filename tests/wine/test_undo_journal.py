"""The undo journal beside the installation log, checked from outside with the format library's
reader (vask-journal-read): a run over previous files, a shared count, registry values and INI
entries that the log cannot hold (values over 1,022 bytes, binary data over 127 bytes, INI values
over 511 characters, empty values), and new ones, leaves INSTALL.VSU beside INSTALL.LOG with the
previous data whole, tied to the run's part of the log and sealed in the uninstall entry; the log
stays what it is; a run killed half-way leaves a readable journal beside its temporary log whose
last entry names the change it was about to make; the setup program's exports name the log."""
import glob
import hashlib
import json
import os
import re
import signal
import subprocess
import zlib

from resource_ids import IDC_BOX_TEXT
from test_install_faults import host_processes, wait_for
from test_install_file import BOX, Held, InstallCase
from vaskwine import OUTCOME_SUCCESS, control, native_build, reg_delete, reg_query, run_wine, unix_path, windows_path
from vaskwine import without_user_rights

HKCU = 0x80000001
HKLM = 0x80000002
REG_SZ, REG_BINARY, REG_DWORD = 1, 3, 4
UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"
SHARED = r"Software\Microsoft\Windows\CurrentVersion\SharedDLLs"


def read_journal(path):
    out = subprocess.run([os.path.join(native_build(), "tests", "imagegen", "vask-journal-read"), path],
                         check=True, capture_output=True).stdout
    return json.loads(out)


def latin1(text):
    return text.encode("latin-1")


class JournalCase(InstallCase):
    def setUp(self):
        super().setUp()
        self.tag = "VaskJournal" + os.path.basename(self.work).replace("-", "")
        self.key = "Software\\" + self.tag
        self.entry = UNINSTALL + "\\" + self.tag
        for key in ("HKCU\\" + self.key, "HKCU\\" + self.entry):
            self.addCleanup(reg_delete, key)

    def import_registry(self, lines):
        reg = self.path("before.reg")
        with open(reg, "w", newline="\r\n") as f:
            f.write("REGEDIT4\n\n" + "\n".join(lines) + "\n")
        run_wine(["reg", "import", windows_path(reg)], check=True)

    def temp_dir(self):
        run = self.run_script('message title="t" text="%TEMP%"', header="no-log", answers=BOX + "press 1\n")
        return unix_path(control(run.dialogs[0], IDC_BOX_TEXT)["text"])


class WholeRun(JournalCase):
    LONG = "L" * 1500       # over what the log holds of a previous registry value
    BINARY = bytes(range(200))  # over the 127 bytes it holds of binary data
    INI_LONG = "i" * 600   # over the 511 characters of an INI value

    def test_previous_data_whole_tied_to_the_log_and_sealed(self):
        self.existing("app/b.txt", b"old b")
        self.existing("app.ini", ("[S]\r\nLong=%s\r\nEmpty=\r\n[Gone]\r\na=1\r\nb=2\r\n" % self.INI_LONG).encode())
        self.import_registry([
            "[HKEY_CURRENT_USER\\%s]" % self.key,
            '"Long"="%s"' % self.LONG,
            '"Blob"=hex:' + ",".join("%02x" % b for b in self.BINARY),
            '"Empty"=""',
            "[HKEY_CURRENT_USER\\%s\\Old]" % self.key, '"x"="1"',
            "[HKEY_CURRENT_USER\\%s]" % UNINSTALL])
        shared_value = self.dest_win + "\\app\\s.dll"
        self.addCleanup(reg_delete, "HKLM\\" + SHARED, shared_value)
        reg = "registry root=current-user valueType=%s key='%s' valueName=\"%s\" data=\"%s\""
        body = "\n".join([
            'install "%s" to "%%DEST%%\\\\app\\\\a.txt"' % self.payload("a.txt", b"new a"),
            'install "%s" to "%%DEST%%\\\\app\\\\b.txt"' % self.payload("b.txt", b"new b"),
            'install "%s" to "%%DEST%%\\\\app\\\\s.dll" shared' % self.payload("s.dll", b"shared"),
            reg % ("string", self.key, "Long", "short now"),
            reg % ("binary", self.key, "Blob", "01 02"),
            reg % ("string", self.key, "Empty", "filled"),
            reg % ("number", self.key + "\\New\\Deeper", "Fresh", "7"),
            "registry root=current-user|delete key='%s\\Old'" % self.key,
            'ini file="%DEST%\\\\app.ini" section="S" entries="Long=short\\r\\nEmpty=e\\r\\nFresh=f"',
            'ini file="%DEST%\\\\app.ini" section="Gone" entries=""',
            'ini file="%DEST%\\\\new.ini" section="N" entries="K=v"',
            reg % ("string", self.entry, "UninstallString", "remove"),
        ])
        run = self.run_script(body)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        log_file = os.path.join(self.dest, "app", "INSTALL.LOG")
        self.assertEqual(run.log_path.lower(), windows_path(log_file).lower())

        journal = read_journal(os.path.join(self.dest, "app", "INSTALL.VSU"))
        self.assertEqual(journal["ending"], "whole", journal)
        [section] = journal["sections"]
        entries = section["entries"]
        kinds = [e["kind"] for e in entries]
        self.assertEqual(kinds, ["FileBefore", "FileAfter"] * 3 + ["SharedCount", "RegistryValue"]
                         + ["RegistryValue"] * 4 + ["RegistryKeyRemoved"] + ["IniValue"] * 3
                         + ["IniSection", "IniValue", "RegistryValue"])
        a = self.dest_win + "\\app\\a.txt"
        files = [(e["kind"], e["path"].lower(), e["state"]["exists"], e["state"]["size"]) for e in entries
                 if e["kind"].startswith("File")]
        self.assertEqual(files, [("FileBefore", a.lower(), False, 0), ("FileAfter", a.lower(), True, 5),
                                 ("FileBefore", a.lower()[:-5] + "b.txt", True, 5),
                                 ("FileAfter", a.lower()[:-5] + "b.txt", True, 5),
                                 ("FileBefore", shared_value.lower(), False, 0),
                                 ("FileAfter", shared_value.lower(), True, 6)])
        old_b = [e for e in entries if e["kind"] == "FileBefore"][1]["state"]
        self.assertEqual(old_b["crc32"], zlib.crc32(b"old b"))
        # An installed file's CRC is the one of the bytes the host's reader wrote, which are the file's.
        for e in entries:
            if e["kind"] == "FileAfter":
                with open(unix_path(e["path"]), "rb") as f:
                    self.assertEqual(e["state"]["crc32"], zlib.crc32(f.read()), e["path"])
        [count] = [e for e in entries if e["kind"] == "SharedCount"]
        self.assertEqual((count["path"].lower(), count["existed"], count["before"], count["after"]),
                         (shared_value.lower(), False, 0, 1))

        values = {(e["root"], e["key"], e["name"]): e for e in entries if e["kind"] == "RegistryValue"}
        cases = [
            # name, key, existed, type, previous data, key created
            ("Long", self.key, True, REG_SZ, latin1(self.LONG) + b"\0", ""),
            ("Blob", self.key, True, REG_BINARY, self.BINARY, ""),
            ("Empty", self.key, True, REG_SZ, b"\0", ""),
            ("Fresh", self.key + "\\New\\Deeper", False, 0, b"", self.key + "\\New"),
            ("UninstallString", self.entry, False, 0, b"", self.entry),
        ]
        for name, key, existed, kind, data, created in cases:
            with self.subTest(value=name):
                e = values[(HKCU, key, name)]
                self.assertEqual((e["existed"], e["type"], bytes.fromhex(e["data"]), e["createdKey"]),
                                 (existed, kind, data, created))
        [removed] = [e for e in entries if e["kind"] == "RegistryKeyRemoved"]
        self.assertEqual((removed["root"], removed["key"], removed["existed"]), (HKCU, self.key + "\\Old", True))

        ini = {(e["file"].lower().rsplit("\\", 1)[1], e["section"], e["item"]): e for e in entries
               if e["kind"] == "IniValue"}
        cases = [
            # file, item, file existed, section existed, item existed, previous value
            ("app.ini", "Long", True, True, True, self.INI_LONG),
            ("app.ini", "Empty", True, True, True, ""),
            ("app.ini", "Fresh", True, True, False, ""),
            ("new.ini", "K", False, False, False, ""),
        ]
        for name, item, file_existed, section_existed, existed, value in cases:
            with self.subTest(ini=item):
                e = ini[(name, "N" if name == "new.ini" else "S", item)]
                self.assertEqual((e["fileExisted"], e["sectionExisted"], e["existed"], e["value"]),
                                 (file_existed, section_existed, existed, value))
        [gone] = [e for e in entries if e["kind"] == "IniSection"]
        self.assertEqual((gone["section"], gone["existed"], gone["content"]), ("Gone", True, "a=1\0b=2\0"))

        # The tie names the run's part of the log, byte for byte; the seal is the side file's.
        with open(log_file, "rb") as f:
            log = f.read()
        tie = section["tie"]
        self.assertEqual((tie["offset"], tie["length"]), (0, len(log)))
        self.assertEqual(tie["sha256"], hashlib.sha256(log).hexdigest())
        with open(os.path.join(self.dest, "app", "INSTALL.VSU"), "rb") as f:
            self.assertEqual(journal["seal"], hashlib.sha256(f.read()).hexdigest())
        self.assertEqual(reg_query("HKCU\\" + self.entry, "VaskSeal"), journal["seal"])

        # The log holds what it holds without the journal: the records of these changes alone.
        records = without_user_rights(log[log.index(b"Source: "):].split(b"\r\n", 1)[1]).decode("latin-1")
        app = self.dest_win + "\\app"
        rk = "RegDB Key: %s\r\nRegDB Val: %s\r\nRegDB Name: %s\r\n%sRegDB Root: 1\r\n%s"
        expected = ("File Copy: %s\\a.txt\r\nFile Overwrite: %s\\b.txt\r\nFile Copy: %s\\s.dll\r\n" % (app, app, app)
                    + rk % (self.key, "short now", "Long", "", "")
                    + rk % (self.key, "\x01\x02", "Blob", "RegDB Type: 4\r\n",
                            "RegDB Old: %s\r\n" % self.BINARY[:127].hex().upper())
                    + rk % (self.key, "filled", "Empty", "", "")
                    + rk % (self.key + "\\New\\Deeper", "7", "Fresh", "", "")
                    + "Remove Key: %s\\Old\r\n" % self.key
                    + "INI File: %s\\app.ini\r\nINI Sect: S\r\nINI Item: Long\r\nINI Val: short\r\nINI Old: %s\r\n"
                    % (self.dest_win, self.INI_LONG[:511])
                    + "INI File: %s\\app.ini\r\nINI Sect: S\r\nINI Item: Empty\r\nINI Val: e\r\n" % self.dest_win
                    + "INI File: %s\\app.ini\r\nINI Sect: S\r\nINI Item: Fresh\r\nINI Val: f\r\n" % self.dest_win
                    + "INI New: Created INI\r\n"
                    + "INI File: %s\\new.ini\r\nINI Sect: N\r\nINI Item: K\r\nINI Val: v\r\n" % self.dest_win
                    + rk % (self.entry, "remove", "UninstallString", "", ""))
        self.assertEqual(records, expected)


class KilledRun(JournalCase):
    def test_the_journal_of_a_killed_run_names_the_change_it_was_making(self):
        temp = self.temp_dir()
        before = set(glob.glob(os.path.join(temp, "*.VSU")))
        target = self.existing("x.dll", b"old")
        Held(self, target)
        body = ("registry root=current-user valueType=string key='%s' valueName=\"V\" data=\"new\"\n"
                'install "%s" to "%%DEST%%\\\\x.dll"' % (self.key, self.payload("x.dll", b"new")))
        script = 'language en "English"\nset DEST = "%s"\n%s\nexit\n' % (self.dest_win.replace("\\", "\\\\"), body)
        job = self.start_host(self.compile(script), archive=self.path("script.arc"), idle_cancel=60000, timeout=120)

        def journal_at_the_file():
            for path in set(glob.glob(os.path.join(temp, "*.VSU"))) - before:
                j = read_journal(path)
                entries = j["sections"][0]["entries"] if j["sections"] else []
                if entries and entries[-1]["kind"] == "FileAfter":
                    return path
            return None
        path = wait_for(journal_at_the_file, "the journal to reach the file in use")
        # The question about the file in use is up: the change is not made yet.
        for pid in wait_for(lambda: host_processes(os.path.basename(self.work)), "the test host's process"):
            os.kill(pid, signal.SIGKILL)
        job.wait()
        self.addCleanup(os.remove, path)
        journal = read_journal(path)
        self.assertIn(journal["ending"], ("whole", "cut"), journal)
        [section] = journal["sections"]
        self.assertIsNone(section["tie"])
        kinds = [e["kind"] for e in section["entries"]]
        self.assertEqual(kinds, ["RegistryValue", "FileBefore", "FileAfter"])
        before_file, after_file = section["entries"][1:]
        self.assertEqual(before_file["path"].lower(), (self.dest_win + "\\x.dll").lower())
        self.assertEqual((before_file["state"]["exists"], before_file["state"]["size"]), (True, 3))
        self.assertEqual(after_file["state"]["size"], 3)
        self.assertEqual(self.read("x.dll"), b"old")
        # Its temporary log is beside it, under the same name.
        self.assertTrue(glob.glob(re.sub(r"\.VSU$", ".*", path)))


class Sections(JournalCase):
    def test_each_run_appends_its_section_tied_to_its_part_of_the_log(self):
        log_file = self.path("INSTALL.LOG")
        with open(log_file, "wb") as f:
            f.write(b"EARLIER TEXT\r\n")  # another's, before the runs: the ties count it
        header = 'log-file "%s"' % windows_path(log_file).replace("\\", "\\\\")
        for text in ("first", "second"):
            run = self.run_script('log-text text="%s\\r\\n"' % text, header=header)
            self.assertEqual(run.log_path.lower(), windows_path(log_file).lower())
        with open(log_file, "rb") as f:
            log = f.read()
        journal = read_journal(self.path("INSTALL.VSU"))
        self.assertEqual(journal["ending"], "whole", journal)
        ties = [s["tie"] for s in journal["sections"]]
        self.assertEqual(len(ties), 2)
        self.assertEqual(ties[0]["offset"], len(b"EARLIER TEXT\r\n"))
        self.assertEqual(ties[1]["offset"], ties[0]["offset"] + ties[0]["length"])
        self.assertEqual(ties[1]["offset"] + ties[1]["length"], len(log))
        for tie, text in zip(ties, (b"first\r\n", b"second\r\n")):
            part = log[tie["offset"]:tie["offset"] + tie["length"]]
            self.assertIn(text, part)
            self.assertEqual(tie["sha256"], hashlib.sha256(part).hexdigest())

    def test_a_log_kept_undelivered_keeps_its_journal_beside_it(self):
        with open(self.path("BLOCKED"), "wb") as f:
            f.write(b"a file where the log's directory would be")
        final = windows_path(self.path("BLOCKED")) + "\\INSTALL.LOG"
        run = self.run_script("registry root=current-user valueType=string key='%s' valueName=\"V\" data=\"x\""
                              % self.key, header='log-file "%s"' % final.replace("\\", "\\\\"))
        kept = unix_path(run.log_path)
        self.assertTrue(re.fullmatch(r"NPG.*\.tmp", os.path.basename(kept), re.I), run.describe())
        side = re.sub(r"\.tmp$", ".VSU", kept, flags=re.I)
        self.addCleanup(lambda: [os.remove(p) for p in (kept, side) if os.path.exists(p)])
        self.assertIn("it is kept as", run.failure_reason)
        [section] = read_journal(side)["sections"]
        self.assertIsNone(section["tie"])
        self.assertEqual([(e["kind"], e["name"]) for e in section["entries"]], [("RegistryValue", "V")])
