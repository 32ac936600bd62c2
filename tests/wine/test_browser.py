"""The directory browser and the drive list of custom dialogs, over a tree each test makes in its
work directory: the folder list's items (capitals, sorting, the indented path), the path field,
double-clicks into and out of folders, a folder gone before it is entered, the drive list moving
the folder list to another drive and back, the chosen directory read back into the bound variable,
and a screen capture of the icons on the highlighted item. Sets are compiled by vaskc; what a
double-click or a drive choice changed is read from the test host's still-open records."""
import glob
import json
import os
import shutil
import time
import unittest

import screenshot
from vaskwine import OUTCOME_SUCCESS, WineTestCase, control, current_prefix, windows_path

FIELD, FOLDERS, DRIVES = 110, 111, 112  # a browser's path field, folder list and drive list
DRIVE_LIST = 120                        # a drive-list control of its own
NOWHERE = 250                           # an identifier without a control: ends an answer group
ANSWER_DELAY_MS = 5000                  # time the test has to change the tree while a page waits
WHITE, BLACK, PURE_BLUE = (255, 255, 255), (0, 0, 0), (0, 0, 255)


def quoted(text):
    return text.replace("\\", "\\\\")


def listed(name):
    """A name in capitals only is listed in lower case."""
    return name if any(c.islower() for c in name) else name.lower()


def drive_letters():
    """The prefix's drives in the order the drive list shows them."""
    letters = []
    for name in os.listdir(os.path.join(current_prefix(), "dosdevices")):
        path = os.path.join(current_prefix(), "dosdevices", name)
        if len(name) == 2 and name[1] == ":" and os.path.isdir(path):
            letters.append(name[0].lower())
    return sorted(letters)


class BrowserCase(WineTestCase):
    def setUp(self):
        super().setUp()
        self.probe = quoted(self.place_probe())
        self.root = windows_path(self.path("tree"))
        for d in ("Apps\\alpha", "Apps\\Beta\\Deep", "Apps\\ZULU", "Apps\\mixedCase", "Apps\\.hidden",
                  "SYSTEM", "Windows"):
            os.makedirs(self.path(os.path.join("tree", *d.split("\\"))))
        open(self.path(os.path.join("tree", "Apps", "file.txt")), "w").close()  # files are no folders
        # The folder list's path items down to the tree: the drive root, then each directory.
        parts = self.root.split("\\")
        self.above = [parts[0].lower() + "\\"] + [listed(p) for p in parts[1:]]  # ends with "tree"

    def script(self, pages, before=""):
        """A set of pages (name, title, controls), each page's button 1 going to the next one,
        shown after the statement `before`."""
        lines = ['language en "English"', before, "dialogs setup"]
        for n, (name, title, controls) in enumerate(pages):
            lines.append('  page %s "%s" size 240,160' % (name, title))
            lines += ["    " + c for c in controls]
            action = "goto=%s" % pages[n + 1][0] if n + 1 < len(pages) else "next"
            lines.append('    button 1 at 185,140 size 50,14 "Next" %s' % action)
            lines.append("  end")
        lines += ["end", "dialog setup", 'call "%s" Probe' % self.probe, "exit", ""]
        return self.compile("\n".join(lines))

    def browser(self, default, variable="DIR", flags=""):
        return 'browser %d at 10,10 size 170,120 variable=%s default="%s" %s' % (
            FIELD, variable, quoted(default), flags)

    def pages(self, run):
        return [d for d in run.dialogs if d.get("template") is None]

    def variables(self):
        calls = self.probe_calls()
        return calls[-1] if calls else None

    def transcript_of_background_run(self, job):
        """The transcript file of a run started with start_host (the newest in the work directory)."""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            found = sorted(glob.glob(self.path("run*.jsonl")), key=os.path.getmtime)
            if found:
                return found[-1]
            if not job.running():
                break
            time.sleep(0.05)
        self.fail("the test host wrote no transcript: %s" % job.wait().describe())

    def wait_for_page(self, job, title):
        """The transcript record of the page titled `title` once the test host has seen it."""
        path = self.transcript_of_background_run(job)
        deadline = time.monotonic() + 30
        while job.running() and time.monotonic() < deadline:
            with open(path, encoding="utf-8") as f:
                for line in f:
                    if line.endswith("\n"):
                        record = json.loads(line)
                        if record.get("title") == title and "event" not in record:
                            return record
            time.sleep(0.05)
        self.fail("the page %r never showed: %s" % (title, job.wait().describe()))


