"""The engine's run: command-line switch, exit and abort handlers, the end of the script, Skip runs
and undefined opcodes. Which code ran is seen through the error box that an undefined opcode shows
(its text is the script's message 7)."""
import os
import unittest

from resource_ids import IDC_BOX_TEXT, IDC_LANG_LIST, IDD_LANGUAGE, IDD_MESSAGE_BOX
from vaskwine import (OUTCOME_FAILED, OUTCOME_SUCCESS, WineTestCase, control, not_carried_statement,
                      undefined_table_rows, unix_path)



def boxes(run):
    return [d for d in run.dialogs if d["template"] == IDD_MESSAGE_BOX]


class CommandLineSwitch(WineTestCase):
    """Test mode keeps the language dialog open even when a language matches the system."""

    IMAGE = """
header languages=3 dialog-title="Language" dialog-prompt="Choose"
language name="English" code="XXA"
language name="Deutsch" code="DEU"
language name="Francais" code="FRA"
insn exit
"""

    def test_switch_forms(self):
        self.set_system_language("DEU")
        image = self.image(self.IMAGE)
        cases = [
            ("", False),
            ("/T", True),
            ("/t", True),
            ("/Tanything", True),
            ("x /T", False),          # not at the start: Install
            (" /T", False),
            ("/M=answers.txt /T", False),  # /M= names a file and selects no mode
            ('/M="with blanks.txt" /T', False),
            ("/Q", False),            # unknown switch: Install
            ("/", False),
        ]
        for cmdline, shown in cases:
            with self.subTest(cmdline=cmdline):
                run = self.run_host(image, cmdline=cmdline, answers=f"#{IDD_LANGUAGE} press 1\n")
                self.assertRanCleanly(run)
                languages = [d for d in run.dialogs if d["template"] == IDD_LANGUAGE]
                self.assertEqual(bool(languages), shown, run.describe())
                if shown:
                    self.assertEqual(control(languages[0], IDC_LANG_LIST)["selected"], [1], run.describe())
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())


class Handlers(WineTestCase):
    """Each handler runs at most once, and none after another has run."""

    # Main part, then the two handlers; `raw 01` is an undefined opcode (error box, abandoned).
    CASES = [
        # (name, main, exit handler, abort handler, boxes, outcome is success)
        ("normal end, no handlers", "insn exit", None, None, 0, True),
        ("end of an If block only runs the tail", "insn end loop=0\ninsn exit", None, None, 0, True),
        ("end of script without Exit", "insn skip", None, None, 0, True),
        ("abandoned, no handlers", "raw 01", None, None, 1, False),
        ("exit handler runs after a normal end", "insn exit", "raw 01", None, 1, False),
        ("exit handler that ends normally", "insn exit", "insn exit", "raw 01", 0, True),
        ("abort handler runs after an abandoned run", "raw 01", None, "raw 01", 2, False),
        ("abort handler ending normally still fails", "raw 01", "raw 01", "insn exit", 1, False),
        ("abandoned exit handler: no abort handler", "insn exit", "raw 01", "raw 01", 1, False),
        ("exit handler not used after an abandoned run", "raw 01", "raw 01", None, 1, False),
        ("abort handler not used after a normal end", "insn exit", None, "raw 01", 0, True),
    ]

    def test_handler_sequences(self):
        for name, main, exit_h, abort_h, expected_boxes, success in self.CASES:
            with self.subTest(name):
                desc = "header languages=1\n" + main + "\n"
                if exit_h:
                    desc += "label exit_handler\n" + exit_h + "\n"
                if abort_h:
                    desc += "label abort_handler\n" + abort_h + "\n"
                image = self.image(desc)
                run = self.run_host(image, answers="press 1\n" * 4,
                                    exit_handler=image.offset("exit_handler") if exit_h else None,
                                    abort_handler=image.offset("abort_handler") if abort_h else None)
                self.assertRanCleanly(run)
                self.assertEqual(len(boxes(run)), expected_boxes, run.describe())
                for box in boxes(run):
                    self.assertEqual(control(box, IDC_BOX_TEXT)["text"], "message 7", run.describe())
                if success:
                    self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                else:
                    self.assertNotEqual(run.outcome, OUTCOME_SUCCESS, run.describe())


class Interpreter(WineTestCase):
    def test_skip_runs_and_inert_pass(self):
        image = self.image("header languages=2\n" + "insn skip\n" * 5 + "insn inert text=\"x\" text1[1]=\"y\"\n"
                           + "insn skip\ninsn exit\n")
        run = self.run_host(image)
        self.assertRanCleanly(run)
        self.assertEqual(run.dialogs, [], run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())

    def test_undefined_opcodes_report_message_7(self):
        # Every row of the size table that the declarations leave empty, and opcodes beyond it.
        for opcode in ["%02x" % op for op in undefined_table_rows()] + ["20", "3e", "40", "90", "ff"]:
            with self.subTest(opcode=opcode):
                image = self.image("header languages=1\ninsn skip\ninsn skip\nraw %s\ninsn exit\n" % opcode)
                run = self.run_host(image, answers="press 1\n")
                self.assertRanCleanly(run)
                self.assertEqual(len(boxes(run)), 1, run.describe())
                box = boxes(run)[0]
                self.assertEqual(control(box, IDC_BOX_TEXT)["text"], "message 7", run.describe())
                self.assertEqual(box["title"], "message 17", run.describe())
                self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
                self.assertTrue(run.last_error_detail.startswith("Damaged script: undefined instruction"), run.describe())

    def test_why_a_run_stopped_is_recorded(self):
        # A damaged script shows message 7; an instruction this build does not carry says so in the
        # box (and so in LastErrorText, the status file's reason). The detail tells them apart.
        cases = [
            ("damaged", "raw 01\n", "message 7", "Damaged script: undefined instruction (byte 0x01 at offset "),
            ("cut short", "raw 0c 00 41\n", "message 7", "Damaged script: instruction runs past the end of the script"),
        ]
        if not_carried_statement():  # only while this build leaves something out
            statement, not_built = not_carried_statement()
            cases.append(("not built", 'insn %s\n' % statement, not_built, not_built))
        status = "vask-%s.sts" % os.path.basename(self.work)
        status_path = unix_path("C:\\windows\\" + status)
        header = 'header languages=1 status-file="%s" status-template="%%7%%"\n' % status
        for name, insns, shown, expected in cases:
            with self.subTest(name):
                run = self.run_host(self.image(header + insns + "insn exit\n"), answers="press 1\n")
                self.assertRanCleanly(run)
                self.assertEqual([control(b, IDC_BOX_TEXT)["text"] for b in boxes(run)], [shown], run.describe())
                self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
                self.assertTrue(run.last_error_detail.startswith(expected), run.describe())
                self.assertEqual(run.last_error, shown, run.describe())  # the shown text
                with open(status_path, "rb") as f:
                    self.assertEqual(f.read().decode("latin-1"), shown)
                os.remove(status_path)


if __name__ == "__main__":
    unittest.main()
