"""Install File when things go wrong, checked from outside (files, contents, temporary files left,
the log, the outcome): a full disk, a damaged stored item read again, the user's Cancel while a
large file is written, the process killed in the middle of a file, a hook module that rejects a
file, and downloads and data packages fetched through the test bed's download module.

The rule throughout: nothing is lost. The old file stays whole until the new one is complete and
takes its place, and no temporary file is left behind, except by a process that was killed (its
temporary file may remain, never in the destination's place).

A full disk is a tmpfs of a few hundred kilobytes (root only) or a file-backed ext2 through fuse2fs,
mounted in the work directory and mapped as a drive letter of the worker's prefix; where the
machine allows neither, that test is skipped and says why."""
import glob
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import time
import unittest
import zlib

from resource_ids import IDC_BOX_FIRST, IDC_BOX_SECOND, IDC_BOX_TEXT, IDD_PROGRESS
from test_install_file import BOX, STAMP, InstallCase, boxes, q
from vaskwine import (OUTCOME_CANCELLED, OUTCOME_FAILED, OUTCOME_SUCCESS, control, native_build, testbed_program,
                      windows_path, without_user_rights)

HOOK, DOWNLOAD = 4, 7  # support items
HOOK_MODULE, PACKAGE_ITEMS = 0x8000, 0x400000
IDCANCEL = 2
LEAVE, STAY = 1, 3  # the exit question's answers
GIVE_UP, READ_AGAIN = IDC_BOX_FIRST, IDC_BOX_SECOND  # the read-failure question's
PACKAGE_ID = 0x5A4B5356
# vaskc's English defaults.
WRITE_FAILED = "Unable to write to the destination. The disk may be full or write-protected."
READ_QUESTION = "The installation data could not be read."
READ_FAILED = "Internal error: the installation data could not be read."
FILE_ERROR = "An error occurred with the file %s."
DOWNLOAD_FAILED = "The download failed (error %d)."
WRONG_PACKAGE = "The data package does not belong to this installation."
NO_PACING = "display-pacing off"
LETTERS = bytes(0x41 + (b & 15) for b in range(256))  # bytes.translate: 16 letters, 4 bits each


