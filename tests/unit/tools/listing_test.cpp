// install-list: a run of Install File instructions as a header, one row per file and `end`. What
// the compiler makes of it, what it refuses, and where vaskdump writes one.
#include <gtest/gtest.h>

#include <optional>

#include "listing.h"
#include "test_util.h"

namespace vask::tools {
namespace {

// Counts the places where `what` starts in `text`, overlapping ones included: "aa" is found twice
// in "aaa". The dump tests use it to tell how many listings were written, so `what` has to be text
// that appears once per listing. An empty `what` matches at every position and gives the text's
// length plus one.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  // Resuming one character past the start of the last match is what moves the search on; resuming
  // at `at` itself would find the same match forever.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// `n` Install File instructions in the generic form to DIR\fI.txt, with `extra` arguments.
std::string Installs(int n, const std::string& dir, const std::string& extra = "", int first = 0) {
  // The fields follow from the index, so rows can be told apart in a dump: file 3 is f3.txt with
  // data 30 to 37, size 3 and checksum 0x1003. Date and time are the same for all and valid (23958
  // is 2026-12-22, 16800 is 8:13:00), since a row refuses others. `extra` comes last: cases below
  // repeat dataStart and dataEnd there and expect the later values to win.
  std::string s;
  // `first` lets a second call carry on the numbering of an earlier one, so that joined runs have
  // distinct names and data ranges: Installs(3, "d") followed by Installs(1, "d", ..., 3) gives f0
  // to f3.
  for (int i = first; i < first + n; ++i)
    s += "install destination=\"" + dir + "\\\\f" + std::to_string(i) + ".txt\" dataStart=" + std::to_string(10 * i) +
         " dataEnd=" + std::to_string(10 * i + 7) + " fileDate=23958 fileTime=16800 fileSize=" + std::to_string(i) +
         " checksum=" + std::to_string(0x1000 + i) + " " + extra + "\n";
  return s;
}

// Ends in a newline so that statements can be appended directly. The codes matter for the dump,
// which names the languages by them in lower case: description[en] comes back as description[enu].
const char* kTwoLanguages = "language en \"English\" code=\"ENU\"\nlanguage de \"Deutsch\" code=\"DEU\"\n";

// Compiles both spellings and compares whole images, so a difference in a flag, a string, a
// language's text or a default shows up. Fields that a generic instruction leaves out must equal
// the zeros its row spells out.
TEST(Listing, HandWrittenGivesTheBytesOfTheGenericForm) {
  struct Case { std::string listing, generic; } cases[] = {
      {R"(install-list to "%MAINDIR%" shared description="App"
  "a.txt" 1 2 23958 16800 3 0xABCDEF01
  "sub\\b.txt" 2 9 0 0 7 0 version="1.2.3.4" os=0x40004 type=2 subtype=3
end)",
       R"(install shared description="App" destination="%MAINDIR%\\a.txt" dataStart=1 dataEnd=2 fileDate=23958 fileTime=16800 fileSize=3 checksum=0xABCDEF01
install fileFlags=shared destination="%MAINDIR%\\sub\\b.txt" description="App" dataStart=2 dataEnd=9 fileSize=7 versionHigh=0x10002 versionLow=0x30004 versionOS=0x40004 versionType=2 versionSubtype=3)"},
      // A trailing separator of the directory is dropped, as install-dir drops it.
      {"install-list to \"%MAINDIR%\\\\\" sourceFlags=self-register hook=\"h\"\n  \"a\" 0 0 0 0 0 0\nend",
       "install sourceFlags=self-register hook=\"h\" destination=\"%MAINDIR%\\\\a\""},
      {"install-list to 'C:\\App/'\n  \"a\" 0 0 0 0 0 0\nend", "install destination=\"C:\\\\App\\\\a\""},
      {std::string(kTwoLanguages) + "install-list to \"d\" description[en]=\"E\" description[de]=\"D\"\n  \"a\" 0 0 0 0 0 0\nend",
       std::string(kTwoLanguages) + "install destination=\"d\\\\a\" description[de]=\"D\" description[en]=\"E\""},
      // Inside a block the rows belong to it; `end` closes the listing, the next one the block.
      {"if A == \"1\"\ninstall-list to \"d\"\n  \"a\" 0 0 0 0 0 0\nend\nend", "if A == \"1\"\ninstall destination=\"d\\\\a\"\nend"},
      // In a branch left out, the listing's `end` is not the block's.
      {"ifdef NOPE\nif A == \"1\"\ninstall-list to \"d\"\n  \"a\" 0 0 0 0 0 0\nend\nelse\nend\nelse\nexit\nendif", "exit"},
      // dataEnd before dataStart: a file of the target machine, or a package item (with the
      // options given after the row).
      {"install-list to \"d\" from-source\n  \"a\" 5 4 0 0 0 0\nend", "install from-source destination=\"d\\\\a\" dataStart=5 dataEnd=4"},
      {"install-list to \"d\"\n  \"a\" 0x4001 9 0 0 0 0\nend\noptions package-items",
       "options package-items\ninstall destination=\"d\\\\a\" dataStart=0x4001 dataEnd=9"},
      {"install-list to \"d\" sourceFlags=no-package\n  \"a\" 5 4 0 0 0 0\nend",  // no options: not a package item
       ""},
  };
  for (const auto& c : cases) {
    // An empty `generic` marks a listing that must not compile, so there is no second image to
    // compare; the exact message is left to ErrorsNameTheirPlace.
    if (c.generic.empty()) {
      EXPECT_NE(test::CompileErrorOf(c.listing), "") << c.listing;
      continue;
    }
    // Declared outside the ASSERT_NO_THROW statements because both images are needed after them.
    // The two texts are compiled in separate assertions so that a failure prints the one that was
    // refused.
    std::vector<std::uint8_t> a, b;
    ASSERT_NO_THROW(a = test::CompileText(c.listing)) << c.listing;
    ASSERT_NO_THROW(b = test::CompileText(c.generic)) << c.generic;
    EXPECT_EQ(a, b) << c.listing;
  }
}

// Checks message and place together. Line and column count from 1, and the column points at the
// offending item, not at the start of its statement: in `install-list "d"` the string begins at
// column 14, after the twelve letters and a space.
TEST(Listing, ErrorsNameTheirPlace) {
  const std::string open = "install-list to \"d\"\n";
  // Long enough to pass the limit of 255 once a name is joined: 200 for the directory, 1 for the
  // separator and 60 for the name make the 261 that the message reports.
  const std::string longDir(200, 'x');
  // The refused dates and times are packed values taken apart in the message. 23969 is 46 * 512 +
  // 13 * 32 + 1, so year 1980 + 46, month 13, day 1; 49152 is 24 * 2048, so hour 24; 30 is a count
  // of two-second steps, so second 60. Columns count characters, not bytes: the é that UTF-8
  // stores in two bytes is reported at column 7, where it starts.
  struct Case { std::string script, error; } cases[] = {
      {"install-list \"d\"\n", "t.vsk:1:14: expected 'to' and the destination directory, found a string 'd'"},
      {"install-list to\n", "t.vsk:1:17: expected the destination directory"},
      {"install-list to \"d\" shared checksum=5\n", "t.vsk:1:28: 'checksum' differs per file: it is a column of the rows"},
      {"install-list to \"d\" versionLow=5\n", "t.vsk:1:21: 'versionLow' differs per file"},
      {"install-list to \"d\" destination=\"x\"\n", "t.vsk:1:21: the destinations of an install-list are its directory"},
      {"install-list to \"d\" file=\"x\"\n", "t.vsk:1:21: an install-list names no payload files"},
      {"install-list to \"d\" fixed[3]=1\n", "t.vsk:1:21: install-list takes no fixed[N]"},
      {"install-list to \"d\" bogus=1\n", "t.vsk:1:21: 'install' has no field or string 'bogus'"},
      {open + "  \"a\" 0 0 0 0\nend", "t.vsk:2:15: expected fileSize (a row is \"name\" dataStart dataEnd"},
      {open + "  \"a\" 0 x 0 0 0 0\nend", "t.vsk:2:9: expected dataEnd (a number), found a name 'x'"},
      {open + "  \"a\" 0 0 65536 0 0 0\nend", "t.vsk:2:11: fileDate 65536 is out of range (0 to 65535)"},
      {open + "  \"a\" -1 0 0 0 0 0\nend", "t.vsk:2:7: dataStart -1 is out of range (0 to 4294967295)"},
      {open + "  \"a\" 0 0 23969 0 0 0\nend", "t.vsk:2:11: fileDate 23969 is no date: year 2026, month 13, day 1"},
      {open + "  \"a\" 0 0 23133 0 0 0\nend", "t.vsk:2:11: fileDate 23133 is no date: year 2025, month 2, day 29"},
      {open + "  \"a\" 0 0 0 49152 0 0\nend", "t.vsk:2:13: fileTime 49152 is no time of day: 24:00:00"},
      {open + "  \"a\" 0 0 0 30 0 0\nend", "t.vsk:2:13: fileTime 30 is no time of day: 0:00:60"},
      {open + "  \"a\" 5 4 0 0 0 0\nend", "t.vsk:2:9: dataEnd 4 lies before dataStart 5"},
      {open + "  \"a\" 0 0 0 0 0 0 version=\"1.2.3\"\nend", "t.vsk:2:27: the file version '1.2.3' is not four numbers"},
      {open + "  \"a\" 0 0 0 0 0 0 version=\"1.2.3.65536\"\nend", "t.vsk:2:27: the file version '1.2.3.65536'"},
      {open + "  \"a\" 0 0 0 0 0 0 version=1\nend", "t.vsk:2:27: expected the file version in quotes"},
      {open + "  \"a\" 0 0 0 0 0 0 os=1 os=2\nend", "t.vsk:2:24: 'os' is given twice in this row"},
      {open + "  \"a\" 0 0 0 0 0 0 type=-1\nend", "t.vsk:2:24: type -1 is out of range (0 to 4294967295)"},
      {open + "  \"a\" 0 0 0 0 0 0 vesion=\"1.2.3.4\"\nend", "t.vsk:2:19: a row takes no 'vesion' (did you mean 'version'?)"},
      {open + "  \"a\" 0 0 0 0 0 0 7\nend", "t.vsk:2:19: expected version=\"A.B.C.D\", os=, type= or subtype= after the row's numbers, found a number '7'"},
      {open + "  \"\" 0 0 0 0 0 0\nend", "t.vsk:2:3: the row's name is empty"},
      {"install-list to \"" + longDir + "\"\n  \"" + std::string(60, 'n') + "\" 0 0 0 0 0 0\nend",
       "t.vsk:2:3: the destination of this row is 261 characters long (with the directory); at most 255 fit"},
      {open + "  \"a\" 0 0 0 0 0 0\n  set X = \"1\"\nend", "t.vsk:3:3: the install-list at t.vsk:1:1 holds only rows and 'end'"},
      {open + "  \"a\" 0 0 0 0 0 0\nifdef X\nend", "t.vsk:3:1: the install-list at t.vsk:1:1 holds only rows and 'end'"},
      {open + "  \"a\" 0 0 0 0 0 0\ninclude \"x.vsh\"\nend", "t.vsk:3:1: the install-list at t.vsk:1:1 holds only rows"},
      {open + "  \"a\" 0 0 0 0 0 0\nend 1", "t.vsk:3:5: unexpected '1' at the end of the statement"},
      {open + "end", "t.vsk:2:1: the install-list at t.vsk:1:1 has no rows"},
      {"exit\n" + open + "  \"a\" 0 0 0 0 0 0\n", "t.vsk:2:1: 'install-list' is not closed (missing 'end')"},
      {"\"a\" 0 0 0 0 0 0\n", "t.vsk:1:1: a statement starts with a name, found a string"},
      {"codepage 1251\n" + open + "  \"caf\xC3\xA9\" 0 0 0 0 0 0\nend", "t.vsk:3:7: character U+00E9 cannot be written in code page 1251"},
  };
  for (const auto& c : cases) {
    const std::string error = test::CompileErrorOf(c.script);
    // Compares just as many characters as the case gives, so an expected text may stop before the
    // end of a long message. The place is at the front and is therefore checked in full.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.script;
  }
}

TEST(Listing, HoldsAtMostTheRowBound) {
  std::string rows;
  for (std::size_t i = 0; i <= kMaxListingRows; ++i) rows += "  \"f\" 0 0 0 0 0 0\n";
  EXPECT_EQ(test::CompileErrorOf("install-list to \"d\"\n" + rows + "end\n"),
            "t.vsk:" + std::to_string(kMaxListingRows + 2) + ":3: the install-list at t.vsk:1:1 has more than " +
                std::to_string(kMaxListingRows) + " rows: start another install-list");
  // The dump of more instructions than a listing holds starts a second one.
  const auto image = test::CompileText(Installs(static_cast<int>(kMaxListingRows) + 5, "%MAINDIR%"));
  const std::string dump = test::Dump(image);
  // The leading newline ties the match to the start of a line. The five instructions left after a
  // full listing are enough for a second one, which needs at least three; a smaller surplus could
  // come out as single instructions.
  EXPECT_EQ(Count(dump, "\ninstall-list "), 2);
  // Splitting the run must not show in the bytes: two listings compile to the same sequence of
  // instructions as one long run would.
  EXPECT_EQ(test::CompileText(dump), image);
}

// Rows name no payload file: compiled into an installer, the data they point to would be missing.
TEST(Listing, RowsOfAnotherArchiveAreRefusedInAnInstaller) {
  // A row with dataStart equal to dataEnd points to no data, so in the first case row "a" passes
  // and row "b" is the one reported. from-source takes the file from the target machine, and
  // package-items makes the row a package item, so neither is refused; no-package takes the row
  // out of the package again, and the refusal returns.
  struct Case { const char* script; const char* error; } cases[] = {
      {"install-list to \"d\"\n  \"a\" 0 0 0 0 0 0\n  \"b\" 0 4 0 0 3 0\nend",
       "t.vsk:3:3: this install-list row's data (dataStart 0 to dataEnd 4) lie in another archive"},
      {"install-list to \"d\" from-source\n  \"a\" 0 4 0 0 3 0\nend", ""},
      {"options package-items\ninstall-list to \"d\"\n  \"a\" 0 4 0 0 3 0\nend", ""},
      {"options package-items\ninstall-list to \"d\" no-package\n  \"a\" 0 4 0 0 3 0\nend", "t.vsk:3:3: this install-list row"},
  };
  for (const auto& c : cases) {
    // Parsed outside the `try`: these scripts are valid as text, and a parse error should fail the
    // test instead of passing for the refusal it looks for. CheckItemsStored is called directly
    // because compiling alone accepts such rows, as the cases of the first test show.
    const Program p = ParseProgramText("t.vsk", c.script, {});
    std::string error;
    try {
      CheckItemsStored(p);
    } catch (const CompileError& e) {
      // Stays empty when nothing is thrown, which is how an accepted script is told from a refused
      // one below.
      error = e.formatted();
    }
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.script;
    // Needed beside the prefix comparison, which cuts the error to zero characters when the
    // expected text is empty and so would hold for any error.
    EXPECT_EQ(error.empty(), std::string(c.error).empty()) << c.script;
  }
}

// A shared text's warning is given once per listing, not once per row.
TEST(Listing, SharedTextsWarnOnce) {
  // Three rows share the description with its lone percent sign. A warning per row would give
  // three for it, plus one for the name "c%", so four in place of two.
  const Program p = ParseProgramText(
      "t.vsk", "install-list to \"d\" description=\"50% done\"\n  \"a\" 0 0 0 0 0 0\n  \"b\" 0 0 0 0 0 0\n  \"c%\" 0 0 0 0 0 0\nend", {});
  int percent = 0;
  // Adds the comparison as 0 or 1, so warnings with other numbers do not count.
  for (const auto& w : p.warnings.list()) percent += w.number == warn::kLonePercent;
  EXPECT_EQ(percent, 2);  // the description's, and the last row's destination
}

// What vaskdump writes: a listing where a run of at least three instructions allows one, the
// instructions one at a time otherwise; either way the text compiles back to the same bytes.
TEST(Listing, DumpUsesItWhereTheBytesAllow) {
  // The directory of a listing is what the destinations have in common, cut at a separator: files
  // in %MAINDIR%\bin and %MAINDIR%\doc share one listing to %MAINDIR%, with rows such as
  // "doc\\f5.txt". Compiling drops a trailing separator of that directory, so one that ends in a
  // separator would not come back the same: with a doubled backslash the second moves into the
  // row's name, and with "D/" no listing is written. An instruction that cannot be a row splits
  // its run, and the parts count separately towards the minimum of three.
  struct Case {
    std::string source;
    int listings;
    std::vector<std::string> shown;  // texts the dump holds
    bool installer = false;          // dumped as an installer's script (with its options)
    // The dumper is told the code page through its context, so a case whose script says `codepage
    // 932` has to repeat the number here for its texts to be read back properly.
    int codePage = kDefaultCodePage;
  } cases[] = {
      {R"(install destination="%MAINDIR%\\a.txt" shared dataEnd=7 fileDate=23958 fileTime=16800 fileSize=6 checksum=0xABCD
install destination="%MAINDIR%\\b\\c.txt" shared dataStart=7 dataEnd=9 fileSize=1
install destination="%MAINDIR%\\b\\d\\e.txt" shared dataStart=9 dataEnd=9
install destination="%MAINDIR%\\f.txt" shared versionHigh=0x10002 versionLow=0x30004 versionOS=0x40004 versionType=2 versionSubtype=1
install destination="%MAINDIR%\\g.txt" shared versionOS=4
)",
       1,
       {"# @1285 to ", ", 5 install instructions\ninstall-list to \"%MAINDIR%\" fileFlags=shared sourceFlags=0 description=\"\" hook=\"\"\n",
        "  \"a.txt\" 0 7 23958 16800 6 0x0000ABCD\n", "  \"b\\\\c.txt\" 7 9 0 0 1 0\n", "  \"b\\\\d\\\\e.txt\" 9 9 0 0 0 0\n",
        "  \"f.txt\" 0 0 0 0 0 0 version=\"1.2.3.4\" os=0x40004 type=2 subtype=1\n", "  \"g.txt\" 0 0 0 0 0 0 os=4\nend\n"}},
      // Other flags, description or hook end a run; a run of one or two is written as it is.
      {Installs(3, "%MAINDIR%", "shared") + Installs(3, "%MAINDIR%", "date-newer", 3), 2,
       {"fileFlags=shared sourceFlags=0", "fileFlags=date-newer sourceFlags=0"}},
      {Installs(3, "d") + Installs(1, "d", "version-checked", 3) + Installs(3, "d", "", 4), 2,
       {"\ninstall fileFlags=version-checked"}},
      {Installs(3, "d") + Installs(1, "d", "hook=\"x\"", 3) + Installs(3, "d", "description=\"files\"", 4), 2,
       {"install fileFlags=0 sourceFlags=0 dataStart=30", "install-list to \"d\" fileFlags=0 sourceFlags=0 description=\"files\" hook=\"\"\n"}},
      {Installs(1, "d"), 0, {"\ninstall fileFlags=0"}},
      {Installs(2, "d"), 0, {"\ninstall fileFlags=0"}},
      {Installs(3, "d"), 1, {"\ninstall-list to \"d\""}},
      {std::string(kTwoLanguages) + Installs(3, "d", "description[en]=\"E\" description[de]=\"D\""), 1,
       {"install-list to \"d\" fileFlags=0 sourceFlags=0 description[enu]=\"E\" description[deu]=\"D\" hook=\"\"\n"}},
      // Texts as stored: escapes, quotes, percent signs.
      {Installs(1, "%MAINDIR%\\\\\\\"q\\\"") + Installs(1, "%MAINDIR%\\\\\\\"q\\\"\\\\100%%") +
           "install destination=\"%MAINDIR%\\\\\\\"q\\\"\\\\say \\\"hi\\\"\\t.txt\"\n",
       1, {"install-list to \"%MAINDIR%\\\\\\\"q\\\"\"", "  \"100%%\\\\f0.txt\"", "  \"say \\\"hi\\\"\\t.txt\" 0 0"}},
      // No directory in common, none at all, or one that would end in a separator.
      {Installs(1, "%WIN%") + Installs(1, "%SYS%") + Installs(1, "%TEMP%") + Installs(1, "%WIN%"), 0, {}},
      {"install destination=\"a\"\ninstall destination=\"b\"\ninstall destination=\"c\"\n", 0, {}},
      {Installs(3, "D\\\\"), 1, {"install-list to \"D\"", "  \"\\\\f0.txt\" 0 7"}},
      {Installs(3, "D/"), 0, {}},
      {Installs(3, "%MAINDIR%\\\\bin") + Installs(3, "%MAINDIR%\\\\doc", "", 3), 1,
       {"install-list to \"%MAINDIR%\"", "  \"doc\\\\f5.txt\""}},
      // Numbers a row refuses: a date or time that is none, data that end before they start.
      {Installs(3, "d") + "install destination=\"d\\\\x\" fileDate=23969\n" + Installs(3, "d", "", 4) +
           "install destination=\"d\\\\x\" fileTime=30\ninstall destination=\"d\\\\y\" dataStart=5 dataEnd=4\n",
       2, {"\ninstall fileFlags=0 sourceFlags=0 dataStart=0 dataEnd=0 fileDate=23969", " fileTime=30 ", " dataStart=5 dataEnd=4 "}},
      {Installs(3, "d", "from-source dataStart=5 dataEnd=4"), 1, {"  \"f0.txt\" 5 4 "}},
      {"options package-items\n" + Installs(3, "d", "dataStart=0x4001 dataEnd=9"), 1, {"  \"f0.txt\" 16385 9 "}, true},
      {"options package-items\n" + Installs(3, "d", "dataStart=0x4001 dataEnd=9"), 0, {}},  // --raw: no options known
      // Opcode 18 keeps its own source per file: not listed.
      {"install-from destination=\"d\\\\a\" source=\"s\\\\a\"\ninstall-from destination=\"d\\\\b\" source=\"s\\\\b\"\n"
       "install-from destination=\"d\\\\c\" source=\"s\\\\c\"\n", 0, {"\ninstall-from fileFlags=0"}},
      // Indented inside a block; a handler starts a new run.
      {"if A == \"1\"\n" + Installs(3, "d") + "end\n", 1, {"\n  install-list to \"d\"", "\n    \"f0.txt\" 0 7", "\n  end\n"}},
      {Installs(3, "d") + "exit\nhandler exit\n" + Installs(4, "d", "", 3) + "handler abort\n" + Installs(3, "d", "", 7), 3,
       {"\nhandler exit\n# @", "\nhandler abort\n# @"}},
      // In a double-byte code page the byte 0x5C can end a character: no directory ends there.
      {"codepage 932\n" + Installs(3, "%MAINDIR%\\\\表"), 1, {"install-list to \"%MAINDIR%\\\\表\"", "  \"f0.txt\""}, false, 932},
      {"codepage 932\ninstall destination=\"d\\\\表x\"\ninstall destination=\"d\\\\表y\"\ninstall destination=\"d\\\\表z\"\n", 1,
       {"install-list to \"d\"", "  \"表x\""}, false, 932},
  };
  for (const auto& c : cases) {
    Program p;
    ASSERT_NO_THROW(p = ParseProgramText("t.vsk", c.source, {})) << c.source;
    // Encoded here instead of through test::CompileText because the dump needs more than the
    // bytes: the offsets at which the exit and abort handlers begin are handed on through the
    // context, and the handler case relies on them to break its runs.
    const EncodedImage image = EncodeProgram(p, {});
    DumpContext ctx;
    ctx.source = "test";
    ctx.codePage = c.codePage;
    ctx.exitHandlerOffset = image.exitHandlerOffset;
    ctx.abortHandlerOffset = image.abortHandlerOffset;
    // Without the options the dumper cannot know that dataStart 16385 with dataEnd 9 is a package
    // item. It then looks like data ending before they start, which a row refuses, so the same
    // source gives one listing here and none when this is left unset.
    if (c.installer) ctx.options = p.options;
    const std::string dump = Disassemble(image.bytes, ctx);
    // Searched without a leading newline, unlike in the row bound test, because a listing inside a
    // block is indented.
    EXPECT_EQ(Count(dump, "install-list "), c.listings) << c.source << "\n" << dump;
    for (const auto& s : c.shown) EXPECT_NE(dump.find(s), std::string::npos) << s << "\n" << dump;
    std::vector<std::uint8_t> again;
    ASSERT_NO_THROW(again = test::CompileText(dump, "dump.vsk")) << dump;
    // Checked for the cases without a listing as well: whichever form the dumper picks, compiling
    // its text must restore the image.
    EXPECT_EQ(again, image.bytes) << dump;
  }
}

