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
        # The serial and label of drive C: as Wine's own `vol` reports them (a letter mapped while
        # the worker's server runs has no volume information under Wine).
        letter = "C"
        r = run_wine(["cmd", "/c", "vol", letter + ":"])
        vol = r.stdout.decode(errors="replace")
        serial = re.search(r"Serial Number is ([0-9A-Fa-f]{4}-[0-9A-Fa-f]{4})", vol)
        self.assertTrue(serial, (vol, r.returncode, r.stderr))
        serial = serial.group(1).lower()
        label = re.search(r"drive \w+ is (.*?)\r?$", vol, re.M)
        label = label.group(1).strip() if label else ""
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
                v = self.item_values("%s:\\x" % letter.lower(), personality, items=[6, 7, 15, 16])
                self.assertEqual((v[6], v[7]), (owner, organization))
                self.assertEqual((v[15], v[16]), (serial, label))

    def test_missing_things_leave_the_variable_empty(self):
        long = "C:\\" + "d" * 252
        v = self.item_values(self.wwork + "\\absent.txt", items=[4, 5, 14])
        self.assertEqual(v, {4: "", 5: "", 14: ""})
        # A drive that does not exist: no type, serial or label.
        v = self.item_values("J:\\x", items=[8, 15, 16])
        self.assertEqual(v, {8: "", 15: "", 16: ""})
        # The network form of a long path stays within the variable.
        self.assertEqual(self.item_values(long, items=[12])[12], long[:255])


class SystemChecks(ChecksCase):
    def answers_of(self, body, personality=None, **kwargs):
        return self.values(body, ["R"], personality=personality, **kwargs).get("R")

    def test_f12_per_personality(self):
        # (test number, {personality: answer}); 32 is bit 5: true when the property holds.
        cases = [
            (32, {None: "1", "win95": "0", "nt40": "1"}),
            (0, {None: "0", "win95": "1", "nt40": "0"}),
            (32 + 25, {None: "0", "win95": "1", "nt40": "0"}),
            (32 + 27, {None: "1", "win95": "1", "nt40": "1"}),
            (48, {None: "1", "win95": "1", "nt40": "1"}),  # 4 MB of memory
            (32 + 24, {None: "1", "win95": "1", "nt40": "1"}),
            (42, {None: "1", "win95": "1", "nt40": "1"}),
            (32 + 5, {None: "0", "win95": "0", "nt40": "0"}),
            (32 + 31, {None: "1", "win95": "1", "nt40": "1"}),  # the test bed runs as an administrator
        ]
        body = "".join('set R%d = "0"\nif call f12 "%d"\nset R%d = "1"\nend\n' % (n, n, n) for n, _ in cases)
        for personality in PERSONALITIES:
            with self.subTest(personality=personality):
                got = self.values(body, ["R%d" % n for n, _ in cases], personality=personality)
                self.assertEqual(got, {"R%d" % n: a[personality] for n, a in cases})

    def test_f12_message(self):
        run = self.run_script('if call f12 "42" "always shown" "Check"\nend\nif call f12 "10" "never" "No"\nend')
        self.assertEqual(shown(run), {"Check": "always shown"})

    def test_f19(self):
        os.makedirs(self.path("dir"))
        with open(self.path("file.txt"), "wb") as f:
            f.write(b"x")
        cases = [
            # test number, path, answer
            (0, "%D%\\file.txt", "1"), (0, "%D%\\dir", "1"), (0, "%D%\\absent", "0"),
            (1, "%D%\\absent", "1"), (1, "%D%\\file.txt", "0"),
            (64, "%D%\\file.txt", "1"), (64, "%D%\\dir", "0"),
            (65, "%D%\\dir", "1"), (65, "%D%\\file.txt", "0"), (65, "%D%\\absent", "0"),
            (128, "%D%\\dir", "0"), (128, "%D%\\absent", "1"),
            (129, "kernel32.dll", "1"), (129, "vasknone.dll", "0"),
            (192, "%D%\\file.txt", "0"), (6, "%D%\\file.txt", "1"),
        ]
        body = "".join('set R%d = "0"\nif call f19 "%d" %s\nset R%d = "1"\nend\n' % (i, n, q(p), i)
                       for i, (n, p, _) in enumerate(cases))
        for personality in PERSONALITIES:
            with self.subTest(personality=personality):
                got = self.values(body, ["R%d" % i for i in range(len(cases))], personality=personality)
                self.assertEqual(got, {"R%d" % i: a for i, (_, _, a) in enumerate(cases)})
                self.assertEqual(os.listdir(self.path("dir")), [], "no probe is left")

    def test_f19_probe_never_touches_a_users_file(self):
        os.makedirs(self.path("dir"))
        user = self.path("dir/NPVQINST.%$D")
        with open(user, "wb") as f:
            f.write(b"the user's")
        self.assertEqual(self.answers_of('set R = "0"\nif call f19 "128" "%D%\\\\dir"\nset R = "1"\nend'), "0")
        self.assertEqual(os.listdir(self.path("dir")), ["NPVQINST.%$D"])
        with open(user, "rb") as f:
            self.assertEqual(f.read(), b"the user's")

    def test_f19_read_only_directory(self):
        mount, letter = mount_tmpfs(self, "64k", ",ro")
        self.assertEqual(self.answers_of('set R = "0"\nif call f19 "128" "%s:\\\\"\nset R = "1"\nend' % letter), "1")

    def test_f19_message_and_cancel(self):
        run = self.run_script('if call f19 "1" "%D%\\\\absent" "It is missing" "Check"\nend')
        self.assertEqual(shown(run), {"Check": "It is missing"})
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)
        # Cancelling the message (and leaving when asked) ends the installation.
        run = self.run_host(self.compile(self.script(
            'if call f19 "1" "%D%\\\\absent" "It is missing" "Check"\nend\nmessage title="after" text="x"')),
            answers='"Check" press 2\npress 1\npress 1\npress 1\n')
        self.assertRanCleanly(run)
        self.assertNotIn("after", [d["title"] for d in run.dialogs])
        self.assertNotEqual(run.outcome, OUTCOME_SUCCESS)


