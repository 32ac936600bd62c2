"""Pictures in custom dialogs, read back from captures of the X screen: picture controls placed,
stretched, fitted, snapped to their own size and a metafile, on a page vaskc compiled, and the
wizard picture behind the frame's page with its fill and frame (loaded by the wizard function
from a wizard block, and by the test engine's VaskTestScreen as the wizard function leaves it).

Pictures are placed by the system's dialog base units (GetDialogBaseUnits), which the test engine
reports; the test host answers each page only after a delay (--answer-delay), while the test looks."""
import glob
import json
import os
import struct
import subprocess
import time

import screenshot
from test_billboards import GREEN, RED, YELLOW, bmp8, inside, outside, solid
from test_screen import ScreenCase, escaped, parse_states
from vaskwine import BIN_DIR, ENGINE_DLL, OUTCOME_SUCCESS, native_build, windows_path

ENGINE = BIN_DIR + "\\" + ENGINE_DLL
BLUE = (0, 0, 200)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
ANSWER_DELAY_MS = 8000
FIT, FRAME = 0x01, 0x02


def stored_picture(bmp):
    """A BMP file in the engine's StoredPicture form (the form the wizard function loads)."""
    width, height = struct.unpack_from("<ii", bmp, 18)
    offset, colours = struct.unpack_from("<I", bmp, 10)[0], struct.unpack_from("<I", bmp, 46)[0]
    return struct.pack("<HHIh", width, abs(height), offset - 14, colours) + bmp[14:]


def record(function, *params):
    """A metafile record."""
    return struct.pack("<IH", 3 + len(params), function) + struct.pack("<%dH" % len(params), *(p & 0xFFFF for p in params))


def metafile_header(records):
    return struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(records)) // 2, 2, 8, 0)


def metafile_box(colour, placeable=True, window=None):
    """A metafile filling its logical area of 1000 x 500 units with `colour`: placeable (that area
    its bounding box), or with `window`'s extent (width, height) put first."""
    r, g, b = colour
    records = b""
    if window:
        records += record(0x020B, 0, 0) + record(0x020C, window[1], window[0])  # SETWINDOWORG, SETWINDOWEXT
    records += (record(0x02FC, 0, r | g << 8, b, 0)  # CREATEBRUSHINDIRECT solid
               + record(0x012D, 0)                   # SELECTOBJECT
               + record(0x02FA, 5, 0, 0, 0, 0)       # CREATEPENINDIRECT PS_NULL
               + record(0x012D, 1)
               + record(0x041B, 501, 1001, 0, 0)     # RECTANGLE (a null pen draws one short)
               + record(0x0000))
    placeable_header = struct.pack("<IHhhhhHIH", 0x9AC6CDD7, 0, 0, 0, 1000, 500, 1000, 0, 0) if placeable else b""
    return placeable_header + metafile_header(records) + records


def escaped_bytes(data):
    return "".join("\\x%02x" % c for c in data)


def offset(rect, dx, dy):
    return (rect[0] + dx, rect[1] + dy, rect[2] + dx, rect[3] + dy)


