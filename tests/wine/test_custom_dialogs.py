"""Custom dialog sets: pages filled from variables and read back into them, the navigation through
a set (go to, back, nested pages, Escape, a button with identifier 2), the checks made before a
page is left, damaged sets and wizard pages. Most sets are written by vask-dialogset from a
description, one by vaskc's dialogs block; the variables are read back through the probe
extension, the directories and the log from the prefix."""
import os
import subprocess
import unittest

from resource_ids import IDC_BOX_FIRST, IDC_BOX_SECOND, IDC_BOX_TEXT, IDD_MESSAGE_BOX
import test_progman
from vaskwine import (BIN_DIR, ENGINE_DLL, OUTCOME_CANCELLED, OUTCOME_FAILED, OUTCOME_SUCCESS, WineTestCase,
                      control, native_build, unix_path, windows_path)

NEXT, CANCEL = 1, 3  # ButtonAction values


def quoted(path):
    return path.replace("\\", "\\\\")


class DialogCase(WineTestCase):
    def setUp(self):
        super().setUp()
        self.probe = quoted(self.place_probe())

    def dialog_set(self, description, name="pages.dlg"):
        source = self.write(name + ".txt", description)
        target = self.path(name)
        r = subprocess.run([os.path.join(native_build(), "tests", "imagegen", "vask-dialogset"), source, target],
                           capture_output=True, timeout=30)
        if r.returncode != 0:
            raise RuntimeError("vask-dialogset: " + r.stderr.decode(errors="replace"))
        return name

    def run_set(self, description, before="", after="", answers="", dialog_line=None, **kwargs):
        """Runs a script that sets `before`, shows the set and hands its variables to the probe."""
        name = self.dialog_set(description)
        line = dialog_line or 'dialog set="%s"' % name
        script = ('language en "English"\n%s\n%s\ncall "%s" Probe\n%s\nexit\n'
                  % (before, line, self.probe, after))
        image = self.compile(script)
        run = self.run_host(image, archive=image[:-4] + ".arc", answers=answers, **kwargs)
        self.assertRanCleanly(run)
        return run

    def variables(self):
        calls = self.probe_calls()
        return calls[-1] if calls else None  # the last run's

    def pages(self, run):
        return [d for d in run.dialogs if d.get("template") is None]


CONTROLS = r'''
dialog title="Controls %ED%" w=240 h=190
text id=10 text="Hello %ED%" w=100
edit id=11 var=ED text="%ED%" y=20 w=100
radio id=20 end=23 text="R1\rR2\rR3\r" var=RAD flags=4 y=35
check id=30 end=33 text="C1\rC2\rC3\r" var=CHK y=75
combo id=40 text="One\rTwo\r" var=CMB flags=4 x=120 y=5
list id=50 text="Alpha\rBeta\rGamma\r" var=LST x=120 y=25 h=30
list id=51 text="X\rY\rZ\r" var=LTR flags=0x14 x=120 y=60 h=30
check id=70 end=74 text="P1\rP2\r" var="PAIR\x7f10 X\tA 5\x7f20" flags=2 x=120 y=95 w=40
text id=80 var="100 PAIR\tA 7 B 11" x=120 y=125
button id=60 var=BTN text="Off" action=9 x=5 y=150
button id=1 text="Next" action=1 x=120 y=170
'''


