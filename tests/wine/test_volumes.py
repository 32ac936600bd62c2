"""Installations on several volumes, end to end: installers split by vaskc (and by the test bed's
own writer, volume_writer.py) run with their volumes beside them, on another drive, missing and
cut short, attended and silent. What is checked is what a user or a deployment tool sees: the
installed files against the payload, the prompt page the test host records, outcomes and exit
codes, the status file."""
import json
import os
import random
import shutil
import struct
import subprocess
import time

import screenshot
from resource_ids import IDC_BOX_FIRST, IDD_MESSAGE_BOX
from test_billboards import RED, solid
from test_screen import parse_states
from vaskwine import (BIN_DIR, ENGINE_DLL, OUTCOME_CANCELLED, OUTCOME_FAILED, OUTCOME_SUCCESS, WineTestCase,
                      control, mingw_build, native_build, reg_add, reg_delete, run_wine, unix_path, windows_path)
from volume_writer import volume_name, write_split_installer

EXIT_SUCCESS, EXIT_CANCELLED, EXIT_FAILED = 0, 1602 & 0xFF, 1603 & 0xFF  # Wine hands back the low 8 bits
WINDOWS = "C:\\windows"
PROMPT_EDIT, PROMPT_TEXT, PROMPT_OK, PROMPT_CANCEL = 11, 10, 1, 2  # the built-in prompt's controls
ROOM = 60000     # bytes of data volume 1 holds after everything up to DataBase
# More than a later volume holds (volume 1's fixed part, the host program, engine and script, about
# 700 KB, plus ROOM), so that b.bin crosses two boundaries whatever the host program grows to.
VOLUME = 900000

# The payload: a file across the end of volume 1, one spanning three volumes, a small one after.
SIZES = {"a.bin": ROOM + 30000, "b.bin": 2 * VOLUME + 50000, "c.txt": 3000}


def q(path):
    return path.replace("\\", "\\\\")


def typed(directory):
    """Answers for the built-in prompt (by its title): the directory typed into its edit, then OK."""
    return '"Installation" type %d %s\npress %d\n' % (PROMPT_EDIT, directory, PROMPT_OK)


def data_base(installer):
    """DataBase of a one-volume installer (trailer and archive header as documented): how much
    volume 1 must hold."""
    with open(installer, "rb") as f:
        data = f.read()
    offset, _length, magic = struct.unpack("<II8s", data[-16:])
    assert magic == b"VaskTail"
    version, size = struct.unpack("<HH", data[offset + 8:offset + 12])
    supports = struct.unpack("<8I", data[offset + 24:offset + 56])
    prompt_stored, = struct.unpack("<I", data[offset + 56:offset + 60])
    script_stored, = struct.unpack("<I", data[offset + 68:offset + 72])
    engine_stored = struct.unpack("<I", data[offset + 76:offset + 80])[0] if version == 2 else 0
    return offset + size + script_stored + engine_stored + sum(supports) + prompt_stored


