"""The extraction modes /X and /Z from outside: the files, contents and dates written into a
target directory, the list dialog and the system's save dialogs of /X without a directory, which
records are listed, names from the installer that would leave the directory, names that collide,
a damaged item, a file that cannot be created, and the outcome, status file and outAction the host
sees. Scripts are compiled with vaskc."""
import os
import subprocess
import time

from resource_ids import IDC_BOX_FIRST, IDC_BOX_TEXT, IDC_LANG_LIST, IDC_LANG_MULTI_LIST, IDC_LANG_PROMPT, \
    IDD_LANGUAGE, IDD_MESSAGE_BOX
from vaskwine import OUTCOME_CANCELLED, OUTCOME_FAILED, OUTCOME_SUCCESS, WineTestCase, control, run_wine, unix_path, \
    windows_path

from vaskwine import PAYLOAD_STAMP as STAMP
OLDER = time.mktime((1999, 12, 31, 23, 58, 0, 0, 0, -1))
SAVE_DIALOG = '"Save As"'  # the system's save dialog, by its title
SAVE_NAME = 1148  # its file name field
CANNOT_CREATE = "Unable to create the file %s."  # vaskc's English message 0


class ExtractCase(WineTestCase):
    def setUp(self):
        super().setUp()
        self.out = self.path("out")
        self.out_win = windows_path(self.out)

    def installs(self, files, destination="%MAINDIR%"):
        """install lines for {name: data}, each to `destination`\\name."""
        return "\n".join("install \"%s\" to '%s\\%s'" % (self.payload(name, data), destination, name)
                         for name, data in files.items())

    def extract(self, body, cmdline, header="", answers="", **kwargs):
        image = self.compile('language en "English"\n%s\n%s\nexit\n' % (header, body))
        run = self.run_host(image, cmdline=cmdline, answers=answers, archive=self.path("script.arc"), **kwargs)
        self.assertRanCleanly(run)
        return run

    def written(self, directory=None):
        """{name: data} of the files (not directories) in the target directory."""
        directory = directory or self.out
        if not os.path.isdir(directory):
            return {}
        out = {}
        for name in os.listdir(directory):
            if os.path.isdir(os.path.join(directory, name)):
                continue
            with open(os.path.join(directory, name), "rb") as f:
                out[name] = f.read()
        return out

    def boxes(self, run):
        return [control(d, IDC_BOX_TEXT)["text"] for d in run.dialogs if d["template"] == IDD_MESSAGE_BOX]

    def list_dialogs(self, run):
        return [d for d in run.dialogs if d["template"] == IDD_LANGUAGE]


