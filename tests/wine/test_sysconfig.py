"""INI files and the registry: Edit INI and Edit Registry, and the built-ins f8 and f9 that read
them back. Scripts are compiled with vaskc; what they did is checked from outside: the bytes of the
INI files in the prefix, and the registry values and types as `wine reg export` gives them. What
the scripts read back with f8 and f9 they show in message boxes."""
import os
import re
import stat

from resource_ids import IDC_BOX_TEXT
from vaskwine import OUTCOME_FAILED, OUTCOME_SUCCESS, WineTestCase, control, reg_delete, run_wine, unix_path, windows_path

# vaskc's English default of message 44.
REGISTRY_WRITE_FAILED = "Unable to write to the registry."
D = "%D%"  # the work directory in scripts (SysconfigCase.compile_script)
PERSONALITIES = (None, "win95", "nt40")
LONG = "L" * 255  # a variable value at its limit


def texts(run):
    return [control(d, IDC_BOX_TEXT)["text"] for d in run.dialogs]


def q(text):
    """A vaskc double-quoted string of `text` (backslashes, quotes, CR, LF and 0x7F escaped)."""
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\r":
            out.append("\\r")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\x7f":
            out.append("\\x7F")
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def parse_reg_export(text):
    """{key: {name: (kind, value)}} of a .reg export; name "" is the default value. Kinds: "sz"
    (a str), "dword" (an int), "hex" (bytes) and "hex(N)" (bytes; for 2 and 7 the UTF-16 text
    turned back into single bytes)."""
    text = text.replace("\r\n", "\n").replace("\\\n  ", "")
    keys, current = {}, None
    for line in text.split("\n"):
        if line.startswith("[") and line.endswith("]"):
            current = keys.setdefault(line[1:-1], {})
            continue
        m = re.match(r'^(@|"((?:[^"\\]|\\.)*)")=(.*)$', line)
        if not m or current is None:
            continue
        name = "" if m.group(1) == "@" else re.sub(r"\\(.)", r"\1", m.group(2))
        data = m.group(3)
        if data.startswith('"'):
            current[name] = ("sz", re.sub(r"\\(.)", r"\1", data[1:-1]))
        elif data.startswith("dword:"):
            current[name] = ("dword", int(data[6:], 16))
        else:
            kind, _, digits = data.partition(":")
            raw = bytes(int(h, 16) for h in digits.split(",") if h)
            if kind in ("hex(1)", "hex(2)", "hex(7)"):
                raw = raw.decode("utf-16-le").encode("latin-1")
            current[name] = (kind, raw)
    return keys


class SysconfigCase(WineTestCase):
    def setUp(self):
        super().setUp()
        self.tag = os.path.basename(self.work).replace("-", "_")
        self.wwork = windows_path(self.work)
        # Every test's registry keys lie below one key of its own.
        self.key = "Software\\VaskTest\\" + self.tag
        self.addCleanup(reg_delete, "HKCU\\" + self.key)

    def compile_script(self, body):
        # %D% is the work directory: a file name that does not start with % lies in %WIN%.
        return self.compile('language en "English"\nset D = \'%s\'\n' % self.wwork + body + "\nexit\n")

    def run_script(self, body, answers="press 1\n" * 60, **kwargs):
        image = self.compile_script(body)
        run = self.run_host(image, answers=answers, **kwargs)
        self.assertRanCleanly(run)
        return run

    def file(self, name, data=None):
        """The Unix path of `name` in the work directory; with `data`, written first."""
        p = self.path(name)
        if data is not None:
            with open(p, "wb") as f:
                f.write(data)
        return p

    def read(self, path):
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def export(self, key):
        """The values below HKCU\\`key` (and its subkeys) as parse_reg_export gives them, or {}."""
        out = self.path("export.reg")
        r = run_wine(["reg", "export", "HKCU\\" + key, windows_path(out), "/y"])
        if r.returncode != 0:
            return {}
        with open(out, "rb") as f:
            text = f.read().decode("utf-16")
        os.remove(out)
        return parse_reg_export(text)

    def values(self, key):
        return self.export(key).get("HKEY_CURRENT_USER\\" + key, None)

    def reg_import(self, text):
        """Imports .reg lines (after the header) into the prefix's registry."""
        p = self.path("import.reg")
        with open(p, "w", encoding="utf-16") as f:
            f.write("Windows Registry Editor Version 5.00\r\n\r\n" + text.replace("\n", "\r\n") + "\r\n")
        run_wine(["reg", "import", windows_path(p)], check=True)

    def key_exists(self, key):
        return run_wine(["reg", "query", key]).returncode == 0