class VolumeCase(WineTestCase):
    def setUp(self):
        super().setUp()
        rng = random.Random(7)
        self.data = {n: rng.randbytes(size) for n, size in SIZES.items()}  # random: stored as they are
        self.files = {n: self.payload(n, d) for n, d in self.data.items()}
        self.out = self.path("out")

    def script(self, before="", extra_files=()):
        lines = ['set OUT = "%s"' % q(windows_path(self.out)), before]
        lines += ['install "%s" to "%%OUT%%\\\\%s"' % (self.files[n], n) for n in list(SIZES) + list(extra_files)]
        return "\n".join(lines) + "\nexit\n"

    def vaskc(self, source, out, extra=()):
        r = subprocess.run([os.path.join(native_build(), "tools", "vaskc"), "-q", source, "-o", out, "--stub",
                            os.path.join(mingw_build(), "host", "setup", "vasksetup.exe"), "--engine",
                            os.path.join(mingw_build(), "engine", ENGINE_DLL)] + list(extra),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))

    def build(self, body=None, name="SETUP.EXE", first_offset=None, directory="src", extra=(), header=""):
        """Compiles the installer into `directory` with volumes of a size that makes every file
        cross a volume boundary; returns the volumes' paths in order."""
        target = self.path(directory)
        os.makedirs(target, exist_ok=True)
        body = body if body is not None else self.script()
        probe = os.path.join(target, "probe.exe")
        self.vaskc(self.write(name + ".one.vsk", header + body), probe, extra)
        size = data_base(probe) + ROOM + (first_offset or 16)
        os.remove(probe)
        head = header + "volume-size %d\n" % size + ("first-volume-offset %d\n" % first_offset if first_offset else "")
        self.vaskc(self.write(name + ".vsk", head + body), os.path.join(target, name), extra)
        volumes = [os.path.join(target, name)]
        while os.path.exists(os.path.join(target, volume_name(name, len(volumes) + 1))):
            volumes.append(os.path.join(target, volume_name(name, len(volumes) + 1)))
        return volumes

    def assertInstalled(self, names=SIZES):
        for n in names:
            with open(os.path.join(self.out, n), "rb") as f:
                self.assertTrue(f.read() == self.data[n], "%s differs from its payload" % n)

    def host_copy(self, directory, name="SETUP.EXE"):
        """The test host copied under the installer's name into `directory` (Unix), where its
        module gives the volume names and INST."""
        os.makedirs(directory, exist_ok=True)
        target = os.path.join(directory, name)
        shutil.copy2(os.path.join(unix_path(BIN_DIR), "vasktesthost.exe"), target)
        return target

    def other_drive(self, directory):
        """`directory` (Unix) as the root of another Wine drive; its letter."""
        os.makedirs(directory, exist_ok=True)
        devices = os.path.join(self.prefix, "dosdevices")
        letter = next(c for c in "qrstuvwxy" if not os.path.lexists(os.path.join(devices, c + ":")))
        os.symlink(directory, os.path.join(devices, letter + ":"))
        self.addCleanup(os.remove, os.path.join(devices, letter + ":"))
        return letter.upper() + ":"

    def move(self, volumes, directory):
        os.makedirs(directory, exist_ok=True)
        for v in volumes:
            shutil.move(v, os.path.join(directory, os.path.basename(v)))

    def run_setup(self, exe, *switches):
        return run_wine([exe, "/S"] + list(switches), timeout=120).returncode

    def prompts(self, run):
        return [d for d in run.dialogs
                if d.get("template") is None and any(c["id"] == PROMPT_EDIT for c in d.get("controls", []))]


class VolumesBeside(VolumeCase):
    def test_every_file_from_its_volumes_without_a_prompt(self):
        for first_offset in (16, 5000):
            with self.subTest(first_offset=first_offset):
                shutil.rmtree(self.out, ignore_errors=True)
                volumes = self.build(first_offset=first_offset, directory="f%d" % first_offset)
                self.assertGreaterEqual(len(volumes), 4)
                self.assertEqual(self.run_setup(volumes[0]), EXIT_SUCCESS)
                self.assertInstalled()
                # Attended through the test host beside volumes 2 and up: nothing is asked.
                shutil.rmtree(self.out)
                host = self.host_copy(os.path.dirname(volumes[0]) + "-host")
                for v in volumes[1:]:
                    shutil.copy2(v, os.path.dirname(host))
                run = self.run_host(None, installer=volumes[0], host=host)
                self.assertRanCleanly(run)
                self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
                self.assertEqual(self.prompts(run), [], run.describe())
                self.assertInstalled()

    def test_personalities_and_a_directory_with_blanks(self):
        for name, version, directory in [("VOL95.EXE", "win95", "src"), ("VOLNT.EXE", "nt40", "my setup dir")]:
            with self.subTest(version=version):
                shutil.rmtree(self.out, ignore_errors=True)
                key = r"HKEY_CURRENT_USER\Software\Wine\AppDefaults\%s" % name
                reg_add(key, "Version", version)
                self.addCleanup(reg_delete, key)
                volumes = self.build(name=name, directory=directory)
                self.assertEqual(self.run_setup(volumes[0]), EXIT_SUCCESS)
                self.assertInstalled()

    def test_volumes_cut_by_an_independent_writer(self):
        # The raw forms (ScriptImage with the volume layout, data items) and the host program,
        # assembled and cut by the test bed's writer; the engine beside the setup program.
        # Volumes of a third of the host program and the payload, so that there is a middle one
        # whatever the host program's size.
        body = self.script()
        with open(os.path.join(mingw_build(), "host", "setup", "vasksetup.exe"), "rb") as f:
            host = f.read()
        size = (len(host) + sum(SIZES.values())) // 3
        image = self.compile("volume-size %d\nfirst-volume-offset 300\n" % size + body, name="raw")
        with open(image, "rb") as f:
            script = f.read()
        with open(self.path("raw.arc"), "rb") as f:
            items = f.read()
        target = self.path("written")
        os.makedirs(target)
        volumes = write_split_installer(os.path.join(target, "INSTALL.EXE"), host, script, items, size, 300)
        self.assertGreaterEqual(len(volumes), 3)
        shutil.copy2(os.path.join(mingw_build(), "engine", ENGINE_DLL), target)
        self.assertEqual(self.run_setup(volumes[0]), EXIT_SUCCESS)
        self.assertInstalled()


