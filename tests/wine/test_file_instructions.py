"""The file instructions from outside: what Delete File, Create Directory, Rename File and the
attribute built-in f20 leave in the prefix (wildcards, subdirectories, emptied directories, backups,
the guard of the Windows and system directories and of roots), the temporary files of Get
Temporary File Name during and after the run, test runs that change nothing, and paths too long to
be used. Scripts are compiled with vaskc; attributes are read back with Wine's attrib."""
import glob
import os
import re
import uuid

from resource_ids import IDC_BOX_TEXT
from vaskwine import OUTCOME_FAILED, OUTCOME_SUCCESS, WineTestCase, control, run_wine, unix_path, windows_path


def quoted(path):
    """A Windows path as a vaskc string."""
    return '"%s"' % path.replace("\\", "\\\\")


# A tree for the delete cases: files (a trailing / makes a directory); ro.tmp is read-only.
TREE = ["app/", "app/a.tmp", "app/B.TMP", "app/ro.tmp", "app/keep.txt", "app/page.htm", "app/page.html",
        "app/sub/", "app/sub/c.tmp", "app/sub/keep.txt", "app/sub/deep/", "app/sub/deep/d.tmp",
        "app/only/", "app/only/e.tmp"]
ALL_TMP = {"app/a.tmp", "app/B.TMP", "app/ro.tmp", "app/sub/c.tmp", "app/sub/deep/d.tmp", "app/only/e.tmp"}
TOP_TMP = {"app/a.tmp", "app/B.TMP", "app/ro.tmp"}


class FileCase(WineTestCase):
    def run_script(self, body, cmdline=None, cwd=None, answers="press 1\n" * 5):
        image = self.compile('language en "English"\n%s\nexit\n' % body)
        run = self.run_host(image, answers=answers, cmdline=cmdline, cwd=cwd)
        self.assertRanCleanly(run)
        return run

    def win(self, relative):
        return windows_path(self.path(relative))

    def make(self, root, entries):
        for e in entries:
            p = os.path.join(self.path(root), *e.rstrip("/").split("/"))
            if e.endswith("/"):
                os.makedirs(p, exist_ok=True)
            else:
                os.makedirs(os.path.dirname(p), exist_ok=True)
                with open(p, "w") as f:
                    f.write(e)
        ro = os.path.join(self.path(root), "app", "ro.tmp")
        if os.path.exists(ro):
            os.chmod(ro, 0o444)

    def tree(self, root):
        """Every entry below `root` as relative paths, directories with a trailing /."""
        base = self.path(root)
        found = set()
        for d, dirs, files in os.walk(base):
            rel = os.path.relpath(d, base).replace(os.sep, "/")
            prefix = "" if rel == "." else rel + "/"
            found.update(prefix + x + "/" for x in dirs)
            found.update(prefix + x for x in files)
        return found

    def attributes(self, windows):
        """The R, H, S and A letters Wine's attrib shows for one entry."""
        out = run_wine(["cmd", "/c", "attrib", windows]).stdout.decode("latin-1")
        for line in out.splitlines():
            at = line.lower().find(windows.lower())
            if at >= 0:
                return set(line[:at].replace(" ", ""))
        raise AssertionError("attrib did not list %s: %r" % (windows, out))

    def box_texts(self, run):
        return [control(d, IDC_BOX_TEXT)["text"] for d in run.dialogs]