// Tests the helpers on their own. A date packs the years since 1980 from bit 9, the month from bit
// 5 and the day below; a time packs the hour from bit 11, the minute from bit 5 and the seconds
// halved. So 46, 12, 22 is 2026-12-22, and the last second count allowed is 29, for 58 seconds.
TEST(Listing, DatesTimesAndVersions) {
  // February covers the leap year rule from three sides: 2024 has a 29th, 2025 has not, and 2100
  // divides by 4 but is a century not divisible by 400. 0x10000 needs a 17th bit, so it is refused
  // although its low 16 bits are the valid value 0.
  struct Date { std::uint32_t value; bool valid; } dates[] = {
      {0, true},                                // no date
      {(46u << 9) | (12u << 5) | 22, true},     // 2026-12-22
      {(44u << 9) | (2u << 5) | 29, true},      // 2024-02-29
      {(45u << 9) | (2u << 5) | 29, false},     // 2025-02-29
      {(120u << 9) | (2u << 5) | 29, false},    // 2100-02-29: 2100 is no leap year
      {(46u << 9) | (4u << 5) | 31, false},     // April 31
      {(46u << 9) | (0u << 5) | 1, false},      // month 0
      {(46u << 9) | (1u << 5) | 0, false},      // day 0
      {0x10000, false},
  };
  for (const auto& d : dates) EXPECT_EQ(ValidDosDate(d.value), d.valid) << d.value;
  // Each refused time breaks one limit: hour 24, minute 60, the second count 30 (60 seconds), and
  // a value wider than 16 bits.
  struct Time { std::uint32_t value; bool valid; } times[] = {
      {0, true}, {(23u << 11) | (59u << 5) | 29, true}, {24u << 11, false}, {60u << 5, false}, {30, false}, {0x10000, false},
  };
  for (const auto& t : times) EXPECT_EQ(ValidDosTime(t.value), t.valid) << t.value;
  // Exactly four numbers of at most 65535 are accepted, with no sign, blank or empty part, and the
  // long run of leading zeros is refused too. 65535.0.0.65535 puts the largest value in the top
  // half of `high` and the bottom half of `low`, so swapped halves would show.
  struct Version { const char* text; bool valid; std::uint32_t high, low; } versions[] = {
      {"1.2.3.4", true, 0x10002, 0x30004}, {"65535.0.0.65535", true, 0xFFFF0000, 0xFFFF}, {"0.0.0.0", true, 0, 0},
      {"1.2.3", false, 0, 0}, {"1.2.3.4.5", false, 0, 0}, {"1.2.3.65536", false, 0, 0}, {"1..3.4", false, 0, 0},
      {"1.2.3.4 ", false, 0, 0}, {"-1.2.3.4", false, 0, 0}, {"0000001.2.3.4", false, 0, 0}, {"", false, 0, 0},
  };
  for (const auto& v : versions) {
    std::uint32_t high = 0, low = 0;
    EXPECT_EQ(ParseFileVersion(v.text, high, low), v.valid) << v.text;
    // A refused text has no numbers to compare, so the zeros in its table entry are fillers, not
    // expectations.
    if (!v.valid) continue;
    EXPECT_EQ(high, v.high) << v.text;
    EXPECT_EQ(low, v.low) << v.text;
    // Formatting must give back the very text that was parsed. That holds because the accepted
    // versions in the table are written without leading zeros, and it is what lets a dumped
    // version compile to the same two words.
    EXPECT_EQ(FormatFileVersion(high, low), v.text);
  }
}

}  // namespace
}  // namespace vask::tools