class VolumeElsewhere(VolumeCase):
    def attended(self, volumes, answers, **kwargs):
        host = self.host_copy(self.path("run"))
        return self.run_host(None, installer=volumes[0], host=host, answers=answers, **kwargs)

    def test_the_prompt_names_the_disk_and_takes_the_directory_typed(self):
        volumes = self.build()
        drive = self.other_drive(self.path("disk2"))
        self.move(volumes[1:], self.path("disk2"))
        job = self.start_host(None, installer=volumes[0], host=self.host_copy(self.path("run")),
                              answers=typed(drive + "\\"),
                              extra=["--answer-delay", "1500"])
        time.sleep(1.0)
        deadline = time.monotonic() + 30
        shot = None
        while job.running() and time.monotonic() < deadline and shot is None:
            transcript = self.latest_transcript()
            if transcript and any("insert disk 2," in line for line in open(transcript, errors="replace")):
                shot = screenshot.capture_screen()
                shot.save_png(os.path.join(screenshot.screenshot_dir(), "disk-prompt.png"))
            time.sleep(0.2)
        run = job.wait()
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        [prompt] = self.prompts(run)  # volume 3 and 4 were then found in the directory typed
        self.assertIn("insert disk 2,", control(prompt, PROMPT_TEXT)["text"])
        self.assertIsNotNone(shot, "the prompt was never captured")
        self.assertInstalled()

    def latest_transcript(self):
        runs = sorted((f for f in os.listdir(self.work) if f.endswith(".jsonl")),
                      key=lambda f: os.path.getmtime(os.path.join(self.work, f)))
        return os.path.join(self.work, runs[-1]) if runs else None

    def test_giving_up_at_the_prompt_is_a_cancel(self):
        author = ('dialogs disks\n  page ask "Disk" size 200,60\n'
                  '    text 10 at 5,5 size 190,20 "Disk %DISK_NUMBER% please"\n'
                  '    edit 11 at 5,28 size 190,12 variable=INST\n'
                  '    button 1 at 40,44 size 50,14 "OK" next\n'
                  '    button 3 at 100,44 size 50,14 "Stop" cancel\n  end\nend\nprompt-dialog "disks"\n')
        confirm = "#%d press %d\n" % (IDD_MESSAGE_BOX, IDC_BOX_FIRST)
        cases = [
            ("Cancel of the built-in prompt", "", '"Installation" press %d\n' % PROMPT_CANCEL + confirm),
            ("a button whose action is cancel", author, '"Disk" press 3\n' + confirm),
        ]
        for what, header, answers in cases:
            with self.subTest(what):
                shutil.rmtree(self.path("src"), ignore_errors=True)
                volumes = self.build(header=header)
                for v in volumes[1:]:
                    os.remove(v)
                run = self.attended(volumes, answers)
                self.assertRanCleanly(run)
                self.assertEqual(run.outcome, OUTCOME_CANCELLED, run.describe())
                self.assertEqual(len(self.prompts(run)), 1, run.describe())

    def test_a_cut_volume_is_asked_for_again(self):
        volumes = self.build()
        drive = self.other_drive(self.path("disk2"))
        self.move(volumes[1:], self.path("disk2"))
        run_dir = self.path("run")
        os.makedirs(run_dir)
        with open(os.path.join(self.path("disk2"), "SETUP.W02"), "rb") as f:
            head = f.read(1000)
        with open(os.path.join(run_dir, "SETUP.W02"), "wb") as f:
            f.write(head)  # a copy cut short beside the installer
        run = self.attended(volumes, typed(drive + "\\"))
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        self.assertEqual(len(self.prompts(run)), 1, run.describe())
        self.assertInstalled()

    def test_the_progress_window_goes_and_comes_back_with_its_text(self):
        # A program waited for after the first file keeps the display up long enough to be seen.
        hold = q(self.place_marker("hold.exe"))
        body = self.script().replace('install "%s"' % self.files["b.bin"], 'execute flags=wait program="%s" '
                                     'parameters="--delay 1500"\ninstall "%s"' % (hold, self.files["b.bin"]))
        volumes = self.build(body=body)
        drive = self.other_drive(self.path("disk2"))
        self.move(volumes[1:], self.path("disk2"))
        run = self.attended(volumes, typed(drive + "\\"))
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        [prompt] = self.prompts(run)
        self.assertEqual(prompt["otherDialogs"], [], "the progress window stays during the prompt")
        after = [d for d in run.dialogs[run.dialogs.index(prompt) + 1:] if d.get("template") == 1538]
        self.assertTrue(after, run.describe())
        self.assertIn("a.bin", control(after[0], 3829)["text"], "the progress text is not put back")

    def test_a_page_stored_on_a_later_volume(self):
        # The set is read from the last volume; the files then need volume 1 back (the installer's
        # own directory), and volume 2 from the other drive again.
        pages = ('dialogs pages\n  page welcome "Welcome" size 200,60\n'
                 '    text 10 at 5,5 size 190,20 "Hello"\n'
                 '    button 1 at 40,44 size 50,14 "Next" next\n  end\nend\n')
        volumes = self.build(body=self.script(before=pages + "dialog pages"), extra=["--store-pages-last"])
        drive = self.other_drive(self.path("disk2"))
        self.move(volumes[1:], self.path("disk2"))
        answers = (typed(drive + "\\") + '"Welcome" press 1\n' + typed(windows_path(self.path("src")))
                   + typed(drive + "\\"))
        run = self.attended(volumes, answers)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        shown = [("page" if d["title"] == "Welcome" else control(d, PROMPT_TEXT)["text"].split(",")[0][-1])
                 for d in run.dialogs if d.get("template") is None]
        self.assertEqual(shown, [str(len(volumes)), "page", "1", "2"], run.describe())
        self.assertInstalled()

    def test_a_wizard_page_and_its_picture_stored_on_a_later_volume(self):
        # The wizard function's picture and then the set are read from the last volume: one prompt
        # before the frame opens, then the page in the frame with the picture loaded and painted
        # (a red 100 x 80 bitmap at 4,8 dialog units, fitted, on a green fill).
        side = self.payload("side.bmp", solid(100, 80, RED))
        state = self.path("units.state")
        pages = ('call "%s" VaskTestScreen "state=%s"\n' % (q(BIN_DIR + "\\" + ENGINE_DLL), q(windows_path(state)))
                 + 'dialogs pages\n  page welcome "Welcome" size 200,120\n'
                 '    button 1 at 140,100 size 50,14 "Next" next\n  end\nend\n'
                 'wizard DIR CUR picture="%s" at 4,8 fit frame fill=0x00FF00\n  page welcome\nend\n' % q(side))
        volumes = self.build(body=self.script(before=pages), extra=["--store-pages-last"])
        drive = self.other_drive(self.path("disk2"))
        self.move(volumes[1:], self.path("disk2"))
        answers = (typed(drive + "\\") + '"Welcome" press 1\n' + typed(windows_path(self.path("src")))
                   + typed(drive + "\\"))
        job = self.start_host(None, installer=volumes[0], host=self.host_copy(self.path("run")), answers=answers,
                              extra=["--answer-delay", "3000"])
        page, shot = None, None
        deadline = time.monotonic() + 60
        while job.running() and time.monotonic() < deadline and shot is None:
            page = page or self.record_titled("Welcome")
            if page:
                units = parse_states(state)[0]
                red = self.wizard_picture_rect(page, units["baseUnitsX"], units["baseUnitsY"])
                capture = screenshot.capture_screen()
                if capture.pixel((red[0] + red[2]) // 2, (red[1] + red[3]) // 2) == RED:
                    shot = capture
            time.sleep(0.2)
        run = job.wait()
        self.assertRanCleanly(run)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        shown = [("page" if d["title"] == "Welcome" else control(d, PROMPT_TEXT)["text"].split(",")[0][-1])
                 for d in run.dialogs if d.get("template") is None]
        self.assertEqual(shown, [str(len(volumes)), "page", "1", "2"], run.describe())
        [page] = [d for d in run.dialogs if d["title"] == "Welcome"]
        self.assertTrue(page.get("inFrame"), run.describe())
        self.assertFalse(any(d.get("inFrame") for d in self.prompts(run)), "a prompt was shown in the frame")
        frame = page["frameRect"]  # the frame laid out by its page, as without volumes
        self.assertTrue(frame[0] <= page["rect"][0] and page["rect"][2] <= frame[2] and frame[1] < page["rect"][1]
                        and page["rect"][3] <= frame[3], run.describe())
        picture = page["wizard"]["picture"]
        self.assertEqual(page["wizard"]["mode"], 1)
        self.assertIsNotNone(picture, "the picture read after the prompt was not kept")
        self.assertEqual({k: picture[k] for k in ("width", "height", "flags", "x", "y", "fill")},
                         {"width": 100, "height": 80, "flags": 3, "x": 4, "y": 8, "fill": 0x00FF00})
        self.assertIsNotNone(shot, "the wizard picture was never painted")
        shot.save_png(os.path.join(screenshot.screenshot_dir(), "volumes-wizard-page.png"))
        l, t, r, b = red
        for x, y in [(l + 3, t + 3), (r - 4, b - 4)]:
            self.assertEqual(shot.pixel(x, y), RED, (x, y))
        self.assertInstalled()

    def record_titled(self, title):
        """The running host's transcript record of the dialog titled `title`, once it has one."""
        transcript = self.latest_transcript()
        if transcript:
            with open(transcript, encoding="utf-8") as f:
                for entry in (json.loads(line) for line in f if line.strip()):
                    if entry.get("title") == title and "event" not in entry:
                        return entry
        return None

    @staticmethod
    def wizard_picture_rect(page, bx, by):
        """Where a fitted 100 x 80 wizard picture at 4,8 dialog units lies on the screen."""
        left, top = page["client"][0] + bx, page["client"][1] + by
        left += (bx * 100 // 8 - 100) // 2
        top += (by * 80 // 16 - 80) // 2
        return left, top, left + 100, top + 80


class VolumeMissing(VolumeCase):
    STATUS = 'status file="vaskvolumes.sts" template="%6%|%7%"\n'

    def status(self):
        path = unix_path(WINDOWS + "\\vaskvolumes.sts")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            data = f.read()
        os.remove(path)
        return data

    def test_silent_fails_naming_the_volume(self):
        for what, cut in [("missing", None), ("cut short", 1000)]:
            with self.subTest(what):
                shutil.rmtree(self.path("src"), ignore_errors=True)
                volumes = self.build(header=self.STATUS)
                if cut is None:
                    os.remove(volumes[1])
                else:
                    with open(volumes[1], "r+b") as f:
                        f.truncate(cut)
                self.assertEqual(self.run_setup(volumes[0]), EXIT_FAILED)
                status = self.status()
                self.assertIsNotNone(status)
                self.assertTrue(status.startswith(b"Failed|") and b"SETUP.W02" in status, status)
                # The same through the test host: failed, not cancelled, and where it looked.
                host = self.host_copy(self.path("run-" + what.replace(" ", "-")))
                for v in volumes[1:]:
                    if os.path.exists(v):
                        shutil.copy2(v, os.path.dirname(host))
                run = self.run_host(None, installer=volumes[0], host=host, silent=True)
                self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
                self.assertIn("SETUP.W02", run.last_error)
                self.assertIn(os.path.basename(os.path.dirname(host)), run.last_error_detail)

    def test_an_installer_without_a_prompt_set_fails_when_it_must_ask(self):
        volumes = self.build(header="prompt-dialog none\n")
        os.remove(volumes[1])
        run = self.run_host(None, installer=volumes[0], host=self.host_copy(self.path("run")))
        self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
        self.assertIn("SETUP.W02", run.last_error)

    def test_damaged_layouts_and_prompt_sets_are_damaged_installers(self):
        # A first-volume offset not below the volume size: the engine refuses the header, the
        # setup program the installer.
        image = self.compile("volume-size 1000\nfirst-volume-offset 1000\nexit\n", name="layout")
        run = self.run_host(image)
        self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
        self.assertIn("first-volume offset", run.last_error_detail)
        with open(image, "rb") as f:
            script = f.read()
        with open(os.path.join(mingw_build(), "host", "setup", "vasksetup.exe"), "rb") as f:
            host = f.read()
        target = self.path("written")
        os.makedirs(target)
        shutil.copy2(os.path.join(mingw_build(), "engine", ENGINE_DLL), target)
        [bad_layout] = write_split_installer(os.path.join(target, "LAYOUT.EXE"), host, script, b"", 10 ** 9, 0)
        # A prompt set the parser refuses, in an installer that needs no second volume.
        plain = self.compile("exit\n", name="plain")
        with open(plain, "rb") as f:
            plain_script = f.read()
        [bad_prompt] = write_split_installer(os.path.join(target, "PROMPT.EXE"), host, plain_script, b"", 10 ** 9,
                                             0, prompt_set=b"\x10\x00\x00\x00\xff\xff\xff\xff")
        self.assertEqual(self.run_setup(bad_layout), EXIT_FAILED)
        run = self.run_host(None, installer=bad_prompt, host=self.host_copy(self.path("run"), "PROMPT.EXE"))
        self.assertEqual(run.outcome, OUTCOME_FAILED, run.describe())
        self.assertEqual(run.last_error, "Internal Error", run.describe())
        self.assertIn("disk-prompt", run.last_error_detail)