class Filling(BrowserCase):
    def test_items_and_path_field_from_the_default_directory(self):
        for personality in (None, "win95", "nt40"):
            with self.subTest(personality=personality):
                self.items_and_path_field(personality)

    def items_and_path_field(self, personality):
        apps = self.root + "\\Apps"
        subfolders = ["alpha", "Beta", "mixedCase", "zulu"]  # sorted without case, capitals in lower case
        cases = [
            # default, flags, the current folder's path items, the path field
            (apps + "\\Tool", "", self.above + ["Apps"], apps + "\\Tool"),
            (apps, "start-inside", self.above + ["Apps"], apps),
            ("C:Apps\\Tool", "", ["c:\\"], "C:\\Apps\\Tool"),  # at a root: the default without its drive
            ("C:Apps\\Tool", "last-component", ["c:\\"], "C:\\Tool"),
        ]
        pages = [("p%d" % n, "Case %d" % n, [self.browser(default, "D%d" % n, flags)])
                 for n, (default, flags, _, _) in enumerate(cases)]
        pages.append(("drives", "Drives", ['drives %d at 10,10 size 100,80 variable=DRV' % DRIVE_LIST]))
        letters = drive_letters()
        self.assertIn("z", letters)
        image = self.script(pages)
        run = self.run_host(image, archive=image[:-4] + ".arc",
                            answers="".join('"Case %d" press 1\n' % n for n in range(len(cases))) +
                                    '"Drives" select %d %d\npress 1\n' % (DRIVE_LIST, letters.index("c")),
                            personality=personality)
        self.assertRanCleanly(run)
        shown = self.pages(run)
        self.assertEqual([p["title"] for p in shown], ["Case %d" % n for n in range(len(cases))] + ["Drives"],
                         run.describe())
        v = self.variables()
        for n, (default, flags, path_items, field) in enumerate(cases):
            with self.subTest(default=default, flags=flags):
                folders = control(shown[n], FOLDERS)
                items = folders["items"]
                self.assertEqual(items[:len(path_items)], path_items)
                self.assertEqual(folders["selected"], [len(path_items) - 1])  # the current folder
                below = items[len(path_items):]
                if len(path_items) > 1:
                    self.assertEqual(below, subfolders)
                else:  # the root of C: holds the prefix's own folders
                    self.assertIn("vask", below)
                    self.assertEqual(below, sorted(below, key=str.lower))
                self.assertEqual(control(shown[n], FIELD)["text"], field)
                self.assertEqual(v.var("D%d" % n), field)  # read back on Next
                drives = control(shown[n], DRIVES)
                self.assertEqual([i[:2] for i in drives["items"]], [l + ":" for l in letters])
                self.assertEqual(drives["items"][drives["selected"][0]][:4], "c:  ")
        # The drive list's variable: the chosen drive's letter in capitals and a colon.
        self.assertEqual(v.var("DRV"), "C:")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_a_drive_list_starts_on_its_variables_drive(self):
        # Then a browser whose default names no drive goes to the drive of WIN (in lower case here).
        image = self.script([("drives", "Drives", ['drives %d at 10,10 size 100,80 variable=DRV' % DRIVE_LIST]),
                             ("browse", "Browse", [self.browser("Apps\\Tool")])],
                            before='set DRV = "z:\\\\"\nset WIN = "c:\\\\windows"')
        run = self.run_host(image, archive=image[:-4] + ".arc", answers='"Drives" press 1\n"Browse" press 1\n')
        self.assertRanCleanly(run)
        drives_page, browse_page = self.pages(run)
        drives = control(drives_page, DRIVE_LIST)
        self.assertEqual(drives["items"][drives["selected"][0]][:2], "z:")
        self.assertEqual(control(browse_page, FOLDERS)["items"][0], "c:\\")
        self.assertEqual(control(browse_page, FIELD)["text"], "C:\\Apps\\Tool")
        v = self.variables()
        self.assertEqual((v.var("DRV"), v.var("DIR")), ("Z:", "C:\\Apps\\Tool"))

    def test_the_path_field_moves_once_per_page(self):
        # The path field is moved a pixel right of the folder list and made a pixel narrower when
        # the page opens; a nested page fills the page's controls again on its return, and the
        # field stays where it is.
        script = '\n'.join([
            'language en "English"', "dialogs setup",
            '  page one "Browse" size 240,160',
            "    " + self.browser(self.root + "\\Apps\\Tool"),
            '    button 3 at 125,140 size 50,14 "More" nested=two',
            '    button 1 at 185,140 size 50,14 "Next" next',
            "  end",
            '  page two "More" size 120,60',
            '    button 1 at 10,40 size 50,14 "Back" back',
            "  end", "end", "dialog setup", 'call "%s" Probe' % self.probe, "exit", ""])
        image = self.compile(script)
        run = self.run_host(image, archive=image[:-4] + ".arc",
                            answers='"Browse" press 3\n"More" press 1\n"Browse" press 3\n"More" press 1\n'
                                    '"Browse" press 1\n')
        self.assertRanCleanly(run)
        browse = [d for d in self.pages(run) if d["title"] == "Browse"]
        again = [e for e in run.events_named("still-open") if e["title"] == "Browse"]
        self.assertEqual((len(browse), len(again)), (1, 2), run.describe())
        for state in browse + again:
            field, folders = control(state, FIELD)["rect"], control(state, FOLDERS)["rect"]
            self.assertEqual((field[0], field[2]), (folders[0] + 1, folders[2]))
        self.assertEqual(self.variables().var("DIR"), self.root + "\\Apps\\Tool")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)


