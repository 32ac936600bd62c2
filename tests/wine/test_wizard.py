"""The wizard sequence: a vaskc `wizard` block (the built-in f31 around one Custom Dialog per
page) runs its pages one after the other in the engine's wizard frame. Checked from outside: the
pages the test host saw in the frame (with the wizard state the test engine adds to their
records), the variables the probe receives after the wizard, and the engine's state written by
VaskTestScreen."""
import struct
import unittest

from resource_ids import IDC_BOX_FIRST, IDC_BOX_SECOND, IDD_MESSAGE_BOX
from test_billboards import bmp8
from test_custom_dialogs import quoted
from test_screen import parse_states
from vaskwine import BIN_DIR, ENGINE_DLL, OUTCOME_CANCELLED, OUTCOME_SUCCESS, WineTestCase, windows_path

SC_CLOSE = 0xF060

# Three pages; Options is skipped while SKIP is 1, which its own edit can set. Back and Next set
# the direction variable by themselves (vaskc's default for a wizard's pages).
SCRIPT = r'''language en "English"
dialogs setup
  page welcome "Welcome" size 200,100
    button 1 at 140,80 size 50,14 "Next" next
    button 3 at 80,80 size 50,14 "Back" back
  end
  page options "Options" size 200,100
    edit 10 at 10,10 size 100,12 variable=SKIP
    button 1 at 140,80 size 50,14 "Next" next
    button 3 at 80,80 size 50,14 "Back" back
  end
  page finish "Finish" size 200,100
    button 1 at 140,80 size 50,14 "Next" next
    button 3 at 80,80 size 50,14 "Back" back
  end
end
wizard DIR CUR %(picture)s
  page welcome
  page options unless SKIP == "1"
  page finish
end
call "%(probe)s" Probe
%(state)s
exit
'''


class WizardCase(WineTestCase):
    def setUp(self):
        super().setUp()
        self.probe = quoted(self.place_probe())

    def run_wizard(self, answers, picture="", **kwargs):
        state = 'call "%s" VaskTestScreen "state=%s"' % (quoted(BIN_DIR + "\\" + ENGINE_DLL),
                                                         quoted(windows_path(self.path("after.state"))))
        image = self.compile(SCRIPT % {"picture": picture, "probe": self.probe, "state": state})
        run = self.run_host(image, archive=image[:-4] + ".arc", answers=answers, **kwargs)
        self.assertRanCleanly(run)
        return run

    def pages(self, run):
        return [d for d in run.dialogs if d.get("template") is None]

    def after(self):
        return parse_states(self.path("after.state"))[-1]

    def variables(self):
        calls = self.probe_calls()
        return calls[-1] if calls else None


class Sequence(WizardCase):
    # Back on the first page stays; Next and Back step; the page whose own edit now skips it goes on
    # forwards; the skipped page is passed backwards and forwards.
    ANSWERS = ('"Welcome" press 3\n"Welcome" press 1\n"Options" press 3\n"Welcome" press 1\n'
               '"Options" type 10 1\npress 1\n"Finish" press 3\n"Welcome" press 1\n"Finish" press 1\n')
    TITLES = ["Welcome", "Welcome", "Options", "Welcome", "Options", "Finish", "Welcome", "Finish"]

    def test_next_back_and_skips_both_ways(self):
        for personality in (None, "win95", "nt40"):
            with self.subTest(personality=personality):
                run = self.run_wizard(self.ANSWERS, personality=personality)
                pages = self.pages(run)
                self.assertEqual([p["title"] for p in pages], self.TITLES, run.describe())
                # Every page is a child of the frame, in the same place: they replace each other.
                self.assertTrue(all(p.get("inFrame") for p in pages), run.describe())
                self.assertEqual(len({tuple(p["rect"]) for p in pages}), 1, run.describe())
                self.assertEqual({p["wizard"]["mode"] for p in pages}, {1})
                self.assertEqual(run.events_named("unused-answers"), [])
                # The wizard has ended: frame gone, main window enabled, the page variable empty.
                v = self.variables()
                self.assertEqual((v.var("CUR"), v.var("DIR"), v.var("SKIP")), ("", "N", "1"))
                s = self.after()
                self.assertEqual((s["wizardFrame"], s["mainEnabled"], s["wizardMode"], s["wizardPicture"]),
                                 (0, 1, 0, 0), s)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_a_silent_run_shows_no_page(self):
        run = self.run_wizard("", silent=True)
        self.assertEqual(self.pages(run), [])
        v = self.variables()
        self.assertEqual(v.var("CUR"), None)  # never set: the wizard did nothing
        s = self.after()
        self.assertEqual((s["wizardFrame"], s["mainEnabled"], s["wizardMode"]), (0, 1, 0), s)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)