class DeleteFile(FileCase):
    # (what, flags, pattern below the case's directory, entries removed)
    CASES = [
        ("one directory, a read-only file too", "0", "app\\*.tmp", TOP_TMP),
        ("a wildcard names long names only, not page.html through its short alias", "0", "app\\*.htm",
         {"app/page.htm"}),
        ("an exact name", "0", "app\\keep.txt", {"app/keep.txt"}),
        ("through subdirectories", "subdirectories", "app\\*.tmp", ALL_TMP),
        ("emptied subdirectories removed, the others kept", "subdirectories|remove-directories", "app\\*.tmp",
         ALL_TMP | {"app/sub/deep/", "app/only/"}),
        ("the whole tree with its directory", "subdirectories|remove-directories", "app\\*.*", set(TREE)),
        ("remove-directories alone removes the pattern's directory", "remove-directories", "app\\only\\*.*",
         {"app/only/", "app/only/e.tmp"}),
        ("a pattern that matches nothing", "subdirectories|remove-directories", "app\\*.none", set()),
    ]

    def test_wildcards_subdirectories_and_emptied_directories(self):
        body = []
        for i, (_, flags, pattern, _) in enumerate(self.CASES):
            self.make("c%d" % i, TREE)
            body.append("delete deleteFlags=%s path=%s" % (flags, quoted(self.win("c%d\\%s" % (i, pattern)))))
        run = self.run_script("\n".join(body))
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        for i, (what, _, _, removed) in enumerate(self.CASES):
            with self.subTest(what):
                self.assertEqual(self.tree("c%d" % i), set(TREE) - removed)

    def test_test_runs(self):
        # (flags, entries removed by a /T run)
        cases = [("subdirectories|remove-directories", set()), ("run-in-test", TOP_TMP),
                 ("run-in-test|subdirectories", ALL_TMP)]
        body = []
        for i, (flags, _) in enumerate(cases):
            self.make("t%d" % i, TREE)
            body.append("delete deleteFlags=%s path=%s" % (flags, quoted(self.win("t%d\\app\\*.tmp" % i))))
        run = self.run_script("\n".join(body), cmdline="/T")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        for i, (flags, removed) in enumerate(cases):
            with self.subTest(flags):
                self.assertEqual(self.tree("t%d" % i), set(TREE) - removed)

    def test_backups_come_first(self):
        self.make("b", ["app/a.tmp", "app/keep.txt", "bak/a.tmp"])
        self.make("n", ["app/a.tmp", "app/keep.txt"])
        body = "\n".join([
            "set BACKUPDIR = %s" % quoted(self.win("b\\bak")),
            "delete path=%s" % quoted(self.win("b\\app\\*.tmp")),
            # A backup directory below a file cannot be made: the file is not deleted.
            "set BACKUPDIR = %s" % quoted(self.win("n\\app\\keep.txt\\bak")),
            "delete path=%s" % quoted(self.win("n\\app\\*.tmp")),
        ])
        self.run_script(body)
        self.assertEqual(self.tree("b"), {"app/", "app/keep.txt", "bak/", "bak/a.tmp", "bak/a.001"})
        with open(self.path("b/bak/a.001")) as f:
            self.assertEqual(f.read(), "app/a.tmp")
        with open(self.path("b/bak/a.tmp")) as f:
            self.assertEqual(f.read(), "bak/a.tmp")
        self.assertEqual(self.tree("n"), {"app/", "app/a.tmp", "app/keep.txt"})