class Browsing(BrowserCase):
    def test_double_clicks_a_vanished_folder_and_drives(self):
        apps = self.root + "\\Apps"
        letters = drive_letters()
        n = len(self.above)  # index of Apps; "tree" is n - 1
        answers = ("dblclick %d %d\n" % (FOLDERS, n + 4) +     # zulu: gone before it is entered
                   "dblclick %d %d\n" % (FOLDERS, n + 2) +     # Beta
                   "dblclick %d %d\n" % (FOLDERS, n - 1) +     # tree, two levels up
                   "dblclick %d %d\n" % (FOLDERS, n - 1) +     # tree again: the current folder
                   "select %d %d\npress %d\n" % (DRIVES, letters.index("z"), NOWHERE) +
                   "select %d %d\npress %d\n" % (DRIVES, letters.index("c"), NOWHERE) +
                   "press 1\n")
        image = self.script([("one", "Browse", [self.browser(apps + "\\Tool")])])
        job = self.start_host(image, archive=image[:-4] + ".arc", answers=answers, idle_cancel=20000, timeout=60,
                              extra=["--answer-delay", str(ANSWER_DELAY_MS)])
        first = self.wait_for_page(job, "Browse")
        shutil.rmtree(self.path(os.path.join("tree", "Apps", "ZULU")))
        run = job.wait()
        self.assertRanCleanly(run)
        states = run.events_named("still-open")
        self.assertEqual(len(states), 6, run.describe())

        in_apps = self.above + ["Apps", "alpha", "Beta", "mixedCase", "zulu"]
        in_tree = self.above + ["Apps", "system", "Windows"]
        expected = [
            # the folder list, its selection, the path field
            (in_apps, n + 4, apps + "\\Tool"),                        # the list as it was
            (self.above + ["Apps", "Beta", "Deep"], n + 1, apps + "\\Beta\\Tool"),
            (in_tree, n - 1, self.root + "\\Tool"),
            (in_tree, n - 1, self.root + "\\Tool"),
            (None, 0, None),                                          # drive Z: its root
            (in_tree, n - 1, self.root + "\\Tool"),                   # back on C: where it was left
        ]
        self.assertEqual(control(first, FOLDERS)["items"], in_apps)
        for step, (state, (items, selected, field)) in enumerate(zip(states, expected)):
            with self.subTest(step=step):
                folders = control(state, FOLDERS)
                if items is not None:
                    self.assertEqual(folders["items"], items)
                    self.assertEqual(control(state, FIELD)["text"], field)
                else:
                    self.assertEqual(folders["items"][0], "z:\\")
                    self.assertEqual(control(state, FIELD)["text"], "Z:\\" + apps[3:] + "\\Tool")
                    drives = control(state, DRIVES)
                    self.assertEqual(drives["items"][drives["selected"][0]][:2], "z:")
                self.assertEqual(folders["selected"], [selected])
        self.assertEqual(self.variables().var("DIR"), self.root + "\\Tool")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)


