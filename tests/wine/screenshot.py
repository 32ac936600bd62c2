"""Screen captures of the X display the Wine programs draw on, for tests that look at pixels.

PrintWindow does not work under Wine, so the test bed captures the whole X screen with xwd (Debian
package x11-apps) and reads the XWD image itself. Wine's virtual desktop (1280x1024, see the prefix
settings in vaskwine) is the only window on the runner's Xvfb; its position on the X screen is
looked up with xwininfo, so Windows screen coordinates can be given as they are.
"""
import os
import re
import shutil
import struct
import subprocess
import zlib

from vaskwine import mingw_build

SCREENSHOT_DIR_NAME = "wine-screenshots"


def screenshot_dir():
    """Where the captures of a run are kept for a person to look at (under the mingw build)."""
    return os.path.join(mingw_build(), SCREENSHOT_DIR_NAME)


class Capture:
    """An RGB image: pixel(x, y) -> (r, g, b), in Windows screen coordinates."""

    def __init__(self, width, height, rows, origin=(0, 0)):
        self.width, self.height = width, height
        self.rows = rows          # list of bytes, 3 bytes a pixel
        self.origin = origin      # X screen position of the Windows desktop's (0, 0)

    def pixel(self, x, y):
        x, y = x + self.origin[0], y + self.origin[1]
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError("pixel (%d, %d) is off the screen" % (x, y))
        row = self.rows[y]
        return tuple(row[3 * x:3 * x + 3])

    def crop(self, rect, margin=0):
        """The part inside rect (Windows [left, top, right, bottom]) as a new Capture at origin 0."""
        left = max(0, rect[0] - margin + self.origin[0])
        top = max(0, rect[1] - margin + self.origin[1])
        right = min(self.width, rect[2] + margin + self.origin[0])
        bottom = min(self.height, rect[3] + margin + self.origin[1])
        rows = [self.rows[y][3 * left:3 * right] for y in range(top, bottom)]
        return Capture(right - left, bottom - top, rows)

    def save_png(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        raw = b"".join(b"\x00" + bytes(r) for r in self.rows)
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
        with open(path, "wb") as f:
            f.write(png)
        return path


def pixel_difference(shot, points, expected, absent=False, runs=3):
    """Where the pixels at `points` ([(x, y)], in order) are not `expected` (with absent=True:
    where they are), in a few words: the first `runs` runs of neighbouring wrong pixels with the
    colour seen, and how many more there are. Empty when every pixel is right. A failing screen
    test prints this, not the hundreds of pixels it looked at."""
    found = []  # [first point, last point, colour seen, count]
    previous = None
    for point in points:
        seen = shot.pixel(*point)
        wrong = (seen == expected) if absent else (seen != expected)
        if wrong and found and previous == found[-1][1] and found[-1][2] == seen:
            found[-1][1], found[-1][3] = point, found[-1][3] + 1
        elif wrong:
            found.append([point, point, seen, 1])
        previous = point
    if not found:
        return ""
    want = "anything but %s" % (expected,) if absent else "%s" % (expected,)
    lines = ["%d of %d pixels wrong, expected %s:" % (sum(f[3] for f in found), len(points), want)]
    for first, last, seen, count in found[:runs]:
        where = "(%d, %d)" % first if first == last else "(%d, %d) to (%d, %d)" % (first + last)
        lines.append("  %s: seen %s" % (where, seen))
    if len(found) > runs:
        lines.append("  and %d more places" % (len(found) - runs))
    return "\n".join(lines)


def _shift(mask):
    return (mask & -mask).bit_length() - 1 if mask else 0


def parse_xwd(data):
    """A ZPixmap XWD image of 24 or 32 bits a pixel (what xwd writes for an Xvfb screen of depth 24)."""
    fields = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format = fields[0], fields[1], fields[2]
    width, height, byte_order = fields[4], fields[5], fields[7]
    bits_per_pixel, bytes_per_line = fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("unsupported XWD image (version %d, format %d, %d bits)" % (version, pixmap_format, bits_per_pixel))
    start = header_size + 12 * ncolors
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [_shift(m) for m in masks]
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        if order == "little" and step == 4 and masks == (0xFF0000, 0xFF00, 0xFF):
            # BGRX: the common case, without a loop in Python per pixel.
            out = bytearray(width * 3)
            out[0::3], out[1::3], out[2::3] = line[2::4], line[1::4], line[0::4]
        else:
            out = bytearray()
            for x in range(width):
                v = int.from_bytes(line[x * step:(x + 1) * step], order)
                out += bytes(((v & m) >> s) & 0xFF for m, s in zip(masks, shifts))
        rows.append(bytes(out))
    return width, height, rows


def desktop_origin(display):
    """The X screen position of Wine's virtual desktop window ((0, 0) when it cannot be found)."""
    try:
        tree = subprocess.run(["xwininfo", "-root", "-tree", "-display", display], capture_output=True, text=True,
                              timeout=20).stdout
    except (OSError, subprocess.TimeoutExpired):
        return (0, 0)
    for line in tree.splitlines():
        if "Wine desktop" in line:
            m = re.search(r"\+(-?\d+)\+(-?\d+)\s*$", line.strip())
            if m:
                return (int(m.group(1)), int(m.group(2)))
    return (0, 0)


def capture_screen():
    """The whole X screen of $DISPLAY."""
    display = os.environ.get("DISPLAY")
    if not display:
        raise RuntimeError("no DISPLAY: run the tests through tests/wine/run")
    if not shutil.which("xwd"):
        raise RuntimeError("xwd is missing (Debian package x11-apps; scripts/install-deps installs it)")
    # xwd now and then fails with BadWindow while windows come and go: try again.
    for _ in range(5):
        r = subprocess.run(["xwd", "-root", "-silent", "-display", display], capture_output=True, timeout=30)
        if r.returncode == 0:
            break
    if r.returncode != 0:
        raise RuntimeError("xwd failed: " + r.stderr.decode(errors="replace"))
    width, height, rows = parse_xwd(r.stdout)
    return Capture(width, height, rows, desktop_origin(display))