def dos_stamp(t):
    lt = time.localtime(t)
    return (lt.tm_mday + 32 * lt.tm_mon + 512 * (lt.tm_year - 1980),
            lt.tm_sec // 2 + 32 * lt.tm_min + 2048 * lt.tm_hour)


def stored(data):
    """A stored item as the host reads it: method 1, one raw deflate stream."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return b"\x01" + c.compress(data) + c.flush()


def texts(run):
    return [control(d, IDC_BOX_TEXT)["text"] for d in boxes(run)]


def wait_for(condition, what, limit=60):
    """Polls until condition() is true; the limit only stops a test that went wrong."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.01)
    raise AssertionError("gave up waiting for " + what)


def unmount(command, mount):
    if subprocess.run(command + [mount], capture_output=True).returncode != 0:
        subprocess.run(["umount", "-l", mount], capture_output=True)


class FaultCase(InstallCase):
    def setUp(self):
        super().setUp()
        self.module_log = self.path("modules.log")
        self.downloads = self.path("downloads")
        os.makedirs(self.downloads)

    def script(self, body, header="", result=True):
        end = 'message title="result" text="[%INSTALL_RESULT%]"\n' if result else ""
        return 'language en "English"\nset DEST = %s\n%s\n%s\n%sexit\n' % (q(self.dest_win), header, body, end)

    def with_modules(self, modules):
        """The compiled archive behind the given support items ({item: program}), as the host reads
        them, and the test host's arguments that announce them."""
        blob, sizes = b"", [0] * 8
        for item in sorted(modules):
            with open(testbed_program(modules[item]), "rb") as f:
                data = stored(f.read())
            blob += data
            sizes[item - 3] = len(data)
        path = self.path("modules.arc")
        with open(path, "wb") as out, open(self.path("script.arc"), "rb") as arc:
            out.write(blob)
            shutil.copyfileobj(arc, out)
        return path, ["--support-sizes", ",".join(map(str, sizes))]

    def start(self, body, header="", answers="", modules=None, options=0, result=True, background=False,
              **kwargs):
        image = self.compile(self.script(body, header, result))
        archive, extra = self.with_modules(modules or {})
        if HOOK in (modules or {}):
            options |= HOOK_MODULE
        env = {"VASK_MODULE_LOG": windows_path(self.module_log), "VASK_DOWNLOAD_DIR": windows_path(self.downloads)}
        arguments = dict(answers=answers + ('"result" press 1\n' if result else ""), archive=archive,
                         options=options, extra=extra, env=env, **kwargs)
        if background:
            return self.start_host(image, **arguments)
        run = self.run_host(image, **arguments)
        self.assertRanCleanly(run)
        return run

    def module_lines(self, who_what):
        """The module log's lines that begin with `who_what` ("download fetch"), as dicts."""
        if not os.path.exists(self.module_log):
            return []
        with open(self.module_log, encoding="latin-1") as f:
            # a value runs to the next " key=": texts with blanks stay whole
            return [dict(p.split("=", 1) for p in re.split(r" (?=[a-z]+=)", line[len(who_what) + 1:]))
                    for line in f.read().splitlines() if line.startswith(who_what + " ")]

    def log_records(self, directory):
        p = os.path.join(directory, "INSTALL.LOG")
        if not os.path.exists(p):
            return None
        with open(p, "rb") as f:
            data = f.read()
        return without_user_rights(data[data.index(b"Source: "):].split(b"\r\n", 1)[1])

    def content(self, path):
        with open(path, "rb") as f:
            return f.read()


class FullDisk(FaultCase):
    DISK_KB = 256

    def small_disk(self):
        """A filesystem of DISK_KB kilobytes mapped as a drive letter: (its Unix path, the letter)."""
        mount = self.path("small")
        os.makedirs(mount)
        reasons = []
        if os.geteuid() == 0:
            r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk,mode=0777" % self.DISK_KB, "vask-small", mount],
                               capture_output=True)
            if r.returncode == 0:
                self.addCleanup(unmount, ["umount"], mount)
            else:
                reasons.append("tmpfs: " + r.stderr.decode(errors="replace").strip())
        else:
            reasons.append("a tmpfs needs root")
        if reasons:
            fuse2fs, mke2fs = shutil.which("fuse2fs"), shutil.which("mke2fs") or shutil.which("/sbin/mke2fs")
            if not (fuse2fs and mke2fs and os.path.exists("/dev/fuse")):
                raise unittest.SkipTest("no small filesystem can be mounted on this machine (%s; fuse2fs, mke2fs or "
                                        "/dev/fuse missing)" % "; ".join(reasons))
            image = self.path("small.ext2")
            subprocess.run([mke2fs, "-q", "-F", "-t", "ext2", "-m", "0", image, "%dk" % (self.DISK_KB + 64)],
                           check=True, capture_output=True)
            r = subprocess.run([fuse2fs, image, mount, "-o", "fakeroot"], capture_output=True)
            if r.returncode != 0:
                raise unittest.SkipTest("fuse2fs cannot mount here: " + r.stderr.decode(errors="replace").strip())
            self.addCleanup(unmount, ["fusermount", "-u"], mount)
        devices = os.path.join(self.prefix, "dosdevices")
        letter = next(c for c in "qrstuvwxyz" if not os.path.lexists(os.path.join(devices, c + ":")))
        os.symlink(mount, os.path.join(devices, letter + ":"))
        self.addCleanup(os.remove, os.path.join(devices, letter + ":"))
        return mount, letter.upper()

    def test_a_full_disk_keeps_the_old_file(self):
        mount, letter = self.small_disk()
        new = os.urandom(1024 * 1024)  # random: stored, never smaller
        source = self.path("src.bin")
        with open(source, "wb") as f:
            f.write(new)
        small_app, small_bak = letter + ":\\\\app", letter + ":\\\\bak"
        cases = [
            # what, destination directory (script), its Unix path, BACKUPDIR (script), old file's size, body
            ("stored item onto the full disk", small_app, os.path.join(mount, "app"), None, 8000,
             'install "%s" to "{dir}\\\\big.bin"' % self.payload("big.bin", new)),
            ("file of the machine onto the full disk", small_app, os.path.join(mount, "app"), None, 8000,
             'install-from destination="{dir}\\\\big.bin" source=%s fileFlags=from-source fileSize=%d'
             % (q(windows_path(source)), len(new))),
            # The backup cannot be made: the old file must not be replaced without it.
            ("backup onto the full disk", "%DEST%", self.dest, small_bak, 300 * 1024,
             'install "%s" to "{dir}\\\\big.bin"' % self.payload("big.bin", new)),
        ]
        for what, directory, unix_directory, backups, old_size, body in cases:
            with self.subTest(what):
                for entry in os.listdir(mount):
                    shutil.rmtree(os.path.join(mount, entry), ignore_errors=True)
                shutil.rmtree(self.dest, ignore_errors=True)
                old = os.urandom(old_size)
                os.makedirs(unix_directory, exist_ok=True)
                target = os.path.join(unix_directory, "big.bin")
                with open(target, "wb") as f:
                    f.write(old)
                header = NO_PACING + ("\nset BACKUPDIR = \"%s\"" % backups if backups else "")
                run = self.start(body.format(dir=directory), header=header, answers=BOX + "press 1\n" * 2)
                self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
                self.assertEqual(texts(run), [WRITE_FAILED], run.describe())
                self.assertEqual(self.content(target), old)
                self.assertEqual(self.leftovers(mount) + self.leftovers(self.dest), [])
                self.assertFalse(os.path.exists(os.path.join(mount, "bak", "big.bin")))
                self.assertNotIn(b"big.bin", self.log_records(unix_directory) or b"")