class Controls(DialogCase):
    def test_every_kind_filled_from_variables_and_read_back(self):
        run = self.run_set(
            CONTROLS,
            before='set ED = "typed"\nset RAD = "bC"\nset CHK = "AC"\nset CMB = "Two"\nset LST = "Beta"\n'
                   'set LTR = "AC"\nset BTN = "!"\nset X = "A"\nset PAIR = "B"',
            answers='"Controls typed" type 11 changed\ncheck 20\nuncheck 30\ncheck 31\nselect 50 2\n'
                    'check 70\npress 1\n')
        page = self.pages(run)[0]
        self.assertEqual(control(page, 10)["text"], "Hello typed")
        self.assertEqual(control(page, 11)["text"], "typed")
        self.assertEqual([control(page, i)["checked"] for i in (20, 21, 22)], [False, False, True])
        self.assertEqual([control(page, i)["text"] for i in (20, 21, 22)], ["R1", "R2", "R3"])
        self.assertFalse(control(page, 21)["enabled"])  # the mark b
        self.assertEqual([control(page, i)["checked"] for i in (30, 31, 32)], [True, False, True])
        self.assertEqual(control(page, 40)["text"], "Two")
        self.assertEqual(control(page, 50)["selected"], [1])
        self.assertEqual(control(page, 51)["selected"], [0, 2])
        self.assertFalse(control(page, 60)["enabled"])  # its variable holds "!"
        # Paired sizes: each box's own expression, with its base.
        self.assertEqual([control(page, i)["text"] for i in (71, 73)], ["15 k", "20 k"])
        self.assertTrue(control(page, 72)["checked"])
        # A size display without a path variable: the selected components (B of PAIR).
        self.assertEqual(control(page, 80)["text"], "11 k")
        v = self.variables()
        self.assertIsNotNone(v, run.describe())
        self.assertEqual(v.var("ED"), "changed")
        self.assertEqual(v.var("RAD"), "bA")  # the kept mark in front of the choice
        self.assertEqual(v.var("CHK"), "BC")
        self.assertEqual(v.var("LST"), "Gamma")
        self.assertEqual(v.var("CMB"), "Two")
        self.assertEqual(v.var("LTR"), "AC")
        self.assertEqual(v.var("PAIR"), "AB")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_texts_files_paths_and_free_space(self):
        for personality in (None, "win95", "nt40"):
            with self.subTest(personality=personality):
                self.texts_files_paths_and_free_space(personality)

    def texts_files_paths_and_free_space(self, personality):
        with open(self.path("notes.txt"), "wb") as f:
            f.write(b"from the file\r\nline two")
        notes = quoted(windows_path(self.path("notes.txt")))
        missing = quoted(windows_path(self.path("missing.txt")))
        description = (TEXTS % (notes, missing)).replace("@", "\\\\")
        run = self.run_set(description, before='set DEST = "C:\\\\"', answers='"Texts" press 1\n',
                           personality=personality)
        page = self.pages(run)[0]
        self.assertEqual(control(page, 11)["text"], "from the file\r\nline two")
        self.assertEqual(control(page, 12)["text"], "")  # a file that cannot be opened leaves it empty
        shortened = control(page, 10)["text"]
        self.assertTrue(shortened.startswith("C:\\...\\") and len(shortened) < 30, shortened)
        self.assertEqual(control(page, 40)["text"], "First line")
        free = control(page, 13)["text"]
        self.assertTrue(free.endswith(" k"), free)
        stat = os.statvfs(unix_path("C:\\"))
        expected = stat.f_bavail * stat.f_frsize // 1024 - 100
        self.assertLess(abs(int(free[:-2]) - expected), 1 << 20, free)  # within a GiB: other tests write meanwhile
        v = self.variables()
        self.assertEqual(v.var("GRP"), "First line")
        self.assertEqual(v.var("FE"), "from the file\r\nline two")


TEXTS = r'''
dialog title="Texts" w=240
text id=10 options=2 w=60 text="C:@Program Files@Company@Product@Setup"
edit id=11 var=FE second="%s" text="ignored" y=20
edit id=12 var=FM second="%s" text="ignored" y=35
text id=13 var="100\x7fDEST" y=50 w=100
combo id=40 flags=1 text="First line\rSecond\r" var=GRP y=65
button id=1 action=1 y=100
'''


# Dialogs 0, 2 and 4 lead to each other; each button adds its letter to TRAIL.
PATHS = r'''
dialog title="P0"
button id=1 action=2 target=2 var=TRAIL value="%TRAIL%a"
button id=3 action=1 var=TRAIL value="%TRAIL%e" y=20
button id=5 action=0 var=TRAIL value="%TRAIL%z" y=35
dialog title="P1"
button id=1 action=1
dialog title="P2"
button id=1 action=2 target=4 var=TRAIL value="%TRAIL%b"
button id=5 action=0 var=TRAIL value="%TRAIL%d" y=20
dialog title="P3"
button id=1 action=1
dialog title="P4"
button id=5 action=0 var=TRAIL value="%TRAIL%c"
'''

