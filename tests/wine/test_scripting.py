"""Scripts that compute and branch: conditions, blocks and loops, the two-answer message, the
built-in functions, function calls and programs. Scripts are compiled with vaskc; what they
computed is read back from the message boxes they show."""
import os
import unittest

from resource_ids import IDC_BOX_TEXT
from vaskwine import (BIN_DIR, OUTCOME_CANCELLED, OUTCOME_FAILED, OUTCOME_SUCCESS, WineTestCase, control,
                      not_carried_builtin, unix_path)
from vaskwine import windows_path as unix_to_windows


# vaskc's English defaults of the messages the tests meet.
READ_FAILED = "Internal error: the installation data could not be read."
CONFIRM_EXIT = "The installation is not complete. Do you really want to leave it?"


def texts(run):
    return [control(d, IDC_BOX_TEXT)["text"] for d in run.dialogs]


class ScriptCase(WineTestCase):
    def run_script(self, body, answers=None, boxes=40, allow_unsupported=False, **kwargs):
        image = self.compile('language en "English"\n' + body + "\nexit\n", allow_unsupported=allow_unsupported)
        run = self.run_host(image, answers=answers if answers is not None else "press 1\n" * boxes, **kwargs)
        self.assertRanCleanly(run)
        return run


class Conditions(ScriptCase):
    # (value or None for a variable never set, operator, operand, expected)
    CASES = [
        (None, "==", "", True),
        ("abc", "==", "abc", True), ("abc", "==", "ABC", False), ("abc", "!=", "ABC", True),
        ("hello", "contains", "ell", True), ("hello", "contains", "", True), ("hello", "!contains", "xyz", True),
        ("abc", "==i", "ABC", True), ("abc", "!=i", "ABD", True),
        ("10", ">", "9", True), ("4.10", ">", "4.9", False), ("1.5", ">", "1.25", True), ("2.0a", "<", "2.0b", True),
        ("01/15/00", ">", "12/31/99", True), ("12/31/99", ">", "01/01/60", True),
        ("5", ">=", "5", True), ("3", "<=", "2", False),
        ("abc", "contains-any", "xyc", True), ("abc", "contains-any", "", False),
        ("abc", "contains-other", "abc", False), ("abcd", "contains-other", "abc", True), ("", "contains-other", "a", False),
        ("abcd", "length-is", "4", True), ("abcd", "length-is", "4x", True), ("abc", "length-is", "4", False),
    ]

    def test_condition_table(self):
        lines = []
        for i, (value, op, operand, _) in enumerate(self.CASES):
            var = "V%d" % i
            if value is not None:
                lines.append('set %s = "%s"' % (var, value))
            lines += ['if %s %s "%s"' % (var, op, operand), '  message title="c" text="%d:T"' % i, "else",
                      '  message title="c" text="%d:F"' % i, "end"]
        run = self.run_script("\n".join(lines), boxes=len(self.CASES) + 2)
        expected = ["%d:%s" % (i, "T" if c[3] else "F") for i, c in enumerate(self.CASES)]
        self.assertEqual(texts(run), expected, run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_condition_types_13_to_15_are_false(self):
        lines = []
        for t in (13, 14, 15):
            lines += ['if flags=%d variable="V" operand=""' % t, '  message title="c" text="%d:T"' % t, "else",
                      '  message title="c" text="%d:F"' % t, "end loop=0"]
        run = self.run_script("\n".join(lines))
        self.assertEqual(texts(run), ["13:F", "14:F", "15:F"], run.describe())


class Blocks(ScriptCase):
    def test_loops(self):
        script = r'''
set N = "0"
while N < "3"
  call f16 "5" "N" ""
end
message title="r" text="N=%N%"
set K = "9"
set R = "0"
set O = "0"
while O < "2"
  call f16 "5" "O" ""
  while K < "3" first-pass
    call f16 "5" "R" ""
  end
end
message title="r" text="R=%R%"
set I = "0"
set T = "0"
while I < "3"
  call f16 "5" "I" ""
  set J = "0"
  while J < "2"
    call f16 "5" "J" ""
    call f16 "5" "T" ""
  end
end
message title="r" text="T=%T%"
set M = "-3"
while M < "2"
  call f16 "5" "M" ""
end
set W = "7"
while W < "12"
  call f16 "5" "W" ""
end
message title="r" text="M=%M% W=%W%"
while K < "3"
  message title="r" text="never"
end
if X == "nope"
  if Y == ""
    message title="r" text="inner"
  else
    message title="r" text="inner-else"
  end
else
  message title="r" text="outer-else"
end
'''
        run = self.run_script(script)
        # The first-pass loop runs its body once on each entry from above although its test is false.
        # M counts from a negative number (no plain counter) into plain ones, W across a carry.
        self.assertEqual(texts(run), ["N=3", "R=2", "T=6", "M=2 W=12", "outer-else"], run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_more_than_32_nested_loops_are_a_damaged_script(self):
        script = "\n".join(['while A == ""'] * 33 + ["end"] * 33)
        run = self.run_script(script)
        self.assertEqual(texts(run), [READ_FAILED], run.describe())
        self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
        self.assertTrue(run.last_error_detail.startswith("Damaged script: more than 32 nested loops"), run.describe())

    def test_end_of_a_loop_outside_any_loop(self):
        image = self.image("header languages=1\ninsn end loop=1\ninsn exit\n")
        run = self.run_host(image, answers="press 1\n")
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
        self.assertTrue(run.last_error_detail.startswith("Damaged script: the end of a loop outside any loop"), run.describe())

    def test_block_open_at_the_end_of_the_script_ends_normally(self):
        run = self.run_script('if A == "x"\n  message title="r" text="no"\nallow-open-blocks')
        self.assertEqual(texts(run), [], run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())

    def test_two_answer_message(self):
        script = '''
message two-answers title="q" text="Q"
  message title="r" text="inside"
else
  message title="r" text="else-branch"
end
'''
        for answer, expected in ((1, ["Q", "inside"]), (3, ["Q", "else-branch"])):
            with self.subTest(answer=answer):
                run = self.run_script(script, answers="press %d\npress 1\n" % answer)
                self.assertEqual(texts(run), expected, run.describe())
                self.assertEqual(run.outcome, OUTCOME_SUCCESS)
        # Cancel, then "leave" on the exit question: the user left the installation.
        run = self.run_script(script, answers="press 2\npress 1\n")
        self.assertEqual(texts(run), ["Q", CONFIRM_EXIT], run.describe())
        self.assertEqual(run.outcome, OUTCOME_CANCELLED, run.describe())


class BuiltIns(ScriptCase):
    def test_values(self):
        data = os.path.join(self.work, "data.txt")
        with open(data, "wb") as f:
            f.write(b"ABCD")
        wdata = "C:\\\\vask\\\\t\\\\%s\\\\data.txt" % os.path.basename(self.work)
        os.environ["VASKTEST_DOS"] = "C:\\DOS\\COMMAND.COM"
        self.addCleanup(os.environ.pop, "VASKTEST_DOS", None)
        script = r'''
call f16 "12" "P" "C:\\APP\\\\\\"
set B = "\\"
call f16 "12" "B" "\\"
set C = "9"
call f16 "5" "C" ""
set K = "99"
call f16 "5" "K" ""
set Z = "007"
call f16 "5" "Z" ""
set M = "-1"
call f16 "5" "M" ""
call f16 "5" "NEW" ""
call f16 "24" "U" "abc"
call f27 "0" "C:\\A\\B" "\\" "L0" "R0"
call f27 "4" "C:\\A\\B" "\\" "L4" "R4"
call f27 "12" "ABCDEFG" "3" "L12" "R12"
call f27 "0" "ABC" "X" "LN" "RN"
call f27 "4" "ABC" "X" "LM" "RM"
call f27 "0" "AB" "ABC" "LL" "RL"
call f11 "S"
call f17 "1" "E" "VASKTEST_DOS" "none"
call f17 "0" "F" "VASKTEST_UNSET" "none"
call f15 "1" "%s" "D" "0" "10"
message title="r" text="P=%%P%% B=%%B%% C=%%C%% U=%%U%%"
message title="r" text="%%L0%%|%%R0%% %%L4%%|%%R4%% %%L12%%|%%R12%% %%LN%%|%%RN%% %%LM%%|%%RM%% %%LL%%|%%RL%%"
message title="r" text="S=%%S%% E=%%E%% F=%%F%% D=%%D%%"
message title="r" text="K=%%K%% Z=%%Z%% M=%%M%% NEW=%%NEW%%"
call f15 "0" "%s" "U" "1" "2"
''' % (wdata, wdata)
        run = self.run_script(script.replace("%%", "%"))
        self.assertEqual(texts(run), [
            "P=C:\\APP B=\\ C=10 U=ABC",
            "C:|A\\B C:\\A|B ABCD|EFG ABC| |ABC AB|",
            "S=C:\\windows\\system32 E=C:\\DOS F=none D=ABCD",
            "K=100 Z=8 M=0 NEW=1",  # counted in place, and the texts that are no plain counters
        ], run.describe())
        with open(data, "rb") as f:
            self.assertEqual(f.read(), b"AABD")  # "ABC" cut to the two bytes of the range
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_calls_that_cannot_be_made(self):
        cases = [
            ("missing library", 'call "nosuch.dll" "Fn"', "Unable to call a function of nosuch.dll.", None),
            ("engine export that is no built-in", 'call built-in function="VaskMain" parameters=""',
             "Unable to call a function of .", None),
        ]
        not_built = not_carried_builtin()
        if not_built:  # only while this build leaves a built-in out
            refused = "The built-in function %s is not supported by this engine build" % not_built
            cases.append(("built-in not built", 'call %s "x"' % not_built, refused, refused))
        for name, line, text, detail in cases:
            with self.subTest(name):
                run = self.run_script(line + '\nmessage title="r" text="after"', allow_unsupported=True)
                self.assertEqual(texts(run), [text], run.describe())
                self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
                if detail:
                    self.assertEqual(run.last_error_detail, detail, run.describe())


class AnswerFile(ScriptCase):
    """The /M= answer file that f16 reads with flag 128: its line ends, and a named file that
    cannot be read, which ends the run as failed before the script goes on with its defaults."""

    READS = ('call f16 "128" "A" "dA"\ncall f16 "128" "B" "dB"\ncall f16 "128" "C" "dC"\n'
             'message title="r" text="%A%|%B%|%C%"')
    LINES = ["# answers", "A=first", "  B = second  ", "A=again"]

    def test_lines_end_at_cr_lf_lf_or_cr(self):
        for name, end in [("CR LF", "\r\n"), ("LF", "\n"), ("CR", "\r")]:
            with self.subTest(name):
                answers = self.write("answers.txt", end.join(self.LINES) + end)
                run = self.run_script(self.READS, cmdline="/M=" + unix_to_windows(answers))
                # B's name is cut at its blank; its value keeps the blank after '=', not the trailing ones.
                self.assertEqual(texts(run), ["first| second|dC"], run.describe())
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())

    def test_a_file_that_cannot_be_read_ends_the_run_as_failed(self):
        os.makedirs(self.path("a directory"), exist_ok=True)
        work = unix_to_windows(self.work)
        cases = [  # (what, the name after /M=, the path the engine reads, why)
            ("missing", work + "\\missing.txt", work + "\\missing.txt", "does not exist"),
            ("missing, by name beside the host", "missing.txt", "C:\\vask\\bin\\missing.txt", "does not exist"),
            ("a directory", '"%s\\a directory"' % work, work + "\\a directory", "is a directory, not a file"),
            ("COM1", "COM1", "C:\\vask\\bin\\COM1", "names a device, not a file"),
            ("AUX in a directory", work + "\\aux.txt", work + "\\aux.txt", "names a device, not a file"),
        ]
        # The If form too: the failure is no "true" that would run the block.
        body = {False: self.READS, True: 'if call f16 "128" "A" "dA"\n  message title="r" text="block"\nend\n'
                                         'message title="r" text="after"'}
        for what, name, path, why in cases:
            for silent in (False, True):
                for if_form in (False, True):
                    with self.subTest(what, silent=silent, if_form=if_form):
                        run = self.run_script(body[if_form], cmdline="/M=" + name, silent=silent)
                        shown = "An error occurred with the file %s. The answer file %s." % (path, why)
                        self.assertEqual(texts(run), [] if silent else [shown], run.describe())
                        self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
                        self.assertEqual(run.last_error, shown, run.describe())
                        self.assertEqual(run.last_error_detail, "The answer file %s %s" % (path, why), run.describe())

    def test_a_run_that_never_reads_the_answers_does_not_look_for_them(self):
        run = self.run_script('message title="r" text="%A%"', cmdline="/M=missing.txt")
        self.assertEqual((texts(run), run.outcome), ([""], OUTCOME_SUCCESS), run.describe())


class Programs(ScriptCase):
    def test_a_program_that_cannot_run(self):
        script = 'execute program="C:\\\\nope\\\\none.exe"\nmessage title="r" text="after"'
        run = self.run_script(script)
        self.assertEqual(texts(run), ["Unable to run the program C:\\nope\\none.exe."], run.describe())
        self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
        # A test run reports it and goes on.
        run = self.run_script(script, cmdline="/T")
        self.assertEqual(texts(run), ["Unable to run the program C:\\nope\\none.exe.", "after"], run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())


def quoted(windows_path):
    """A Windows path as a script string's text."""
    return windows_path.replace("\\", "\\\\")


class ExtensionCalls(ScriptCase):
    """Call Function into the test bed's probe extension, which records what it received."""

    def setUp(self):
        super().setUp()
        self.probe = quoted(self.place_probe())

    def test_the_block_and_the_variables_it_hands_back(self):
        script = ('set A = "1"\n'
                  'call "%s" Probe "append=NEW=hello" "set=A=2" "result=7"\n'
                  'message title="r" text="%%NEW%% %%A%%"\n') % self.probe
        run = self.run_script(script)
        self.assertEqual(texts(run), ["hello 2"], run.describe())
        calls = self.probe_calls()
        self.assertEqual(len(calls), 1, calls)
        c = calls[0]
        self.assertEqual((c["layout"], c["size"]), (52, 52), c)  # a library loaded by the first attempt
        self.assertEqual((c["capacity"], c["nameSlotSize"], c["valueSlotSize"]), (250, 17, 256), c)
        self.assertEqual(c["mainWindowValid"], 1, c)
        self.assertEqual(c.messages.get(17), "Installation Error", c)
        self.assertEqual(c["runMode"], 0, c)
        self.assertEqual(c.var("A"), "1", c)
        self.assertEqual(c.var("LANG"), "English", c)
        self.assertEqual(c.fields, ["append=NEW=hello", "set=A=2", "result=7"], c)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_results_drive_the_forms(self):
        script = "\n".join([
            'call "{p}" ProbeTrue',
            'message title="r" text="form 0 goes on"',
            'if call "{p}" ProbeTrue',
            '  message title="r" text="if true"',
            'end',
            'if call "{p}" Probe',
            '  message title="r" text="wrong"',
            'else',
            '  message title="r" text="if false: else"',
            'end',
            'while call "{p}" Probe "loop=N=3"',
            '  message title="r" text="pass %N%"',
            'end',
            'while call "{p}" Probe first-pass',
            '  message title="r" text="first pass"',
            'end',
            'call "{p}" ProbeTrue or-abandon',
            'message title="r" text="never"',
        ]).format(p=self.probe)
        run = self.run_script(script)
        self.assertEqual(texts(run), ["form 0 goes on", "if true", "if false: else", "pass 1", "pass 2", "pass 3",
                                      "first pass"], run.describe())
        self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())

    def test_a_count_above_the_table_is_repaired(self):
        # The count handed back is clamped to the 250 slots: the table is then full, nothing new is
        # stored, and every slot reads safely.
        script = ('call "%s" Probe "count=300"\n'
                  'message title="r" text="[%%LANG%%]"\n'
                  'set Z = "z"\n'
                  'message title="r" text="[%%Z%%]"\n') % self.probe
        run = self.run_script(script)
        self.assertEqual(texts(run), ["[English]", "[]"], run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_a_bare_library_name_is_not_taken_from_the_current_directory(self):
        run = self.run_script('call "vaskprobe.dll" Probe\nmessage title="r" text="after"', cwd=self.work)
        self.assertEqual(texts(run), ["Unable to call a function of vaskprobe.dll."], run.describe())
        self.assertEqual(self.probe_calls(), [])

    def test_a_bare_library_name_is_not_taken_beside_the_program(self):
        self.place_probe("vaskbeside.dll", directory=BIN_DIR)
        self.addCleanup(os.remove, os.path.join(unix_path(BIN_DIR), "vaskbeside.dll"))
        run = self.run_script('call "vaskbeside.dll" Probe\nmessage title="r" text="after"')
        self.assertEqual(texts(run), ["Unable to call a function of vaskbeside.dll."], run.describe())
        self.assertEqual(self.probe_calls(BIN_DIR), [])
        # Named with its directory (a script names %INST%\ext.dll so), it loads.
        run = self.run_script('call "%INST%\\\\vaskbeside.dll" Probe\nmessage title="r" text="after"')
        self.assertEqual(texts(run), ["after"], run.describe())


class ProgramsWithMarker(ScriptCase):
    def test_wait_directory_and_show_mode(self):
        marker = quoted(self.place_marker("tool.exe"))
        os.makedirs(os.path.join(self.work, "RUNDIR"))
        rundir = quoted(unix_to_windows(self.work) + "\\RUNDIR")
        probe = quoted(self.place_probe())
        script = ('execute flags=wait|maximized program="{m}" parameters="--delay 700 one two" directory="{d}"\n'
                  'call "{p}" Probe\n').format(m=marker, d=rundir, p=probe)
        run = self.run_script(script)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        m = self.marker("tool.exe")
        self.assertIsNotNone(m, run.describe())
        self.assertTrue(m["cwd"].upper().endswith("\\RUNDIR"), m)
        self.assertIn("one two", m["cmdline"])
        self.assertEqual(m["show"], 3)  # SW_SHOWMAXIMIZED
        # With wait, the next instruction runs after the program ended.
        self.assertGreaterEqual(self.probe_calls()[0]["tick"], m["ended"])

    def test_show_modes(self):
        for flags, show in (("minimized", 2), ("maximized|minimized", 3), ("0", 1)):
            with self.subTest(flags=flags):
                name = "tool%d.exe" % show
                marker = quoted(self.place_marker(name))
                flag_text = "wait" if flags == "0" else flags + "|wait"
                run = self.run_script('execute flags=%s program="%s" parameters=""' % (flag_text, marker))
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                self.assertEqual(self.marker(name)["show"], show)


if __name__ == "__main__":
    unittest.main()


def documented_examples():
    """The fenced examples of docs/language.md that start with '# example:': name, script and the
    texts of their '# shows:' line."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    with open(os.path.join(root, "docs", "language.md"), encoding="utf-8") as f:
        blocks = f.read().split("```")[1::2]
    examples = []
    for block in blocks:
        lines = block.strip("\n").split("\n")
        if not lines[0].startswith("# example: "):
            continue
        shows = next(l for l in lines if l.startswith("# shows: "))[len("# shows: "):]
        examples.append((lines[0][len("# example: "):], "\n".join(lines), [s.strip() for s in shows.split(" | ")]))
    return examples


class DocumentedExamples(ScriptCase):
    """The examples that docs/language.md says run, run: a changed rule shows up in the docs."""

    def test_examples_show_what_the_docs_say(self):
        examples = documented_examples()
        self.assertGreaterEqual(len(examples), 4)
        probe = quoted(self.place_probe())
        for name, script, shows in examples:
            with self.subTest(example=name):
                run = self.run_script(script.replace('"ext.dll"', '"%s"' % probe))
                self.assertEqual(texts(run), shows, run.describe())
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
