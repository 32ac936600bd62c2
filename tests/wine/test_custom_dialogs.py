"""Custom dialog sets: pages filled from variables and read back into them, the navigation through
a set (go to, back, nested pages, Escape, a button with identifier 2), and the checks made before
a page is left. The sets are written by vask-dialogset from a description; the variables are read
back through the probe extension, the directories from the prefix."""
import os
import subprocess
import unittest

from vaskwine import (OUTCOME_CANCELLED, OUTCOME_FAILED, OUTCOME_SUCCESS, WineTestCase, control, native_build,
                      unix_path, windows_path)

NEXT, BACK, GOTO, CANCEL, HELP, NESTED = 1, 0, 2, 3, 4, 5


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
        return calls[0] if calls else None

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


if __name__ == "__main__":
    unittest.main()
