"""System information, the system and file checks, the file searches and the disk space check,
run through real scripts under Wine and checked from outside: the values the scripts store (shown
in message boxes), the files left in the prefix, and the box texts and results of the disk space
question."""
import os
import re
import shutil
import struct
import subprocess
import time
import unittest

from resource_ids import IDC_BOX_FIRST, IDC_BOX_SECOND, IDC_BOX_TEXT
from vaskwine import (OUTCOME_FAILED, OUTCOME_SUCCESS, WineTestCase, control, reg_add, reg_delete, run_wine,
                      unix_path, windows_path)

PERSONALITIES = (None, "win95", "nt40")


def q(text):
    """A vaskc double-quoted string of `text`."""
    out = []
    for ch in text:
        out.append({"\\": "\\\\", '"': '\\"', "\r": "\\r", "\n": "\\n", "\t": "\\t", "\x7f": "\\x7F"}.get(ch, ch))
    return '"' + "".join(out) + '"'


def texts(run):
    return [control(d, IDC_BOX_TEXT)["text"] for d in run.dialogs]


def shown(run):
    """{title: text} of the message boxes the script showed."""
    return {d["title"]: control(d, IDC_BOX_TEXT)["text"] for d in run.dialogs}


class ChecksCase(WineTestCase):
    def setUp(self):
        super().setUp()
        self.wwork = windows_path(self.work)

    def script(self, body):
        return 'language en "English"\nset D = %s\n%s\nexit\n' % (q(self.wwork), body)

    def run_script(self, body, answers="press 1\n" * 80, **kwargs):
        run = self.run_host(self.compile(self.script(body)), answers=answers, **kwargs)
        self.assertRanCleanly(run)
        return run

    def values(self, body, names, **kwargs):
        """Runs `body`, then shows every variable of `names`; returns {name: value}."""
        show = "".join('message title="%s" text="[%%%s%%]"\n' % (n, n) for n in names)
        run = self.run_script(body + "\n" + show, **kwargs)
        got = shown(run)
        return {n: got[n][1:-1] for n in names if n in got}


def fixed_file_version(path):
    """(ms, ls) of the first VS_FIXEDFILEINFO in a file, or None."""
    with open(path, "rb") as f:
        data = f.read()
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    ms, ls = struct.unpack_from("<II", data, at + 8)
    return ms, ls


def mount_tmpfs(case, size, options=""):
    """A tmpfs of `size` ("256k", "3T") in the work directory, mapped as a drive letter of the
    worker's prefix: (its Unix path, the letter). Root only; skipped elsewhere."""
    if os.geteuid() != 0:
        raise unittest.SkipTest("a tmpfs needs root")
    mount = case.path("disk-" + size)
    os.makedirs(mount)
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s,mode=0777%s" % (size, options), "vask-" + size, mount],
                       capture_output=True)
    if r.returncode != 0:
        raise unittest.SkipTest("tmpfs: " + r.stderr.decode(errors="replace").strip())
    case.addCleanup(lambda: subprocess.run(["umount", "-l", mount], capture_output=True))
    return mount, map_drive(case, mount)


def map_drive(case, target):
    devices = os.path.join(case.prefix, "dosdevices")
    letter = next(c for c in "qrstuvwxy" if not os.path.lexists(os.path.join(devices, c + ":")))
    os.symlink(target, os.path.join(devices, letter + ":"))
    case.addCleanup(os.remove, os.path.join(devices, letter + ":"))
    return letter.upper()