class IntoADirectory(ExtractCase):
    FILES = {"a.txt": b"alpha\r\n", "b.bin": bytes(range(256)) * 300, "empty.txt": b""}

    def test_every_file_with_its_contents_and_date(self):
        cases = [
            # command line (the target is appended), outAction
            ("/X ", 1),
            ("/X", 1),      # no blank before the directory
            ("/x   ", 1),   # lower case, several blanks
            ("/Z ", 0),
        ]
        body = self.installs(self.FILES, "%MAINDIR%\\sub")
        for i, (switch, action) in enumerate(cases):
            with self.subTest(switch=switch):
                target = os.path.join(self.out, "case%d" % i, "deeper")  # made with its parents
                status = "x%s.sts" % os.path.basename(self.work)
                run = self.extract(body, switch + windows_path(target),
                                   header='status file="%s" template="%%6%%"' % status)
                self.assertEqual(run.dialogs, [], run.describe())
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                self.assertEqual(run.result["outAction"], action)
                self.assertEqual(self.written(target), self.FILES)
                for name in self.FILES:
                    self.assertEqual(os.stat(os.path.join(target, name)).st_mtime, STAMP, name)
                with open(unix_path("C:\\windows\\" + status), "rb") as f:
                    self.assertEqual(f.read(), b"Success")

    def test_quoted_directory_with_blanks_and_an_existing_file_replaced(self):
        target = os.path.join(self.out, "with blanks")
        os.makedirs(target)
        with open(os.path.join(target, "a.txt"), "wb") as f:
            f.write(b"an older, longer file")
        run = self.extract(self.installs({"a.txt": b"new"}), '/X "%s"' % windows_path(target))
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(self.written(target), {"a.txt": b"new"})

    def test_which_records_are_listed(self):
        # A false If block is listed like the rest; support files, files with a hook argument and
        # Install File From Source never are.
        body = "\n".join([
            self.installs({"plain.txt": b"p"}),
            'if NEVER == "yes"',
            self.installs({"in-block.txt": b"i"}),
            "end",
            "install \"%s\" to '%%MAINDIR%%\\support.txt' support" % self.payload("support.txt", b"s"),
            "install \"%s\" to '%%MAINDIR%%\\hooked.txt' hook=\"check\"" % self.payload("hooked.txt", b"h"),
            "install-from destination='%MAINDIR%\\source.txt' source='C:\\windows\\win.ini' "
            "fileFlags=from-source fileSize=3",
            self.installs({"last.txt": b"l"}),
        ])
        run = self.extract(body, "/X " + self.out_win)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(self.written(), {"plain.txt": b"p", "in-block.txt": b"i", "last.txt": b"l"})

    def test_at_most_1024_files(self):
        data = self.payload("same.txt", b"x")
        body = "\n".join("install \"%s\" to '%%MAINDIR%%\\f%04d.txt'" % (data, i) for i in range(1030))
        run = self.extract(body, "/X " + self.out_win, timeout=120)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(sorted(self.written()), ["f%04d.txt" % i for i in range(1024)])

    def test_names_that_collide_get_numbers(self):
        # Windows names ignore case, and listed names keep 19 characters: none of these may
        # overwrite another, wherever the script would have put it.
        files = [
            ("%MAINDIR%\\a", "README.TXT", b"first"),
            ("%MAINDIR%\\b", "readme.txt", b"second"),
            ("%MAINDIR%\\a", "README.TXT", b"third"),
            ("%MAINDIR%", "setup-component-0001.dll", b"one"),
            ("%MAINDIR%", "setup-component-0002.dll", b"two"),
        ]
        body = "\n".join("install \"%s\" to '%s\\%s'" % (self.payload("%d.dat" % i, data), where, name)
                         for i, (where, name, data) in enumerate(files))
        run = self.extract(body, "/X " + self.out_win)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(run.dialogs, [])
        self.assertEqual(self.written(), {"README.TXT": b"first", "readme (2).txt": b"second",
                                          "README (3).TXT": b"third", "setup-component-000": b"one",
                                          "setup-component-000 (2)": b"two"})

    def test_names_that_would_leave_the_directory_are_refused(self):
        refused = ["../escaped.txt", "..", "C:escaped.txt", "D:\x01", "x.txt:stream", "CON", "nul.txt", "tab\tname",
                   "wild*.txt"]
        body = "\n".join("install \"%s\" to '%%MAINDIR%%\\%s'" % (self.payload("r%d.dat" % i, b"bad"), name)
                         for i, name in enumerate(refused))
        body += "\n" + self.installs({"safe.txt": b"safe"})
        cwd = self.path("cwd")
        os.makedirs(cwd)
        answers = "#%d press %d\n" % (IDD_MESSAGE_BOX, IDC_BOX_FIRST) * len(refused)
        run = self.extract(body, "/X " + self.out_win, answers=answers, cwd=cwd)
        self.assertEqual(self.boxes(run), [CANNOT_CREATE % (self.out_win + "\\" + name) for name in refused],
                         run.describe())
        self.assertEqual(run.outcome, OUTCOME_FAILED)
        self.assertEqual(self.written(), {"safe.txt": b"safe"})
        self.assertEqual(os.listdir(cwd), [])
        self.assertFalse(os.path.exists(self.path("escaped.txt")))
        self.assertFalse(os.path.exists(unix_path("C:\\escaped.txt")))
        self.assertIn("is refused: its name", run.last_error_detail)

    def test_a_file_that_cannot_be_created_fails_the_run_but_not_the_rest(self):
        os.makedirs(os.path.join(self.out, "a.txt"))  # a directory where the first file goes
        body = self.installs({"a.txt": b"a", "b.txt": b"b"})
        for switch, action in (("/X ", 1), ("/Z ", 0)):
            with self.subTest(switch=switch):
                run = self.extract(body, switch + self.out_win, answers="press 1\n")
                self.assertEqual(self.boxes(run), [CANNOT_CREATE % (self.out_win + "\\a.txt")], run.describe())
                self.assertEqual(run.outcome, OUTCOME_FAILED)
                self.assertEqual(run.result["outAction"], action)
                self.assertEqual(self.written(), {"b.txt": b"b"})

    def test_a_damaged_item_leaves_no_partial_file(self):
        big = os.urandom(200000)
        body = self.installs({"good.txt": b"good"}) + "\n" + self.installs({"big.bin": big}) + "\n" + \
            self.installs({"after.txt": b"after"})
        image = self.compile('language en "English"\n%s\nexit\n' % body)
        arc = self.path("script.arc")
        raw = bytearray(open(arc, "rb").read())
        raw[len(raw) - 100] ^= 0xFF  # inside big.bin (stored: random data does not deflate), before after.txt
        open(arc, "wb").write(bytes(raw))
        run = self.run_host(image, archive=arc, cmdline="/X " + self.out_win,
                            answers="press %d\n#%d press 1\n#%d press 1\n" % (IDC_BOX_FIRST, IDD_MESSAGE_BOX,
                                                                             IDD_MESSAGE_BOX))
        self.assertRanCleanly(run)
        self.assertEqual(run.dialogs[0]["title"], "Installation", run.describe())  # the retry question
        self.assertIn("An error occurred with the file %s\\big.bin." % self.out_win, self.boxes(run))
        self.assertEqual(run.outcome, OUTCOME_FAILED)
        self.assertEqual(self.written(), {"good.txt": b"good"})


