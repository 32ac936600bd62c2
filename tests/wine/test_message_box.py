"""The engine's message box: layout by button count, minimum widths, the icon, positions.

The error box (an undefined opcode: style 2, one centred button) and the exit question that its
Escape brings up (style 15: two answers and the question icon) are reachable from any script;
the other styles come from a script's Display Message."""
import unittest

from resource_ids import IDC_BOX_CANCEL as CANCEL
from resource_ids import IDC_BOX_FIRST as FIRST
from resource_ids import IDC_BOX_SECOND as SECOND
from resource_ids import IDC_BOX_TEXT as TEXT
from resource_ids import IDD_LANGUAGE, IDD_MESSAGE_BOX
from vaskwine import OUTCOME_FAILED, WineTestCase, control, height, width

ICON_SHIFT = 24
THREE_BUTTON_PULL = 20


def client_left(dialog, c):
    return c["rect"][0] - dialog["client"][0]


def client_top(dialog, c):
    return c["rect"][1] - dialog["client"][1]


def shown_buttons(dialog):
    return [control(dialog, i) for i in (FIRST, SECOND, CANCEL) if control(dialog, i)["visible"]]


class Layout(WineTestCase):
    def error_box_run(self, message7="message 7", answers="press 1\n", **kwargs):
        image = self.image('header languages=1\nmessage 7 "%s"\nraw 01\n' % message7)
        run = self.run_host(image, answers=answers, **kwargs)
        self.assertRanCleanly(run)
        return run

    def assertEvenlySpaced(self, box, pulled=False):
        """The k-th shown button's left edge is k*S - w/2, S = box width / (shown + 1)."""
        buttons = shown_buttons(box)
        slots = len(buttons) + 1
        spacing = width(box["rect"]) // slots
        for k, b in enumerate(buttons, start=1):
            expected = k * spacing - width(b["rect"]) // 2
            if pulled and slots == 4:
                expected += -THREE_BUTTON_PULL if k == 1 else THREE_BUTTON_PULL if k == 3 else 0
            self.assertEqual(client_left(box, b), expected, "button %d of %s" % (b["id"], box))

    def test_error_box_has_one_centred_button(self):
        run = self.error_box_run()
        box = run.dialogs[0]
        self.assertEqual(box["template"], IDD_MESSAGE_BOX)
        self.assertEqual(box["title"], "message 17")
        self.assertEqual([b["id"] for b in shown_buttons(box)], [FIRST])
        self.assertEqual(control(box, FIRST)["text"], "message 27")
        self.assertEvenlySpaced(box)
        # A short text still gets 1.5 button widths.
        bw = width(control(box, FIRST)["rect"])
        self.assertEqual(width(control(box, TEXT)["rect"]), bw + bw // 2)
        self.assertEqual(run.outcome, OUTCOME_FAILED)

    def test_long_text_grows_the_box_downwards(self):
        short = self.error_box_run().dialogs[0]
        long_text = " ".join(["A rather long error text that has to wrap over several lines."] * 5)
        long_box = self.error_box_run(long_text).dialogs[0]
        grown = height(control(long_box, TEXT)["rect"]) - height(control(short, TEXT)["rect"])
        self.assertGreater(grown, 0)
        self.assertEqual(height(long_box["rect"]) - height(short["rect"]), grown)
        self.assertEqual(client_top(long_box, control(long_box, FIRST)) - client_top(short, control(short, FIRST)), grown)
        self.assertEvenlySpaced(long_box)

    def test_message_longer_than_a_message_buffer_is_shown_whole(self):
        text = " ".join("word%04d" % i for i in range(200))  # 1,799 characters
        box = self.error_box_run(text).dialogs[0]
        self.assertEqual(control(box, TEXT)["text"], text)

    def test_escape_asks_whether_to_leave_and_staying_shows_the_error_again(self):
        # Escape on the error box, "stay" (second answer) on the question, then OK.
        run = self.error_box_run(answers="press 2\npress 3\npress 1\n")
        boxes = run.dialogs
        self.assertEqual([b["title"] for b in boxes], ["message 17", "message 18", "message 17"], run.describe())
        error, question = boxes[0], boxes[1]
        self.assertEqual(control(question, TEXT)["text"], "message 31")
        self.assertEqual([b["id"] for b in shown_buttons(question)], [FIRST, SECOND])
        self.assertEqual(control(question, FIRST)["text"], "message 35")
        self.assertEqual(control(question, SECOND)["text"], "message 36")
        self.assertEvenlySpaced(question)
        # The question icon shifts the text by 24 and widens the box by 24 beyond the wider minimum
        # text width (2.5 button widths for two buttons against 1.5 for one).
        bw = width(control(error, FIRST)["rect"])
        self.assertEqual(client_left(question, control(question, TEXT)) - client_left(error, control(error, TEXT)), ICON_SHIFT)
        self.assertEqual(width(control(question, TEXT)["rect"]), 2 * bw + bw // 2)
        self.assertEqual(width(question["rect"]) - width(error["rect"]), bw + ICON_SHIFT)
        self.assertEqual(run.outcome, OUTCOME_FAILED)

    def test_silent_run_shows_no_box(self):
        image = self.image("header languages=1\nraw 01\n")
        run = self.run_host(image, silent=True)
        self.assertRanCleanly(run)
        self.assertEqual(run.dialogs, [], run.describe())
        self.assertEqual(run.outcome, OUTCOME_FAILED)


class DisplayMessageStyles(WineTestCase):
    """Styles only a script's Display Message can ask for."""

    def message_run(self, style, text="Hello", extra_insns=""):
        image = self.image('header languages=1\ninsn message style=%d title="Box" text="%s"\n%sinsn exit\n'
                           % (style, text, extra_insns))
        run = self.run_host(image, answers="press 1\n" * 3)
        self.assertRanCleanly(run)
        self.assertTrue(run.dialogs, run.describe())
        box = run.dialogs[0]
        self.assertEqual(control(box, TEXT)["text"], text, run.describe())
        return box

    def test_three_buttons_pull_the_outer_ones_apart(self):
        box = self.message_run(0x01, extra_insns="insn end\n")
        self.assertEqual([b["id"] for b in shown_buttons(box)], [FIRST, SECOND, CANCEL])
        self.assertEqual([control(box, i)["text"] for i in (FIRST, SECOND, CANCEL)],
                         ["message 35", "message 36", "message 28"])
        Layout.assertEvenlySpaced(self, box, pulled=True)
        bw = width(control(box, FIRST)["rect"])
        self.assertEqual(width(control(box, TEXT)["rect"]), 3 * bw + bw // 2)

    def test_button_sets_by_style(self):
        cases = [
            (0x00, [FIRST, CANCEL], ["message 27", "message 28"]),
            (0x02, [FIRST], ["message 27"]),
            (0x03, [FIRST, SECOND], ["message 35", "message 36"]),
            (0x41, [FIRST, SECOND, CANCEL], ["message 38", "message 39", "message 40"]),
        ]
        for style, ids, captions in cases:
            with self.subTest(style=style):
                box = self.message_run(style, extra_insns="insn end\n" if style & 1 else "")
                self.assertEqual([b["id"] for b in shown_buttons(box)], ids)
                self.assertEqual([control(box, i)["text"] for i in ids], captions)
                Layout.assertEvenlySpaced(self, box, pulled=True)

    def test_icons_shift_the_text(self):
        plain = self.message_run(0x02)
        for style, shifted in ((0x06, True), (0x0A, True), (0x0E, True), (0x12, True), (0x1E, False)):
            with self.subTest(style=style):
                box = self.message_run(style)
                shift = client_left(box, control(box, TEXT)) - client_left(plain, control(plain, TEXT))
                self.assertEqual(shift, ICON_SHIFT if shifted else 0)
                self.assertEqual(width(box["rect"]) - width(plain["rect"]), ICON_SHIFT if shifted else 0)


class Position(WineTestCase):
    """Header flag 0x80 places boxes by the position code; otherwise they are centred."""

    @staticmethod
    def expected(code, screen, w, h):
        sw, sh = screen
        x = (code % 3 + 1) * sw // 4 - w // 2
        y = (code // 3 + 1) * sh // 4 - h // 2
        if x + w > sw:
            x = sw - w
        if y + h > sh:
            y = sh - h
        return max(x, 0), max(y, 0)

    def test_position_codes(self):
        cases = [((640, 480), c) for c in (0, 2, 4, 6, 8, 11, 15)] + [((1024, 768), c) for c in (1, 4, 8)]
        for screen, code in cases:
            with self.subTest(screen=screen, code=code):
                image = self.image("header languages=1 flags=%d\nraw 01\n" % (0x80 | code), "code%d.img" % code)
                run = self.run_host(image, answers="press 1\n", screen=screen)
                self.assertRanCleanly(run)
                r = run.dialogs[0]["rect"]
                self.assertEqual((r[0], r[1]), self.expected(code, screen, width(r), height(r)), run.describe())

    def test_without_the_flag_boxes_are_centred(self):
        for screen in ((640, 480), (1024, 768)):
            with self.subTest(screen=screen):
                image = self.image("header languages=1 flags=8\nraw 01\n")
                run = self.run_host(image, answers="press 1\n", screen=screen)
                self.assertRanCleanly(run)
                r = run.dialogs[0]["rect"]
                self.assertEqual((r[0], r[1]), ((screen[0] - width(r)) // 2, (screen[1] - height(r)) // 2))

    def test_language_dialog_is_always_centred(self):
        self.set_system_language("XYZ")
        image = self.image("header languages=2 flags=%d\ninsn exit\n" % (0x80 | 8))
        run = self.run_host(image, answers="#%d press 2\n" % IDD_LANGUAGE, screen=(1024, 768))
        self.assertRanCleanly(run)
        r = run.dialogs[0]["rect"]
        self.assertEqual(run.dialogs[0]["template"], IDD_LANGUAGE)
        self.assertEqual((r[0], r[1]), ((1024 - width(r)) // 2, (768 - height(r)) // 2))


if __name__ == "__main__":
    unittest.main()
