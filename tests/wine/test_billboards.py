"""Billboards on the host's background window, read back from captures of the X screen.

Each script shows its billboards and then holds (the test engine's VaskTestScreen `hold=`) while
the test captures the screen; the captures are kept under the build's wine-screenshots folder."""
import struct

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


class Billboards(ScreenCase):
    def show(self, script, name, screen=(640, 480), **kwargs):
        """Compiles script + a hold, runs it, captures the screen at the hold; the capture."""
        self.clear_states()
        hold = 'call "%s" VaskTestScreen "%s"\n' % (escaped(ENGINE), escaped(self.hold("h")))
        image = self.compile(script + hold)
        shots = []

        def look(_state):
            shots.append(screenshot.capture_screen())
        job_image = image
        self._held(job_image, look, screen=screen, **kwargs)
        shots[0].save_png("%s/billboard-%s.png" % (screenshot.screenshot_dir(), name))
        return shots[0]

    def _held(self, image, action, **kwargs):
        import os
        import time
        job = self.start_host(image, archive=self.path("script.arc"), **kwargs)
        path = self.state_path("h")
        deadline = time.monotonic() + 30
        while not os.path.exists(path) and job.running() and time.monotonic() < deadline:
            time.sleep(0.05)
        if not os.path.exists(path):
            self.fail("the engine never reached the hold: %s" % job.wait().describe())
        time.sleep(0.3)  # the host's paint after the hold's own messages
        action(None)
        open(path + ".go", "w").close()
        run = job.wait()
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        return run

    def picture(self, name, data):
        return self.payload(name, data)

    def test_position_and_size_for_each_placement(self):
        red = self.picture("red.bmp", solid(40, 20, RED))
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
