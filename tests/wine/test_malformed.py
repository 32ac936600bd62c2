"""Malformed ScriptImages end the run with an error box and a failed outcome, never a crash."""
import unittest

from resource_ids import IDC_BOX_TEXT, IDD_MESSAGE_BOX
from vaskwine import EXIT_NOT_STARTED, OUTCOME_FAILED, WineTestCase, control

ERROR_TEXTS = ("Internal Error", "message 7")
ERROR_TITLES = ("Installation Aborted!", "message 17")


class MalformedImages(WineTestCase):
    CASES = [
        ("header cut in its fixed part", "header languages=1\ntruncate 10\n"),
        ("header cut inside its strings", "header languages=1\ntruncate 30\n"),
        ("header cut inside the messages", "header languages=1\ntruncate -20\n"),
        ("language count larger than the image", "header languages=3 declared-languages=100\ninsn exit\n"),
        ("language count larger by one", "header languages=2 declared-languages=3\ninsn exit\n"),
        ("last string without its NUL", "header languages=1\ninsn inert text=\"abc\" text4=\"end\"\ntruncate -1\n"),
        ("fixed part past the end", "header languages=1\nraw 02\n"),
        ("fixed part of a long instruction past the end", "header languages=1\nraw 00 01 02\n"),
        ("opcode 32", "header languages=1\nraw 20\n"),
    ]

    def test_cases(self):
        for name, desc in self.CASES:
            with self.subTest(name):
                run = self.run_host(self.image(desc), answers="press 1\n" * 3)
                self.assertRanCleanly(run)
                self.assertGreaterEqual(len(run.dialogs), 1, run.describe())
                box = run.dialogs[0]
                self.assertEqual(box["template"], IDD_MESSAGE_BOX, run.describe())
                self.assertIn(control(box, IDC_BOX_TEXT)["text"], ERROR_TEXTS, run.describe())
                self.assertIn(box["title"], ERROR_TITLES, run.describe())
                self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())

    def test_empty_image_ends_with_a_clear_error(self):
        # Refused by the host before the engine starts, or reported by the engine.
        run = self.run_host(self.image("header languages=1\ntruncate 0\n"), answers="press 1\n" * 3)
        if run.exit_code == EXIT_NOT_STARTED:
            self.assertEqual(run.result.get("started"), 0, run.describe())
            self.assertTrue(run.result.get("error"), run.describe())
            return
        self.assertRanCleanly(run)
        self.assertGreaterEqual(len(run.dialogs), 1, run.describe())
        self.assertIn(control(run.dialogs[0], IDC_BOX_TEXT)["text"], ERROR_TEXTS, run.describe())
        self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())

    def test_handler_offset_outside_the_image(self):
        image = self.image("header languages=1\ninsn exit\n")
        for which in ("exit_handler", "abort_handler"):
            for offset in (image.size + 1, image.size + 100000, 0xFFFFFFF0):
                with self.subTest(which=which, offset=offset):
                    # The abort handler needs an abandoned run to be used.
                    img = image if which == "exit_handler" else self.image("header languages=1\nraw 01\n", "abandon.img")
                    run = self.run_host(img, answers="press 1\n" * 3, **{which: offset})
                    self.assertRanCleanly(run)
                    self.assertGreaterEqual(len(run.dialogs), 1, run.describe())
                    self.assertIn(control(run.dialogs[-1], IDC_BOX_TEXT)["text"], ERROR_TEXTS, run.describe())
                    self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())


if __name__ == "__main__":
    unittest.main()


class DamagedArchive(WineTestCase):
    """The disk-prompt dialog item is read before the messages exist: a read failure there is an
    "Internal Error", and the run ends as failed without running the script."""

    def test_read_failures_at_start_up(self):
        image = self.image("header languages=1\ninsn exit\n")
        garbage = self.path("damaged.arc")
        with open(garbage, "wb") as f:
            f.write(bytes(range(0xEE, 0xFE)) * 4)  # not a stored item of any method
        cases = [
            ("damaged item", garbage, ["--prompt-dialog", "64,256"]),
            ("item longer than the archive", garbage, ["--prompt-dialog", "100000,256"]),
            ("no archive open", None, ["--prompt-dialog", "64,256"]),
        ]
        for name, archive, extra in cases:
            with self.subTest(name):
                run = self.run_host(image, archive=archive, answers="press 1\n" * 3, extra=extra)
                self.assertRanCleanly(run)
                self.assertGreaterEqual(len(run.dialogs), 1, run.describe())
                first = run.dialogs[0]
                self.assertEqual(control(first, IDC_BOX_TEXT)["text"], "Internal Error", run.describe())
                self.assertEqual(first["title"], "Installation Aborted!", run.describe())
                self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())

    def test_start_up_error_ends_the_run_as_failed(self):
        # A disk-prompt dialog item too large to hold is reported and the run fails: no instruction
        # runs after the error box (the script would succeed) and the outcome says failed.
        for size in (0xFFFFFFFF, 0x40000000):
            with self.subTest(size=size):
                run = self.run_host(self.image("header languages=1\ninsn exit\n"), answers="press 1\n" * 3,
                                    extra=["--prompt-dialog", "10,%d" % size])
                self.assertRanCleanly(run)
                self.assertEqual([control(d, IDC_BOX_TEXT)["text"] for d in run.dialogs], ["Internal Error"],
                                 run.describe())
                self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
                self.assertIn("disk-prompt dialog", run.last_error_detail, run.describe())

    def test_read_failure_at_start_up_skips_the_handlers(self):
        # The run ends on the read error before any instruction: the abort handler must not clear it.
        image = self.image("header languages=1\ninsn exit\nlabel abort_handler\nraw 01\n")
        run = self.run_host(image, answers="press 1\n" * 4, abort_handler=image.offset("abort_handler"),
                            extra=["--prompt-dialog", "10,10"])
        self.assertRanCleanly(run)
        texts = [control(d, IDC_BOX_TEXT)["text"] for d in run.dialogs]
        self.assertEqual(texts, ["Internal Error", "message 7"], run.describe())
        self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