NESTING = r'''
dialog title="Base"
edit id=11 var=NV text="%NV%"
button id=7 action=5 target=1 y=20
button id=1 action=1 y=35
dialog title="Nested %DEPTH%"
edit id=11 var=NV text="%NV%"
button id=5 action=0 y=20
button id=1 action=1 y=35
button id=7 action=5 target=1 var=DEPTH value="%DEPTH%+" y=50
'''

ESCAPE = r'''
dialog title="Esc"
button id=1 action=1 var=B1 value="ran"
'''

BUTTON_TWO = r'''
dialog title="Two"
button id=1 action=1
button id=2 action=%d var=B2 value="ran" y=20
'''


class Navigation(DialogCase):
    def titles(self, run):
        return [d["title"] for d in self.pages(run)]

    def test_go_to_and_back_retrace_the_way(self):
        run = self.run_set(PATHS, answers='"P0" press 1\n"P2" press 1\n"P4" press 5\n"P2" press 5\n"P0" press 3\n')
        self.assertEqual(self.titles(run), ["P0", "P2", "P4", "P2", "P0"], run.describe())
        self.assertEqual(self.variables().var("TRAIL"), "abcde")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_back_on_the_first_dialog_ends_the_set_going_forward(self):
        run = self.run_set(PATHS, answers='"P0" press 5\n')
        self.assertEqual(self.titles(run), ["P0"])
        self.assertEqual(self.variables().var("TRAIL"), "z")

    def test_a_set_shown_twice_is_read_once(self):
        # The archive is closed (f28) before the second showing: only the loaded set can show it.
        run = self.run_set(PATHS, after='call f28\ndialog set="pages.dlg"',
                           answers='"P0" press 3\n"P0" press 1\n"P2" press 5\n"P0" press 3\n')
        self.assertEqual(self.titles(run), ["P0", "P0", "P2", "P0"], run.describe())

    def test_a_nested_page_returns_with_its_changes(self):
        run = self.run_set(NESTING, before='set NV = "base"',
                           answers='"Base" press 7\n"Nested " type 11 fromnested\npress 5\n"Base" press 1\n')
        self.assertEqual(self.titles(run), ["Base", "Nested "], run.describe())
        # The page below was filled again: its own reading kept the nested page's value.
        self.assertEqual(self.variables().var("NV"), "fromnested", run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_next_on_a_nested_page_ends_the_set_going_forward(self):
        run = self.run_set(NESTING, answers='"Base" press 7\n"Nested " press 1\n')
        self.assertEqual(self.titles(run), ["Base", "Nested "], run.describe())
        self.assertIsNotNone(self.variables())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_nesting_stops_at_eight_levels(self):
        # A nested page that opens itself: the eighth level's button opens nothing.
        answers = '"Base" press 7\n' + "".join('"Nested %s" press 7\n' % ("+" * i) for i in range(7))
        answers += '"Nested ++++++" press 1\n'
        run = self.run_set(NESTING, answers=answers)
        self.assertEqual(self.titles(run), ["Base"] + ["Nested " + "+" * i for i in range(7)], run.describe())
        self.assertEqual(self.variables().var("DEPTH"), "+" * 7)
        self.assertEqual([e for e in run.events if e.get("event") == "unused-answers"], [])
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_escape_asks_and_staying_leaves_the_page(self):
        run = self.run_set(ESCAPE, answers='"Esc" press 2\n#%d press %d\n"Esc" press 1\n' % (IDD_MESSAGE_BOX, IDC_BOX_SECOND))
        self.assertEqual(len([d for d in run.dialogs if d.get("template") == IDD_MESSAGE_BOX]), 1, run.describe())
        self.assertEqual(self.variables().var("B1"), "ran")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_escape_confirmed_cancels_the_installation(self):
        run = self.run_set(ESCAPE, answers='"Esc" press 2\n#%d press %d\n' % (IDD_MESSAGE_BOX, IDC_BOX_FIRST))
        self.assertIsNone(self.variables())
        self.assertEqual(run.outcome, OUTCOME_CANCELLED, run.describe())

    def test_a_cancel_button_with_identifier_two_asks_once(self):
        run = self.run_set(BUTTON_TWO % CANCEL,
                           answers='"Two" press 2\n#%d press %d\n"Two" press 1\n' % (IDD_MESSAGE_BOX, IDC_BOX_SECOND))
        self.assertEqual(len([d for d in run.dialogs if d.get("template") == IDD_MESSAGE_BOX]), 1, run.describe())
        self.assertEqual(len(self.pages(run)), 1)
        self.assertEqual(self.variables().var("B2"), None)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_a_confirmed_exit_is_not_replaced_by_button_two_s_action(self):
        run = self.run_set(BUTTON_TWO % NEXT, answers='"Two" press 2\n#%d press %d\n' % (IDD_MESSAGE_BOX, IDC_BOX_FIRST))
        self.assertIsNone(self.variables())
        self.assertEqual(run.outcome, OUTCOME_CANCELLED, run.describe())


DESTINATION = r'''
dialog title="Where"
edit id=11 var=DEST text="%%DEST%%" flags=%s min=%d w=150
button id=1 action=1 y=20
'''

MESSAGES = ('message-text 20 "in the way"\nmessage-text 21 "cannot make"\nmessage-text 12 "exists: %s"\n')


class PageChecks(DialogCase):
    def box_texts(self, run):
        return [control(d, IDC_BOX_TEXT)["text"] for d in run.dialogs if d.get("template") == IDD_MESSAGE_BOX]

    def run_destination(self, dest, answers, flags="0x400", minimum=0, **kwargs):
        log = quoted(windows_path(self.path("install.log")))
        return self.run_set(DESTINATION % (flags, minimum),
                            before=MESSAGES + 'log-file "%s"\nset DEST = "%s"' % (log, quoted(dest)),
                            answers=answers, **kwargs)

    def test_the_destination_s_parents_are_made_and_logged(self):
        dest = windows_path(self.work) + "\\Apps\\Tool\\Bin\\ "
        run = self.run_destination(dest, '"Where" press 1\n')
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertTrue(os.path.isdir(self.path("Apps/Tool")))
        self.assertFalse(os.path.exists(self.path("Apps/Tool/Bin")))  # made to prove it, then removed
        # Read normalised: no final backslash or blank.
        self.assertEqual(self.variables().var("DEST"), windows_path(self.work) + "\\Apps\\Tool\\Bin")
        with open(self.path("install.log"), encoding="latin-1") as f:
            made = [line.strip() for line in f if line.startswith("Made Dir")]
        base = windows_path(self.work)
        self.assertEqual(made, ["Made Dir: %s\\Apps" % base, "Made Dir: %s\\Apps\\Tool" % base])

    def test_a_file_in_the_way_keeps_the_page(self):
        with open(self.path("Apps"), "w") as f:
            f.write("a file")
        good = windows_path(self.work) + "\\Good"
        run = self.run_destination(windows_path(self.work) + "\\Apps\\Tool",
                                   '"Where" press 1\n#%d press 1\n"Where" type 11 %s\npress 1\n' % (IDD_MESSAGE_BOX, good))
        self.assertEqual(self.box_texts(run), ["in the way"], run.describe())
        self.assertEqual(self.variables().var("DEST"), good)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_nothing_is_made_in_a_test_run(self):
        run = self.run_destination(windows_path(self.work) + "\\Apps\\Tool", '"Where" press 1\n', cmdline="/T")
        self.assertEqual(self.box_texts(run), [])
        self.assertFalse(os.path.exists(self.path("Apps")))
        self.assertIsNotNone(self.variables(), run.describe())

    def test_an_existing_directory_is_asked_about(self):
        # Also in a test run; the second answer keeps the page.
        run = self.run_destination(windows_path(self.work), '"Where" press 1\n#%d press %d\n"Where" press 1\n#%d press %d\n'
                                   % (IDD_MESSAGE_BOX, IDC_BOX_SECOND, IDD_MESSAGE_BOX, IDC_BOX_FIRST),
                                   flags="0x800", cmdline="/T")
        self.assertEqual(self.box_texts(run), ["exists: " + windows_path(self.work)] * 2, run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_an_incomplete_edit_keeps_the_page(self):
        run = self.run_destination("ab", '"Where" press 1\n"Where" type 11 abc\npress 1\n', flags="0", minimum=3)
        self.assertEqual(len(run.events_named("still-open")), 1, run.describe())
        self.assertEqual(self.variables().var("DEST"), "abc")


class Condition(DialogCase):
    def test_the_condition_compares_without_case(self):
        for value, shown in (("gerMAN", True), ("French", False)):
            with self.subTest(value=value):
                run = self.run_set(PATHS, before='set V = "%s"' % value, answers='"P0" press 3\n',
                                   dialog_line='dialog set="pages.dlg" conditionVariable="V" conditionValue="German"')
                self.assertEqual(len(self.pages(run)), 1 if shown else 0, run.describe())
                self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_a_damaged_set_is_an_internal_error(self):
        # vaskc refuses such sets: the archive is written here, the set stored as it is.
        damaged = bytes([8, 0, 0, 0, 0xF0, 0xFF, 0, 0])  # a template that ends before it begins
        for size, detail in ((len(damaged), "Damaged dialog set: "), (64 << 20, "Damaged script: a dialog set of ")):
            with self.subTest(size=size):
                archive = self.path("damaged.arc")
                with open(archive, "wb") as f:
                    f.write(b"\x00" + damaged)
                image = self.image('header languages=1\ninsn dialog start=0 end=%d size=%d\n' % (len(damaged) + 1, size))
                run = self.run_host(image, archive=archive, answers="press 1\n")
                self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
                self.assertTrue(run.last_error_detail.startswith(detail), run.last_error_detail)
                self.assertEqual(self.pages(run), [])

    def test_nothing_is_shown_in_a_silent_run(self):
        run = self.run_set(PATHS, silent=True)
        self.assertEqual(self.pages(run), [])
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)


GROUPS = r'''
dialog title="Groups" w=240
combo id=40 flags=1 text="My Group\rignored\r" var=GC
list id=50 flags=1 var=GL y=80 h=40
button id=1 action=1 y=130
'''


class GroupLists(DialogCase):
    stand_in = test_progman.ProgmanCase.stand_in  # the stand-in PROGMAN server

    def test_group_lists_come_from_program_manager(self):
        with self.stand_in(groups="Accessories\\x0D\\x0AGames\\x0D\\x0A"):
            run = self.run_set(GROUPS, before='set GL = "games"', answers='"Groups" press 1\n')
        page = self.pages(run)[0]
        self.assertEqual(control(page, 40)["items"], ["Accessories", "Games"], run.describe())
        self.assertEqual(control(page, 40)["text"], "My Group")  # the first line of its text
        self.assertEqual(control(page, 50)["items"], ["Accessories", "Games"])
        self.assertEqual(control(page, 50)["selected"], [1])  # equal to the value without case
        v = self.variables()
        self.assertEqual((v.var("GC"), v.var("GL")), ("My Group", "Games"))


class CompiledSets(DialogCase):
    """A set written in the script language's dialogs block, as authors write them."""

    def test_pages_compiled_by_vaskc(self):
        script = ('language en "English"\nset TYPE = "bA"\n'
                  'dialogs setup\n'
                  '  page one "One %%TYPE%%" size 200,100\n'
                  '    edit 10 at 10,10 size 100,12 variable=NAME min=2\n'
                  '    radio 20 at 10,30 size 80,10 items="A\\rB\\rC" variable=TYPE keep-marks\n'
                  '    button 1 at 10,80 size 50,14 "Next" goto=two set DIR="N"\n'
                  '  end\n'
                  '  page two "Two" size 200,100\n'
                  '    button 1 at 10,80 size 50,14 "Finish" next\n'
                  '    button 3 at 70,80 size 50,14 "Back" back\n'
                  '  end\n'
                  'end\n'
                  'dialog setup\ncall "%s" Probe\nexit\n') % self.probe
        image = self.compile(script)
        run = self.run_host(image, archive=image[:-4] + ".arc",
                            answers='"One bA" type 10 x\npress 1\ntype 10 Bob\ncheck 22\npress 1\n'
                                    '"Two" press 3\n"One bC" type 10 Bob\npress 1\n"Two" press 1\n')
        self.assertRanCleanly(run)
        self.assertEqual([d["title"] for d in self.pages(run)], ["One bA", "Two", "One bC", "Two"], run.describe())
        first = self.pages(run)[0]
        self.assertFalse(control(first, 21)["enabled"])
        self.assertTrue(control(first, 20)["checked"])
        self.assertEqual(len(run.events_named("still-open")), 1)  # one letter was too short
        v = self.variables()
        self.assertEqual((v.var("NAME"), v.var("TYPE"), v.var("DIR")), ("Bob", "bC", "N"))
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)