class Drawing(BrowserCase):
    def test_icons_take_the_highlight_colour(self):
        apps = self.root + "\\Apps"
        image = self.script([("one", "Icons", [self.browser(apps + "\\Tool")])])
        job = self.start_host(image, archive=image[:-4] + ".arc", answers='"Icons" press 1\n', idle_cancel=20000,
                              timeout=60, extra=["--answer-delay", str(ANSWER_DELAY_MS)])
        page = self.wait_for_page(job, "Icons")
        left, top, right, bottom = control(page, FOLDERS)["rect"]
        left, top, right, bottom = left + 2, top + 2, right - 2, bottom - 2  # inside the sunken edge
        probe_x = (left + right) // 2  # right of every item's text, left of a scroll bar

        def band(shot):
            """The rows of the one highlighted item, once the list is painted (white around it)."""
            rows = [y for y in range(top, bottom) if shot.pixel(probe_x, y) != WHITE]
            one_item = rows and rows[-1] - rows[0] + 1 == len(rows) and 16 <= len(rows) <= 40
            return rows if one_item and len(rows) < bottom - top else None
        shot = screenshot.capture_screen()
        deadline = time.monotonic() + 10
        while band(shot) is None and time.monotonic() < deadline:
            time.sleep(0.1)
            shot = screenshot.capture_screen()
        shot.crop(page["rect"], margin=4).save_png(os.path.join(screenshot.screenshot_dir(), "browser-icons.png"))
        run = job.wait()
        self.assertRanCleanly(run)
        rows = band(shot)
        self.assertIsNotNone(rows, "no highlighted item in the folder list")
        colours = [shot.pixel(probe_x, y) for y in rows]
        highlight = max(set(colours), key=colours.count)
        self.assertNotIn(highlight, (WHITE, PURE_BLUE))
        # The current folder (Apps) is highlighted: its icon is indented 4 x depth + 4 pixels, and
        # the bitmap's blue surroundings show the highlight (points off the item's edges, where a
        # focus rectangle may be).
        x, y = left + 4 * len(self.above) + 4, rows[0]  # the item's rectangle starts at the client area
        self.assertEqual([shot.pixel(x + 1, y + 1), shot.pixel(x + 14, y + 2)], [highlight, highlight])
        self.assertEqual(shot.pixel(x + 4, y + 1), BLACK)  # the folder's outline
        # An unselected subfolder below it: surroundings in the list's white.
        below = rows[-1] + 1
        self.assertEqual(shot.pixel(x + 4 + 1, below + 2), WHITE)
        # No pure blue anywhere in the folder list or the drive list.
        drives = control(page, DRIVES)["rect"]
        points = [(px, py) for px in range(left, right) for py in range(top, bottom)]
        points += [(px, py) for px in range(drives[0] + 2, drives[2] - 2) for py in range(drives[1] + 2, drives[3] - 2)]
        self.assertEqual(screenshot.pixel_difference(shot, points, PURE_BLUE, absent=True), "")


if __name__ == "__main__":
    unittest.main()