class CloseBox(WizardCase):
    def test_staying_leaves_the_page_and_leaving_cancels(self):
        question = "#%d press %d\n" % (IDD_MESSAGE_BOX, IDC_BOX_SECOND)
        run = self.run_wizard('"Welcome" syscommand %d\n' % SC_CLOSE + question +
                              '"Welcome" press 1\n"Options" press 1\n"Finish" press 1\n')
        boxes = [d for d in run.dialogs if d.get("template") == IDD_MESSAGE_BOX]
        self.assertEqual(len(boxes), 1, run.describe())  # the exit question, once
        self.assertEqual([p["title"] for p in self.pages(run)], ["Welcome", "Options", "Finish"], run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

        run = self.run_wizard('"Welcome" syscommand %d\n#%d press %d\n' % (SC_CLOSE, IDD_MESSAGE_BOX, IDC_BOX_FIRST))
        self.assertEqual([p["title"] for p in self.pages(run)], ["Welcome"], run.describe())
        self.assertEqual(len(self.probe_calls()), 1)  # the first run's: the script went no further
        # The frame closed with its page: the set ended cancelled and the installation with it.
        self.assertEqual(run.outcome, OUTCOME_CANCELLED, run.describe())


class Picture(WizardCase):
    def picture(self):
        bmp = bmp8(12, 7, [(255, 0, 0), (0, 0, 255)], lambda x, y: (x + y) % 2)
        with open(self.path("side.bmp"), "wb") as f:
            f.write(bmp)
        return 'picture="side.bmp" at 3,4 fit frame fill=0x00FF00'  # beside the script

    def test_the_picture_is_loaded_for_the_pages_and_freed_at_the_end(self):
        run = self.run_wizard('"Welcome" press 1\n"Options" press 1\n"Finish" press 1\n', picture=self.picture())
        pages = self.pages(run)
        self.assertEqual(len(pages), 3, run.describe())
        for p in pages:
            self.assertEqual(p["wizard"]["picture"], {"bytes": p["wizard"]["picture"]["bytes"], "width": 12,
                                                      "height": 7, "flags": 3, "x": 3, "y": 4, "fill": 0x00FF00})
        self.assertEqual(self.after()["wizardPicture"], 0)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_a_picture_that_cannot_be_read_only_leaves_the_wizard_without_it(self):
        image = self.compile(SCRIPT % {"picture": self.picture(), "probe": self.probe, "state": ""})
        # The picture's item, from the fields vaskc wrote into the wizard call: its method byte
        # damaged, the host cannot expand it.
        with open(image, "rb") as f:
            script = f.read()
        start = script.index(b"f31\0") + 4
        fields = script[start:script.index(b"\0", start)].split(b"\x7f")
        offset = int(fields[6])
        with open(image[:-4] + ".arc", "r+b") as f:
            f.seek(offset)
            f.write(b"\xff")
        run = self.run_host(image, archive=image[:-4] + ".arc",
                            answers='#%d press %d\n"Welcome" press 1\n"Options" press 1\n"Finish" press 1\n'
                                    % (IDD_MESSAGE_BOX, IDC_BOX_FIRST))
        self.assertRanCleanly(run)
        pages = self.pages(run)
        self.assertEqual([p["title"] for p in pages], ["Welcome", "Options", "Finish"], run.describe())
        self.assertEqual([p["wizard"]["picture"] for p in pages], [None] * 3)
        self.assertEqual(run.events_named("unused-answers"), [])  # the read's question was asked
        self.assertEqual(self.variables().var("CUR"), "")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())


if __name__ == "__main__":
    unittest.main()
