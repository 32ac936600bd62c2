"""The busy dialog (template 103, SearchDlg) around a long operation.

The operations themselves (file searches, registrations) belong to the built-in functions; the
test engine's VaskTestBusy fills the dialog's fields and runs a stand-in operation through the
same entry point, which records whether the dialog was on the screen while it ran and answers a
given result (docs/testing.md)."""
import os

from test_screen import parse_states
from vaskwine import BIN_DIR, ENGINE_DLL, OUTCOME_SUCCESS, WineTestCase, centre_x, control, height, width, windows_path

ENGINE = BIN_DIR + "\\" + ENGINE_DLL
IDD_BUSY, IDC_BUSY_TEXT = 103, 1005
DRIVES, PATH_LIST, REGISTRATION = 0, 1, 2
WS_CAPTION = 0x00C00000


def mul_div(a, b, c):
    return (a * b + c // 2) // c


class BusyDialog(WineTestCase):
    def busy(self, *commands, silent=False, header="", screen=(1024, 768)):
        """Runs VaskTestBusy with `commands` (run last) and returns the run and its records: the
        stand-in's (with `operation`) and the call's (with `return`)."""
        record = self.path("busy%d.rec" % len(os.listdir(self.work)))
        fields = list(commands) + ["record=" + windows_path(record), "run"]
        script = header + 'call "%s" VaskTestBusy %s\n' % (
            ENGINE.replace("\\", "\\\\"), " ".join('"%s"' % f.replace("\\", "\\\\") for f in fields))
        run = self.run_host(self.compile(script), silent=silent, screen=screen)
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        records = parse_states(record)
        return run, [r for r in records if "operation" in r], [r for r in records if "return" in r]

    def test_template_geometry_centred_whatever_the_position_code(self):
        for header in ("", "dialog-position 0\n", "dialog-position 8\n"):
            with self.subTest(header=header):
                run, ops, calls = self.busy("text=Searching for the old version", "operation=1", header=header)
                dialogs = [d for d in run.dialogs if d["template"] == IDD_BUSY]
                self.assertEqual(len(dialogs), 1, run.describe())
                d = dialogs[0]
                text = control(d, IDC_BUSY_TEXT)
                self.assertEqual(text["text"], "Searching for the old version")
                self.assertEqual([c["id"] for c in d["controls"]], [IDC_BUSY_TEXT])
                units = d["baseUnits"]
                left, top = mul_div(10, units[0], 4), mul_div(6, units[1], 8)
                self.assertEqual([text["rect"][0] - d["client"][0], text["rect"][1] - d["client"][1],
                                  width(text["rect"]), height(text["rect"])],
                                 [left, top, mul_div(215, units[0], 4), mul_div(9, units[1], 8)])
                self.assertEqual(height(d["client"]), mul_div(21, units[1], 8))
                # No caption: the frame above the client area is as thin as the one beside it.
                self.assertEqual(d["client"][1] - d["rect"][1], d["client"][0] - d["rect"][0])
                # A sixth wider than the template, as every engine dialog; centred on the screen.
                frame_w = width(d["rect"]) - width(d["client"])
                unwidened = mul_div(237, units[0], 4) + frame_w
                self.assertEqual(width(d["rect"]), unwidened + unwidened // 6)
                self.assertLessEqual(abs(centre_x(d["rect"]) - 512), 1)
                self.assertLessEqual(abs((d["rect"][1] + d["rect"][3]) // 2 - 384), 1)
                self.assertEqual(len(ops), 1)
                self.assertEqual(ops[0]["dialogRect"], d["rect"])

    def test_who_shows_it(self):
        cases = [
            # operation, silent, text: shown
            (DRIVES, False, "Searching", True),
            (DRIVES, True, "Searching", False),
            (REGISTRATION, False, "Registering", True),
            (REGISTRATION, True, "Registering", False),
            (PATH_LIST, True, "Searching", True),   # the path-list search always, with a text
            (PATH_LIST, False, "", False),          # no text, no dialog
        ]
        for operation, silent, text, shown in cases:
            with self.subTest(operation=operation, silent=silent, text=text):
                run, ops, calls = self.busy("text=" + text, "operation=%d" % operation, "name=old.dll",
                                            "options=4", "answer=C:\\old\\old.dll", silent=silent)
                self.assertEqual(len(ops), 1, run.describe())  # the operation ran once either way
                self.assertEqual((ops[0]["operation"], ops[0]["name"], ops[0]["options"]), (operation, "old.dll", 4))
                self.assertEqual(ops[0]["dialogShown"], int(shown))
                self.assertEqual(bool([d for d in run.dialogs if d["template"] == IDD_BUSY]), shown, run.describe())
                # It closes itself with its result: nobody answered or cancelled it.
                self.assertEqual(calls, [{"return": 1, "result": "C:\\old\\old.dll"}])
                self.assertFalse(run.events_named("auto-cancel"), run.describe())

    def test_an_operation_runs_when_the_dialog_cannot_be_shown(self):
        run, ops, calls = self.busy("text=Registering", "operation=2", "fail-dialog", "answer=")
        self.assertEqual(len(ops), 1, run.describe())
        self.assertEqual(ops[0]["dialogShown"], 0)
        self.assertEqual(calls, [{"return": 1, "result": ""}])
        self.assertEqual(run.dialogs, [])