class TreeCase(ChecksCase):
    def setUp(self):
        super().setUp()
        # tree/TOP.INI, tree/a/ONE.INI, tree/a/b/TWO.INI, tree/a/up -> tree (a link back up)
        self.tree = self.path("tree")
        os.makedirs(os.path.join(self.tree, "a", "b"))
        for rel in ("TOP.INI", "a/ONE.INI", "a/b/TWO.INI"):
            with open(os.path.join(self.tree, rel), "wb") as f:
                f.write(b"x")
        os.symlink(self.tree, os.path.join(self.tree, "a", "up"))
        # The Unix root (Z:) is no drive to search.
        devices = os.path.join(self.prefix, "dosdevices")
        z = os.path.join(devices, "z:")
        if os.path.lexists(z):
            target = os.readlink(z)
            os.remove(z)
            self.addCleanup(os.symlink, target, z)
        self.letter = map_drive(self, self.tree)



class FileSearches(TreeCase):
    def found(self, calls):
        names = ["V%d" % i for i in range(len(calls))]
        body = "".join('set V%d = "old"\n%s\n' % (i, c.replace("VAR", "V%d" % i)) for i, c in enumerate(calls))
        got = self.values(body, names, timeout=120)
        return [got[n] for n in names]

    def test_f13_depth_and_drive_types(self):
        L = self.letter
        got = self.found([
            'call f13 "17" "VAR" "TOP.INI" "none"',   # directory part, depth limit 2
            'call f13 "17" "VAR" "ONE.INI" "none"',
            'call f13 "17" "VAR" "TWO.INI" "none"',
            'call f13 "16" "VAR" "one.ini" "none"',   # the whole path, without case
            'call f13 "2" "VAR" "TOP.INI" "none"',    # network drives only: there are none
            'call f13 "12" "VAR" "NOTHERE.INI" "%D%"',  # the default, unprocessed
        ])
        self.assertEqual(got, ["%s:" % L, "%s:\\a" % L, "none", "%s:\\a\\ONE.INI" % L, "none", self.wwork])

    def test_f13_link_back_up_ends(self):
        # No depth limit: the walk of every fixed drive passes the link without following it.
        start = time.monotonic()
        got = self.found(['call f13 "0" "VAR" "NOWHERE.XYZ" "none"', 'call f13 "0" "VAR" "TWO.INI" "none"'])
        self.assertEqual(got[0], "none")
        self.assertTrue(got[1].lower().endswith("\\a\\b\\two.ini"), got[1])
        self.assertNotIn("\\up\\", got[1].lower())
        self.assertLess(time.monotonic() - start, 110)

    def test_f22(self):
        d = self.wwork + "\\tree"
        got = self.found([
            'call f22 "0" "VAR" "ONE.INI" "none" %s' % q(d + "\\;;" + d + "\\a"),
            'call f22 "1" "VAR" "ONE.INI" "none" %s' % q(" ; " + d + "\\a\\"),
            'call f22 "0" "VAR" "TWO.INI" "none" %s' % q(d + ";" + d + "\\a"),
            'call f22 "0" "VAR" "kernel32.dll" "none" ""',  # PATH
            'call f22 "0" "VAR" "TOP.INI" "none" %s' % q("C:\\" + "x" * 250),
        ])
        self.assertEqual(got[:3], [d + "\\a\\ONE.INI", d + "\\a", "none"])
        self.assertEqual(got[3].lower(), "c:\\windows\\system32\\kernel32.dll")
        self.assertEqual(got[4], "none")