class DamagedItem(FaultCase):
    def test_read_again_then_given_up(self):
        # Reading again meets the same damage and asks again; given up, the run ends with message 7.
        self.existing("big.bin", b"old")
        self.payload("big.bin", os.urandom(200000))
        image = self.compile(self.script('install "payload/big.bin" to "%DEST%\\\\big.bin"', result=False))
        arc = self.path("script.arc")
        raw = bytearray(self.content(arc))
        raw[len(raw) - 100] ^= 0xFF  # stored: the checksum fails at the end
        with open(arc, "wb") as f:
            f.write(bytes(raw))
        run = self.run_host(image, archive=arc, answers=BOX + "press %d\n" % READ_AGAIN + BOX + "press %d\n" % GIVE_UP
                            + BOX + "press 1\n")
        self.assertRanCleanly(run)
        self.assertEqual([t.startswith(READ_QUESTION) for t in texts(run)], [True, True, False], run.describe())
        self.assertEqual(texts(run)[-1], READ_FAILED)
        self.assertEqual(run.outcome, OUTCOME_FAILED)
        self.assertEqual(self.read("big.bin"), b"old")
        self.assertEqual(self.leftovers(), [])
        self.assertNotIn(b"big.bin", self.log_records(self.dest) or b"")


    def test_an_item_shorter_or_longer_than_its_record_is_damaged(self):
        # The checksum is the item's own; only the record's size tells that the item is not the file.
        data = os.urandom(100000)
        for what, recorded in (("one byte short", len(data) + 1), ("one byte long", len(data) - 1)):
            with self.subTest(what):
                self.existing("big.bin", b"old")
                self.payload("big.bin", data)
                image = self.compile(self.script('install "payload/big.bin" to "%DEST%\\\\big.bin"', result=False))
                with open(image, "rb") as f:
                    raw = f.read()
                # The record's size field, 15 bytes into the Install File instruction (opcode 0).
                size = struct.pack("<I", len(data))
                [at] = [m.start() for m in re.finditer(re.escape(size), raw) if raw[m.start() - 15] == 0]
                with open(image, "wb") as f:
                    f.write(raw[:at] + struct.pack("<I", recorded) + raw[at + 4:])
                run = self.run_host(image, archive=self.path("script.arc"),
                                    answers=BOX + "press %d\n" % READ_AGAIN + BOX + "press %d\n" % GIVE_UP
                                    + BOX + "press 1\n")
                self.assertRanCleanly(run)
                self.assertEqual([t.startswith(READ_QUESTION) for t in texts(run)], [True, True, False],
                                 run.describe())
                self.assertEqual(texts(run)[-1], READ_FAILED)
                self.assertEqual(run.outcome, OUTCOME_FAILED)
                self.assertEqual(self.read("big.bin"), b"old")
                self.assertEqual(self.leftovers(), [])
                self.assertNotIn(b"big.bin", self.log_records(self.dest) or b"")