class DialogPictures(ScreenCase):
    def base_units(self):
        """GetDialogBaseUnits as the engine sees it."""
        state = self.state_path("units")
        if os.path.exists(state):
            os.remove(state)
        image = self.compile('call "%s" VaskTestScreen "state=%s"\nexit\n'
                             % (escaped(ENGINE), escaped(windows_path(state))))
        self.assertRanCleanly(self.run_host(image, archive=image[:-4] + ".arc"))
        record = parse_states(state)[0]
        return record["baseUnitsX"], record["baseUnitsY"]

    def page_on_screen(self, job, title):
        """The transcript's record of the page once the host has seen it."""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and job.running():
            for path in glob.glob(os.path.join(self.work, "*.jsonl")):
                with open(path, encoding="utf-8") as f:
                    for line in f:
                        if line.strip():
                            entry = json.loads(line)
                            if entry.get("title") == title:
                                return entry
            time.sleep(0.1)
        self.fail("the page %r was never shown: %s" % (title, job.wait().describe()))

    def capture_page(self, script, title, label, ready):
        """Runs the script, captures the screen once the page `title` is up and `ready(shot,
        client origin)` holds (Wine shows a paint a moment later), and returns both."""
        for path in glob.glob(os.path.join(self.work, "*.jsonl")):
            os.remove(path)
        image = self.compile(script)
        job = self.start_host(image, archive=image[:-4] + ".arc", answers='"%s" press 1\n' % title,
                              idle_cancel=20000, extra=("--answer-delay", str(ANSWER_DELAY_MS)))
        page = self.page_on_screen(job, title)
        origin = (page["client"][0], page["client"][1])
        deadline = time.monotonic() + ANSWER_DELAY_MS / 2000.0
        while True:
            shot = screenshot.capture_screen()
            if ready(shot, origin) or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        shot.save_png("%s/dialog-pictures-%s.png" % (screenshot.screenshot_dir(), label))
        run = job.wait()
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        return shot, origin

    def test_picture_controls(self):
        bx, by = self.base_units()
        # Controls of widths that the base units turn into 204 and 207 pixels (or the nearest
        # widths within and past the 3 per cent of a 200-pixel bitmap).
        near = next(w for w in range(1, 200) if 201 <= bx * w // 4 <= 206)
        far = next(w for w in range(1, 200) if 207 <= bx * w // 4 <= 215)
        files = {
            "red": self.payload("red.bmp", solid(80, 60, RED)),
            "green": self.payload("green.bmp", solid(20, 15, GREEN)),
            "blue": self.payload("blue.bmp", solid(80, 60, BLUE)),
            "wide": self.payload("wide.bmp", bmp8(200, 20, [YELLOW, RED], lambda x, y: 1 if x == 199 else 0)),
            "box": self.payload("box.wmf", metafile_box(GREEN)),
        }
        script = ('language en "English"\n'
                  'dialogs pics\n'
                  '  page one "Pictures" size 300,200\n'
                  '    picture at 4,4 size 40,30 "%(red)s"\n'
                  '    picture at 50,4 size 40,30 "%(green)s"\n'
                  '    picture at 96,4 size 40,30 "%(blue)s" fit\n'
                  '    picture at 4,40 size %(near)d,10 "%(wide)s"\n'
                  '    picture at 4,55 size %(far)d,10 "%(wide)s"\n'
                  '    picture at 4,70 size 40,20 "%(box)s"\n'
                  '    button 1 at 240,180 size 50,14 "Next" next\n'
                  '  end\n'
                  'end\n'
                  'dialog pics\nexit\n') % dict(files, near=near, far=far)

        def rect(x, y, w, h):  # a control's pixels, from dialog units
            return (bx * x // 4, by * y // 8, bx * x // 4 + w, by * y // 8 + h)
        placed = rect(4, 4, bx * 40 // 4, by * 30 // 8)          # stretched to the control when not 80 x 60
        stretched = rect(50, 4, bx * 40 // 4, by * 30 // 8)
        fit_x, fit_y = (bx * 40 // 4 - 80) // 2, (by * 30 // 8 - 60) // 2
        fitted = offset(rect(96, 4, 80, 60), fit_x, fit_y)
        snapped = rect(4, 40, 200, by * 10 // 8)                 # the bitmap's own width
        wide = rect(4, 55, bx * far // 4, by * 10 // 8)
        box = rect(4, 70, bx * 40 // 4, by * 20 // 8)

        def ready(shot, origin):
            return shot.pixel(origin[0] + placed[0] + 5, origin[1] + placed[1] + 5) == RED
        shot, (ox, oy) = self.capture_page(script, "Pictures", "controls", ready)
        for name, area, colour in (("placed", placed, RED), ("stretched", stretched, GREEN), ("fit", fitted, BLUE)):
            with self.subTest(picture=name):
                self.assertPixels(shot, inside(offset(area, ox, oy)), colour)
                self.assertPixels(shot, outside(offset(area, ox, oy)), colour, absent=True)
        with self.subTest(picture="snapped"):
            # The last column of the bitmap is red: where the snapped picture ends, not the control.
            l, t, r, b = offset(snapped, ox, oy)
            self.assertPixels(shot, [(r - 1, t + 2), (r - 1, b - 3)], RED)
            self.assertPixels(shot, [(l + 2, t + 2), (r - 3, b - 3)], YELLOW)
            self.assertPixels(shot, [(r + 1, t + 2), (l + bx * near // 4 - 1, t + 2)], YELLOW, absent=True)
            self.assertPixels(shot, [(r + 1, t + 2)], RED, absent=True)
        with self.subTest(picture="stretched past 3 per cent"):
            l, t, r, b = offset(wide, ox, oy)
            self.assertPixels(shot, [(r - 1, t + 2), (r - 1, b - 3)], RED)
            self.assertPixels(shot, [(l + 2, t + 2), (l + 199, t + 2)], YELLOW)
            self.assertPixels(shot, [(r + 1, t + 2)], RED, absent=True)
        with self.subTest(picture="metafile"):
            self.assertPixels(shot, inside(offset(box, ox, oy), inset=3), GREEN)
            self.assertPixels(shot, outside(offset(box, ox, oy), gap=3), GREEN, absent=True)

    def test_wizard_picture_with_frame_and_fill(self):
        # A red 100 x 80 picture at 4,8 dialog units with fit and frame on a green fill: loaded by
        # the test engine as the wizard function leaves it, and by the wizard function itself
        # from a wizard block.
        bx, by = self.base_units()
        self.payload("side.bmp", solid(100, 80, RED))
        picture = self.path("side.pic")
        with open(picture, "wb") as f:
            f.write(stored_picture(solid(100, 80, RED)))
        pages = ('dialogs wiz\n'
                 '  page one "Wizard" size 200,120\n'
                 '    button 1 at 140,100 size 50,14 "Next" next\n'
                 '  end\n'
                 'end\n')
        loaded = ('language en "English"\n'
                  'call "%s" VaskTestScreen "wizard-mode=1"\n' % escaped(ENGINE) +
                  'call "%s" VaskTestScreen "wizard-picture=%d,4,8,%d,%s"\n' % (
                      escaped(ENGINE), FIT | FRAME, 0x00FF00, escaped(windows_path(picture))) +
                  pages + 'dialog wiz\nexit\n')
        wizard = ('language en "English"\n' + pages +
                  'wizard DIR CUR picture="payload/side.bmp" at 4,8 fit frame fill=0x00FF00\n'
                  '  page one\n'
                  'end\nexit\n')
        for name, script in (("test-engine", loaded), ("wizard-block", wizard)):
            with self.subTest(loaded_by=name):
                self.wizard_picture(script, name, bx, by)

    def wizard_picture(self, script, label, bx, by):
        left, top = bx * 4 // 4, by * 8 // 8
        off_x, off_y = (bx * 100 // 8 - 100) // 2, (by * 80 // 16 - 80) // 2
        right, bottom = 2 * off_x + left + 100, 2 * off_y + top + 80
        red = (left + off_x, top + off_y, left + off_x + 100, top + off_y + 80)

        def ready(shot, origin):
            return shot.pixel(origin[0] + red[0] + 50, origin[1] + red[1] + 40) == RED
        shot, (ox, oy) = self.capture_page(script, "Wizard", "wizard-" + label, ready)
        self.assertPixels(shot, inside(offset(red, ox, oy), inset=3), RED)
        mid_x, mid_y = (left + right) // 2 + ox, (top + bottom) // 2 + oy
        self.assertPixels(shot, [(right + ox, mid_y), (mid_x, bottom + oy)], WHITE)
        self.assertPixels(shot, [(left + ox, mid_y), (mid_x, top + oy)], GREY)
        if off_x > 1:  # fit centred the picture: the fill colour beside it
            self.assertPixels(shot, [(left + ox + 1, mid_y), (right + ox - 1, mid_y)], GREEN)
        if off_y > 1:
            self.assertPixels(shot, [(mid_x, top + oy + 1), (mid_x, bottom + oy - 1)], GREEN)
        # Outside the frame the page's own ground.
        self.assertPixels(shot, [(right + ox + 3, mid_y), (mid_x, bottom + oy + 3)], GREEN, absent=True)
        self.assertPixels(shot, [(right + ox + 3, mid_y), (mid_x, bottom + oy + 3)], RED, absent=True)

    def test_metafiles_whose_records_leave_their_bits_draw_nothing(self):
        # A set of another tool: metafile bits stored as they are. Beside a good one (its window
        # extent fills a control of 40 x 20 units: 1000 x 25 / 40 by 500 x 25 / 20), red boxes
        # whose last record claims more bytes than the bits hold, or that have no end record: the
        # system would play what comes before the fault.
        bx, by = self.base_units()
        good = metafile_box(GREEN, placeable=False, window=(625, 625))
        red = metafile_box(RED, placeable=False, window=(625, 625))
        body = red[18:-6]  # its records without the end record: a whole red box
        past = metafile_header(body) + body[:-14] + struct.pack("<IH", 0x7FFFFFFF, 0x041B) + body[-8:]
        unended = metafile_header(body) + body
        description = ('dialog title="Damaged" w=200 h=120\n'
                       'picture x=4 y=4 w=40 h=20 metafile="%s"\n'
                       'picture x=50 y=4 w=40 h=20 metafile="%s"\n'
                       'picture x=4 y=30 w=40 h=20 metafile="%s"\n'
                       'button id=1 text="Next" action=1 x=140 y=100 w=50 h=14\n'
                       % (escaped_bytes(past), escaped_bytes(unended), escaped_bytes(good)))
        source = self.write("damaged.txt", description)
        r = subprocess.run([os.path.join(native_build(), "tests", "imagegen", "vask-dialogset"), source,
                            self.path("damaged.dlg")], capture_output=True, timeout=30)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        box = (bx * 4 // 4, by * 30 // 8, bx * 4 // 4 + bx * 40 // 4, by * 30 // 8 + by * 20 // 8)

        def ready(shot, origin):
            return shot.pixel(origin[0] + box[0] + 5, origin[1] + box[1] + 5) == GREEN
        shot, (ox, oy) = self.capture_page('language en "English"\ndialog set="damaged.dlg"\nexit\n', "Damaged",
                                           "damaged-metafiles", ready)
        self.assertPixels(shot, inside(offset(box, ox, oy), inset=3), GREEN)
        for x in (4, 50):  # the damaged ones drew nothing
            area = (bx * x // 4, by * 4 // 8, bx * x // 4 + bx * 40 // 4, by * 4 // 8 + by * 20 // 8)
            self.assertPixels(shot, inside(offset(area, ox, oy)), RED, absent=True)

