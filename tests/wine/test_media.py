"""Sounds and video clips (Play Media).

The test bed has no sound device: the sounds are observed in Wine's own trace of the multimedia
library on the run (WINEDEBUG), never through a library planted beside the program. Video clips
play in Wine's MCI windows; the test host notes the MCI_PLAY messages the main window's children
are sent and lists those children, top first, when the main window is destroyed (docs/testing.md)."""
import os
import re
import struct

from vaskwine import BIN_DIR, ENGINE_DLL, OUTCOME_SUCCESS, WineTestCase, windows_path

ENGINE = BIN_DIR + "\\" + ENGINE_DLL
VIDEO_STYLE = 0x50000102   # WS_CHILD | WS_VISIBLE | MCIWNDF_NOPLAYBAR | MCIWNDF_NOTIFYMODE
NO_ERROR_DIALOG = 0x4000   # MCIWNDF_NOERRORDLG


def _chunk(fourcc, data):
    return fourcc + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def _list(kind, body):
    return _chunk(b"LIST", kind + body)


def uncompressed_avi(width=32, height=24, frames=3, fps=10):
    """An AVI of `frames` uncompressed 24-bit frames, each of one colour, without sound."""
    stride = (width * 3 + 3) & ~3
    size = stride * height
    avih = struct.pack("<14I", 1000000 // fps, size * fps, 0, 0x10, frames, 0, 1, size, width, height, 0, 0, 0, 0)
    strh = (b"vids" + b"DIB " + struct.pack("<IHHIIIIIIII", 0, 0, 0, 0, 1, fps, 0, frames, size, 0xFFFFFFFF, 0)
            + struct.pack("<4h", 0, 0, width, height))
    strf = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, size, 0, 0, 0, 0)
    hdrl = _list(b"hdrl", _chunk(b"avih", avih) + _list(b"strl", _chunk(b"strh", strh) + _chunk(b"strf", strf)))
    movi, index, offset = b"", b"", 4
    for i in range(frames):
        row = bytes([(60 * i) % 256, 128, 255 - 60 * i]) * width + b"\0" * (stride - width * 3)
        frame = _chunk(b"00db", row * height)
        index += b"00db" + struct.pack("<III", 0x10, offset, size)
        offset += len(frame)
        movi += frame
    body = b"AVI " + hdrl + _list(b"movi", movi) + _chunk(b"idx1", index)
    return b"RIFF" + struct.pack("<I", len(body)) + body


class MediaCase(WineTestCase):
    def pump(self, ms):
        """A statement that lets the engine dispatch messages for `ms` milliseconds."""
        return 'call "%s" VaskTestScreen "pump=%d"\n' % (ENGINE.replace("\\", "\\\\"), ms)

    def clip(self, name, **kwargs):
        with open(self.path(name), "wb") as f:
            f.write(uncompressed_avi(**kwargs))
        return windows_path(self.path(name)).replace("\\", "\\\\")

    def run_script(self, script, **kwargs):
        run = self.run_host(self.compile(script), **kwargs)
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertFalse(run.events_named("timeout"), run.describe())
        return run

    @staticmethod
    def children(run):
        lists = run.events_named("main-children")
        return lists[-1]["children"] if lists else []

    @staticmethod
    def plays(run, number):
        return len([e for e in run.events_named("video-play") if e["number"] == number])