class Cancel(FaultCase):
    def test_cancel_while_a_large_file_is_written(self):
        # Cancel is first answered "stay", so that the last Cancel, answered "leave", lands while
        # the file is written: each answer takes a tick of the test host's 50 ms timer or two, the
        # host's reader refreshes the display as it goes, and the copy from the machine after every
        # piece (with pacing half a second each: the stays outlast the paced wait before the copy).
        # A Cancel that came before or after the writing would keep the old file all the same.
        new = os.urandom(96 * 1024 * 1024).translate(LETTERS)  # deflated to half: inflating takes a while
        source = self.path("src.bin")
        with open(source, "wb") as f:
            f.write(new)
        # A loaded machine can answer slower than it copies: when the run ended before the last
        # answer (the leave came too late to show anything), it is tried again with fewer stays.
        cases = [
            # what, stays before leaving (one try each), body
            ("stored item", (1, 0), 'install "%s" to "%%DEST%%\\\\big.bin"' % self.payload("big.bin", new)),
            ("file of the machine", (8, 4, 1), 'install-from destination="%%DEST%%\\\\big.bin" source=%s '
                                               'fileFlags=from-source fileSize=%d' % (q(windows_path(source)), len(new))),
        ]
        for what, tries, body in cases:
            with self.subTest(what):
                for stays in tries:
                    shutil.rmtree(self.dest, ignore_errors=True)
                    self.existing("big.bin", b"old")
                    answers = "".join("#%d press %d\n%spress %d\n" % (IDD_PROGRESS, IDCANCEL, BOX, answer)
                                      for answer in [STAY] * stays + [LEAVE])
                    run = self.start(body, answers=answers, result=False, idle_cancel=20000, timeout=120)
                    too_late = run.outcome == OUTCOME_SUCCESS and len(boxes(run)) < stays + 1
                    if not too_late:
                        break
                self.assertEqual(run.outcome, OUTCOME_CANCELLED, run.describe())
                self.assertEqual(len(boxes(run)), stays + 1, run.describe())  # the exit questions, nothing else
                self.assertEqual(self.read("big.bin"), b"old")
                self.assertEqual(self.leftovers(), [])
                self.assertNotIn(b"big.bin", self.log_records(self.dest) or b"")

    def test_cancel_while_the_hook_looks_at_the_file(self):
        # The file is complete but not in place yet: a Cancel confirmed now keeps the old file too.
        self.existing("f.txt", b"old")
        answers = '"hook" press 1\n#%d press %d\n%spress %d\n' % (IDD_PROGRESS, IDCANCEL, BOX, LEAVE)
        run = self.start('install "%s" to "%%DEST%%\\\\f.txt" hook="ask,pump"' % self.payload("f.txt", b"new"),
                         modules={HOOK: "vaskhook.dll"}, answers=answers, result=False, idle_cancel=20000)
        self.assertEqual(len(self.module_lines("hook f1")), 1)
        self.assertEqual(run.outcome, OUTCOME_CANCELLED, run.describe())
        self.assertEqual(self.read("f.txt"), b"old")
        self.assertEqual(self.leftovers(), [])