class IniEditing(SysconfigCase):
    # (what, file before or None, section, entries, file after, INSTALL_RESULT)
    CASES = [
        ("a new file", None, "S", "A=1\r\nB=2", b"[S]\r\nA=1\r\nB=2\r\n", ""),
        ("blank lines between entries", None, "S", "A=1\r\n\r\n\r\nB=2\r\n", b"[S]\r\nA=1\r\nB=2\r\n", ""),
        ("Name and Name= delete the key", b"[S]\r\nName=x\r\nOther=y\r\nKeep=z\r\n", "S", "Name\r\nOther=",
         b"[S]\r\nKeep=z\r\n", ""),
        ("a value holds =", None, "S", "K=a=b==c", b"[S]\r\nK=a=b==c\r\n", ""),
        ("a value replaced, other sections kept", b"[T]\r\nA=0\r\n[S]\r\nA=0\r\n", "S", "A=1",
         b"[T]\r\nA=0\r\n[S]\r\nA=1\r\n", ""),
        ("empty entries delete the section", b"[S]\r\nA=1\r\n[T]\r\nB=2\r\n", "S", "", b"[T]\r\nB=2\r\n", ""),
        ("variables in section and entries", None, "%SEC%", "K=%VAL%\r\n%VAL%=K", b"[sec1]\r\nK=v1\r\nv1=K\r\n", ""),
        ("a key and a value at the limits", None, "S", "K" * 255 + "=" + "v" * 28000,
         b"[S]\r\n" + b"K" * 255 + b"=" + b"v" * 28000 + b"\r\n", ""),
    ]

    def test_edits(self):
        lines = ['set SEC = "sec1"', 'set VAL = "v1"']
        for i, (_, before, section, entries, _, _) in enumerate(self.CASES):
            self.file("case%d.ini" % i, before)
            lines += ['set INSTALL_RESULT = "unset"',
                      "ini file='%s\\case%d.ini' section=%s entries=%s" % (D, i, q(section), q(entries)),
                      'message title="r" text="%d:%%INSTALL_RESULT%%"' % i]
        run = self.run_script("\n".join(lines))
        self.assertEqual(texts(run), ["%d:%s" % (i, c[5]) for i, c in enumerate(self.CASES)], run.describe())
        for i, (what, _, _, _, after, _) in enumerate(self.CASES):
            with self.subTest(what):
                self.assertEqual(self.read(self.path("case%d.ini" % i)), after)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_where_the_file_lies(self):
        # A bare name lies in the Windows directory; a name that starts with a variable is taken as
        # it expands.
        in_windows = unix_path("C:\\windows\\vask%s.ini" % self.tag)
        self.addCleanup(lambda: os.path.exists(in_windows) and os.remove(in_windows))
        run = self.run_script("\n".join([
            "ini file='vask%s.ini' section=\"W\" entries=\"A=1\"" % self.tag,
            "ini file='%D%\\mine.ini' section=\"M\" entries=\"B=2\"",
            'message title="r" text="[%INSTALL_RESULT%]"',
            "ini file='%s\\full.ini' section=\"F\" entries=\"C=3\"" % self.wwork,
            'message title="r" text="[%INSTALL_RESULT%]"']))
        # A full path without a variable is still put below %WIN%: there it names no file.
        self.assertEqual(texts(run), ["[]", "[E]"], run.describe())
        self.assertIsNone(self.read(self.path("full.ini")))
        self.assertEqual(self.read(in_windows), b"[W]\r\nA=1\r\n")
        self.assertEqual(self.read(self.path("mine.ini")), b"[M]\r\nB=2\r\n")

    def test_bad_input(self):
        before = b"[S]\r\nA=0\r\n"
        readonly = self.file("readonly.ini", before)
        os.chmod(readonly, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
        os.mkdir(self.path("directory.ini"))
        self.file("section.ini", before)
        many = "".join("Key%05d=%s\r\n" % (i, "v" * 20) for i in range(1000))[:30000]  # 30,000 characters
        cases = [
            # (what, script line, result)
            ("a file that cannot be written", "ini file='%s\\directory.ini' section=\"S\" entries=\"A=1\"" % D, "E"),
            ("a section that cannot be deleted", "ini file='%s\\directory.ini' section=\"S\" entries=\"\"" % D,
             "E"),
            ("a directory that is not there", "ini file='%s\\nodir\\x.ini' section=\"S\" entries=\"A=1\"" % D,
             "E"),
            ("an edit text of 30,000 characters", "ini file='%s\\many.ini' section=\"S\" entries=%s" % (D, q(many)),
             ""),
            ("a path past 255 characters", "ini file='%s\\%%LONG%%.ini' section=\"S\" entries=\"A=1\"" % D, "E"),
            ("a section past 255 characters",
             "ini file='%s\\section.ini' section=\"%%LONG%%x\" entries=\"A=1\"" % D, "E"),
            ("entries past the work buffer",
             "ini file='%s\\cut.ini' section=\"S\" entries=\"A=1\\r\\nB=%s\"" % (D, "%LONG%" * 121), "E"),
            ("entries past the work buffer in one line",
             "ini file='%s\\cut1.ini' section=\"S\" entries=\"B=%s\"" % (D, "%LONG%" * 121), "E"),
        ]
        if os.geteuid() != 0:  # the superuser writes read-only files all the same
            cases += [("a read-only file", "ini file='%s\\readonly.ini' section=\"S\" entries=\"A=1\"" % D, "E"),
                      ("a read-only file's section", "ini file='%s\\readonly.ini' section=\"S\" entries=\"\"" % D,
                       "E")]
        lines = ["set LONG = \"%s\"" % LONG]
        for i, (_, line, _) in enumerate(cases):
            lines += [line, 'message title="r" text="%d:%%INSTALL_RESULT%%"' % i]
        lines.append('message title="r" text="after"')
        run = self.run_script("\n".join(lines))
        self.assertEqual(texts(run), ["%d:%s" % (i, c[2]) for i, c in enumerate(cases)] + ["after"], run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)
        self.assertEqual(self.read(readonly), before)
        self.assertFalse(os.path.exists(self.path("nodir")))
        written = self.read(self.path("many.ini")).split(b"\r\n")
        expected_many = [line.encode() for line in many.split("\r\n")]
        self.assertEqual(written[0], b"[S]")
        self.assertEqual(written[1:-1], [line for line in expected_many if line])
        self.assertEqual(self.read(self.path("section.ini")), before)
        # Nothing was written under a cut name: the work directory holds only what the test made.
        self.assertFalse([n for n in os.listdir(self.work) if n.startswith("L")])
        self.assertEqual(self.read(self.path("cut.ini")), b"[S]\r\nA=1\r\n")  # the cut line is not written
        self.assertIsNone(self.read(self.path("cut1.ini")))  # nor the section deleted

    def test_f8(self):
        self.file("read.ini", b"[S]\r\nPath=C:\\APP\\BIN\r\nName=plain\r\nEmpty=\r\n")
        in_windows = unix_path("C:\\windows\\vask%s.ini" % self.tag)
        with open(in_windows, "wb") as f:
            f.write(b"[W]\r\nK=C:\\WIN\\X\r\n")
        self.addCleanup(os.remove, in_windows)
        ini = self.wwork + "\\read.ini"
        cases = [
            # (option, file, section, key, default, expected)
            ("0", ini, "S", "Path", "d", "C:\\APP\\BIN"),
            ("1", ini, "S", "Path", "d", "C:\\APP"),
            ("x", ini, "S", "Name", "d", ""),                # no backslash: an empty directory part
            ("1", ini, "S", "Missing", "C:\\APP", "C:\\APP"),  # the default is never processed
            ("0", ini, "S", "Empty", "dflt", "dflt"),
            ("0", ini, "s", "path", "d", "C:\\APP\\BIN"),    # names match without regard to case
            ("1", "vask%s.ini" % self.tag, "W", "K", "d", "C:\\WIN"),  # a bare name: the Windows directory
            ("0", self.wwork + "\\none.ini", "S", "K", "gone", "gone"),
            ("0", ini, "S", LONG + "x", "cut", "cut"),       # a key cut to fit would be another key
        ]
        lines = ['call f8 %s "V%d" %s %s %s %s' % (q(c[0]), i, q(c[1]), q(c[2]), q(c[3]), q(c[4]))
                 for i, c in enumerate(cases)]
        lines.append('message title="r" text="%s"' % "|".join("%%V%d%%" % i for i in range(len(cases))))
        image = self.compile_script("\n".join(lines))
        for personality in PERSONALITIES:
            with self.subTest(personality=personality):
                run = self.run_host(image, answers="press 1\n" * 5, personality=personality)
                self.assertRanCleanly(run)
                self.assertEqual(texts(run), ["|".join(c[5] for c in cases)], run.describe())

    def test_test_mode_changes_nothing(self):
        before = b"[S]\r\nA=0\r\n"
        self.file("t.ini", before)
        self.reg_import("[HKEY_CURRENT_USER\\%s\\Keep]\n\"v\"=\"1\"" % self.key)
        run = self.run_script('set INSTALL_RESULT = "before"\n'
                              "ini file='%s\\t.ini' section=\"S\" entries=\"A=1\"\n" % D +
                              "ini file='%s\\t.ini' section=\"S\" entries=\"\"\n" % D +
                              "ini file='%s\\new.ini' section=\"S\" entries=\"A=1\"\n" % D +
                              "registry root=current-user valueType=string key='%s\\T' valueName=\"v\" data=\"x\"\n"
                              % self.key +
                              "registry root=current-user|delete key='%s\\Keep'\n" % self.key +
                              'message title="r" text="%INSTALL_RESULT%"', cmdline="/T",
                              answers="press 1\n" * 5)
        self.assertIn("before", texts(run), run.describe())
        self.assertEqual(self.read(self.path("t.ini")), before)
        self.assertFalse(os.path.exists(self.path("new.ini")))
        self.assertFalse(self.key_exists("HKCU\\%s\\T" % self.key))
        self.assertTrue(self.key_exists("HKCU\\%s\\Keep" % self.key))

    def test_log_records(self):
        self.file("old.ini", b"[S]\r\nA=0\r\n")
        log = self.path("install.log")
        script = ("log-file '%s\\install.log'\n" % self.wwork +
                  "ini file='%D%\\new.ini' section=\"S\" entries=\"K=v\"\n"
                  "ini file='%D%\\old.ini' section=\"S\" entries=\"A=1\\r\\nA\"\n"
                  "ini file='%D%\\old.ini' section=\"S\" entries=\"\"")
        run = self.run_script(script)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)
        text = self.read(log) or b""
        new, old = (self.wwork + "\\new.ini").encode(), (self.wwork + "\\old.ini").encode()
        self.assertIn(b"INI New: Created INI\r\nINI File: " + new + b"\r\nINI Sect: S\r\nINI Item: K\r\nINI Val: v\r\n"
                      b"INI File: " + old + b"\r\nINI Sect: S\r\nINI Item: A\r\nINI Val: 1\r\nINI Old: 0\r\n"
                      b"INI File: " + old + b"\r\nINI Sect: S\r\nINI Item: A\r\nINI Val: \r\nINI Old: 1\r\n", text)
        self.assertEqual(text.count(b"INI File:"), 3, text)  # the section's deletion writes no record
        # Asking for the directories (/M), the file's creation is not logged; its entries are.
        os.remove(log)
        os.remove(self.path("new.ini"))
        run = self.run_script(script, cmdline="/M")
        self.assertEqual(run.outcome, OUTCOME_SUCCESS, run.describe())
        text = self.read(log) or b""
        self.assertNotIn(b"INI New", text)
        self.assertIn(b"INI File: " + new + b"\r\nINI Sect: S\r\nINI Item: K\r\nINI Val: v\r\n", text)


