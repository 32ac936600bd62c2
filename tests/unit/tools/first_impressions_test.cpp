// What vaskc writes when the script leaves a choice to it, and what it says about a script that
// reads what nothing sets: the header's pacing bit and dialog position, the progress total in the
// unit of the measure, `exit failed`, and warning 18 with `external`.
#include <gtest/gtest.h>

#include "progress_total.h"
#include "test_util.h"
#include "vask/format/instruction_table.h"
#include "vask/format/parameter_string.h"

namespace vask::tools {
namespace {

namespace F = format::header_flags;

std::uint8_t HeaderFlagsOf(const std::string& text) {
  Program p = ParseProgramText("t.vsk", text, {});
  return p.header.flags;
}

TEST(HeaderDefaults, NoPacingAndCentredDialogsUnlessTheScriptSaysSo) {
  struct Case {
    const char* text;
    std::uint8_t flags;
    const char* dumped;  // the header line the dump writes for it ("" none)
  } cases[] = {
      {"exit\n", 4 | F::kPositionDialogs, ""},
      {"display-pacing on\nexit\n", F::kDisplayPacing | 4 | F::kPositionDialogs, "display-pacing on\n"},
      {"display-pacing off\nexit\n", 4 | F::kPositionDialogs, ""},
      {"dialog-position 8\nexit\n", 8 | F::kPositionDialogs, "dialog-position 8\n"},
      {"dialog-position off\nexit\n", 0, "dialog-position off\n"},
      {"no-log\ndisplay-pacing on\ndialog-position off\nexit\n", F::kNoLog | F::kDisplayPacing, "no-log\n"},
      {"header-flags 0x20\nexit\n", 0x20, "display-pacing on\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HeaderFlagsOf(c.text), c.flags) << c.text;
    const auto image = test::CompileText(c.text);
    const std::string dump = test::Dump(image);
    if (*c.dumped) {
      EXPECT_NE(dump.find(c.dumped), std::string::npos) << c.text << dump;
    }
    EXPECT_EQ(dump.find("display-pacing off"), std::string::npos) << dump;
    EXPECT_EQ(test::CompileText(dump, "dump.vsk"), image) << dump;  // the dump keeps the byte
  }
}

// Install instructions with their item fields given, as vaskc fills them from the payload.
std::string File(std::uint32_t start, std::uint32_t end, std::uint32_t size, const char* more = "") {
  return "install destination=\"C:\\\\d\\\\f" + std::to_string(start) + "\" dataStart=" + std::to_string(start) +
         " dataEnd=" + std::to_string(end) + " fileSize=" + std::to_string(size) + " " + more + "\n";
}

std::string Package(std::uint32_t number, std::uint32_t offset, std::uint32_t stored, std::uint32_t size) {
  return File(number | offset << 14, stored, size);
}

std::uint32_t TotalOf(const std::string& text) {
  Program p = ParseProgramText("t.vsk", text, {});
  return ComputeProgressTotal(p);
}

TEST(ProgressTotal, InTheUnitOfTheMeasure) {
  const std::string bytes = "options progress-by-bytes\n";
  const std::string packages = "options package-items\n";
  struct Case {
    const char* what;
    std::string text;
    std::uint32_t total;
  } cases[] = {
      // The default measure counts the archive read so far: the stored end of the last item.
      {"compressible, default", File(0, 100, 4000) + File(100, 130, 900), 130},
      {"incompressible, default", File(0, 4010, 4000) + File(4010, 4915, 900), 4915},
      {"by bytes: what the setup program writes", bytes + File(0, 100, 4000) + File(100, 130, 900), 4900},
      {"by bytes: an uncounted file", bytes + File(0, 100, 4000) + File(100, 130, 900, "sourceFlags=no-package-uncounted"),
       4000},
      {"a later item read earlier in the archive does not lower the total", File(100, 130, 900) + File(0, 100, 4000),
       130},
      {"by position: the total is not used, the default's is written", "options progress-by-position\n" + File(0, 10, 99),
       10},
      // A package: its fetch counts the package's bytes (identifier and items) up to the first
      // file's size; later files of it the engine counts by size (bytes) or not at all (default),
      // and each item moves the archive position on by its stored length.
      {"package, default", packages + File(0, 50, 500, "sourceFlags=no-package") + Package(3, 4, 20, 800) +
                               Package(3, 24, 10, 300),
       50 + 34 + 20 + 10},
      {"package, by bytes", "options package-items progress-by-bytes\n" + File(0, 50, 500, "sourceFlags=no-package") +
                                Package(3, 4, 20, 800) + Package(3, 24, 10, 300),
       500 + 34 + 300},
      {"a package fetch counts at most the file's size", packages + Package(1, 4, 2000, 100), 100 + 2000},
      {"from the machine: the size the instruction gives",
       "install-from fileFlags=from-source destination=\"C:\\\\d\\\\x\" source=\"C:\\\\s\\\\x\" fileSize=77\n", 77},
      {"nothing installed", "exit\n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TotalOf(c.text), c.total) << c.what;
  // An explicit total wins.
  Program p = ParseProgramText("t.vsk", "total-bytes 5\n" + File(0, 100, 4000), {});
  EncodeProgram(p, {});
  EXPECT_EQ(p.header.totalBytes, 5u);
}

TEST(ExitFailed, AnAbandoningCallOfF12ThatAlwaysHolds) {
  namespace cf = format::layout::call_function;
  const auto image = test::CompileText("language en \"English\"\nlanguage de \"Deutsch\"\nexit failed\n");
  const format::Instruction in = test::FirstInstruction(image);
  EXPECT_EQ(in.opcode, static_cast<std::uint8_t>(format::Op::CallFunction));
  EXPECT_EQ(in.fixed[cf::kFlags.offset], cf::kBuiltIn | cf::kFormCallOrAbandon);
  EXPECT_EQ(in.plain[0], "");
  EXPECT_EQ(in.plain[1], "f12");
  ASSERT_EQ(in.language.size(), 2u);
  for (const auto& l : in.language) EXPECT_EQ(l[0], "42");  // test 10, "always", true when it holds; no message
  const std::string dump = test::Dump(image);
  EXPECT_NE(dump.find("\nexit failed\n"), std::string::npos) << dump;
  EXPECT_EQ(test::CompileText(dump, "dump.vsk"), image);
  // The same call written out is the same instruction, and dumps the same way.
  EXPECT_EQ(test::CompileText("language en \"English\"\nlanguage de \"Deutsch\"\ncall f12 \"42\" or-abandon\n"), image);
  // A call that differs (a message, another test) stays a call.
  EXPECT_EQ(test::Dump(test::CompileText("call f12 \"42\" \"Sure?\" or-abandon\n")).find("exit failed"), std::string::npos);
  EXPECT_EQ(test::CompileErrorOf("exit cancelled\n").rfind("t.vsk:1:6: 'exit cancelled' cannot be expressed", 0), 0u)
      << test::CompileErrorOf("exit cancelled\n");
  EXPECT_EQ(test::CompileErrorOf("exit failed now\n"), "t.vsk:1:13: unexpected 'now' after 'exit failed'");
}

std::string Warnings18(const std::string& text) {
  Program p = ParseProgramText("t.vsk", text, test::WholeLanguage());  // sysinfo too
  std::string out;
  for (const auto& w : p.warnings.list())
    if (w.number == 18) out += w.formatted() + "\n";
  return out;
}

TEST(UnsetVariables, ReadButNeverSetUnlessExternalOrPredefined) {
  struct Case {
    const char* what;
    std::string text;
    std::string warnings;
  } cases[] = {
      {"a mistyped name", "set MAINDIR = \"C:\\\\App\"\nmkdir path=\"%MAINDIRR%\\\\\"\n",
       "t.vsk:2:1: warning 18: variable 'MAINDIRR' is read but nothing in the script sets it, so it is empty (did "
       "you mean 'MAINDIR'?); declare 'external MAINDIRR' when an extension library, a DDE client or the answer "
       "file sets it\n"},
      {"set later, in another case", "mkdir path=\"%maindir%\\\\\"\nset MAINDIR = \"C:\\\\App\"\n", ""},
      {"predefined", "mkdir path=\"%WIN%\\\\%SYS32%\\\\%INST%\\\\%TEMP%\\\\\"\nif INSTALL_RESULT == \"\"\nend\n", ""},
      {"external, also as a reference", "external APPDIR %USERNAME%\nmkdir path=\"%APPDIR%\\\\%USERNAME%\\\\\"\n", ""},
      {"the variable of an if", "if ANSWER == \"1\"\nend\n",
       "t.vsk:1:1: warning 18: variable 'ANSWER' is read but nothing in the script sets it, so it is empty; declare "
       "'external ANSWER' when an extension library, a DDE client or the answer file sets it\n"},
      {"set by built-ins, sysinfo and tempname",
       "call f11 \"S\"\ncall f27 \"0\" \"a b\" \" \" \"L\" \"R\"\nsysinfo item=owner variable=\"O\"\ntempname variable=\"T\"\n"
       "mkdir path=\"%S%\\\\%L%%R%\\\\%O%\\\\%T%\\\\\"\n",
       ""},
      {"one warning per name, at its first read", "mkdir path=\"%X%\\\\\"\nmkdir path=\"%X%\\\\a\\\\\"\n",
       "t.vsk:1:1: warning 18: variable 'X' is read but nothing in the script sets it, so it is empty; declare "
       "'external X' when an extension library, a DDE client or the answer file sets it\n"},
      {"the header's texts", "log-file \"%LOGDIR%\\\\i.log\"\nstatus file=\"s.sts\" template=\"%6% %7%\"\n",
       "vaskc: warning 18: variable 'LOGDIR' is read but nothing in the script sets it, so it is empty; declare "
       "'external LOGDIR' when an extension library, a DDE client or the answer file sets it\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Warnings18(c.text), c.warnings) << c.what;
  EXPECT_EQ(test::CompileErrorOf("external\n"), "t.vsk:1:10: expected a variable name");
}

}  // namespace
}  // namespace vask::tools