class Guard(FileCase):
    def place(self, directory_unix, name):
        os.makedirs(directory_unix, exist_ok=True)
        p = os.path.join(directory_unix, name)
        with open(p, "w") as f:
            f.write("guarded")
        self.addCleanup(lambda: os.path.exists(p) and os.remove(p))
        return p

    def test_system_directories_roots_and_missing_directories(self):
        tag = "vg" + uuid.uuid4().hex[:6]
        windows = unix_path("C:\\windows")
        system = unix_path("C:\\windows\\system32")
        self.make("fakewin", ["below/"])
        # (what, directory of the file (Unix), pattern, subdirectories, kept); every case has its
        # own extension, so that a guard that fails deletes only that case's file.
        cases = [
            ("the system directory", system, "%SYS%\\*", True, True),
            ("the Windows directory", windows, "%WIN%\\*", True, True),
            ("written another way", system, "c:\\WINDOWS\\..\\windows.\\.\\System32\\*", True, True),
            ("a device prefix", system, "\\\\?\\C:\\windows\\system32\\*", True, True),
            ("a drive root", unix_path("C:\\"), "C:\\*", True, True),
            ("a directory that expands to nothing", unix_path("C:\\"), "%NO_SUCH_VAR%\\*", True, True),
            ("no directory at all (the current one)", self.work, "*", True, True),
            ("no guard without subdirectories", system, "%SYS%\\*", False, False),
            ("no directory without subdirectories", self.work, "*", False, False),
        ]
        body, files = [], []
        for i, (_, where, pattern, sub, _) in enumerate(cases):
            ext = "%s%d" % (tag, i)
            files.append(self.place(where, "guard." + ext))
            body.append("delete deleteFlags=%s path=%s" % ("subdirectories" if sub else "0", quoted(pattern + "." + ext)))
        # WIN as the script sets it is guarded, with the directories above it; below it is not.
        fake_cases = [("above the script's WIN", self.work, "%s\\*" % self.win(""), True),
                      ("the script's WIN", self.path("fakewin"), "%s\\*" % self.win("fakewin"), True),
                      ("below the script's WIN", self.path("fakewin/below"), "%s\\*" % self.win("fakewin\\below"),
                       False)]
        body.append("set WIN = %s" % quoted(self.win("fakewin")))
        for i, (_, where, pattern, _) in enumerate(fake_cases):
            ext = "%sf%d" % (tag, i)
            files.append(self.place(where, "guard." + ext))
            body.append("delete subdirectories path=%s" % quoted(pattern.rstrip("\\*") + "\\*." + ext))
        run = self.run_script("\n".join(body), cwd=self.work)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        expected = [c[4] for c in cases] + [c[3] for c in fake_cases]
        for (what, *_), path, kept in zip(cases + fake_cases, files, expected):
            with self.subTest(what):
                self.assertEqual(os.path.exists(path), kept)


class LinkedStart(Guard):
    """A link as the starting directory of a walk through subdirectories (which a user without
    rights can make where an administrator's installer later deletes) is followed before the
    guard compares: aimed at the Windows directory, nothing is deleted or changed, and the failure
    is reported. Wine makes directory links of Unix symbolic links; a junction is made with
    mklink /J where Wine can."""

    def links(self):
        os.makedirs(self.path("dt/allowed"), exist_ok=True)
        made = {}
        os.symlink(unix_path("C:\\windows"), self.path("dt/symlink"))
        os.symlink(self.path("dt/allowed"), self.path("dt/fine"))
        made["a directory link"] = "symlink"
        run_wine(["cmd", "/c", "mklink", "/J", self.win("dt\\junction"), "C:\\windows"])
        if os.path.isdir(self.path("dt/junction")):
            made["a junction"] = "junction"
        return made

    def test_links_to_the_windows_directory_are_refused(self):
        tag = "vl" + uuid.uuid4().hex[:6]
        links = self.links()
        windows, system = unix_path("C:\\windows"), unix_path("C:\\windows\\system32")
        for what, link in links.items():
            for i, (insn, outcome) in enumerate([
                    ("delete subdirectories path=%s", OUTCOME_FAILED),
                    ("delete deleteFlags=subdirectories|remove-directories path=%s", OUTCOME_FAILED),
                    ('call f20 "10" %s', OUTCOME_SUCCESS)]):  # a built-in gives 1 and the script goes on
                with self.subTest(what, instruction=insn.split()[0] + str(i)):
                    ext = "%s%d" % (tag, i)
                    canaries = [self.place(windows, "canary." + ext), self.place(system, "canary." + ext)]
                    pattern = self.win("dt\\%s\\canary.%s" % (link, ext))
                    run = self.run_script('message-text 26 "File error: %s"\n' + insn % quoted(pattern))
                    self.assertEqual(run.outcome, outcome, run.describe())
                    self.assertEqual(self.box_texts(run), ["File error: " + pattern])
                    for c in canaries:
                        self.assertTrue(os.path.exists(c), c)
                        self.assertEqual(self.attributes(windows_path(c)) & set("RHS"), set())
        if "a junction" not in links:
            self.skipTest("this Wine makes no junctions (mklink /J failed); the directory link was checked")

    def test_a_link_to_an_allowed_directory_is_walked(self):
        self.links()
        self.make("dt/allowed", ["x.tmp", "sub/", "sub/y.tmp", "keep.txt"])
        run = self.run_script("delete subdirectories path=%s" % quoted(self.win("dt\\fine\\*.tmp")))
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(self.tree("dt/allowed"), {"sub/", "keep.txt"})


