// The short forms of the system checks, file searches and the disk space check, and the size
// description the packager writes from the components.
#include "check_forms.h"

#include <gtest/gtest.h>

#include "test_util.h"
#include "vask/format/parameter_string.h"

namespace vask::tools {
namespace {

// Compiles each short form and its generic call separately and compares the bytes, so a short form
// may add nothing of its own to the program.
TEST(CheckForms, SameBytesAsTheGenericForm) {
  // The first parameter packs the choices into one number. For f12 the affirmed check adds 32 and
  // `not` leaves it out: nt gives 32, not nt gives 0, and memory 8 gives 52, which is 32 + 20. For
  // f13 the depth counts in eights: depth=2 with directory is 2 * 8 + 1 = 17, and drives=all
  // depth=31 is 31 * 8 + 4 = 252. An absent default= still writes an empty field, while wait= adds
  // its field only when it is given, even as an empty string.
  struct Case { const char* shortForm; const char* generic; } cases[] = {
      {"if system nt\nend", "if call f12 \"32\"\nend"},
      {"if system not nt\nend", "if call f12 \"0\"\nend"},
      {"if system win95 \"Old\" \"Note\"\nend", "if call f12 \"57\" \"Old\" \"Note\"\nend"},
      {"if system memory 8\nend", "if call f12 \"52\"\nend"},
      {"if system admin\nend", "if call f12 \"63\"\nend"},
      {"if system screen-800\nend", "if call f12 \"43\"\nend"},
      {"if file missing \"%SYS%\\\\ACME.DLL\"\nend", "if call f19 \"1\" \"%SYS%\\\\ACME.DLL\"\nend"},
      {"if file not-writable \"C:\\\\\" \"Read-only\"\nend", "if call f19 \"128\" \"C:\\\\\" \"Read-only\"\nend"},
      {"if file loaded \"A.DLL\"\nend", "if call f19 \"129\" \"A.DLL\"\nend"},
      {"find-file \"ACME.INI\" into INIDIR drives=fixed depth=2 directory default=\"C:\\\\\" wait=\"Searching...\"",
       "call f13 \"17\" \"INIDIR\" \"ACME.INI\" \"C:\\\\\" \"Searching...\""},
      {"find-file \"A\" into V drives=network", "call f13 \"2\" \"V\" \"A\" \"\""},
      {"find-file \"A\" into V drives=all depth=31", "call f13 \"252\" \"V\" \"A\" \"\""},
      {"find-file \"ACME.EXE\" into EXE path default=\"\"", "call f22 \"0\" \"EXE\" \"ACME.EXE\" \"\" \"\""},
      {"find-file \"A\" into V path directory list=\"C:\\\\BIN;D:\\\\\" wait=\"\"",
       "call f22 \"1\" \"V\" \"A\" \"\" \"C:\\\\BIN;D:\\\\\" \"\""},
      {"diskspace result=SPACE ignore-when-silent description=\"INST\\t 0 1,1\"",
       "call built-in function=\"f23\" parameters=\"1\\x7FSPACE\\x7FINST\\t 0 1,1\""},
      {"diskspace description=\"A\\x7FB\"", "call built-in function=\"f23\" parameters=\"0\\x7F\\x7FA\\x7FB\""},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> a, b;
    // ASSERT leaves the test at the first text that does not compile; with an EXPECT the
    // comparison below would run on an empty vector.
    ASSERT_NO_THROW(a = test::CompileText(c.shortForm)) << c.shortForm;
    ASSERT_NO_THROW(b = test::CompileText(c.generic)) << c.generic;
    EXPECT_EQ(a, b) << c.shortForm << "  vs  " << c.generic;
  }
}

// The reverse direction: the dump uses a short form where that form compiles to the same
// parameters, and keeps the generic call otherwise.
TEST(CheckForms, DumpPrintsThemBack) {
  // "20" lacks the 32 and so prints as `not`. "032" is the same number as "32", but the short form
  // would write "32" and change the bytes, so it stays generic. The 17 splits back into depth=2
  // and directory, and fixed drives, which add nothing to the number, are not printed. Where the
  // generic form is expected, the text given is only the start of its line.
  struct Case { const char* source; const char* printed; } cases[] = {
      {"if call f12 \"32\"\nend", "if system nt\n"},
      {"if call f12 \"20\" \"t\"\nend", "if system not memory 8 \"t\"\n"},
      {"if call f12 \"3\"\nend", "call flags=if|built-in"},      // test 3 has no name
      {"if call f12 \"032\"\nend", "call flags=if|built-in"},    // not the compiler's number
      {"call f12 \"32\"", "call flags=call|built-in"},           // not the If form
      {"if call f19 \"65\" \"C:\\\\X\" \"a\" \"b\"\nend", "if file directory \"C:\\\\X\" \"a\" \"b\"\n"},
      {"if call f19 \"2\" \"C:\\\\X\"\nend", "call flags=if|built-in"},
      {"call f13 \"17\" \"V\" \"A\" \"d\" \"w\"", "find-file \"A\" into V depth=2 directory default=\"d\" wait=\"w\"\n"},
      {"call f13 \"6\" \"V\" \"A\" \"d\"", "call flags=call|built-in"},  // both network bits
      {"call f22 \"1\" \"V\" \"A\" \"d\" \"L\"", "find-file \"A\" into V path directory default=\"d\" list=\"L\"\n"},
      {"call f22 \"2\" \"V\" \"A\" \"d\" \"L\"", "call flags=call|built-in"},
      {"call f23 \"1\" \"S\" \"I\\t 0 1\"", "diskspace result=S ignore-when-silent description=\"I\\t 0 1\"\n"},
      {"call f23 \"0\" \"\" \"a\" \"b\"", "diskspace description=\"a\\x7Fb\"\n"},
      {"call f23 \"0\" \"S\"", "call flags=call|built-in"},  // no description: it would be written anew
  };
  for (const auto& c : cases) test::ExpectDumpedAs(c.source, c.printed);
}

TEST(CheckForms, Errors) {
  // Columns count from 1: in `if system nx` the unknown name starts at 11. Some errors point at
  // the option itself, such as depth= in a path search, and others, such as a stray list=, at the
  // start of the statement.
  struct Case { const char* source; const char* error; } cases[] = {
      {"if system nx\nend", "t.vsk:1:11: unknown system check 'nx'"},
      {"if system memory 13\nend", "t.vsk:1:18: the megabytes 13 is out of range"},
      {"if file gone \"x\"\nend", "t.vsk:1:9: unknown file check 'gone'"},
      {"find-file \"A\" V", "t.vsk:1:15: expected 'into'"},
      {"find-file \"A\" into V path depth=2", "t.vsk:1:27: a search path search has no drives= or depth="},
      {"find-file \"A\" into V depth=32", "t.vsk:1:28: the depth 32 is out of range"},
      {"find-file \"A\" into V list=\"x\"", "t.vsk:1:1: list= belongs to a search path search"},
      {"diskspace", "t.vsk:1:1: diskspace without components"},
      {"component C\n", "t.vsk:1:1: component 'C' needs destination=VAR"},
      {"component C destination=D\n", "t.vsk:1:1: component 'C': nothing sets its variable D"},
      {"set D = \"x\"\ncomponent C destination=D selected-by=S letters=\"A\"\n",
       "t.vsk:2:1: component 'C': nothing sets its variable S"},
      {"component C destination=WIN letters=\"A\"\n", "t.vsk:1:1: component 'C': selected-by= and letters= go together"},
      {"install-from destination=\"C:\\\\a\" source=\"C:\\\\b\" fileFlags=from-source component=X",
       "t.vsk:1:81: no component 'X' is declared"},
  };
  for (const auto& c : cases) {
    const std::string error = test::CompileErrorOf(c.source);
    // rfind with position 0 is a prefix test: it pins file, line, column and the opening words,
    // and leaves the end of the message free.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.source << "\n" << error;
  }
  // A page's variable or an external declaration sets it.
  EXPECT_EQ(test::CompileErrorOf("external D\ncomponent C destination=D\n"), "");
}

TEST(CheckForms, ComponentSizesPerClusterClass) {
  // Class n has clusters of 2^(n-1) kilobytes, and each file is rounded up to whole clusters
  // before the sum. 1024 bytes fill one cluster of 1 KB and 1025 need two; 70000 bytes are 68.4
  // KB, so they count 69 at class 1 and 72 at class 3.
  const std::vector<ComponentFile> files{{1}, {1024}, {1025}, {70000}};
  const std::uint64_t expected[] = {1 + 1 + 2 + 69, 2 + 2 + 2 + 70, 4 + 4 + 4 + 72, 8 + 8 + 8 + 72,
                                    16 + 16 + 16 + 80, 32 + 32 + 32 + 96, 64 + 64 + 64 + 128};
  for (int cls = 1; cls <= 7; ++cls) EXPECT_EQ(KilobytesAtClass(files, cls), expected[cls - 1]) << cls;
  EXPECT_EQ(KilobytesAtClass({}, 3), 0u);
  // One component that is not tied to a selection, one that is, and one without files that repeats
  // variables already named.
  const std::vector<ComponentSizes> components{
      {"MAINDIR", "", "", {{2048}}},
      {"DATA", "PICKED", "B", {{100}}},
      {"MAINDIR", "PICKED", "AC", {}},
  };
  // The header names each variable once, and the lines refer to it by its position from 0: `2 B 1`
  // is PICKED, letter B, into DATA. Then come the bytes and the sizes at classes 1 to 7. Without a
  // selection the line starts with a blank, and a component without files keeps its line with
  // zeros.
  EXPECT_EQ(DiskSpaceDescription(components),
            "MAINDIR DATA PICKED\t 0 2048,2,2,4,8,16,32,64\n2 B 1 100,1,2,4,8,16,32,64\n2 AC 0 0,0,0,0,0,0,0,0");
}

TEST(CheckForms, DiskspaceTakesTheTaggedFilesSizes) {
  // The diskspace statement stands before the files it measures, so its description can only be
  // completed from later statements. The last file has no component= and its 7000 bytes must not
  // show up in either line.
  const std::string script =
      "set MAINDIR = \"C:\\\\App\"\nset PICKED = \"A\"\n"
      "component base destination=MAINDIR\ncomponent extra destination=MAINDIR selected-by=PICKED letters=\"B\"\n"
      "diskspace result=SPACE\n"
      "install-from destination=\"%MAINDIR%\\\\a\" source=\"C:\\\\a\" fileFlags=from-source fileSize=3000 component=base\n"
      "install-from destination=\"%MAINDIR%\\\\b\" source=\"C:\\\\b\" fileFlags=from-source fileSize=5000 component=extra\n"
      "install-from destination=\"%MAINDIR%\\\\c\" source=\"C:\\\\c\" fileFlags=from-source fileSize=7000\n";
  const std::string dump = test::Dump(test::CompileText(script));
  // 3000 bytes take 3 KB in clusters of 1 KB and 4 KB in clusters of 2 KB; 5000 bytes take 5, 6
  // and then 8.
  EXPECT_NE(dump.find("diskspace result=SPACE description=\"MAINDIR PICKED\\t 0 3000,3,4,4,8,16,32,64\\n"
                      "1 B 0 5000,5,6,8,8,16,32,64\"\n"),
            std::string::npos)
      << dump;
}

}  // namespace
}  // namespace vask::tools
