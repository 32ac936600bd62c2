"""Test bed bench: what a run costs in the Wine test bed against the setup program, in one worker's
prefix and display, with the worker's persistent wineserver.

Not part of the test suite (a module the runner does not discover); run it through the Wine test
bed, which makes the prefix and the display:

    PYTHONPATH=bench tests/wine/run -j 1 testbed_bench

It prints one line per case, `BENCH NAME MEDIAN_S MIN_S MAX_S RUNS`, the cases in alternating
rounds (A B C, then C B A, ...):

- `testhost-empty`: the test host on a script that only ends the installation (`exit`), as the
  tests run it (not silent: its background window is shown and closed);
- `setup-empty`: the same script as an installer with the real setup program, which carries its
  engine, `wine setup.exe` (not silent either);
- `setup-empty-silent`: the same with `/S`;
- `testhost-10-boxes`: the test host on ten message boxes, each answered as soon as it is seen.

Each run starts a new Wine process, as every test does; the worker's wineserver stays up."""
import os
import statistics
import subprocess
import time

from vaskwine import WineTestCase, mingw_build, native_build, run_wine

ROUNDS = int(os.environ.get("VASK_TESTBED_BENCH_ROUNDS", 5))
BOXES = 10


class TestBedBench(WineTestCase):
    def installer(self, script, name):
        out = self.path(name)
        cmd = [os.path.join(native_build(), "tools", "vaskc"), "-q", self.write(name + ".vsk", script), "-o", out,
               "--stub", os.path.join(mingw_build(), "host", "setup", "vasksetup.exe"),
               "--engine", os.path.join(mingw_build(), "engine", "VASK0132.dll")]
        subprocess.run(cmd, check=True, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        return out

    def test_run_times(self):
        empty = self.compile("exit\n", "empty")
        boxes = self.compile("".join('message title="Box" text="box %d"\n' % i for i in range(BOXES)) + "exit\n",
                             "boxes")
        setup = self.installer("exit\n", "setup.exe")

        def host_run(image, answers=None):
            run = self.run_host(image, answers=answers)
            self.assertRanCleanly(run)
            return run

        cases = [
            ("testhost-empty", lambda: host_run(empty)),
            ("setup-empty", lambda: self.assertEqual(run_wine([setup], timeout=60).returncode, 0)),
            ("setup-empty-silent", lambda: self.assertEqual(run_wine([setup, "/S"], timeout=60).returncode, 0)),
            ("testhost-10-boxes", lambda: self.assertEqual(
                len(host_run(boxes, answers="press 1\n" * BOXES).dialogs), BOXES)),
        ]
        for _, case in cases:  # untimed warm-up, which also checks that each case works
            case()
        samples = {name: [] for name, _ in cases}
        for r in range(ROUNDS):
            for name, case in (cases if r % 2 == 0 else list(reversed(cases))):
                start = time.monotonic()
                case()
                samples[name].append(time.monotonic() - start)
        for name, _ in cases:
            s = samples[name]
            print("BENCH %s %.3f %.3f %.3f %d" % (name, statistics.median(s), min(s), max(s), len(s)), flush=True)