class CreateDirectory(FileCase):
    def test_directories_before_the_last_backslash(self):
        # (path below m, entries made)
        cases = [("m0\\new\\sub\\", {"m0/", "m0/new/", "m0/new/sub/"}),
                 ("m1\\new\\sub", {"m1/", "m1/new/"}),
                 ("m2\\file.txt", {"m2/"})]
        run = self.run_script("\n".join("mkdir path=%s" % quoted(self.win("m\\" + p)) for p, _ in cases))
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(self.tree("m"), set().union(*(made for _, made in cases)))


class RenameFile(FileCase):
    def test_files_and_directories(self):
        # (what, entries, path, new name, entries after)
        cases = [
            ("a file", ["old.txt"], "old.txt", "new.txt", {"new.txt"}),
            ("a directory with its files", ["old/", "old/f.txt"], "old", "new", {"new/", "new/f.txt"}),
            ("a directory written with a backslash", ["old/"], "old\\", "new", {"new/"}),
            ("a new name with a directory is refused", ["sub/", "old.txt"], "old.txt", "sub\\new.txt",
             {"sub/", "old.txt"}),
            ("an existing name is not replaced", ["old.txt", "new.txt"], "old.txt", "new.txt", {"old.txt", "new.txt"}),
            ("nothing to rename", [], "old.txt", "new.txt", set()),
        ]
        body = []
        for i, (_, entries, path, new, _) in enumerate(cases):
            os.makedirs(self.path("r%d" % i))
            self.make("r%d" % i, entries)
            body.append("rename path=%s newName=%s" % (quoted(self.win("r%d\\%s" % (i, path))), quoted(new)))
        run = self.run_script("\n".join(body))
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        for i, (what, _, _, _, after) in enumerate(cases):
            with self.subTest(what):
                self.assertEqual(self.tree("r%d" % i), after)
        with open(self.path("r1/new/f.txt")) as f:
            self.assertEqual(f.read(), "old/f.txt")


class SetAttributes(FileCase):
    def test_attributes_read_back(self):
        # (what, flags, pattern below the case's directory, {entry: letters among R, H, S})
        cases = [
            ("archive only", 0, "*.txt", {"a.txt": ""}),
            ("read-only", 1, "*.txt", {"a.txt": "R"}),
            ("hidden", 2, "*.txt", {"a.txt": "H", "other.dat": ""}),
            ("system", 4, "*.txt", {"a.txt": "S"}),
            ("hidden and system", 6, "*.txt", {"a.txt": "HS"}),
            ("through subdirectories", 2 | 8, "*.txt", {"a.txt": "H", "sub\\b.txt": "H", "sub": ""}),
            ("directories too", 2, "*", {"a.txt": "H", "sub": "H", "sub\\b.txt": ""}),
        ]
        body = []
        for i, (_, flags, pattern, _) in enumerate(cases):
            self.make("f%d" % i, ["a.txt", "other.dat", "sub/", "sub/b.txt"])
            body.append('call f20 "%d" %s' % (flags, quoted(self.win("f%d\\%s" % (i, pattern)))))
        run = self.run_script("\n".join(body))
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(run.dialogs, [], run.describe())
        for i, (what, _, _, expected) in enumerate(cases):
            for entry, letters in expected.items():
                with self.subTest(what, entry=entry):
                    self.assertEqual(self.attributes(self.win("f%d\\%s" % (i, entry))) & set("RHS"), set(letters))


