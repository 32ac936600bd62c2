"""The test bed itself: version personalities, the transcript and the answers machinery."""
import os
import shutil
import struct
import subprocess
import unittest

from resource_ids import IDC_BOX_TEXT, IDD_LANGUAGE, IDD_MESSAGE_BOX
from screenshot import Capture, pixel_difference
from vaskwine import (ROOT, WineTestCase, control, height, mingw_build, native_build, parse_transcript, reg_delete,
                      testhost_path, unix_path, width)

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


class PixelDifference(unittest.TestCase):
    """What a failing screen test prints: where, expected and seen, not the pixels it looked at."""

    def test_a_few_lines_for_a_long_wrong_row(self):
        blue, white, red = (0, 0, 128), (255, 255, 255), (255, 0, 0)
        colours = [blue] * 100 + [white] * 300 + [blue] * 5 + [red] + [white] * 10
        shot = Capture(len(colours), 1, [bytes(c for p in colours for c in p)])
        row = [(x, 0) for x in range(len(colours))]
        self.assertEqual(pixel_difference(shot, row[:100], blue), "")
        self.assertEqual(pixel_difference(shot, row, blue), "\n".join([
            "311 of 416 pixels wrong, expected (0, 0, 128):",
            "  (100, 0) to (399, 0): seen (255, 255, 255)",
            "  (405, 0): seen (255, 0, 0)",
            "  (406, 0) to (415, 0): seen (255, 255, 255)"]))
        self.assertEqual(pixel_difference(shot, row, red, absent=True, runs=1),
                         "1 of 416 pixels wrong, expected anything but (255, 0, 0):\n  (405, 0): seen (255, 0, 0)")
        lines = pixel_difference(shot, row, red, runs=1).splitlines()
        self.assertEqual(lines[-1], "  and 3 more places")


class Demo(WineTestCase):
    """scripts/demo's attended run: the sample installation, answered by the test host, with a
    picture of every dialog it shows (here on the worker's own screen and prefix)."""

    def test_every_dialog_is_captured(self):
        app = os.path.join(mingw_build(), "examples", "sample", "app")
        sample = os.path.join(ROOT, "examples", "sample", "setup.vsk")
        subprocess.run([os.path.join(native_build(), "tools", "vaskc"), "-q", "--raw", "-D", "PACED", "-D", "APPDIR=" + app, sample,
                        "-o", self.path("setup.img"), "--archive", self.path("setup.arc")], check=True, timeout=60)
        shutil.copy2(testhost_path(), self.path("vasktesthost.exe"))
        shutil.copy2(os.path.join(mingw_build(), "engine", "VASK0132.dll"), self.path("VASK0132.dll"))
        shutil.copy2(os.path.join(ROOT, "examples", "sample", "answers.txt"), self.path("answers.txt"))
        maindir = unix_path("C:\\Program Files\\Vask Sample")
        self.addCleanup(shutil.rmtree, maindir, True)
        self.addCleanup(reg_delete, "HKLM\\Software\\Vask Examples")
        r = subprocess.run([os.path.join(ROOT, "scripts", "demo-dialogs"), "--here", self.prefix, self.work],
                           capture_output=True, text=True, timeout=200)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        shots = sorted(os.listdir(self.path("dialogs")))
        # The wizard's pages (the destination, its options above it, the last page, the destination
        # again after Back and the last page again), then the engine's dialogs.
        self.assertEqual(shots, ["01-page.png", "02-page.png", "03-page.png", "04-page.png", "05-page.png",
                                 "06-message-box.png", "07-progress.png", "08-message-box.png"], r.stdout)
        dialogs = [d for d in parse_transcript(self.path("transcript.jsonl")) if "event" not in d]
        # The files went where the pages said.
        self.assertTrue(os.path.exists(os.path.join(maindir, "sample.exe")), r.stdout)
        pages = [(d["title"], d.get("inFrame", False)) for d in dialogs if d["template"] is None]
        self.assertEqual(pages, [("Vask Sample 1.2", True), ("Options", False), ("Vask Sample 1.2", True),
                                 ("Vask Sample 1.2", True), ("Vask Sample 1.2", True)], r.stdout)
        for name, dialog in zip(shots, dialogs):
            with open(self.path(os.path.join("dialogs", name)), "rb") as f:
                png = f.read()
            self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
            # The capture is the dialog's window (a wizard page's frame) with a margin of 6 pixels
            # around it.
            rect = dialog.get("frameRect", dialog["rect"])
            self.assertEqual(struct.unpack(">II", png[16:24]), (width(rect) + 12, height(rect) + 12), name)
            self.assertIn(name, r.stdout)


if __name__ == "__main__":
    unittest.main()