def host_processes(marker):
    """The Linux processes of test hosts whose command line holds `marker`."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                cmd = f.read()
        except OSError:
            continue
        if marker.encode() in cmd and b"vasktesthost" in cmd.lower():
            found.append(int(pid))
    return found


class Killed(FaultCase):
    def test_killed_in_the_middle_of_a_file(self):
        new = os.urandom(96 * 1024 * 1024).translate(LETTERS)
        source = self.path("src.bin")
        with open(source, "wb") as f:
            f.write(new)
        stored_item = 'install "%s" to "%%DEST%%\\\\big.bin"' % self.payload("big.bin", new)
        begun = lambda: [p for p in self.leftovers() if os.path.getsize(p) > 0]  # noqa: E731
        cases = [
            # what, body, modules, killed once this is true
            ("stored item being expanded", stored_item, None, begun),
            # the paced display waits after every piece: killed within the copy
            ("file of the machine being copied", 'install-from destination="%%DEST%%\\\\big.bin" source=%s '
             'fileFlags=from-source fileSize=%d' % (q(windows_path(source)), len(new)), None, begun),
            ("stored item complete, looked at by the hook", stored_item + ' hook="ask"', {HOOK: "vaskhook.dll"},
             lambda: self.module_lines("hook f1")),
        ]
        for what, body, modules, written in cases:
            with self.subTest(what):
                shutil.rmtree(self.dest, ignore_errors=True)
                if os.path.exists(self.module_log):
                    os.remove(self.module_log)
                self.existing("big.bin", b"old")
                job = self.start(body, modules=modules, result=False, background=True, idle_cancel=60000, timeout=120)
                wait_for(written, "the file to be written")
                marker = os.path.basename(self.work)
                pids = wait_for(lambda: host_processes(marker), "the test host's process")
                for pid in pids:
                    os.kill(pid, signal.SIGKILL)
                run = job.wait()
                self.assertNotEqual(run.result.get("outcome"), OUTCOME_SUCCESS, run.describe())
                self.assertEqual(self.read("big.bin"), b"old")
                # The killed process's temporary file may remain beside the destination: part of
                # the new file, never in its place.
                for temp in self.leftovers():
                    self.assertTrue(new.startswith(self.content(temp)), temp)
                self.assertLessEqual(len(self.leftovers()), 1)


class Hook(FaultCase):
    def test_the_hook_accepts_or_rejects(self):
        source = self.path("src.txt")
        cases = [
            # what, hook argument, from the machine, outcome, error text shown, file afterwards
            ("accepted", "look", False, OUTCOME_SUCCESS, None, b"new"),
            ("rejected", "reject:Not this file.", False, OUTCOME_FAILED, "Not this file.", b"old"),
            ("moved and rejected", "move,reject:Moved, then refused.", False, OUTCOME_FAILED, "Moved, then refused.",
             b"old"),
            # A file of the machine is only looked at: it stays where it is.
            ("file of the machine rejected", "reject:No.", True, OUTCOME_FAILED, "No.", b"old"),
        ]
        for what, argument, from_machine, outcome, error, after in cases:
            with self.subTest(what):
                shutil.rmtree(self.dest, ignore_errors=True)
                self.existing("f.txt", b"old")
                with open(source, "wb") as f:
                    f.write(b"new")
                if os.path.exists(self.module_log):
                    os.remove(self.module_log)
                if from_machine:
                    body = 'install-from destination="%%DEST%%\\\\f.txt" source=%s fileFlags=from-source fileSize=3 ' \
                           'hook=%s' % (q(windows_path(source)), q(argument))
                else:
                    body = 'install "%s" to "%%DEST%%\\\\f.txt" hook=%s' % (self.payload("f.txt", b"new"), q(argument))
                run = self.start(body, modules={HOOK: "vaskhook.dll"}, answers=BOX + "press 1\n",
                                 result=outcome == OUTCOME_SUCCESS)
                self.assertEqual(run.outcome, outcome, run.describe())
                calls = self.module_lines("hook f1")
                self.assertEqual([c["argument"] for c in calls], [argument], calls)
                self.assertEqual(calls[0]["temporary"], calls[0]["path"])
                self.assertEqual(texts(run), [error] if error else ["[]"], run.describe())
                self.assertEqual(self.read("f.txt"), after)
                self.assertEqual(glob.glob(os.path.join(self.dest, "~NPH*")), [])
                self.assertEqual(self.content(source), b"new")
                if error:
                    self.assertNotIn(b"f.txt", self.log_records(self.dest) or b"")


class Downloads(FaultCase):
    def install_from(self, address, size, checksum=0, stamp=STAMP):
        date, tm = dos_stamp(stamp)
        return ('install-from destination="%%DEST%%\\\\d.txt" source=%s fileFlags=from-source fileSize=%d '
                'fileDate=%d fileTime=%d checksum=%d' % (q(address), size, date, tm, checksum))

    def test_addresses(self):
        data = b"downloaded\r\n" * 1000
        source = self.path("remote.txt")
        with open(source, "wb") as f:
            f.write(data)
        address = "http://local/" + windows_path(source)
        cases = [
            # what, address, checksum, outcome, messages, file afterwards
            ("installed with its date", address, 0, OUTCOME_SUCCESS, ["[]"], data),
            ("checksum matches", address, zlib.crc32(data), OUTCOME_SUCCESS, ["[]"], data),
            ("checksum does not match", address, zlib.crc32(data) ^ 1, OUTCOME_FAILED,
             [FILE_ERROR % address], b"old"),
            ("the module fails", "http://local/" + windows_path(self.path("absent.txt")), 0, OUTCOME_FAILED,
             [DOWNLOAD_FAILED % 3, FILE_ERROR % (self.dest_win + "\\d.txt")], b"old"),
        ]
        for what, source_address, checksum, outcome, messages, after in cases:
            with self.subTest(what):
                shutil.rmtree(self.dest, ignore_errors=True)
                self.existing("d.txt", b"old", STAMP - 86400)
                run = self.start(self.install_from(source_address, len(data), checksum),
                                 modules={DOWNLOAD: "vaskdownload.dll"}, answers=BOX + "press 1\n" * 3,
                                 result=outcome == OUTCOME_SUCCESS)
                self.assertEqual(run.outcome, outcome, run.describe())
                self.assertEqual(texts(run), messages, run.describe())
                self.assertEqual(self.read("d.txt"), after)
                if outcome == OUTCOME_SUCCESS:
                    self.assertEqual(os.stat(os.path.join(self.dest, "d.txt")).st_mtime, STAMP)
                self.assertEqual(self.leftovers(), [])


class Packages(FaultCase):
    """Package items: `dataStart` holds the package number (low 14 bits) and the item's offset in
    the package, `dataEnd` its stored length. A package is the identifier (4 bytes) and items."""

    def package(self, number, files, identifier=PACKAGE_ID, name=None):
        """Writes package `number` holding `files` ([(destination name, data)]) into the download
        directory; returns the install instructions of its files."""
        blob = identifier.to_bytes(4, "little")
        lines = []
        date, tm = dos_stamp(STAMP)
        for destination, data in files:
            item = stored(data)
            lines.append('install destination="%%DEST%%\\\\%s" dataStart=%d dataEnd=%d fileSize=%d checksum=%d '
                         'fileDate=%d fileTime=%d' % (destination, number | len(blob) << 14, len(item), len(data),
                                                       zlib.crc32(data), date, tm))
            blob += item
        with open(os.path.join(self.downloads, name or self.name_of(number)), "wb") as f:
            f.write(blob)
        return "\n".join(lines)

    @staticmethod
    def name_of(number):
        digits = "0123456789abcdefghijklmnopqrstuvwxyz"
        return "pkg" + digits[number // 1296] + digits[number // 36 % 36] + digits[number % 36]

    def run_packages(self, body, answers="", **kwargs):
        header = 'package base-name="pkg" id=%d' % PACKAGE_ID
        return self.start(body, header=header, modules={DOWNLOAD: "vaskdownload.dll"}, options=PACKAGE_ITEMS,
                          answers=answers, **kwargs)

    def fetched(self):
        return [line["source"] for line in self.module_lines("download fetch")]

    def test_packages_by_number_fetched_once_for_consecutive_files(self):
        files = {"a.txt": b"alpha", "b.txt": b"beta" * 500, "c.txt": b"gamma"}
        body = "\n".join([self.package(35, [("a.txt", files["a.txt"]), ("b.txt", files["b.txt"])]),
                          self.package(1297, [("c.txt", files["c.txt"])])])
        run = self.run_packages(body)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(self.fetched(), ["pkg00z", "pkg101"])
        for name, data in files.items():
            self.assertEqual(self.read(name), data)
            self.assertEqual(os.stat(os.path.join(self.dest, name)).st_mtime, STAMP)
        self.assertEqual(self.leftovers(), [])

    def test_a_current_file_is_not_fetched(self):
        self.existing("a.txt", b"alpha")
        run = self.run_packages(self.package(5, [("a.txt", b"alpha")]))
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(self.fetched(), [])
        self.assertEqual(self.read("a.txt"), b"alpha")

    def test_a_package_of_another_installation_is_refused(self):
        self.existing("a.txt", b"old")
        run = self.run_packages(self.package(5, [("a.txt", b"alpha")], identifier=PACKAGE_ID + 1),
                                answers=BOX + "press 1\n", result=False)
        self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
        self.assertEqual(texts(run), [WRONG_PACKAGE])
        self.assertEqual(self.read("a.txt"), b"old")
        self.assertEqual(self.leftovers(), [])

    def test_a_failed_package_is_not_remembered(self):
        # The first fetch fails (the package is not there yet); the abort handler puts it in place
        # and installs the file again: the package is fetched again, not taken as the one on disk.
        self.existing("a.txt", b"old")
        install = self.package(5, [("a.txt", b"alpha")], name="later")
        later = windows_path(os.path.join(self.downloads, "later"))
        script = self.script(install, header='package base-name="pkg" id=%d' % PACKAGE_ID, result=False)
        script += ('rename path=%s newName="pkg005"\n%s\nmessage title="result" text="[%%INSTALL_RESULT%%]"\nexit\n'
                   % (q(later), install))
        image = self.compile(script)
        dump = subprocess.run([os.path.join(native_build(), "tools", "vaskdump"),
                               "--raw", image], capture_output=True, text=True, check=True).stdout.splitlines()
        handler = next(int(dump[i - 1].split("@")[1].split(",")[0]) for i, line in enumerate(dump)
                       if line.startswith("rename"))
        archive, extra = self.with_modules({DOWNLOAD: "vaskdownload.dll"})
        run = self.run_host(image, archive=archive, options=PACKAGE_ITEMS, extra=extra, abort_handler=handler,
                            answers=BOX + "press 1\n" + '"result" press 1\n',
                            env={"VASK_MODULE_LOG": windows_path(self.module_log),
                                 "VASK_DOWNLOAD_DIR": windows_path(self.downloads)})
        self.assertRanCleanly(run)
        self.assertEqual(texts(run)[0], DOWNLOAD_FAILED % 3, run.describe())
        self.assertEqual(self.fetched(), ["pkg005", "pkg005"])
        self.assertEqual(texts(run)[-1], "[]", run.describe())
        self.assertEqual(self.read("a.txt"), b"alpha")
        self.assertEqual(self.leftovers(), [])


class ProgressTotals(FaultCase):
    """vaskc's progress total is in the unit of the measure the script chooses: the progress
    module's last report of the run, after the last file, is 1000 thousandths, and no report
    passes it. With the default measure the engine counts the archive read so far (stored bytes),
    with `progress-by-bytes` the expanded bytes the setup program writes; a package's file is
    counted by the download module. Attended runs: silent ones report nothing."""

    PROGRESS = 6  # support item
    BY_BYTES = 0x10000

    def reports(self):
        """The overall thousandths of every report (the status text holds a line break)."""
        if not os.path.exists(self.module_log):
            return []
        with open(self.module_log, encoding="latin-1") as f:
            return [int(n) for n in re.findall(r"progress Update code=1 .*? overall=(\d+) item=", f.read(), re.S)]

    def test_the_bar_ends_at_100_percent_for_each_measure(self):
        compressible = b"the same line of a readme, again and again\r\n" * 4000
        incompressible = bytes(random.Random(15).getrandbits(8) for _ in range(150000))
        for measure, bits, names in (("default", 0, []), ("bytes", self.BY_BYTES, ["progress-by-bytes"])):
            for kind, data in (("compressible", compressible), ("incompressible", incompressible)):
                for with_package in (False, True):
                    with self.subTest(measure=measure, payload=kind, package=with_package):
                        if os.path.exists(self.module_log):
                            os.remove(self.module_log)
                        shutil.rmtree(self.dest, ignore_errors=True)
                        a = self.payload("%s-a.bin" % kind, data)
                        b = self.payload("%s-b.txt" % kind, data[:5000])
                        flag = " sourceFlags=no-package" if with_package else ""
                        body = ('install file="%s" destination="%%DEST%%\\\\a.bin"%s\n'
                                'install file="%s" destination="%%DEST%%\\\\b.txt"%s\n' % (a, flag, b, flag))
                        modules, options, header = {self.PROGRESS: "vaskprogress.dll"}, bits, list(names)
                        if with_package:
                            body += Packages.package(self, 3, [("p1.txt", b"package " * 300),
                                                               ("p2.txt", b"second " * 90)],
                                                     name=Packages.name_of(3)) + "\n"
                            modules[DOWNLOAD] = "vaskdownload.dll"
                            options |= PACKAGE_ITEMS
                            header.append("package-items")
                        text = ("options " + " ".join(header) + "\n") if header else ""
                        if with_package:
                            text += 'package base-name="pkg" id=%d\n' % PACKAGE_ID
                        run = self.start(body, header=text, modules=modules, options=options, result=False)
                        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                        self.assertEqual(self.read("a.bin"), data)
                        reports = self.reports()
                        self.assertTrue(reports, self.module_lines("progress Update"))
                        self.assertEqual(reports[-1], 1000, (reports, open(self.module_log, encoding="latin-1").read()))
                        self.assertLessEqual(max(reports), 1000, reports)
