"""Billboards on the host's background window, read back from captures of the X screen.

Each script shows its billboards and then holds (the test engine's VaskTestScreen `hold=`) while
the test captures the screen; the captures are kept under the build's wine-screenshots folder."""
import os
import struct
import time

import screenshot
from test_screen import ScreenCase, escaped
from vaskwine import ENGINE_DLL, BIN_DIR, OUTCOME_SUCCESS, windows_path

ENGINE = BIN_DIR + "\\" + ENGINE_DLL
RED = (255, 0, 0)
GREEN = (0, 255, 0)
PURE_BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)


def bmp8(width, height, palette, index):
    """An 8-bit BMP file: palette [(r, g, b)], index(x, y) the colour of each pixel (y from the top)."""
    row = (width + 3) // 4 * 4
    bits = b"".join(bytes(index(x, y) for x in range(width)) + b"\0" * (row - width)
                    for y in reversed(range(height)))
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(bits), 2835, 2835, len(palette), 0)
    return b"BM" + struct.pack("<IHHI", offset + len(bits), 0, 0, offset) + info + table + bits


def solid(width, height, colour):
    return bmp8(width, height, [colour], lambda x, y: 0)


def inside(rect, inset=2):
    """Points just inside the rectangle's edges and at its centre."""
    l, t, r, b = rect
    return [(l + inset, t + inset), (r - 1 - inset, t + inset), (l + inset, b - 1 - inset),
            (r - 1 - inset, b - 1 - inset), ((l + r) // 2, (t + b) // 2)]


def outside(rect, gap=2):
    l, t, r, b = rect
    points = [(l - gap, (t + b) // 2), (r - 1 + gap, (t + b) // 2), ((l + r) // 2, t - gap), ((l + r) // 2, b - 1 + gap)]
    return [p for p in points if p[0] >= 0 and p[1] >= 0]


class BillboardScreen(ScreenCase):
    """Runs scripts that hold while the screen is captured (also for bench/billboard_paint_bench.py)."""

    def hold_line(self, name):
        return 'call "%s" VaskTestScreen "%s"\n' % (escaped(ENGINE), escaped(self.hold(name)))

    def show_held(self, script, names, label, screen=(640, 480), **kwargs):
        """Runs the compiled script, which holds at each of `names` in turn; the captures taken
        at the holds, each saved as billboard-LABEL-NAME.png."""
        self.clear_states()
        image = self.compile(script)
        job = self.start_host(image, archive=self.path("script.arc"), screen=screen, **kwargs)
        shots = []
        for name in names:
            path = self.state_path(name)
            deadline = time.monotonic() + 30
            while not os.path.exists(path) and job.running() and time.monotonic() < deadline:
                time.sleep(0.05)
            if not os.path.exists(path):
                self.fail("the engine never reached the hold %s: %s" % (name, job.wait().describe()))
            time.sleep(0.3)  # the host's paint after the hold's own messages
            shot = screenshot.capture_screen()
            shot.save_png("%s/billboard-%s-%s.png" % (screenshot.screenshot_dir(), label, name))
            shots.append(shot)
            open(path + ".go", "w").close()
        run = job.wait()
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        return shots

    def show(self, script, label, **kwargs):
        return self.show_held(script + self.hold_line("h"), ["h"], label, **kwargs)[0]


class Billboards(BillboardScreen):
    def test_position_and_size_for_each_placement(self):
        red = self.payload("red.bmp", solid(40, 20, RED))
        cases = [
            ("at", "x=100 y=80", (640, 480), (100, 80, 140, 100)),
            ("scaled", "flags=scale x=320 y=240", (1024, 768), (512, 384, 576, 416)),
            ("right-bottom", "x=align-right y=align-bottom", (640, 480), (600, 460, 640, 480)),
            ("centred", "flags=center-x|center-y", (640, 480), (300, 230, 340, 250)),
        ]
        for name, fields, screen, rect in cases:
            with self.subTest(name=name):
                shot = self.show('billboard picture="%s" %s\n' % (red, fields), name, screen=screen)
                self.assertPixels(shot, inside(rect), RED)
                self.assertPixels(shot, outside(rect), RED, absent=True)

    def test_pure_blue_shows_the_background(self):
        # Left half pure blue, right half green; the backdrop is a vertical gradient, so the
        # background at a point equals the background left of the billboard on the same row.
        pic = self.payload("t.bmp", bmp8(40, 20, [PURE_BLUE, GREEN], lambda x, y: 0 if x < 20 else 1))
        shot = self.show('billboard picture="%s" transparent x=100 y=100\n' % pic, "transparent")
        for y in (102, 110, 117):
            self.assertEqual(shot.pixel(105, y), shot.pixel(50, y))
        self.assertPixels(shot, [(125, 102), (138, 117)], GREEN)

    def test_a_tile_covers_the_screen(self):
        pic = self.payload("tile.bmp", bmp8(16, 16, [RED, YELLOW], lambda x, y: 0 if x < 8 else 1))
        shot = self.show('billboard picture="%s" tile\n' % pic, "tile")
        reds = [(16 * i + 3, 16 * j + 5) for i in range(0, 40, 3) for j in range(0, 30, 3)] + [(627, 477)]
        yellows = [(16 * i + 12, 16 * j + 9) for i in range(0, 40, 3) for j in range(0, 30, 3)] + [(637, 470)]
        self.assertPixels(shot, reds, RED)
        self.assertPixels(shot, yellows, YELLOW)

    def test_each_transition_ends_with_the_picture_in_place(self):
        red = self.payload("red.bmp", solid(40, 20, RED))
        rect = (200, 160, 240, 180)
        for transition in ("dissolve", "slide-from-top", "slide-from-bottom", "slide-from-left", "slide-from-right"):
            with self.subTest(transition=transition):
                shot = self.show('billboard picture="%s" %s x=200 y=160\n' % (red, transition), transition)
                self.assertPixels(shot, inside(rect), RED)
                # The background the slide passed over is the background again.
                for x, y in ((220, 150), (220, 190), (190, 170), (250, 170), (220, 20), (220, 470), (5, 170),
                             (635, 170)):
                    self.assertEqual(shot.pixel(x, y), shot.pixel(100, y), (transition, x, y))

    def test_damaged_and_empty_pictures_are_not_shown_and_the_run_goes_on(self):
        good = solid(40, 20, RED)
        stored = bytes(good[14:])  # the DIB, behind a StoredPicture header written below
        header = struct.pack("<HHIh", 40, 20, 40 + 4, 1)
        damaged = {
            "bits-past-the-end": struct.pack("<HHIh", 40, 20, 0x7FFFFFF0, 1) + stored,
            "colour-count": struct.pack("<HHIh", 40, 20, 44, 32767) + stored,
            "zero-size": struct.pack("<HHIh", 0, 0, 44, 1) + stored,
            "short-pixels": (header + stored)[:-200],
        }
        script = ""
        for i, (name, data) in enumerate(damaged.items()):
            script += 'billboard picture="%s" x=%d y=40\n' % (self.payload(name + ".pic", data), 20 + 60 * i)
        script += 'billboard picture="%s" x=20 y=120 size=0\n' % self.payload("empty.bmp", good)
        script += 'billboard picture="%s" metafile x=80 y=120\n' % self.payload("short.wmf", b"\1\0\9\0")
        script += 'billboard picture="%s" x=300 y=300\n' % self.payload("good.bmp", good)
        shot = self.show(script, "damaged")
        self.assertPixels(shot, inside((300, 300, 340, 320)), RED)
        looked = [p for i in range(len(damaged)) for p in inside((20 + 60 * i, 40, 60 + 60 * i, 60))]
        looked += inside((20, 120, 60, 140)) + inside((80, 120, 120, 140))
        for x, y in looked:
            self.assertEqual(shot.pixel(x, y), shot.pixel(600, y), (x, y))

    def test_a_series_follows_the_install_file_progress(self):
        # Three files of equal, incompressible size: the progress crosses 33 % with the first and
        # 67 % with the second. The second member waits for 0 + 100 / 3 = 33, the third then
        # for 33 + 67 / 2 = 66.
        colours = [RED, GREEN, YELLOW]
        script = ""
        for i, colour in enumerate(colours):
            script += 'billboard picture="%s" x=series|100 y=100\n' % self.payload("s%d.bmp" % i, solid(40, 20, colour))
        script += self.hold_line("h0")
        target = windows_path(self.path("out"))
        for i in range(3):
            name = self.payload("f%d.bin" % i, os.urandom(60000))
            script += 'install "%s" to "%s\\\\f%d.bin"\n' % (name, escaped(target), i)
            script += self.hold_line("h%d" % (i + 1))
        shots = self.show_held(script, ["h0", "h1", "h2", "h3"], "series")
        for shot, colour in zip(shots, [RED, GREEN, YELLOW, YELLOW]):
            self.assertPixels(shot, inside((100, 100, 140, 120)), colour)

    def test_a_metafile_fills_its_place(self):
        # A placeable metafile: a red rectangle without an outline over its whole bounding box of
        # 1000 x 500 units at 1000 units per inch, 96 x 48 pixels on the screen.
        def record(function, *params):
            return struct.pack("<IH", 3 + len(params), function) + struct.pack("<%dh" % len(params), *params)
        records = (record(0x02FC, 0, 255, 0, 0)          # CREATEBRUSHINDIRECT solid red
                   + record(0x012D, 0)                   # SELECTOBJECT
                   + record(0x02FA, 5, 0, 0, 0, 0)       # CREATEPENINDIRECT PS_NULL
                   + record(0x012D, 1)
                   + record(0x0103, 1)                   # SETMAPMODE text: left out by vaskc
                   + record(0x041B, 501, 1001, 0, 0)     # RECTANGLE (a null pen draws one short)
                   + record(0x0000))
        header = struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(records)) // 2, 2, 8, 0)
        placeable = struct.pack("<IHhhhhHIH", 0x9AC6CDD7, 0, 0, 0, 1000, 500, 1000, 0, 0)
        wmf = self.payload("pic.wmf", placeable + header + records)
        for scale, screen, rect in (("", (640, 480), (200, 100, 296, 148)),
                                    ("scale", (1280, 960), (400, 200, 592, 296))):
            with self.subTest(scale=scale):
                shot = self.show('billboard picture="%s" metafile %s x=200 y=100\n' % (wmf, scale),
                                 "metafile" + scale, screen=screen)
                self.assertPixels(shot, inside(rect), RED)
                self.assertPixels(shot, outside(rect, gap=3), RED, absent=True)

    def test_an_erased_tile_gives_the_backdrop_back(self):
        # The engine never clears BackdropShown; the host paints its backdrop all the same.
        tile = self.payload("tile.bmp", solid(16, 16, YELLOW))
        red = self.payload("red.bmp", solid(40, 20, RED))
        script = ('billboard picture="%s" tile\n' % tile + self.hold_line("h1")
                  + 'billboard picture="%s" erase-all x=100 y=100\n' % red + self.hold_line("h2"))
        covered, erased = self.show_held(script, ["h1", "h2"], "erased-tile")
        points = [(20, 20), (600, 50), (300, 400), (630, 470)]
        self.assertPixels(covered, points, YELLOW)
        for point in points:
            r, g, b = erased.pixel(*point)
            self.assertEqual((r, g), (0, 0), point)  # the dark blue backdrop
            self.assertGreater(b, 0, point)
        self.assertPixels(erased, inside((100, 100, 140, 120)), RED)

    def test_paint_new_only_paints_the_billboards_added_without_erasing(self):
        red = self.payload("red.bmp", solid(40, 20, RED))
        green = self.payload("green.bmp", solid(40, 20, GREEN))
        paint = lambda state: 'call "%s" VaskTestScreen "paint-main=%d"\n' % (escaped(ENGINE), state)
        script = ('billboard "%s" at 300,300\n' % green          # erased by the next one
                  + 'billboard "%s" at 100,100 erase=1\n' % red  # replaces it: not new
                  + 'billboard "%s" at 200,100\n' % green        # new
                  + paint(0x02) + self.hold_line("new") + paint(0) + self.hold_line("all"))
        new_only, everything = self.show_held(script, ["new", "all"], "paint-new-only")
        self.assertPixels(new_only, inside((200, 100, 240, 120)), GREEN)
        for x, y in inside((100, 100, 140, 120)):
            self.assertEqual(new_only.pixel(x, y), new_only.pixel(50, y), (x, y))
        self.assertPixels(everything, inside((100, 100, 140, 120)), RED)
        self.assertPixels(everything, inside((200, 100, 240, 120)), GREEN)
        self.assertPixels(everything, inside((300, 300, 340, 320)), GREEN, absent=True)

    def test_placement_under_the_95_and_nt_personalities(self):
        red = self.payload("red.bmp", solid(40, 20, RED))
        for personality in ("win95", "nt40"):
            with self.subTest(personality=personality):
                shot = self.show('billboard "%s" at 320,240 scale transition=dissolve\n' % red, personality,
                                 screen=(1024, 768), personality=personality)
                self.assertPixels(shot, inside((512, 384, 576, 416)), RED)
