"""Billboard repaint bench: the host's paint (its backdrop, then DisplayGraphics) timed inside the
test host under Wine and Xvfb, on a 1280 x 1024 screen, for a 16 x 16 tiled backdrop and for
eight placed 100 x 80 billboards; each a full repaint and a repaint of a 16 x 16 corner.

Not part of the test suite (a module the runner does not discover); run it through the Wine test
bed, which makes the prefix and the display:

    PYTHONPATH=bench tests/wine/run billboard_paint_bench

It prints one line per case: BENCH NAME FULL_US CORNER_US (mean microseconds per paint, over 20
paints, measured by the test engine's `paint-time=N`)."""
import test_billboards as tb
from test_screen import escaped, parse_states
from vaskwine import BIN_DIR, ENGINE_DLL

ENGINE = BIN_DIR + "\\" + ENGINE_DLL
PAINTS = 20


class PaintBench(tb.BillboardScreen):
    def test_repaint_times(self):
        tile = self.payload("tile.bmp", tb.bmp8(16, 16, [tb.RED, tb.YELLOW], lambda x, y: (x + y) % 2))
        pic = self.payload("pic.bmp", tb.solid(100, 80, tb.GREEN))
        cases = {"tiled-backdrop": 'billboard "%s" tile\n' % tile,
                 "eight-placed": "".join('billboard "%s" at %d,%d\n' % (pic, 20 + 70 * i, 40 + 40 * i) for i in range(8))}
        for name, script in cases.items():
            timing = 'call "%s" VaskTestScreen "paint-time=%d" "%s"\n' % (escaped(ENGINE), PAINTS, escaped(self.state(name)))
            self.show(script + timing, "bench-" + name, screen=(1280, 1024))
            s = parse_states(self.state_path(name))[0]
            print("BENCH", name, s["paintMicrosFull"], s["paintMicrosCorner"], flush=True)