SHORTAGE = "Not enough disk space: %d more kilobytes are needed on drive %s:."
CONFIRM_EXIT = "The installation is not complete. Do you really want to leave it?"
IGNORE = 2  # the shortage box's cancel button: answers at once
TIB_KB = 1 << 30


def size(kb, bytes_=None):
    """A size token: the bytes and the same kilobytes at every cluster class."""
    return ",".join([str(kb * 1024 if bytes_ is None else bytes_)] + [str(kb)] * 7)


class DiskSpace(ChecksCase):
    def free_kb(self, mount):
        st = os.statvfs(mount)
        return st.f_bavail * st.f_frsize // 1024

    def check(self, description, flags=0, result="SPACE", answers="", setup="", tail="", **kwargs):
        call = 'call f23 "%d" "%s" %s%s' % (flags, result, q(description), tail)
        body = setup + "\n" + call + '\nmessage title="result" text="[%SPACE%]"'
        run = self.run_host(self.compile(self.script(body)), answers=answers + '"result" press 1\n', **kwargs)
        self.assertRanCleanly(run)
        return run

    def boxes(self, run):
        return [(d["title"], control(d, IDC_BOX_TEXT)["text"]) for d in run.dialogs if d["title"] != "result"]

    def result(self, run):
        return shown(run).get("result")

    def test_small_drive_answers(self):
        mount, L = mount_tmpfs(self, "256k")
        setup = 'set INST = "%s:\\\\APP"\nset OTHER = "%s:\\\\DATA"' % (L, L)
        need = 1000
        text = SHORTAGE % (need - self.free_kb(mount), L)
        box = ("Installation", text)
        confirm = ("Installation", CONFIRM_EXIT)
        d = "INST\t 0 " + size(need)
        cases = [
            # what, description, flags, result variable, answers, boxes, result shown
            ("ignored", d, 0, "SPACE", "press %d\n" % IGNORE, [box], "[I]"),
            ("retry with a result variable", d, 0, "SPACE", "press %d\n" % IDC_BOX_SECOND, [box], "[R]"),
            ("retry without one measures again", d, 0, "", "press %d\npress %d\n" % (IDC_BOX_SECOND, IGNORE),
             [box, box], "[]"),
            ("leaving, then staying", d, 0, "SPACE", "press 1\npress %d\npress %d\n" % (IDC_BOX_SECOND, IGNORE),
             [box, confirm, box], "[I]"),
            ("room enough", "INST\t 0 " + size(10), 0, "SPACE", "", [], "[]"),
            ("two destinations on one drive add up", "INST OTHER\t 0 %s 1 %s" % (size(200), size(200)), 0, "SPACE",
             "press %d\n" % IGNORE, [("Installation", SHORTAGE % (400 - self.free_kb(mount), L))], "[I]"),
            ("an index past the list is ignored", "INST\t 3 " + size(need), 0, "SPACE", "", [], "[]"),
            ("a left-out component needs nothing", "INST SEL\t 0 1,1\n1 B 0 " + size(need), 0, "SPACE", "", [], "[]"),
        ]
        for what, description, flags, result, answers, boxes, shown_result in cases:
            with self.subTest(what):
                run = self.check(description, flags, result, answers, setup + '\nset SEL = "AC"\nset SPACE = "old"')
                self.assertEqual(self.boxes(run), boxes, run.describe())
                # Without a result variable SPACE keeps its value.
                self.assertEqual(self.result(run), shown_result if result else "[old]")
                self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_leaving_keeps_the_shortage_as_the_error(self):
        mount, L = mount_tmpfs(self, "256k")
        text = SHORTAGE % (1000 - self.free_kb(mount), L)
        setup = 'set INST = "%s:\\\\APP"' % L
        d = "INST\t 0 " + size(1000)
        run = self.check(d, setup=setup, answers="press 1\npress 1\n", tail=" or-abandon")
        self.assertEqual(self.boxes(run)[:2], [("Installation", text), ("Installation", CONFIRM_EXIT)])
        self.assertEqual(run.outcome, OUTCOME_FAILED)
        self.assertEqual(run.last_error, text)
        # Silent: with flags bit 0 a shortage is ignored; without it the run leaves with the text.
        run = self.check(d, flags=1, setup=setup, silent=True, tail=" or-abandon")
        self.assertEqual((run.dialogs, run.outcome), ([], OUTCOME_SUCCESS))
        run = self.check(d, flags=0, setup=setup, silent=True, tail=" or-abandon")
        self.assertEqual(run.outcome, OUTCOME_FAILED)
        self.assertEqual(run.last_error, text)

    def test_components_of_a_compiled_script(self):
        # The packager writes the description from the tagged files: 600 KB for the chosen
        # component on the small drive (a tmpfs has 4 KB clusters), nothing for the other.
        mount, L = mount_tmpfs(self, "256k")
        with open(self.path("big.bin"), "wb") as f:
            f.write(os.urandom(600 * 1024))
        body = ('set MAINDIR = "%s:\\\\APP"\nset PICKED = "A"\n'
                'component main destination=MAINDIR selected-by=PICKED letters="A"\n'
                'component extra destination=MAINDIR selected-by=PICKED letters="B"\n'
                'diskspace result=SPACE\nmessage title="result" text="[%%SPACE%%]"\nexit\n'
                'install "%s" to "%%MAINDIR%%\\\\big.bin" component=main\n'
                'install "%s" to "%%MAINDIR%%\\\\more.bin" component=extra\n'
                % (L, self.path("big.bin"), self.path("big.bin")))
        image = self.compile(self.script(body))
        run = self.run_host(image, archive=self.path("script.arc"), answers="press %d\npress 1\n" % IGNORE)
        self.assertRanCleanly(run)
        self.assertEqual(self.boxes(run), [("Installation", SHORTAGE % (600 - self.free_kb(mount), L))])
        self.assertEqual(self.result(run), "[I]")

    def test_terabyte_drive(self):
        mount, L = mount_tmpfs(self, "3T")
        free = self.free_kb(mount)
        self.assertGreater(free, 2 ** 31)
        setup = 'set INST = "%s:\\\\APP"\nset SPACE = "old"' % L
        run = self.check("INST\t 0 " + size(2 * TIB_KB), setup=setup)
        self.assertEqual((self.boxes(run), self.result(run)), ([], "[]"), "3 TiB free hold 2 TiB")
        run = self.check("INST\t 0 " + size(4 * TIB_KB), setup=setup, answers="press %d\n" % IGNORE)
        self.assertEqual(self.boxes(run), [("Installation", SHORTAGE % (4 * TIB_KB - free, L))])
        self.assertEqual(self.result(run), "[I]")