class Video(MediaCase):
    def test_windows_at_the_scaled_place_the_newest_on_top(self):
        first, second = self.clip("first.avi"), self.clip("second.avi", width=40, height=30)
        run = self.run_script('video "%s" at 320,240\nvideo "%s" at 20,10\n' % (first, second) + self.pump(300),
                              screen=(1024, 768))
        children = self.children(run)
        self.assertEqual([c["number"] for c in children], [1, 0], run.describe())  # the second on top
        top, below = children
        self.assertEqual(below["rect"][:2], [512, 384], run.describe())
        self.assertEqual(top["rect"][:2], [32, 16], run.describe())
        for c in children:
            self.assertEqual(c["style"] & VIDEO_STYLE, VIDEO_STYLE, run.describe())
            self.assertFalse(c["style"] & NO_ERROR_DIALOG, run.describe())
            self.assertTrue(c["visible"], run.describe())
        self.assertEqual((self.plays(run, 0), self.plays(run, 1)), (1, 1), run.describe())

    def test_the_host_replays_a_looping_clip_only(self):
        # A clip of 3 frames at 10 per second stops after about 0.3 s.
        cases = [("loop", True), ("", False)]
        for flag, replays in cases:
            with self.subTest(loop=replays):
                clip = self.clip("c%d.avi" % replays)
                run = self.run_script('video "%s" at 0,0 %s\n' % (clip, flag) + self.pump(2500))
                stops = [e for e in run.events_named("video-mode") if e["mode"] == 525]
                self.assertTrue(stops, run.describe())  # the window told the host it stopped
                if replays:
                    self.assertGreaterEqual(self.plays(run, 0), 3, run.describe())
                else:
                    self.assertEqual(self.plays(run, 0), 1, run.describe())

    def test_a_missing_clip_in_a_silent_run_shows_nothing_and_ends(self):
        missing = windows_path(self.path("missing.avi")).replace("\\", "\\\\")
        run = self.run_script('video "%s" at 10,10\n' % missing + self.pump(300), silent=True, timeout=20)
        self.assertEqual(run.dialogs, [], run.describe())
        self.assertFalse(run.events_named("auto-cancel"), run.describe())
        for c in self.children(run):
            self.assertEqual(c["style"] & (VIDEO_STYLE | NO_ERROR_DIALOG), VIDEO_STYLE | NO_ERROR_DIALOG, run.describe())



# Wine's trace of sndPlaySoundA: the call with the name's address and the flags, on the caller's
# thread; the name itself from the thread that plays it.
CALL = re.compile(r"^([0-9a-f]+):trace:winmm:MULTIMEDIA_PlaySound pszSound='([0-9A-F]+)' hmod=[0-9A-F]+ fdwSound=([0-9A-F]+)", re.M)
NAME = re.compile(r'trace:winmm:proc_PlaySound SoundName=L"(.*)" !')
ASYNC_NODEFAULT, LOOP = 0x3, 0x8


class Sound(MediaCase):
    def sound_calls(self, script):
        """The sndPlaySoundA calls of a run of `script`, [(played, flags)] in order (played: a name
        was given), and the names the player thread was given."""
        run = self.run_script(script, env={"WINEDEBUG": "+winmm"})
        trace = run.stderr.decode(errors="replace")
        calls = [(int(address, 16) != 0, int(flags, 16)) for _, address, flags in CALL.findall(trace)]
        return calls, set(n.replace("\\\\", "\\") for n in NAME.findall(trace))

    def test_start_loop_replace_and_stop(self):
        cases = [
            # A sound, another that replaces it and loops, an empty name with the video flag (no
            # call), the stop by an empty name: nothing left to stop at the end.
            ('sound "%WIN%\\\\one.wav"\nsound "C:\\\\two.wav" loop\nmedia video\nsound stop\n',
             [(True, ASYNC_NODEFAULT), (True, ASYNC_NODEFAULT | LOOP), (False, 0)],
             {"C:\\windows\\one.wav", "C:\\two.wav"}),
            # A looping sound still playing at the end is stopped at shutdown.
            ('sound "C:\\\\three.wav" loop\n', [(True, ASYNC_NODEFAULT | LOOP), (False, 0)], {"C:\\three.wav"}),
            # The stop without a sound started still asks the system to stop; nothing at the end.
            ('sound stop\n', [(False, 0)], set()),
            # No sound: the multimedia library is not used at all.
            ('media video\n', [], set()),
        ]
        for script, calls, names in cases:
            with self.subTest(script=script):
                got_calls, got_names = self.sound_calls(script)
                self.assertEqual(got_calls, calls)
                self.assertEqual(got_names, names)