class TemporaryFiles(FileCase):
    def temp_dir(self):
        run = self.run_script('message title="t" text="%TEMP%"')
        return unix_path(control(run.dialogs[0], IDC_BOX_TEXT)["text"])

    def npf_files(self, temp):
        return {p for p in glob.glob(os.path.join(temp, "*")) if re.match(r"NPF[0-9A-F]{1,4}\.tmp$", os.path.basename(p), re.I)}

    def test_names_exist_during_the_run_and_are_gone_after(self):
        temp = self.temp_dir()
        for cmdline in (None, "/T"):
            with self.subTest(cmdline=cmdline):
                before = self.npf_files(temp)
                # f15 reads an existing file: a missing one would show the file error.
                run = self.run_script('tempname variable="T1"\ntempname variable="T2"\n'
                                      'call f15 "1" "%TEMP%\\\\%T1%" "R" "0" "0"\n'
                                      'call f15 "1" "%TEMP%\\\\%T2%" "R" "0" "0"\n'
                                      'message title="t" text="%T1%|%T2%"', cmdline=cmdline)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                [text] = self.box_texts(run)
                names = text.split("|")
                self.assertEqual(len(set(names)), 2, text)
                for n in names:
                    self.assertRegex(n, r"(?i)^NPF[0-9A-F]{1,4}\.tmp$")
                    self.assertFalse(os.path.exists(os.path.join(temp, n)), n)
                self.assertEqual(len(self.npf_files(temp) - before), 0)

    def test_more_names_than_the_old_list_held(self):
        temp = self.temp_dir()
        before = self.npf_files(temp)
        run = self.run_script('set I = "0"\nwhile I < "140"\n  call f16 "5" "I" ""\n  tempname variable="T"\n'
                              '  call f15 "1" "%TEMP%\\\\%T%" "R" "0" "0"\nend\nmessage title="t" text="%I%"')
        self.assertEqual(self.box_texts(run), ["140"], run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(len(self.npf_files(temp) - before), 0)


class TestRun(FileCase):
    def test_a_test_run_changes_nothing(self):
        self.make("x", TREE)
        before = self.tree("x")
        body = "\n".join([
            "delete subdirectories|remove-directories path=%s" % quoted(self.win("x\\app\\*.*")),
            "mkdir path=%s" % quoted(self.win("x\\made\\")),
            "rename path=%s newName=\"renamed\"" % quoted(self.win("x\\app\\sub")),
            'call f20 "3" %s' % quoted(self.win("x\\app\\*.txt")),
        ])
        run = self.run_script(body, cmdline="/T")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(self.tree("x"), before)
        self.assertEqual(self.attributes(self.win("x\\app\\keep.txt")) & set("RHS"), set())


class PathsTooLong(FileCase):
    def test_refused_with_the_file_error(self):
        long_dir = self.win("L" * 120)
        # (instruction with %L% expanding past 255 characters, outcome)
        cases = [
            ("delete subdirectories path=\"%L%\\\\%L%\\\\*.*\"", OUTCOME_FAILED),
            ("mkdir path=\"%L%\\\\%L%\\\\\"", OUTCOME_FAILED),
            ("rename path=\"%L%\\\\%L%\" newName=\"x\"", OUTCOME_FAILED),
            ("call f20 \"2\" \"%L%\\\\%L%\\\\*.*\"", OUTCOME_SUCCESS),  # a built-in gives 1 and the script goes on
        ]
        for insn, outcome in cases:
            with self.subTest(insn):
                run = self.run_script('message-text 26 "File error: %%s"\nset L = %s\n%s' % (quoted(long_dir), insn))
                self.assertEqual(run.outcome, outcome, run.describe())
                [text] = self.box_texts(run)
                self.assertEqual(text[:12 + len(long_dir)], "File error: " + long_dir)
                self.assertGreater(len(text), 12 + 255)
                self.assertFalse(os.path.exists(self.path("L" * 120)))
