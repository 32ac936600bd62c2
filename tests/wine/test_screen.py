"""The screen refresh, the wizard frame and the progress display.

No instruction of this build opens the progress window or the wizard frame yet, so the scripts
drive them through the test engine's export VaskTestScreen, called with Call Function like an
extension library (docs/testing.md). Its `state=` command writes what the engine shows; `hold=`
keeps the display up until the test has captured the screen."""
import os
import time

import screenshot
from test_modules import PROGRESS, ModulesTestCase, module
from resource_ids import (IDC_BOX_TEXT, IDC_PROGRESS_BAR, IDC_PROGRESS_TEXT, IDD_MESSAGE_BOX, IDD_PROGRESS)
from vaskwine import (OUTCOME_CANCELLED, OUTCOME_SUCCESS, BIN_DIR, ENGINE_DLL, WineTestCase, control, height,
                      width, windows_path)

IDCANCEL = 2
ENGINE = BIN_DIR + "\\" + ENGINE_DLL
PACING = 0x20          # header flag: display pacing allowed
PROGRESS_BY_BYTES = 0x10000
PROGRESS_BY_POSITION = 0x40
SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE = 0xF000, 0xF020, 0xF030, 0xF060
PAINT_NEW_ONLY = 0x02

FILLED = (0, 0, 127)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
HOLD_TIMEOUT = 30  # seconds to wait for the engine to reach a hold
# Wine has a 3-D controls library of its own (CTL3D32.DLL, which registers but draws nothing); this
# environment disables it, for runs without a 3-D library.
NO_CTL3D = {"WINEDLLOVERRIDES": "mscoree,mshtml=;ctl3d32="}


