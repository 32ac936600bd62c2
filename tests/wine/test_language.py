"""Choosing the installation language from the system's language code."""
import unittest

from resource_ids import IDC_BOX_TEXT, IDC_LANG_LIST, IDC_LANG_MULTI_LIST, IDC_LANG_PROMPT, IDD_LANGUAGE, IDD_MESSAGE_BOX
from vaskwine import OUTCOME_CANCELLED, OUTCOME_SUCCESS, WineTestCase, control

ALWAYS_ASK_LANGUAGE = 0x100000

# Three languages; the undefined opcode shows message 7 of the chosen language, so the box's text
# tells which language the instructions use.
THREE = """
header languages=3 dialog-title="Pick a language" dialog-prompt="Which language?"
language name="English" code="%s"
language name="Deutsch" code="%s"
language name="Francais" code="%s"
raw 01
"""


def suffix(language):
    return "" if language == 0 else " (language %d)" % language


class LanguageChoice(WineTestCase):
    def three(self, codes=("ENU", "DEU", "FRA")):
        return self.image(THREE % codes)

    def language_dialogs(self, run):
        return [d for d in run.dialogs if d["template"] == IDD_LANGUAGE]

    def assertInstructionsUse(self, run, language):
        boxes = [d for d in run.dialogs if d["template"] == IDD_MESSAGE_BOX]
        self.assertEqual(len(boxes), 1, run.describe())
        self.assertEqual(control(boxes[0], IDC_BOX_TEXT)["text"], "message 7" + suffix(language), run.describe())
        self.assertEqual(boxes[0]["title"], "message 17" + suffix(language), run.describe())

    def test_one_language_shows_no_dialog(self):
        run = self.run_host(self.image("header languages=1\nlanguage name=\"Only\"\ninsn exit\n"))
        self.assertRanCleanly(run)
        self.assertEqual(run.dialogs, [], run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_matching_code_closes_the_dialog_by_itself(self):
        self.set_system_language("DEU")
        image = self.three()
        for personality in (None, "win95"):  # the profile on 9x, the registry on NT
            with self.subTest(personality=personality):
                run = self.run_host(image, answers=f"#{IDD_MESSAGE_BOX} press 1\n", personality=personality)
                self.assertRanCleanly(run)
                self.assertEqual(self.language_dialogs(run), [], run.describe())
                self.assertInstructionsUse(run, 1)

    def test_match_ignores_case_and_the_last_match_wins(self):
        self.set_system_language("DEU")
        run = self.run_host(self.three(("deu", "XXX", "Deu")), answers=f"#{IDD_MESSAGE_BOX} press 1\n")
        self.assertRanCleanly(run)
        self.assertEqual(self.language_dialogs(run), [], run.describe())
        self.assertInstructionsUse(run, 2)

    def test_dialog_stays_open_on_a_match_when_asked_or_testing(self):
        self.set_system_language("DEU")
        image = self.three()
        for name, kwargs in (("option bit 20", {"options": ALWAYS_ASK_LANGUAGE}), ("test mode", {"cmdline": "/T"})):
            with self.subTest(name):
                run = self.run_host(image, answers=f"#{IDD_LANGUAGE} press 1\n#{IDD_MESSAGE_BOX} press 1\n", **kwargs)
                self.assertRanCleanly(run)
                dialogs = self.language_dialogs(run)
                self.assertEqual(len(dialogs), 1, run.describe())
                self.assertEqual(control(dialogs[0], IDC_LANG_LIST)["selected"], [1], run.describe())
                self.assertInstructionsUse(run, 1)

    def test_no_match_waits_for_a_choice(self):
        self.set_system_language("XYZ")
        answers = f"#{IDD_LANGUAGE} press 1\n#{IDD_LANGUAGE} select {IDC_LANG_LIST} 2\npress 1\n#{IDD_MESSAGE_BOX} press 1\n"
        run = self.run_host(self.three(), answers=answers)
        self.assertRanCleanly(run)
        dialogs = self.language_dialogs(run)
        self.assertEqual(len(dialogs), 1, run.describe())
        d = dialogs[0]
        self.assertEqual(d["title"], "Pick a language")
        self.assertEqual(control(d, IDC_LANG_PROMPT)["text"], "Which language?")
        self.assertEqual(control(d, IDC_LANG_LIST)["items"], ["English", "Deutsch", "Francais"])
        self.assertEqual(control(d, IDC_LANG_LIST)["selected"], [])
        self.assertFalse(control(d, IDC_LANG_MULTI_LIST)["visible"])
        # OK without a selection keeps it open.
        self.assertEqual(len(run.events_named("still-open")), 1, run.describe())
        self.assertInstructionsUse(run, 2)

    def test_double_click_counts_as_ok(self):
        self.set_system_language("XYZ")
        run = self.run_host(self.three(), answers=f"#{IDD_LANGUAGE} dblclick {IDC_LANG_LIST} 2\n#{IDD_MESSAGE_BOX} press 1\n")
        self.assertRanCleanly(run)
        self.assertInstructionsUse(run, 2)

    def test_cancel_runs_no_instruction(self):
        self.set_system_language("XYZ")
        run = self.run_host(self.three(), answers=f"#{IDD_LANGUAGE} press 2\n")
        self.assertRanCleanly(run)
        self.assertEqual([d for d in run.dialogs if d["template"] == IDD_MESSAGE_BOX], [], run.describe())
        self.assertEqual(run.outcome, OUTCOME_CANCELLED, run.describe())

    def test_count_of_zero_or_less_behaves_as_one(self):
        for count in (0, -1):
            with self.subTest(count=count):
                run = self.run_host(self.image("header languages=%d\nraw 01\n" % count), answers="press 1\n")
                self.assertRanCleanly(run)
                self.assertEqual(len(run.dialogs), 1, run.describe())
                self.assertEqual(control(run.dialogs[0], IDC_BOX_TEXT)["text"], "message 7", run.describe())


if __name__ == "__main__":
    unittest.main()
