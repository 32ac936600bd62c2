"""The test bed itself: version personalities, the transcript and the answers machinery."""
import unittest

from resource_ids import IDC_BOX_TEXT, IDD_LANGUAGE, IDD_MESSAGE_BOX
from vaskwine import WineTestCase, control

ONE_LANGUAGE_EXIT = """
header languages=1
insn exit
"""


class Personalities(WineTestCase):
    def test_each_copy_reports_its_windows_version(self):
        image = self.image(ONE_LANGUAGE_EXIT)
        # (personality, platform id, version prefix)
        cases = [("win95", 1, "4.0."), ("nt40", 2, "4.0."), ("winxp", 2, "5.1."), ("win10", 2, "6.2.")]
        for personality, platform, version in cases:
            with self.subTest(personality=personality):
                run = self.run_host(image, personality=personality)
                self.assertRanCleanly(run)
                self.assertEqual(run.result["hostPlatform"], platform, run.describe())
                self.assertTrue(str(run.result["hostVersion"]).startswith(version), run.describe())


class Transcript(WineTestCase):
    """Uses the engine's error box (an undefined opcode) as a dialog to drive."""

    IMAGE = """
header languages=1
message 7 "Broken \\"quote\\" and \\\\ backslash"
raw 01
"""

    def test_dialog_is_recorded_with_template_and_controls(self):
        run = self.run_host(self.image(self.IMAGE), answers="press 1\n")
        self.assertRanCleanly(run)
        self.assertEqual(len(run.dialogs), 1, run.describe())
        box = run.dialogs[0]
        self.assertEqual(box["template"], IDD_MESSAGE_BOX)
        self.assertEqual(control(box, IDC_BOX_TEXT)["text"], 'Broken "quote" and \\ backslash')
        self.assertEqual(len(box["rect"]), 4)
        self.assertFalse(run.events_named("auto-cancel"))

    def test_unanswered_dialog_is_cancelled_and_noted(self):
        run = self.run_host(self.image(self.IMAGE), idle_cancel=300)
        self.assertRanCleanly(run)
        self.assertGreaterEqual(len(run.events_named("auto-cancel")), 1, run.describe())

    def test_selector_waits_for_its_dialog(self):
        # The answer for a template that never shows stays unused; the box is cancelled.
        run = self.run_host(self.image(self.IMAGE), answers=f"#{IDD_LANGUAGE} press 1\n", idle_cancel=300)
        self.assertRanCleanly(run)
        self.assertTrue(run.events_named("auto-cancel"), run.describe())
        self.assertEqual(run.events_named("unused-answers")[0]["groups"], 1, run.describe())


if __name__ == "__main__":
    unittest.main()
