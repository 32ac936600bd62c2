"""The test bed's own programs under Wine, without the engine: the probe extension (called by
vaskprobe-load the way the engine calls it), the DDE client (against no server and against a
stand-in server) and the marker program."""
import os
import time
import unittest

from vaskwine import BackgroundRun, WineTestCase, run_wine, testbed_program, unix_path, windows_path


def parse_loader(stdout):
    out = {"vars": []}
    for line in stdout.decode("latin-1").split("\n"):
        if line.startswith("var\t"):
            _, _, name, value = line.split("\t", 3)
            out["vars"].append((name, value))
        elif "=" in line:
            k, v = line.split("=", 1)
            out[k] = int(v)
    return out


class ProbeThroughLoader(WineTestCase):
    def load(self, function, *fields, layout=52, variables=(("A", "1"), ("B", "x y"))):
        dll = self.place_probe()
        args = [testbed_program("vaskprobe-load.exe"), "--dll", dll, "--layout", str(layout)]
        for name, value in variables:
            args += ["--var", "%s=%s" % (name, value)]
        r = run_wine(args + [function] + list(fields))
        self.assertEqual(r.returncode, 0, r.stderr)
        out = parse_loader(r.stdout)
        self.assertEqual(out["stack"], 0, "the export must remove its argument")
        return out, self.probe_calls()[-1]

    def test_each_layout_is_dumped_and_edited(self):
        fields = ["set=A=changed", "append=NEW=\\x41\\\\", "result=7"]
        for layout in (44, 52):
            with self.subTest(layout=layout):
                out, call = self.load("Probe", *fields, layout=layout)
                self.assertEqual(out["result"], 7)
                self.assertEqual(out["count"], 3)
                self.assertEqual(out["vars"], [("%A%", "changed"), ("%B%", "x y"), ("%NEW%", "A\\\\")])
                self.assertEqual((call["layout"], call["size"], call["count"]), (layout, layout, 2))
                self.assertEqual(call.variables, [("%A%", "1"), ("%B%", "x y")])
                self.assertEqual(call.var("B"), "x y")
                self.assertEqual(call.fields, fields)
                self.assertEqual((call["capacity"], call["nameSlotSize"], call["valueSlotSize"]), (250, 17, 256))
                self.assertEqual((call["mainWindowValid"], call["logHandle"], call["runMode"]), (1, "0xFFFFFFFF", 0))
                self.assertEqual((call["returnCount"], call["return"]), (3, 7))
                self.assertFalse(call.errors)
                want = {i: "message %d" % i for i in (range(45) if layout == 44 else (17, 44))}
                self.assertEqual(call.messages, want)
                if layout == 44:
                    self.assertEqual((call["reserved"], call["backupMask"]), (0, 0))

    def test_exports_choose_the_result_and_whether_parameters_are_commands(self):
        # (function, fields, layout, result, count handed back)
        cases = [
            ("Probe", ["set=C=1"], 52, 0, 3),
            ("ProbeTrue", ["set=C=1"], 52, 1, 3),
            ("ProbeData", ["set=C=1"], 52, 0, 2),
            ("ProbeDataTrue", ["result=5"], 52, 1, 2),
            ("Probe", ["count=251"], 52, 0, 251),
            ("Probe", ["count=70000"], 44, 0, 70000 & 0xFFFF),
        ]
        for function, fields, layout, result, count in cases:
            with self.subTest(function=function, fields=fields):
                out, call = self.load(function, *fields, layout=layout)
                self.assertEqual((out["result"], out["count"]), (result, count))
                self.assertEqual(call["call"], function)


class DdeClient(WineTestCase):
    def test_without_a_server_it_fails_cleanly(self):
        r = self.run_dde("request", "WIN", wait_ms=300)
        self.assertEqual(r.returncode, 3, r.stderr)
        self.assertEqual(r.stdout, b"")
        self.assertIn(b"no conversation", r.stderr)
        self.assertEqual(self.run_dde("frobnicate").returncode, 2)

    def test_requests_executes_pokes_and_cancel(self):
        ready = self.path("ready")
        server = BackgroundRun(lambda: run_wine(
            [testbed_program("vaskdde-server.exe"), "--timeout", "20000", "--ready", windows_path(ready)], timeout=40))
        deadline = time.time() + 15
        while not os.path.exists(ready) and time.time() < deadline:
            time.sleep(0.05)
        try:
            # (arguments, exit code, stdout)
            steps = [
                (["request", "WIN"], 0, b"C:\\windows\0"),
                (["request", "NOPE"], 0, b"\0"),
                (["execute", "APPDIR", "C:\\app"], 0, b""),
                (["request", "APPDIR"], 0, b"C:\\app\0"),
                # A poke is refused by the server, though Wine reports it as delivered.
                (["poke", "APPDIR", "VALUE", "other"], None, b""),
                (["-e", "request", "APP\\x44IR"], 0, b"C:\\app\0"),
            ]
            for args, code, stdout in steps:
                with self.subTest(args=args):
                    r = self.run_dde(*args)
                    if code is not None:
                        self.assertEqual(r.returncode, code, r.stderr)
                    self.assertEqual(r.stdout, stdout)
            out = self.path("answer")
            self.assertEqual(self.run_dde("--out", windows_path(out), "request", "WIN").returncode, 0)
            with open(out, "rb") as f:
                self.assertEqual(f.read(), b"C:\\windows\0")
            self.assertEqual(self.run_dde("cancel", "cancel").returncode, 0)
        finally:
            self.assertEqual(server.wait().returncode, 0, "the stand-in ends on a cancel")


class Marker(WineTestCase):
    def test_records_command_line_directory_and_exit_code(self):
        exe = self.place_marker("tool.exe")
        sub = os.path.join(self.work, "sub")
        os.makedirs(sub)
        r = run_wine([unix_path(exe), "--exit", "7", "--delay", "50", "a b", "c"], cwd=sub)
        self.assertEqual(r.returncode, 7)
        m = self.marker("tool.exe")
        self.assertEqual(m["cwd"].lower(), windows_path(sub).lower())
        self.assertTrue(m["cmdline"].endswith('"a b" c'), m)
        self.assertEqual(m["exit"], 7)
        self.assertGreaterEqual(m["ended"] - m["tick"], 0)

    def test_records_the_show_mode_the_shell_gave(self):
        exe = self.place_marker()
        # (start's switch, SW_ value)
        for switch, show in [("/max", 3), ("/min", 2)]:
            with self.subTest(switch=switch):
                r = run_wine(["start", "/wait", switch, exe])
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(self.marker()["show"], show)


if __name__ == "__main__":
    unittest.main()