class SystemInformation(ChecksCase):
    ITEMS = range(0, 20)

    def item_values(self, argument, personality=None, items=ITEMS):
        # Every variable holds a value first: an item that gives nothing must empty it.
        body = "".join('set V%d = "old"\nsysinfo item=%d variable="V%d" argument=%s\n' % (i, i, i, q(argument))
                       for i in items)
        got = self.values(body, ["V%d" % i for i in items], personality=personality)
        return {int(k[1:]): v for k, v in got.items()}

    def test_items_per_personality(self):
        f = self.path("f.txt")
        with open(f, "wb") as out:
            out.write(b"12345")
        stamp = time.mktime((2021, 3, 2, 9, 5, 4, 0, 0, -1))
        os.utime(f, (stamp, stamp))
        versions = {None: ("6.1.7601", "29.177", "1"), "win95": ("4.0.950", "192.0", "0"),
                    "nt40": ("4.0.1381", "5.101", "6a")}
        with open("/proc/meminfo") as m:
            total_kb = int(re.search(r"MemTotal:\s+(\d+)", m.read()).group(1))
        for personality in PERSONALITIES:
            with self.subTest(personality=personality):
                before = time.time()
                v = self.item_values(windows_path(f), personality)
                version, high_word, service_pack = versions[personality]
                self.assertRegex(v[0], r"^\d\d/\d\d/\d\d \d{1,2}:\d\d:\d\d$")
                month, day, year = (int(x) for x in v[0].split()[0].split("/"))
                self.assertEqual((month, day, year), time.localtime(before)[1:3] + (time.localtime(before)[0] % 100,))
                self.assertEqual(v[1], version)
                self.assertEqual(v[2], high_word)
                # Wine reports the machine's memory (within what the process can address on 95).
                self.assertTrue(v[3].isdigit() and 0 < int(v[3]) <= total_kb + 1024, v[3])
                self.assertEqual(v[4], "03/02/21 9:05:04")
                self.assertEqual(v[5], "")  # a text file has no version resource
                self.assertEqual(v[8], "H")
                self.assertEqual((v[9], v[10], v[11]), ("", "", ""))  # no network drive, no CD-ROM, item 11
                self.assertEqual(v[12], windows_path(f))
                self.assertEqual(v[13].lower(), ("c:\\vask\\bin\\vasktesthost%s.exe"
                                                 % ("-" + personality if personality else "")).lower())
                self.assertEqual(v[14], "5")
                self.assertRegex(v[15], r"^[0-9a-f]{4}-[0-9a-f]{4}$")
                self.assertEqual(v[18], service_pack)
                self.assertEqual(v[19], "")  # past the last item

    def test_files_volumes_and_owner(self):
        # A 5 GB sparse file; the version of a library of the prefix, read back from its bytes;
        # the volume serial and label Wine keeps for drive C:; the registered owner on NT.
        big = self.path("big.bin")
        with open(big, "wb") as out:
            out.truncate(5 * 10 ** 9)
        library = os.path.join(self.prefix, "drive_c", "windows", "system32", "kernel32.dll")
        ms, ls = fixed_file_version(library)
        drive_c = os.path.join(self.prefix, "drive_c")
        for name, text in ((".windows-serial", "1a2b3c4d\n"), (".windows-label", "VASKDISK\n")):
            p = os.path.join(drive_c, name)
            if os.path.exists(p):
                shutil.copy2(p, p + ".kept")
                self.addCleanup(shutil.move, p + ".kept", p)
            else:
                self.addCleanup(os.remove, p)
            with open(p, "w") as out:
                out.write(text)
        key = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"
        reg_add(key, "RegisteredOwner", "Vask Owner")
        reg_add(key, "RegisteredOrganization", "Vask Org")
        self.addCleanup(reg_delete, key, "RegisteredOrganization")
        self.addCleanup(reg_delete, key, "RegisteredOwner")
        self.assertEqual(self.item_values(windows_path(big), items=[14])[14], "5000000000")
        self.assertEqual(self.item_values("C:\\windows\\system32\\kernel32.dll", items=[5])[5],
                         "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF))
        for personality, owner, organization in ((None, "Vask Owner", "Vask Org"), ("nt40", "Vask Owner", "Vask Org"),
                                                 ("win95", "", "")):  # the 95 family asks its user module
            with self.subTest(personality=personality):
                v = self.item_values("c:\\x", personality, items=[6, 7, 15, 16])
                self.assertEqual((v[6], v[7]), (owner, organization))
                self.assertEqual((v[15], v[16]), ("1a2b-3c4d", "VASKDISK"))

    def test_missing_things_leave_the_variable_empty(self):
        long = "C:\\" + "d" * 252
        v = self.item_values(self.wwork + "\\absent.txt", items=[4, 5, 14])
        self.assertEqual(v, {4: "", 5: "", 14: ""})
        # A drive that does not exist: no type, serial or label.
        v = self.item_values("J:\\x", items=[8, 15, 16])
        self.assertEqual(v, {8: "", 15: "", 16: ""})
        # The network form of a long path stays within the variable.
        self.assertEqual(self.item_values(long, items=[12])[12], long[:255])