from test_install_faults import DOWNLOAD, DOWNLOAD_FAILED, FaultCase  # noqa: E402


class DownloadFunction(FaultCase):
    """f34 through the test bed's download module, which fetches "http://local/PATH" from the disk
    and records every call."""

    def test_f34(self):
        data = os.urandom(10000)
        source = self.path("source.bin")
        with open(source, "wb") as f:
            f.write(data)
        os.makedirs(self.dest)
        good, bad = "http://local/" + windows_path(source), "http://local/" + windows_path(self.path("absent.bin"))
        cases = [
            # what, flags, source, modules, command line, messages, result, file fetched
            ("fetched", 1, good, {DOWNLOAD: "vaskdownload.dll"}, None, [], "0", True),
            ("a failure is reported", 1, bad, {DOWNLOAD: "vaskdownload.dll"}, None, [DOWNLOAD_FAILED % 3], "1", False),
            ("flags 0 fail quietly", 0, bad, {DOWNLOAD: "vaskdownload.dll"}, None, [], "1", False),
            ("flags 2 fail quietly", 2, bad, {DOWNLOAD: "vaskdownload.dll"}, None, [], "1", False),
            ("no download module", 1, good, {}, None, [DOWNLOAD_FAILED % 11], "1", False),
            ("a test run fetches nothing", 1, good, {DOWNLOAD: "vaskdownload.dll"}, "/T", [], "0", False),
        ]
        for what, flags, address, modules, cmdline, messages, result, fetched in cases:
            with self.subTest(what):
                target = os.path.join(self.dest, "got.bin")
                if os.path.exists(target):
                    os.remove(target)
                if os.path.exists(self.module_log):
                    os.remove(self.module_log)
                body = ('set R = "0"\nset SRC = %s\nif call f34 "%d" "%%SRC%%" "%%DEST%%\\\\got.bin"\nset R = "1"\nend\n'
                        'message title="R" text="%%R%%"' % (q(address), flags))
                run = self.start(body, modules=modules, answers="press 1\n" * 4, result=False, cmdline=cmdline)
                self.assertEqual([t for t in texts(run) if t != result], messages, run.describe())
                self.assertEqual(shown(run).get("R"), result)
                self.assertEqual(os.path.exists(target), fetched)
                if fetched:
                    with open(target, "rb") as f:
                        self.assertEqual(f.read(), data)
                fetches = [l for l in self.module_lines("download t1") if l.get("source") != "0x0"]
                if modules and not cmdline:
                    self.assertEqual(len(fetches), 1)
                    self.assertEqual(int(fetches[0]["count"]), ~flags & 0xFFFFFFFF)
                    self.assertEqual((fetches[0]["size"], fetches[0]["date"], fetches[0]["time"]), ("0", "0", "0"))
                else:
                    self.assertEqual(fetches, [])