def escaped(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


def mul_div(a, b, c):
    return (a * b + c // 2) // c


def parse_states(path):
    """The records `state=` wrote, as dicts (numbers as int, rectangles as [l, t, r, b])."""
    records, current = [], None
    with open(path, encoding="latin-1") as f:
        for line in f.read().splitlines():
            if line == "state":
                current = {}
            elif line == "end":
                records.append(current)
                current = None
            elif current is not None:
                key, _, value = line.partition("=")
                if key.endswith("Rect") or key == "barScreen":
                    current[key] = [int(v) for v in value.split(",")]
                else:
                    current[key] = int(value) if value.lstrip("-").isdigit() else value
    return records


class ScreenCase(WineTestCase):
    def call(self, *commands, flags="call"):
        """An instruction that calls VaskTestScreen with the commands as the parameter fields."""
        return 'insn call flags=%s library="%s" function="VaskTestScreen" parameters="%s"\n' % (
            flags, escaped(ENGINE), "\\x7F".join(escaped(c) for c in commands))

    def state_path(self, name):
        return self.path(name + ".state")

    def state(self, name):
        return "state=" + windows_path(self.state_path(name))

    def hold(self, name):
        return "hold=" + windows_path(self.state_path(name))

    def clear_states(self):
        """Forgets the states and holds of an earlier run of the same test."""
        for name in os.listdir(self.work):
            if name.endswith((".state", ".state.go")):
                os.remove(os.path.join(self.work, name))

    def states(self, name):
        path = self.state_path(name)
        self.assertTrue(os.path.exists(path), "no state %s was written" % name)
        return parse_states(path)

    def run_image(self, body, header="", **kwargs):
        image = self.image("header languages=1 %s\n%s" % (header, body))
        run = self.run_host(image, **kwargs)
        self.assertRanCleanly(run)
        return run

    def run_held(self, body, at_hold, header="", **kwargs):
        """Runs the script in the background; at each hold (name, action) in order calls
        action(state) and then lets the engine go on."""
        image = self.image("header languages=1 %s\n%s" % (header, body))
        job = self.start_host(image, **kwargs)
        for name, action in at_hold:
            path = self.state_path(name)
            deadline = time.monotonic() + HOLD_TIMEOUT
            # The file appears before its record is written whole: wait for the record's end.
            states = []
            while job.running() and time.monotonic() < deadline:
                states = parse_states(path) if os.path.exists(path) else []
                if states:
                    break
                time.sleep(0.05)
            if not states and os.path.exists(path):
                states = parse_states(path)
            if not states:
                run = job.wait()
                self.fail("the engine never reached the hold %s: %s" % (name, run.describe()))
            action(states[0])
            open(path + ".go", "w").close()
        run = job.wait()
        self.assertRanCleanly(run)
        return run

    def wait_until(self, predicate, what):
        deadline = time.monotonic() + HOLD_TIMEOUT
        while not predicate():
            if time.monotonic() > deadline:
                self.fail("never seen: " + what)
            time.sleep(0.05)

    def assertPixels(self, shot, points, colour, absent=False):
        """Every pixel at `points` is `colour` (absent=True: none is); a failure says where, what
        was expected and what was seen, in a few lines."""
        difference = screenshot.pixel_difference(shot, points, colour, absent=absent)
        if difference:
            self.fail(difference)

    def transcript_shows(self, template):
        """Whether the running host's transcript (the newest) has recorded a dialog of `template`."""
        transcripts = [os.path.join(self.work, n) for n in os.listdir(self.work) if n.endswith(".jsonl")]
        if not transcripts:
            return False
        with open(max(transcripts, key=os.path.getmtime), encoding="utf-8") as f:
            return '"template": %d' % template in f.read()


class ProgressDialog(ScreenCase):
    def progress_dialog(self, run):
        dialogs = [d for d in run.dialogs if d["template"] == IDD_PROGRESS]
        self.assertEqual(len(dialogs), 1, run.describe())
        return dialogs[0]

    def test_template_geometry_texts_and_position(self):
        # Position codes put the dialog's centre at quarters of the host's screen; 8 is pulled back
        # inside it. The controls keep their dialog-unit places; the window is a sixth wider. The
        # static marking the bar is hidden without a 3-D library (the dialog draws the frame).
        screen = (640, 480)
        for code, ctl3d in ((0, True), (4, True), (8, False)):
            with self.subTest(position=code, ctl3d=ctl3d):
                self.clear_states()
                body = self.call("open", "text=Copying setup.exe", self.hold("h"), self.state("after"))
                run = self.run_held(body, [("h", lambda s: self.wait_until(
                    lambda: self.transcript_shows(IDD_PROGRESS), "the progress dialog in the transcript"))],
                    header="flags=0x%x" % (PACING | code), screen=screen, idle_cancel=60000,
                    env=None if ctl3d else NO_CTL3D)
                d = self.progress_dialog(run)
                self.assertEqual(d["title"], "message 29")
                self.assertEqual(control(d, IDCANCEL)["text"], "message 28")
                self.assertEqual(control(d, IDC_PROGRESS_TEXT)["text"], "Copying setup.exe")
                self.assertEqual(control(d, IDC_PROGRESS_BAR)["visible"], ctl3d)
                self.assertTrue(control(d, IDCANCEL)["visible"])
                units = d["baseUnits"]

                def client_rect(c):
                    return [c["rect"][0] - d["client"][0], c["rect"][1] - d["client"][1],
                            c["rect"][2] - d["client"][0], c["rect"][3] - d["client"][1]]

                def mapped(x, y, cx, cy):
                    # Dialogs map a control's place and its size each on their own.
                    left, top = mul_div(x, units[0], 4), mul_div(y, units[1], 8)
                    return [left, top, left + mul_div(cx, units[0], 4), top + mul_div(cy, units[1], 8)]
                for cid, du in ((IDCANCEL, (60, 52, 50, 14)), (IDC_PROGRESS_BAR, (5, 33, 160, 14)),
                                (IDC_PROGRESS_TEXT, (5, 10, 160, 22))):
                    self.assertEqual(client_rect(control(d, cid)), mapped(*du), "control %d" % cid)
                frame_w = width(d["rect"]) - width(d["client"])
                frame_h = height(d["rect"]) - height(d["client"])
                unwidened = mapped(0, 0, 170, 69)[2] + frame_w
                self.assertEqual(width(d["rect"]), unwidened + unwidened // 6)
                self.assertEqual(height(d["rect"]), mapped(0, 0, 170, 69)[3] + frame_h)
                w, h = width(d["rect"]), height(d["rect"])
                x = (code % 3 + 1) * screen[0] // 4 - w // 2
                y = (code // 3 + 1) * screen[1] // 4 - h // 2
                x, y = max(0, min(x, screen[0] - w)), max(0, min(y, screen[1] - h))
                self.assertEqual(d["rect"][:2], [x, y])
                # The bar lies one pixel inside the marking static.
                after = self.states("after")[0]
                self.assertEqual(after["barRect"], [r + o for r, o in zip(client_rect(control(d, IDC_PROGRESS_BAR)),
                                                                          (1, 1, -1, -1))])
                self.assertEqual((after["window"], after["active"], after["mainEnabled"]), (1, 1, 0))
                self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_bar_fill_and_percentage_on_the_screen(self):
        # Filled part dark blue, the rest in the empty colour (white, or the button face with a 3-D
        # library), the column at the fill's edge left alone, a one-pixel frame (drawn by the dialog
        # in black, or the static's rectangle with a 3-D library) and the percentage in both parts
        # in the other part's colour.
        total = 5000000
        cases = [(False, 0, 0), (False, 1250000, 25), (False, 2500000, 50), (False, 4995000, 100),
                 (False, total, 100), (True, 0, 0), (True, 2500000, 50), (True, total, 100)]
        for ctl3d, done, percent in cases:
            with self.subTest(ctl3d=ctl3d, done=done):
                self.clear_states()
                shots = []

                def look(state):
                    left, top, right, _ = state["barScreen"]
                    fill = left + state["done"] * (right - left) // state["total"]

                    def painted(shot):
                        # the frame and both ends of the bar's first row
                        background = shot.pixel(left - 4, top)
                        ends = ([shot.pixel(left, top)] if fill > left else []) + (
                            [shot.pixel(right - 1, top)] if fill + 1 < right else [])
                        return (shot.pixel(left - 1, top - 1) not in (background, WHITE)
                                and (fill <= left or ends[0] == FILLED) and (fill + 1 >= right or ends[-1] != FILLED))
                    # Wine shows what a window painted a moment later: look again until it is there.
                    shot = screenshot.capture_screen()
                    deadline = time.monotonic() + 10
                    while not painted(shot) and time.monotonic() < deadline:
                        time.sleep(0.1)
                        shot = screenshot.capture_screen()
                    shots.append((state, shot))
                    shot.crop(state["windowRect"], margin=4).save_png(os.path.join(
                        screenshot.screenshot_dir(), "progress-bar-%s-%03d-%d.png" % (
                            "ctl3d" if ctl3d else "plain", percent, done)))
                self.run_held(self.call("bytes=%d" % done, "open", "text=file.dat", self.hold("h")), [("h", look)],
                              header="total-bytes=%d" % total, options=PROGRESS_BY_BYTES, idle_cancel=60000,
                              env=None if ctl3d else NO_CTL3D)
                state, shot = shots[0]
                self.assertEqual(state["percent"], percent, state)
                left, top, right, bottom = state["barScreen"]
                fill = left + state["done"] * (right - left) // state["total"]
                background = shot.pixel(left - 4, top)  # the dialog beside the bar: the button face
                empty = background if ctl3d else WHITE
                self.assertNotEqual(background, WHITE)
                row = [(x, top) for x in range(left, right)]
                self.assertPixels(shot, row[:fill - left], FILLED)
                self.assertPixels(shot, row[fill - left + 1:], empty)
                if left < fill < right:  # the edge column belongs to neither part: the dialog shows
                    self.assertEqual(shot.pixel(fill, top), background)
                frame = [shot.pixel(x, y) for x, y in ((left - 1, top - 1), (right, top - 1), (left - 1, bottom),
                                                       (right, bottom), ((left + right) // 2, top - 1),
                                                       ((left + right) // 2, bottom), (left - 1, (top + bottom) // 2))]
                if ctl3d:
                    self.assertEqual(len(set(frame)), 1, frame)
                    self.assertNotIn(frame[0], (background, empty, FILLED))
                else:
                    self.assertEqual(set(frame), {BLACK})
                # The percentage is drawn in both parts, each time in the other part's colour.
                inside = {shot.pixel(x, y) for x in range(left, right) for y in range(top, bottom)}
                self.assertIn(FILLED, inside)
                self.assertIn(empty, inside)
                if percent == 0:
                    self.assertPixels(shot, row, FILLED, absent=True)
                if done == total:
                    self.assertPixels(shot, row, empty, absent=True)

    def test_the_three_measures(self):
        # bytesDone alone (bit 16), the position of the instruction in the stream (bit 6), and
        # bytesDone plus the archive read so far (neither).
        body = ("label before\ninsn skip\ninsn skip\n" + "label call\n"
                + self.call("bytes=1000", "archive=1500", self.state("s")) + "insn skip\n" * 4)
        for options, measure in ((PROGRESS_BY_BYTES, "bytes"), (PROGRESS_BY_BYTES | PROGRESS_BY_POSITION, "bytes"),
                                 (PROGRESS_BY_POSITION, "position"), (0, "archive")):
            with self.subTest(options=hex(options)):
                image = self.image("header languages=1 total-bytes=4000\n" + body, name="m%x.img" % options)
                self.clear_states()
                run = self.run_host(image, options=options)
                self.assertRanCleanly(run)
                s = self.states("s")[0]
                expected = {
                    "bytes": (1000, 4000, 25),
                    "archive": (2500, 4000, 63),  # 62.5 rounds up
                    "position": (image.offset("call") - image.header_length, image.size - image.header_length, None),
                }[measure]
                self.assertEqual((s["done"], s["total"]), expected[:2], s)
                if expected[2] is not None:
                    self.assertEqual(s["percent"], expected[2])
                self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_cancel_asks_and_the_answer_decides(self):
        # Cancel on the progress dialog asks the exit question (owned by the dialog); leaving sets
        # cancelRequested and the run ends cancelled at the next instruction, staying changes nothing.
        for answer, cancelled in ((1, 1), (3, 0)):
            with self.subTest(answer=answer):
                self.clear_states()
                run = self.run_image(self.call("open", "text=x", self.hold("h"), self.state("s"))
                                     + 'insn message text="after"\n',
                                     answers="#%d press %d\n#%d press %d\npress 1\n" % (
                                         IDD_PROGRESS, IDCANCEL, IDD_MESSAGE_BOX, answer), idle_cancel=60000)
                s = self.states("s")[0]
                self.assertEqual((s["cancelRequested"], s["window"]), (cancelled, 1), run.describe())
                question = [d for d in run.dialogs if d["template"] == IDD_MESSAGE_BOX][0]
                self.assertEqual((question["title"], control(question, IDC_BOX_TEXT)["text"]),
                                 ("message 18", "message 31"))
                after = [d for d in run.dialogs if d["template"] == IDD_MESSAGE_BOX
                         and control(d, IDC_BOX_TEXT)["text"] == "after"]
                self.assertEqual(len(after), 1 - cancelled, run.describe())
                self.assertEqual(run.outcome, OUTCOME_CANCELLED if cancelled else OUTCOME_SUCCESS)

    def test_display_message_and_call_function_close_the_display(self):
        body = (self.call("open", "text=one", self.state("opened"))
                + self.call(self.state("plain-call"))
                + self.call(self.state("closing-call"), flags="close-progress")
                + self.call("open", "text=two")
                + 'insn message text="box"\n'
                + self.call(self.state("after-box")))
        run = self.run_image(body, answers="#%d press 1\n" % IDD_MESSAGE_BOX)
        for name, window in (("opened", 1), ("plain-call", 1), ("closing-call", 0), ("after-box", 0)):
            with self.subTest(name):
                s = self.states(name)[0]
                self.assertEqual((s["window"], s["active"], s["mainEnabled"]), (window, window, 1 - window), s)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)


class ScreenRefresh(ScreenCase):
    def test_update_screen_waits_for_the_host_only_when_pacing(self):
        # (header flags, commands, timer messages the host saw, timerWait when it saw the first)
        cases = [
            ("pacing on", PACING, "update=1", 1, 1),
            ("pacing off", 0, "update=1", 0, None),
            ("no wait asked", PACING, "update=0", 0, None),
            ("inside a timed wait", PACING, "nested-update", 1, 1),
        ]
        for label, flags, command, messages, seen in cases:
            with self.subTest(label):
                self.clear_states()
                run = self.run_image(self.call(command, self.state("s")), header="flags=0x%x" % flags)
                s = self.states("s")[0]
                self.assertEqual(s["timerMessages"], messages, s)
                if seen is not None:
                    self.assertEqual(s["timerWaitSeen"], seen, s)  # the wait was still on when it came
                self.assertEqual(s["timerWait"], 0, s)
                # UpdateScreen's own timer is killed in every case; the enclosing wait's is the test's.
                self.assertEqual(s["timerAlive"], 1 if command == "nested-update" else 0, s)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_display_graphics_clears_paint_new_only(self):
        cases = [(PAINT_NEW_ONLY, 0), (0x07, 0x05), (0x01, 0x01)]
        body = "".join(self.call("paint-main=%d" % before, self.state("s")) for before, _ in cases)
        self.run_image(body)
        states = self.states("s")
        for (before, after), s in zip(cases, states):
            with self.subTest(before=before):
                self.assertEqual(s["displayState"], after)


class WizardFrame(ScreenCase):
    def test_system_commands(self):
        # Maximise, minimise and size change nothing; the close box asks the exit question, and
        # only leaving closes the frame.
        for answer, closed in ((3, 0), (1, 1)):
            with self.subTest(answer=answer):
                self.clear_states()
                body = self.call("wizard", self.state("s"), "syscommand=%d" % SC_MAXIMIZE, self.state("s"),
                                 "syscommand=%d" % SC_MINIMIZE, self.state("s"), "syscommand=%d" % SC_SIZE,
                                 self.state("s"), "syscommand=%d" % SC_CLOSE, self.state("s"))
                run = self.run_image(body, answers="#%d press %d\n" % (IDD_MESSAGE_BOX, answer))
                created, *ignored, after_close = self.states("s")
                self.assertEqual((created["wizardFrame"], created["frameVisible"], created["frameRect"],
                                  created["frameNeedsLayout"], created["mainEnabled"]), (1, 0, [0, 0, 1, 1], 1, 0))
                for s in ignored:
                    self.assertEqual((s["wizardFrame"], s["frameVisible"], s["frameZoomed"], s["frameIconic"],
                                      s["frameRect"]), (1, 0, 0, 0, [0, 0, 1, 1]), s)
                question = [d for d in run.dialogs if d["template"] == IDD_MESSAGE_BOX]
                self.assertEqual([(d["title"], control(d, IDC_BOX_TEXT)["text"]) for d in question],
                                 [("message 18", "message 31")], run.describe())
                self.assertEqual(after_close["wizardFrame"], 1 - closed, after_close)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_the_run_loop_destroys_the_frame_without_enabling_the_main_window(self):
        image = self.image("header languages=1\n" + self.call("wizard") + "insn exit\nlabel handler\n"
                           + self.call(self.state("s")) + "insn exit\n")
        run = self.run_host(image, exit_handler=image.offset("handler"))
        self.assertRanCleanly(run)
        s = self.states("s")[0]
        self.assertEqual((s["wizardFrame"], s["mainEnabled"]), (0, 0), s)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)


class ProgressModuleReports(ModulesTestCase, ScreenCase):
    def test_reports_and_close(self):
        # With a progress module the texts and the progress go to its Update: code 1 with the
        # script's position code, the thousandths of the whole and of the file; closing sends code 2
        # with zeros. Every refresh of the screen reports too (without a text).
        archive, extra = self.archive({PROGRESS: module("vaskprogress.dll")})
        body = (self.call("bytes=1500", "file=1000,2000", "text=Copying") + self.call("bytes=2999", "update=0")
                + self.call("close"))
        image = self.image("header languages=1 flags=0x%x total-bytes=3000\n%sinsn exit\n" % (PACING | 5, body))
        run = self.run_host(image, archive=archive, options=PROGRESS_BY_BYTES, extra=extra,
                            env={"VASK_MODULE_LOG": windows_path(self.log)})
        self.assertRanCleanly(run)
        calls = [l for l in self.lines() if l.who == "progress" and l.what == "Update"]
        codes = [l["code"] for l in calls]
        self.assertEqual((codes[0], codes[-1]), ("0", "3"), calls)
        reports = [(l["position"], l["info"], l["text"], l["overall"], l["item"]) for l in calls if l["code"] == "1"]
        self.assertIn(("5", "44", "Copying", "500", "250"), reports)
        self.assertIn(("5", "44", "(null)", "999", "999"), reports)  # UpdateScreen reports without a text
        self.assertEqual([r for r in reports if r[2] != "(null)"], [("5", "44", "Copying", "500", "250")], reports)
        close = [l for l in calls if l["code"] == "2"]
        self.assertEqual([(l["position"], l["text"], l["overall"], l["item"]) for l in close],
                         [("0", "(null)", "0", "0")], calls)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)


class InstallFileProgress(ScreenCase):
    def test_install_file_shows_its_status_in_the_progress_dialog(self):
        # The status line reads on from its caption into the description, or into message 4 when
        # there is none; vaskc's default position code 4 centres the dialog. Display pacing
        # (asked for: it is off by default) holds the dialog up for half a second after each
        # file's text, long enough for the transcript.
        os.makedirs(self.path("payload"))
        with open(self.path("payload/a.txt"), "w") as f:
            f.write("some text\n")
        screen = (640, 480)
        for description, status in (("the text file", "Copying the text file:\n"), ("", "Copying the file:\n")):
            with self.subTest(description=description):
                target = windows_path(self.path("out")) + "\\a.txt"
                image = self.compile('display-pacing on\ninstall "payload/a.txt" to "%s" description="%s"\n' % (
                    escaped(target), description))
                run = self.run_host(image, archive=self.path("script.arc"), screen=screen)
                self.assertRanCleanly(run)
                dialogs = [d for d in run.dialogs if d["template"] == IDD_PROGRESS]
                self.assertTrue(dialogs, run.describe())
                text = control(dialogs[0], IDC_PROGRESS_TEXT)["text"]
                self.assertTrue(text.startswith(status), text)
                rect = dialogs[0]["rect"]
                self.assertLessEqual(abs((rect[0] + rect[2]) // 2 - screen[0] // 2), 1, rect)
                self.assertLessEqual(abs((rect[1] + rect[3]) // 2 - screen[1] // 2), 1, rect)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS)