class RegistryEditing(SysconfigCase):
    # (what, valueType, data, (kind, value) as exported, what f9 reads back)
    VALUES = [
        ("string", "string", "abc def", ("sz", "abc def"), "abc def"),
        ("empty string", "string", "", ("sz", ""), ""),
        ("expandable string, unexpanded", "expand-string", "%%SystemRoot%%\\x", ("hex(2)", b"%SystemRoot%\\x\0"),
         "%SystemRoot%\\x"),
        ("multi-string ending in a separator", "multi-string", "A\x7fB\x7f", ("hex(7)", b"A\0B\0\0"), "A"),
        ("multi-string without one", "multi-string", "A\x7fB", ("hex(7)", b"A\0B\0"), "A"),
        ("number", "number", "42", ("dword", 42), "42"),
        ("number -1", "number", "-1", ("dword", 0xFFFFFFFF), "4294967295"),
        ("number 0x10 is 0", "number", "0x10", ("dword", 0), "0"),
        ("number wraps", "number", "4294967297", ("dword", 1), "1"),
        ("binary", "binary", "01 ff 7", ("hex", b"\x01\xff"), "01FF"),
        ("binary without digits", "binary", "none", ("hex", b""), ""),
    ]

    def test_values_and_f9(self):
        lines = []
        for i, (_, kind, data, _, _) in enumerate(self.VALUES):
            lines.append("registry root=current-user valueType=%s key='%s\\Types' valueName=\"v%d\" data=%s"
                         % (kind, self.key, i, q(data)))
            lines.append("call f9 \"2\" \"R%d\" '%s\\Types' \"default\" \"v%d\"" % (i, self.key, i))
        lines.append("registry root=current-user valueType=string key='%s\\Types' data=\"the default\"" % self.key)
        lines.append("call f9 \"2\" \"RD\" '%s\\Types' \"default\" \"\"" % self.key)
        lines.append('message title="r" text="%s|%%RD%%"' % "|".join("%%R%d%%" % i for i in range(len(self.VALUES))))
        image = self.compile_script("\n".join(lines))
        for personality in PERSONALITIES:
            with self.subTest(personality=personality):
                reg_delete("HKCU\\" + self.key)
                run = self.run_host(image, answers="press 1\n" * 5, personality=personality)
                self.assertRanCleanly(run)
                self.assertEqual(texts(run), ["|".join(v[4] for v in self.VALUES) + "|the default"], run.describe())
                values = self.values(self.key + "\\Types")
                for i, (what, _, _, exported, _) in enumerate(self.VALUES):
                    self.assertEqual(values.get("v%d" % i), exported, what)
                self.assertEqual(values.get(""), ("sz", "the default"))
                self.assertEqual(run.outcome, OUTCOME_SUCCESS)

    def test_f9_reads(self):
        key = self.key + "\\Read"
        hklm = "HKLM\\" + key
        self.addCleanup(reg_delete, hklm)
        self.reg_import('[HKEY_CURRENT_USER\\%s]\n' % key +
                        '"Path"="C:\\\\APP\\\\BIN"\n'
                        '"Max"=dword:ffffffff\n'
                        '"Blob"=hex:' + ",".join("%02x" % (i % 256) for i in range(200)) + "\n"
                        '"NoNul"=hex(1):41,00,42,00\n'
                        '"Multi"=hex(7):41,00,00,00,42,00\n'
                        '"Quad"=hex(b):01,00,00,00,00,00,00,00\n'
                        '"Long"="%s"\n' % ("x" * 300) +
                        '\n[HKEY_LOCAL_MACHINE\\%s]\n"Dir"="C:\\\\MACHINE\\\\SUB"\n' % key)
        hex200 = "".join("%02X" % i for i in range(127))
        cases = [
            # (mode, value name, default, expected)
            ("2", "Path", "d", "C:\\APP\\BIN"),
            ("3", "Path", "d", "C:\\APP"),
            ("5", "Dir", "d", "C:\\MACHINE"),          # 5 >> 1 = 2: the local machine
            ("3", "Missing", "C:\\DEF", "C:\\DEF"),   # the default is never processed
            ("20", "Path", "unknown root", "unknown root"),
            ("-1", "Path", "negative", "negative"),
            ("2", "Max", "d", "4294967295"),
            ("2", "Blob", "d", hex200),               # the first 127 bytes
            ("2", "NoNul", "d", "AB"),                # stored without its NUL
            ("2", "Multi", "d", "A"),                 # without its list's end
            ("2", "Quad", "other type", "other type"),
            ("2", "Long", "too long", "too long"),    # does not fit the 256 bytes
        ]
        lines = []
        for i, (mode, name, default, _) in enumerate(cases):
            lines.append("call f9 \"%s\" \"V%d\" '%s' %s %s" % (mode, i, key, q(default), q(name)))
        # The value name is the rest of the text, separators included.
        lines.append("registry root=current-user valueType=string key='%s' valueName=\"na\\x7Fme\" data=\"sep\"" % key)
        lines.append("call f9 \"2\" \"VS\" '%s' \"d\" \"na\" \"me\"" % key)
        lines.append("call f9 \"2\" \"VK\" '%s%s' \"key cut\" \"Path\"" % (key, ("\\" + LONG) * 2))
        lines.append('message title="r" text="%s|%%VS%%|%%VK%%"' % "|".join("%%V%d%%" % i for i in range(len(cases))))
        run = self.run_script("\n".join(lines))
        self.assertEqual(texts(run), ["|".join(c[3] for c in cases) + "|sep|key cut"], run.describe())

    def test_delete_tree(self):
        base = "HKCU\\" + self.key
        # A key whose path and one backslash fill the key path's 511 characters.
        cut = self.key + "\\Cut"
        while len(cut) < 510:
            cut += "\\" + "c" * min(100, 509 - len(cut))
        self.assertEqual(len(cut), 510)
        self.reg_import("[HKEY_CURRENT_USER\\%s]\n\"v\"=\"1\"\n" % cut)
        self.reg_import("\n".join("[HKEY_CURRENT_USER\\%s\\%s]\n\"v\"=\"1\"" % (self.key, k) for k in (
            "Del", "Del\\A", "Del\\A\\B", "Del\\A\\B\\C", "Del\\A\\B2", "Del\\Z", "Keep", "Keep\\Sub", "Slash",
            "Slash\\X", "Deep\\" + "\\".join("level%02d" % i for i in range(40)))))
        run = self.run_script("\n".join([
            "registry root=current-user|delete key='%s\\Del'" % self.key,
            "registry root=current-user|delete key='%s\\Slash\\'" % self.key,   # a trailing backslash
            "registry root=current-user|delete key='%s\\Deep'" % self.key,
            "registry root=current-user|delete key='%s\\Missing'" % self.key,   # nothing to delete
            "registry root=current-user|delete key=\"\"",                        # names no key: refused
            "registry root=current-user|delete key='\\'",
            "registry root=0x89 key='%s\\Keep'" % self.key,                      # no root 9: nothing
            "set L = '%s'" % LONG,
            "set C1 = '%s'" % cut[:255],
            "set C2 = '%s'" % cut[255:],
            "registry root=current-user|delete key='%C1%%C2%\\%L%'",            # cut, it would name `cut`
            'message title="r" text="after"']))
        self.assertEqual(texts(run), ["after"], run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)
        for gone in ("Del", "Slash", "Deep"):
            self.assertFalse(self.key_exists(base + "\\" + gone), gone)
        self.assertTrue(self.key_exists(base + "\\Keep\\Sub"))
        self.assertTrue(self.key_exists("HKCU\\" + cut))
        self.assertTrue(self.key_exists("HKCU\\Software\\Wine"))

    def test_limits(self):
        path = self.key + "\\" + "\\".join(["p" * 49] * 6)  # a key path of more than 300 characters
        self.assertGreater(len(path), 300)
        top = self.key + "\\" + "\\".join(["q" * 50] * 9)
        top = top[:511].rstrip("\\")                         # a key path at its limit
        text = "".join(chr(0x21 + i % 90) for i in range(30719)).replace("%", "#").replace("\\", "/")
        digits = "7" * 30719
        hexes = ("0123456789abcdef" * 2000)[:30719]
        name = "n" * 255
        lines = [
            "registry root=current-user valueType=string key='%s' valueName=\"v\" data=\"300\"" % path,
            "registry root=current-user valueType=string key='%s' valueName=\"v\" data=\"511\"" % top,
            "registry root=current-user valueType=string key='%s\\Big' valueName=\"s\" data=%s" % (self.key, q(text)),
            "registry root=current-user valueType=multi-string key='%s\\Big' valueName=\"m\" data=%s"
            % (self.key, q(text[:-1] + "\x7f")),
            "registry root=current-user valueType=binary key='%s\\Big' valueName=\"b\" data=\"%s\"" % (self.key, hexes),
            "registry root=current-user valueType=number key='%s\\Big' valueName=\"n\" data=\"%s\"" % (self.key, digits),
            "registry root=current-user valueType=string key='%s\\Big' valueName=\"%s\" data=\"named\"" % (self.key, name),
            "call f9 \"2\" \"S\" '%s\\Big' \"too long\" \"s\"" % self.key,
            'message title="r" text="%S%"',
        ]
        run = self.run_script("\n".join(lines))
        self.assertEqual(texts(run), ["too long"], run.describe())
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)
        self.assertEqual(self.values(path), {"v": ("sz", "300")})
        self.assertEqual(self.values(top), {"v": ("sz", "511")})
        big = self.values(self.key + "\\Big")
        self.assertEqual(big["s"], ("sz", text))
        self.assertEqual(big["m"], ("hex(7)", text[:-1].encode() + b"\0\0"))
        self.assertEqual(big["b"], ("hex", bytes.fromhex(hexes[:-1])))
        number = 0
        for d in digits:
            number = (number * 10 + int(d)) % 2 ** 32
        self.assertEqual(big["n"], ("dword", number))
        self.assertEqual(big[name], ("sz", "named"))

    def test_values_that_cannot_be_written(self):
        cases = [
            # (what, instruction, detail at the start of LastErrorText)
            ("a root past the table", "registry root=5 valueType=string key='{key}\\F' valueName=\"v\" data=\"x\"",
             "Damaged script: registry root key index 5"),
            ("a type past the table", "registry root=current-user valueType=5 key='{key}\\F' valueName=\"v\" data=\"x\"",
             "Damaged script: registry value type index 5"),
            ("a value name past its limit",
             "registry root=current-user valueType=string key='{key}\\F' valueName=\"%L%x\" data=\"x\"",
             "The registry value name is longer than 255 characters"),
            ("a key path past its limit",
             "registry root=current-user valueType=string key='{key}\\F\\%L%\\%L%' valueName=\"v\" data=\"x\"",
             "The registry key path is longer than 511 characters"),
            ("data past the work buffer",
             "registry root=current-user valueType=string key='{key}\\F' valueName=\"v\" data=\"" + "%L%" * 121 + "\"",
             "The registry value data is longer than 30719 characters"),
            ("a key name the system refuses",
             "registry root=current-user valueType=string key='{key}\\F\\" + "k" * 300 + "' valueName=\"v\" data=\"x\"",
             "The registry value \"v\" could not be written (error"),
        ]
        for what, line, detail in cases:
            with self.subTest(what):
                log = self.path("install.log")
                run = self.run_script("log-file '%s\\install.log'\n" % self.wwork + 'set L = "%s"\n' % LONG +
                                      line.replace("{key}", self.key) + '\nmessage title="r" text="after"')
                self.assertEqual(texts(run), [REGISTRY_WRITE_FAILED], run.describe())
                self.assertEqual(run.outcome, OUTCOME_FAILED)
                self.assertTrue(run.last_error_detail.startswith(detail), run.describe())
                self.assertEqual(run.last_error, REGISTRY_WRITE_FAILED, run.describe())  # the shown text
                self.assertFalse(self.key_exists("HKCU\\%s\\F" % self.key))
                self.assertIsNotNone(self.read(log), "the log of the failed run is delivered")
                self.assertNotIn(b"RegDB", self.read(log))  # no record of a value not written

    def test_log_records(self):
        self.reg_import('[HKEY_CURRENT_USER\\%s\\Log]\n"s"="old"\n"m"=hex(7):41,00,00,00,42,00,00,00,43,00,00,00,00,00'
                        '\n"n"=dword:00000007' % self.key)
        run = self.run_script("\n".join([
            "log-file '%s\\install.log'" % self.wwork,
            "registry root=current-user valueType=string key='%s\\Log' valueName=\"s\" data=\"new\"" % self.key,
            "registry root=current-user valueType=string key='%s\\Log' valueName=\"m\" data=\"x\"" % self.key,
            "registry root=current-user valueType=number key='%s\\Log' valueName=\"n\" data=\"-1\"" % self.key,
            "registry root=local-machine valueType=string key='%s\\Log' data=\"d\"" % self.key,
            "registry root=current-user|delete key='%s\\Log'" % self.key]))
        self.addCleanup(reg_delete, "HKLM\\%s" % self.key)
        self.assertEqual(run.outcome, OUTCOME_SUCCESS)
        text = self.read(self.path("install.log")) or b""
        k = self.key.encode()
        self.assertIn(b"RegDB Key: " + k + b"\\Log\r\nRegDB Val: new\r\nRegDB Name: s\r\nRegDB Root: 1\r\n"
                      b"RegDB Old: old\r\n"
                      b"RegDB Key: " + k + b"\\Log\r\nRegDB Val: x\r\nRegDB Name: m\r\nRegDB Type: 2\r\nRegDB Root: 1\r\n"
                      b"RegDB Old: A\r\nRegDB Old: B\r\nRegDB Old: C\r\n"
                      b"RegDB Key: " + k + b"\\Log\r\nRegDB Val: 4294967295\r\nRegDB Name: n\r\nRegDB Type: 3\r\n"
                      b"RegDB Root: 1\r\nRegDB Old: 7\r\n"
                      b"RegDB Key: " + k + b"\\Log\r\nRegDB Val: d\r\nRegDB Root: 2\r\n"
                      b"Remove Key: " + k + b"\\Log\r\n", text)
