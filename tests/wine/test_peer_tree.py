"""The same small tree installed by a Vask installer (install-dir) and by an NSIS installer
(File /r) into two directories of one prefix: the trees must match the payload and each other in
names, sizes, contents and last-write times, apart from what either tool documents as its own:

- last-write times: Vask records MS-DOS times (local time to two seconds, odd seconds rounded
  down; docs/language.md, install-list). NSIS records a file time; makensis 3.08 on Linux was
  measured to round odd seconds down as well, so its times may be exact or at the even second
  below. The payload's times are whole seconds, half of them odd;
- the installation log: Vask writes INSTALL.LOG beside the first installed file when the script
  names no log file (docs/install-log.md), here beside the first file in byte order of the
  relative paths, and its undo journal INSTALL.VSU beside it (docs/undo-journal.md); NSIS writes
  no log, and no uninstaller unless its script asks (this one does not). Anything else extra in
  either tree is a fault.
"""
import hashlib
import os
import shutil
import subprocess
import unittest

from vaskwine import WineTestCase, mingw_build, native_build, run_wine, windows_path

EXIT_SUCCESS = 0
# Every process of the test in UTC, so that the MS-DOS times vaskc writes from the payload's
# times and the engine turns back into file times agree whatever the machine's zone.
UTC = {"TZ": "UTC"}

JAN_1990 = 631152000  # 1990-01-01 00:00:00 UTC


def _bytes(seed, size, compressible):
    out = bytearray()
    block = hashlib.sha256(str(seed).encode()).digest()
    while len(out) < size:
        block = hashlib.sha256(block).digest()
        out += (block[:4].hex().encode() + b" line of text\r\n") if compressible else block
    return bytes(out[:size])


def payload_table():
    """(relative path with '/', content, mtime in seconds since 1970 UTC)."""
    rows = [
        ("readme.txt", b"Read me first.\r\n", JAN_1990),
        ("empty.dat", b"", JAN_1990 + 86400 * 400 + 2),
        ("bin/app.exe", _bytes(1, 70000, False), JAN_1990 + 86400 * 3000),
        ("bin/lib/core.dll", _bytes(2, 40000, True), 946684800),  # 2000-01-01
        ("bin/lib/empty file.bin", b"", 1262304000 + 7),  # odd second
        ("docs/Guide (v2).txt", _bytes(3, 5000, True), 1700000000),
        ("docs/100%.txt", b"a hundred per cent\r\n", 1700000002),
        ("docs/a&b; c#d,e=f+g.txt", b"punctuation\r\n", 1700000004),
        ("docs/.hidden", b"starts with a dot\r\n", 1700000006),
        ("docs/nested/deeper/deepest/leaf.txt", b"leaf\r\n", 1700000009),  # odd second
        ("docs/nested/deeper/deepest/empty.txt", b"", 1700000010),
        ("data/big.txt", _bytes(4, 300000, True), 1600000000),
        ("data/noise.bin", _bytes(5, 100000, False), 1600000001),
        ("data/caf\u00e9 cr\u00e8me.txt", b"Latin-1 letters in the name\r\n", 1600000002),
        ("Mixed Case/UPPER.TXT", b"UPPER\r\n", 1600000004),
        ("Mixed Case/" + "n" * 90 + ".txt", b"a long name\r\n", 1600000006),
        ("two  spaces/x.y.z", b"dots\r\n", 4102444800 - 2),  # 2099-12-31 23:59:58
    ]
    rows += [("data/set/file%02d.txt" % i, _bytes(100 + i, i * 37, i % 3 != 0), JAN_1990 + i * 7919) for i in range(30)]
    return rows


def write_payload(root):
    for rel, data, mtime in payload_table():
        path = os.path.join(root, *rel.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (mtime, mtime))


def tree(root):
    """{relative path: (size, sha256, mtime seconds)} of the files, and the set of directories."""
    files, dirs = {}, set()
    for dirpath, dirnames, filenames in os.walk(root):
        for d in dirnames:
            dirs.add(os.path.relpath(os.path.join(dirpath, d), root).replace(os.sep, "/"))
        for name in filenames:
            path = os.path.join(dirpath, name)
            with open(path, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            st = os.stat(path)
            files[os.path.relpath(path, root).replace(os.sep, "/")] = (st.st_size, digest, st.st_mtime_ns // 10**9)
    return files, dirs


def dos_seconds(t):
    return t - t % 2


@unittest.skipUnless(shutil.which("makensis"), "makensis is not installed (scripts/install-deps installs nsis)")
class PeerTree(WineTestCase):
    def build_vask(self, payload, target):
        script = self.write("tree.vsk", "install-dir '%s' to '%s'\nexit\n" % (payload, target))
        out = self.path("vask-setup.exe")
        cmd = [os.path.join(native_build(), "tools", "vaskc"), "-q", script, "-o", out,
               "--stub", os.path.join(mingw_build(), "host", "setup", "vasksetup.exe"),
               "--engine", os.path.join(mingw_build(), "engine", "VASK0132.dll")]
        r = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, timeout=120, env=dict(os.environ, **UTC))
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        return out

    def build_nsis(self, payload, target):
        out = self.path("nsis-setup.exe")
        nsi = self.write("tree.nsi", "\n".join([
            'Name "peer tree"', 'OutFile "%s"' % out, 'InstallDir "%s"' % target, "RequestExecutionLevel user",
            "SetCompressor zlib", "Section", '  SetOutPath "$INSTDIR"', '  File /r "%s/*"' % payload, "SectionEnd", ""]))
        r = subprocess.run(["makensis", "-V1", nsi], stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        self.assertEqual(r.returncode, 0, (r.stdout + r.stderr).decode(errors="replace"))
        return out

    def test_vask_and_nsis_install_the_same_tree(self):
        payload = self.path("payload")
        write_payload(payload)
        vask_dir, nsis_dir = self.path("vask"), self.path("nsis")
        vask_exe = self.build_vask(payload, windows_path(vask_dir))
        nsis_exe = self.build_nsis(payload, windows_path(nsis_dir))
        self.assertEqual(run_wine([vask_exe, "/S"], timeout=120, env=UTC).returncode, EXIT_SUCCESS)
        self.assertEqual(run_wine([nsis_exe, "/S", "/D=" + windows_path(nsis_dir)], timeout=120, env=UTC).returncode,
                         EXIT_SUCCESS)

        source, source_dirs = tree(payload)
        vask, vask_dirs = tree(vask_dir)
        nsis, nsis_dirs = tree(nsis_dir)
        self.assertEqual(len(source), len(payload_table()))
        log = os.path.dirname(min(source, key=lambda rel: rel.encode())) + "/INSTALL.LOG"
        for written in (log, log[:-len(".LOG")] + ".VSU"):
            self.assertIn(written, vask)
            del vask[written]
        # Names (files and directories), sizes and contents: the same in all three.
        self.assertEqual(sorted(vask), sorted(source))
        self.assertEqual(sorted(nsis), sorted(source))
        self.assertEqual(vask_dirs, source_dirs)
        self.assertEqual(nsis_dirs, source_dirs)
        for rel, (size, digest, mtime) in sorted(source.items()):
            with self.subTest(file=rel):
                self.assertEqual(vask[rel][:2], (size, digest))
                self.assertEqual(nsis[rel][:2], (size, digest))
                self.assertEqual(vask[rel][2], dos_seconds(mtime))
                self.assertIn(nsis[rel][2], (mtime, dos_seconds(mtime)))


if __name__ == "__main__":
    unittest.main()