IDD_BUSY, IDC_BUSY_TEXT = 103, 1005


class SearchWaitTexts(TreeCase):
    def test_wait_text_in_the_busy_dialog(self):
        d = self.wwork + "\\tree"
        cases = [
            # what, call, silent, the busy dialog's text or None, value
            ("drive search", 'call f13 "16" "V" "ONE.INI" "none" "Looking..."', False, "Looking...",
             "%s:\\a\\ONE.INI" % self.letter),
            ("drive search, silent", 'call f13 "16" "V" "ONE.INI" "none" "Looking..."', True, None, None),
            ("path search", 'call f22 "0" "V" "ONE.INI" "none" %s "On the path..."' % q(d + "\\a"), False,
             "On the path...", d + "\\a\\ONE.INI"),
            ("no wait text", 'call f22 "0" "V" "ONE.INI" "none" %s' % q(d + "\\a"), False, None, d + "\\a\\ONE.INI"),
        ]
        for what, call, silent, busy, value in cases:
            with self.subTest(what):
                body = call + '\nmessage title="V" text="[%V%]"'
                run = self.run_host(self.compile(self.script(body)), answers="press 1\n", silent=silent, timeout=120)
                self.assertRanCleanly(run)
                texts_shown = [control(x, IDC_BUSY_TEXT)["text"] for x in run.dialogs if x.get("template") == IDD_BUSY]
                self.assertEqual(texts_shown, [busy] if busy else [], run.describe())
                if value is not None:
                    self.assertEqual(shown(run).get("V"), "[%s]" % value)