class WithDialogs(ExtractCase):
    FILES = {"one.txt": b"1", "two.txt": b"22", "three.txt": b"333", "four.txt": b"4444", "five.txt": b"55555"}

    def body(self):
        lines = []
        for i, (name, data) in enumerate(self.FILES.items()):
            mtime = OLDER if name == "two.txt" else STAMP
            lines.append("install \"%s\" to '%%MAINDIR%%\\%s'" % (self.payload(name, data, mtime), name))
        return "\n".join(lines)

    def pick(self, *indices):
        return "#%d select %d %s\npress 1\n" % (IDD_LANGUAGE, IDC_LANG_MULTI_LIST, " ".join(map(str, indices)))

    def save(self, name):
        return "%s type %d %s\npress 1\n" % (SAVE_DIALOG, SAVE_NAME, windows_path(self.path(name)))

    def test_the_list(self):
        run = self.extract(self.body(), "/X", answers="#%d press 2\n" % IDD_LANGUAGE)
        dialogs = self.list_dialogs(run)
        self.assertEqual(len(dialogs), 1, run.describe())
        d = dialogs[0]
        self.assertEqual(d["title"], "")
        self.assertEqual(control(d, IDC_LANG_PROMPT)["text"], "Select the files to extract:")
        self.assertFalse(control(d, IDC_LANG_LIST)["visible"])
        self.assertFalse(control(d, IDC_LANG_LIST)["enabled"])
        self.assertTrue(control(d, IDC_LANG_MULTI_LIST)["visible"])
        self.assertEqual(control(d, IDC_LANG_MULTI_LIST)["items"], [
            "one.txt\t06/15/21\t   10:30\t1", "two.txt\t12/31/99\t   23:58\t2", "three.txt\t06/15/21\t   10:30\t3",
            "four.txt\t06/15/21\t   10:30\t4", "five.txt\t06/15/21\t   10:30\t5"])
        # Cancelling the list extracts nothing, and the host learns that the user left.
        self.assertEqual(run.outcome, OUTCOME_CANCELLED)
        self.assertEqual([n for n in os.listdir(self.work) if n.endswith(".txt")], [])

    def test_save_dialogs(self):
        cases = [
            # what, the list's answer, the save dialogs' answers, the names they offer, files written
            ("two of five, both saved", self.pick(1, 3), self.save("got-two.txt") + self.save("got-four.txt"),
             ["two.txt", "four.txt"], {"got-two.txt": b"22", "got-four.txt": b"4444"}),
            ("the first save dialog cancelled", self.pick(1, 3), "%s press 2\n" % SAVE_DIALOG + self.save("got-four.txt"),
             ["two.txt", "four.txt"], {"got-four.txt": b"4444"}),
            ("a double click", "#%d dblclick %d 3\n" % (IDD_LANGUAGE, IDC_LANG_MULTI_LIST), self.save("got-four.txt"),
             ["four.txt"], {"got-four.txt": b"4444"}),
        ]
        for what, pick, answers, offered, expected in cases:
            with self.subTest(what):
                for name in os.listdir(self.work):
                    if name.startswith("got-"):
                        os.remove(self.path(name))
                run = self.extract(self.body(), "/X", answers=pick + answers, idle_cancel=3000)
                saves = [d for d in run.dialogs if d["title"] == "Save As"]
                self.assertEqual([control(d, SAVE_NAME)["text"] for d in saves], offered, run.describe())
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                got = {n: open(self.path(n), "rb").read() for n in os.listdir(self.work) if n.startswith("got-")}
                self.assertEqual(got, expected)
                if "got-two.txt" in expected:
                    self.assertEqual(os.stat(self.path("got-two.txt")).st_mtime, OLDER)
                self.assertEqual(os.stat(self.path("got-four.txt")).st_mtime, STAMP)

    def test_a_cancelled_language_dialog_lists_nothing(self):
        self.set_system_language("XYZ")
        image = self.image("header languages=2\ninsn exit\n")
        for cmdline in ("/X " + self.out_win, "/X"):
            with self.subTest(cmdline=cmdline):
                run = self.run_host(image, cmdline=cmdline, answers="#%d press 2\n" % IDD_LANGUAGE)
                self.assertRanCleanly(run)
                self.assertEqual([d["template"] for d in run.dialogs], [IDD_LANGUAGE], run.describe())
                self.assertTrue(control(run.dialogs[0], IDC_LANG_LIST)["visible"])
                self.assertEqual(run.outcome, OUTCOME_CANCELLED)
                self.assertFalse(os.path.exists(self.out))


class FromAnInstaller(ExtractCase):
    def test_setup_program_extracts_after_its_support_items(self):
        # The stored items begin after the carried engine and the support items: DataBase.
        from test_setup import EXIT_SUCCESS, engine, native, stub
        files = {"a.txt": b"alpha", "b.bin": os.urandom(5000)}
        source = self.write("setup.vsk", 'language en "English"\n%s\nexit\n' % self.installs(files))
        exe = self.path("setup.exe")
        r = subprocess.run([native("tools", "vaskc"), "-q", source, "-o", exe, "--stub", stub(), "--engine", engine()],
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        for switch in ("/X", "/Z"):
            with self.subTest(switch=switch):
                target = os.path.join(self.out, switch[1:])
                self.assertEqual(run_wine([exe, "/S", switch, windows_path(target)], timeout=90).returncode, EXIT_SUCCESS)
                self.assertEqual(self.written(target), files)
                for name in files:
                    self.assertEqual(os.stat(os.path.join(target, name)).st_mtime, STAMP)