HELP_AND_FONTS = r'''language en "English"
%(before)s
dialogs extras
  page one "Extras" size 200,100
    font "Arial" height=-16 weight=700 italic=1
    font "Courier New" height=-11
    text 10 at 5,5 size 150,20 "Big" font=1
    text 11 at 5,30 size 150,12 "Fixed" font=2
    text 12 at 5,45 size 150,12 "Plain"
    button 5 at 20,80 size 50,14 "Help" help=42
    button 1 at 140,80 size 50,14 "Next" next
  end
end
dialog extras
exit
'''


class HelpAndFonts(DialogCase):
    """A help button hands its topic to the help viewer (the test host stands in for it and
    records the request); texts draw with the page's fonts by number, the others with the
    dialog font."""

    def run_extras(self, before="", answers='"Extras" press 1\n'):
        image = self.compile(HELP_AND_FONTS % {"before": before})
        run = self.run_host(image, archive=image[:-4] + ".arc", answers=answers)
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        return run

    def test_help_shows_the_help_file_at_the_button_s_topic(self):
        cases = [
            # The topic (HELP_CONTEXT), and the viewer closed when the installation ends (HELP_QUIT).
            ("HELPFILE set", 'set HELPFILE = "C:\\\\help\\\\tool.hlp"',
             [("C:\\help\\tool.hlp", 1, 42), ("C:\\help\\tool.hlp", 2, 0)]),
            ("no HELPFILE", "", []),
        ]
        for what, before, requests in cases:
            with self.subTest(what):
                run = self.run_extras(before, answers='"Extras" press 5\n"Extras" press 1\n')
                self.assertEqual([(e["file"], e["command"], e["data"]) for e in run.events_named("help")],
                                 requests, run.describe())
                # The page stays for the user to go on.
                self.assertEqual(len(run.events_named("still-open")), 1, run.describe())
                self.assertEqual(run.events_named("unused-answers"), [])

    def test_texts_draw_with_the_page_s_fonts_by_number(self):
        for where, before in [("dialog", ""), ("wizard frame", 'call "%s" VaskTestScreen "wizard-mode=1"' % quoted(BIN_DIR + "\\" + ENGINE_DLL))]:
            with self.subTest(where):
                run = self.run_extras(before)
                [page] = self.pages(run)
                self.assertEqual(page.get("inFrame", False), where == "wizard frame")
                fonts = {i: control(page, i)["font"] for i in (10, 11, 12, 1)}
                self.assertEqual(fonts[10], {"face": "Arial", "height": -16, "weight": 700, "italic": True})
                self.assertEqual((fonts[11]["face"], fonts[11]["height"], fonts[11]["italic"]),
                                 ("Courier New", -11, False))
                # Without a number: the dialog font of the set (MS Sans Serif 8 at 96 dots an inch).
                self.assertEqual((fonts[12]["face"], fonts[12]["height"]), ("MS Sans Serif", -11))
                self.assertEqual(fonts[1], fonts[12])


class Wizard(DialogCase):
    """Wizard mode, turned on through the test engine's VaskTestScreen around one set (the wizard
    function's sequences are in test_wizard.py): the page is a child of the frame, its go-to
    buttons open their target above it."""

    def screen(self, command):
        return 'call "%s" VaskTestScreen "%s"' % (quoted(BIN_DIR + "\\" + ENGINE_DLL), command)

    def test_pages_in_the_frame_and_the_same_set_outside_it(self):
        run = self.run_set(PATHS, before=self.screen("wizard-mode=1"),
                           after=self.screen("wizard-mode=0") + '\ndialog set="pages.dlg"',
                           answers='"P0" press 1\n"P2" press 5\n"P0" press 3\n"P0" press 3\n')
        pages = self.pages(run)
        self.assertEqual([(p["title"], p.get("inFrame", False)) for p in pages],
                         [("P0", True), ("P2", False), ("P0", False)], run.describe())
        # Outside the wizard the set, not read again, is a dialog with its own caption again.
        self.assertGreater(pages[2]["client"][1], pages[2]["rect"][1])
        self.assertEqual(self.variables().var("TRAIL"), "ade")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)


if __name__ == "__main__":
    unittest.main()
