// Each short form compiles to the same bytes as the generic form it stands for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_util.h"

namespace vask::tools {
namespace {

namespace fs = std::filesystem;

// Compiles both spellings of each row and compares the complete images, so a difference in any
// field or flag shows up. The rows also record how the short forms pack their data. Call arguments
// are joined with the byte 0x7F, so "a" 7 becomes a\x7F7. A plain set passes 0 as its first field
// and += passes 1. The end of an if carries loop=0, and the end of a while carries loop=1.
TEST(ShortForms, SameBytesAsTheGenericForm) {
  struct Case { const char* shortForm; const char* generic; } cases[] = {
      {"set MAINDIR = \"C:\\\\App\"", "call built-in function=\"f16\" parameters=\"0\\x7FMAINDIR\\x7FC:\\\\App\""},
      {"set %X% += \"\\\\TEMP\"", "call built-in function=\"f16\" parameters=\"1\\x7FX\\x7F\\\\TEMP\""},
      {"if X == \"a\"\nelse\nend", "if flags=equal variable=\"X\" operand=\"a\"\nelse\nend loop=0"},
      {"if X !=i \"a\"\nend", "if flags=not-equal-nocase variable=\"X\" operand=\"a\"\nend loop=0"},
      {"while N < \"10\" first-pass\nend", "if flags=less|while|first-pass variable=\"N\" operand=\"10\"\nend loop=1"},
      {"if X length-is \"3\"\nend", "if flags=12 variable=\"X\" operand=\"3\"\nend"},
      {"if X contains-other \"abc\"\nend", "if flags=contains-other variable=\"X\" operand=\"abc\"\nend"},
      {"call f12 \"4\"", "call flags=built-in function=\"f12\" parameters=\"4\""},
      {"call \"my.dll\" Go \"a\" 7 or-abandon", "call flags=call-or-abandon library=\"my.dll\" function=\"Go\" parameters=\"a\\x7F7\""},
      {"if call f19 \"x\"\nend", "call flags=if|built-in function=\"f19\" parameters=\"x\"\nend loop=0"},
      {"while call \"x.dll\" \"F\"\nend", "call flags=while library=\"x.dll\" function=\"F\"\nend loop=1"},
      {"message two-answers text=\"?\"\nend", "message style=1 text=\"?\"\nend loop=0"},
      {"define V \"1.0\"\nset X = \"v${V}\"", "set X = \"v1.0\""},
      {"define N 3\nlog mode=${N}", "log mode=3"},
      // The condition-type names of the generic form's flags serve as operators too.
      {"if X equal-nocase \"a\"\nend", "if X ==i \"a\"\nend"},
      {"while N less \"3\"\nend", "while N < \"3\"\nend"},
      {"if X length-equals \"3\"\nend", "if X length-is \"3\"\nend"},
      {"set ABCDEFGHIJKLMN = \"14\"", "call built-in function=\"f16\" parameters=\"0\\x7FABCDEFGHIJKLMN\\x7F14\""},
      {"progman-group \"%GROUP%\" common", "progman flags=group-suffix|common-group command=\"[CreateGroup(\\\"%GROUP%\\\"\""},
      {"progman-group \"Acme, (Tools)\"", "progman group-suffix command=\"[CreateGroup(\\\"Acme, (Tools)\\\"\""},
      {"progman-item \"%MAINDIR%\\\\APP.EXE\" \"My App\"",
       "progman command=\"[AddItem(\\\"%MAINDIR%\\\\APP.EXE\\\",\\\"My App\\\")]\""},
      {"sound \"%WIN%\\\\a.wav\"", "media file=\"%WIN%\\\\a.wav\""},
      {"sound \"a.wav\" loop", "media flags=loop file=\"a.wav\""},
      {"sound stop", "media"},
      {"video \"clip.avi\" at 320,240", "media video x=320 y=240 file=\"clip.avi\""},
      {"video \"clip.avi\" at 0, 65535 loop", "media flags=video|loop x=0 y=65535 file=\"clip.avi\""},
      {"font \"ACME.TTF\" \"Acme Sans (TrueType)\"", "call f10 \"ACME.TTF\" \"Acme Sans (TrueType)\""},
      {"font \"ACME.TTF\" \"\"", "call built-in function=\"f10\" parameters=\"ACME.TTF\\x7F\""},
      {"directx \"D\" \"D\\\\DSETUP.DLL\" flags=0x48", "call f30 \"72\" \"D\" \"D\\\\DSETUP.DLL\""},
      {"self-register \"%MAINDIR%\\\\A B.OCX\"", "call f29 \"1\" \"%MAINDIR%\\\\A B.OCX\""},
      {"self-register-now", "call f29 \"0\""},
      {"self-register-now \"Wait...\"", "call f29 \"0\" \"Wait...\""},
      {"odbc-driver odbccp32 manager=M directory=D \"Acme\" Driver=acme.dll \"Setup=C:\\\\a b.dll\"",
       "odbc-driver library=1 managerVariable=\"M\" driverVariable=\"D\" driver=\"Acme\\x7FDriver=acme.dll\\x7FSetup=C:\\\\a b.dll\""},
      {"odbc-driver odbcinst manager=M directory=D \"Acme\"", "odbc-driver library=0 managerVariable=\"M\" driverVariable=\"D\" driver=\"Acme\""},
      {"odbc-source odbccp32 system show-dialogs \"Acme\" DSN=Acme APILevel=1",
       "odbc-source flags=odbccp32|system|show-dialogs driver=\"Acme\" attributes=\"DSN=Acme\\x7FAPILevel=1\""},
      {"odbc-source odbcinst \"Acme\"", "odbc-source flags=0 driver=\"Acme\" attributes=\"\""},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> a, b;
    // The vectors are declared outside the macro so that both results are still there to compare.
    // A row that does not compile ends the test at once, while a mere difference in bytes is
    // reported and the next rows still run.
    ASSERT_NO_THROW(a = test::CompileText(c.shortForm)) << c.shortForm;
    ASSERT_NO_THROW(b = test::CompileText(c.generic)) << c.generic;
    EXPECT_EQ(a, b) << c.shortForm << "  vs  " << c.generic;
  }
}

// The position of an operator in the array is its condition number in the generic flags, so the
// order is part of the test. For example ops[2], contains, must give the bytes of flags=2, and
// ops[12], length-is, those of flags=12. A new operator has to go at the index of its number, and
// the loop bound has to grow with it.
TEST(ShortForms, ConditionOperatorsCoverAllThirteenTypes) {
  const char* ops[] = {"==", "!=", "contains", "!contains", "==i", "!=i", ">", ">=", "<", "<=",
                       "contains-any", "contains-other", "length-is"};
  for (int type = 0; type < 13; ++type) {
    const std::string s = std::string("if X ") + ops[type] + " \"v\"\nend";
    const std::string g = "if flags=" + std::to_string(type) + " variable=\"X\" operand=\"v\"\nend";
    EXPECT_EQ(test::CompileText(s), test::CompileText(g)) << s;
  }
}

// The dump prints the short form where it gives the same bytes and the generic form where not;
// either way the dump compiles back to the same image.
TEST(ShortForms, DumpUsesThemWhereTheBytesAllow) {
  // The printed column is a piece of the dump, often just enough to tell the short form from the
  // generic one. A generic result is expected where the short form would lose something. A sound
  // has no place for x=5, "08" would come back as 8, and condition 13 is one past the last
  // operator, 12. Percent signs around a variable are dropped by set, so a call that really stores
  // them must stay generic.
  struct Case { const char* source; const char* printed; } cases[] = {
      {"set MAINDIR = \"C:\\\\App\"", "set MAINDIR = \"C:\\\\App\""},
      {"set X += \"\\\\TEMP\"", "set X += \"\\\\TEMP\""},
      {"call f16 \"5\" \"N\" \"\"", "call flags=call|built-in"},                // flags 5: not set
      {"set %X% = \"a\"", "set X = \"a\""},                                        // the % signs go
      {"call built-in function=\"f16\" parameters=\"0\\x7F%X%\\x7Fa\"", "call flags=call|built-in"},  // kept
      {"call built-in function=\"f16\" parameters=\"0\\x7FX\"", "call flags=call|built-in"},  // two fields
      {"call built-in|close-progress function=\"f16\" parameters=\"0\\x7FX\\x7Fa\"", "call flags="},
      {"if X ==i \"a\"\nend", "if X ==i \"a\""},
      {"while N < \"10\" first-pass\nend", "while N < \"10\" first-pass"},
      {"if X length-is \"3\"\nend", "if X length-is \"3\""},
      {"if flags=first-pass variable=\"X\" operand=\"a\"\nend", "if flags=equal|first-pass"},  // if: generic
      {"if flags=run-marker variable=\"X\" operand=\"a\"\nend", "if flags="},
      {"if flags=13 variable=\"X\" operand=\"a\"\nend", "if flags=0xD"},                // no operator
      {"if variable=\"%X%\" operand=\"a\"\nend", "if flags="},
      {"if variable=\"A LONG NAME HERE\" operand=\"a\"\nend", "if flags="},
      {"while N < \"3\"\nend", "\nend\n"},                                          // end loop=1
      {"if N < \"3\"\nend loop=1", "end loop=1"},                                   // not the usual
      {"allow-open-blocks\nend loop=1", "end loop=1"},
      {"allow-open-blocks\nend", "\nend\n"},
      {"progman-group \"%GROUP%\" common", "progman-group \"%GROUP%\" common"},
      {"progman-group \"Acme\"", "progman-group \"Acme\"\n"},
      {"sound \"a.wav\" loop", "sound \"a.wav\" loop\n"},
      {"sound \"a.wav\"", "sound \"a.wav\"\n"},
      {"sound stop", "sound stop\n"},
      {"video \"c.avi\" at 320,240", "video \"c.avi\" at 320,240\n"},
      {"video \"c.avi\" at 1,2 loop", "video \"c.avi\" at 1,2 loop\n"},
      {"media loop", "media flags=loop"},                        // a looped stop: generic
      {"media video", "media flags=video"},                      // a video without a name
      {"media x=5 file=\"a.wav\"", "media flags=0 x=5"},        // a sound with a position
      {"media flags=0x10 file=\"a.wav\"", "media flags=0x10"},  // an unknown bit
      {"progman-item \"%MAINDIR%\\\\A.EXE\" \"My, App\"", "progman-item \"%MAINDIR%\\\\A.EXE\" \"My, App\""},
      {"progman command=\"[CreateGroup(\\\"Acme\\\"\"", "progman flags=0 command="},          // no suffix
      {"progman group-suffix command=\"[CreateGroup(Acme\"", "progman flags="},               // unquoted
      {"progman group-suffix command=\"[CreateGroup(\\\"A\\\"B\\\"\"", "progman flags="},    // a quote inside
      {"progman command=\"[AddItem(\\\"A.EXE\\\",\\\"N\\\",\\\"I\\\")]\"", "progman flags=0 command="},  // a third argument
      {"progman common-group command=\"[AddItem(\\\"A\\\",\\\"N\\\")]\"", "progman flags="},
      {"font \"A.TTF\" \"Acme\"", "font \"A.TTF\" \"Acme\""},
      {"font \"MS Sans Serif\" size=8\nfont \"A.TTF\" \"\"", "font \"A.TTF\" \"\""},
      {"call f10 \"A.TTF\"", "function=\"f10\" parameters=\"A.TTF\""},          // one field
      {"directx \"D\" \"L\" flags=64", "directx \"D\" \"L\" flags=64"},
      {"call f30 \"8\" \"D\" \"L\" \"16\"", "function=\"f30\""},  // field 4
      {"call f30 \"08\" \"D\" \"L\"", "function=\"f30\""},          // not canonical
      {"self-register \"A.OCX\"", "self-register \"A.OCX\""},
      {"self-register-now \"\"", "self-register-now \"\""},
      {"call f29 \"2\" \"x\"", "function=\"f29\""},
      {"odbc-driver odbccp32 manager=M directory=D \"Acme\" Driver=a.dll \"Key=a b\" \"\"",
       "odbc-driver odbccp32 manager=M directory=D \"Acme\" Driver=a.dll \"Key=a b\" \"\""},
      {"odbc-driver library=7 managerVariable=\"M\" driverVariable=\"D\" driver=\"A\"", "odbc-driver library=7"},
      {"odbc-source odbccp32 system \"Acme\" DSN=Acme", "odbc-source odbccp32 system \"Acme\" DSN=Acme"},
      {"odbc-source flags=system driver=\"A\" attributes=\"\"", "odbc-source flags=system"},  // without odbccp32
      {"language en \"English\"\nlanguage de \"Deutsch\"\nprogman group-suffix command[en]=\"[CreateGroup(\\\"A\\\"\" "
       "command[de]=\"[CreateGroup(\\\"B\\\"\"", "command[l1]="},
  };
  for (const auto& c : cases) test::ExpectDumpedAs(c.source, c.printed);
}

TEST(ShortForms, MediaFormsNeedTheirParts) {
  // The error column is the start of the expected message, position included. In "sound stop loop"
  // the word loop begins at column 12, so that is where the error must point. The last row gives
  // only the file and line, which leaves the column and wording of a negative x open.
  struct Case { const char* source; const char* error; } cases[] = {
      {"sound\n", "t.vsk:1:7: expected the sound's file name (a string) or stop"},
      {"sound \"\"\n", "t.vsk:1:7: an empty sound name stops the sound: write 'sound stop'"},
      {"sound stop loop\n", "t.vsk:1:12: unexpected 'loop'"},
      {"video \"\" at 1,2\n", "t.vsk:1:7: a video needs a file name"},
      {"video \"c.avi\"\n", "t.vsk:1:13: expected 'at X,Y'"},
      {"video \"c.avi\" at 1\n", "t.vsk:1:20: expected ',' between x and y"},
      {"video \"c.avi\" at 1,65536\n", "t.vsk:1:20: y must be from 0 to 65535"},
      {"video \"c.avi\" at -1,2\n", "t.vsk:1:"},
  };
  for (const auto& c : cases) {
    const std::string error = test::CompileErrorOf(c.source);
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test. An empty error, meaning the source compiled, fails it as well.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.source << "\n" << error;
  }
}

// The Program Manager forms quote every argument: an argument cannot hold a quote, and the whole
// command must fit the engine's 255 characters.
TEST(ShortForms, ProgmanFormsRefuseQuotesAndLongCommands) {
  // A quote inside an argument would end that argument early in the Program Manager command, so
  // the compiler refuses it and points at the offending string. The item's name is the second
  // string of its form, hence column 22 in that row and not 15.
  struct Case { const char* source; const char* error; } cases[] = {
      {"progman-group \"A\\\"B\"\n", "t.vsk:1:15: the group name (a string) cannot hold a double quote"},
      {"progman-item \"A.EXE\" \"My \\\"App\\\"\"\n", "t.vsk:1:22: the item's name (a string) cannot hold a double quote"},
      {"progman-item \"A.EXE\"\n", "t.vsk:1:20: expected the item's name (a string)"},
      {"progman-group \"A\" shared\n", "t.vsk:1:19: unexpected 'shared'"},
  };
  for (const auto& c : cases) {
    const std::string error = test::CompileErrorOf(c.source);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.source << "\n" << error;
  }
  // Builds the longest group name that still fits. The fixed part, [CreateGroup( with two quotes,
  // is 15 characters, which leaves 240 for the name. The closing parenthesis and bracket are not
  // counted because the group form does not store them. With 240 letters the command is exactly
  // 255 long and compiles; one more N makes it 256 and gives the error.
  const std::string name(255 - std::string("[CreateGroup(\"\"").size(), 'N');
  EXPECT_NO_THROW(test::CompileText("progman-group \"" + name + "\"\n"));
  EXPECT_NE(test::CompileErrorOf("progman-group \"" + name + "N\"\n").find("is 256 characters long; at most 255 fit"),
            std::string::npos);
}

// The text-file built-ins' forms: the bytes of the generic call, the dump printing them back, and
// the calls that no short form gives printed generically.
TEST(ShortForms, TextFileForms) {
  // (short form, generic form, what the dump prints; "" when it prints the short form as written)
  struct Case { const char* shortForm; const char* generic; const char* printed; } cases[] = {
      {"path-add \"%MAINDIR%\\\\BIN\"", "call f0 \"%MAINDIR%\\\\BIN\"", ""},
      {"edit-autoexec line=\"SET A=1\" before begins=\"PATH\" prefix=\"REM \" backup",
       "call f1 \"4\" \"\" \"SET A=1\" \"PATH\" \"REM \" \"0\"",
       "edit-autoexec line=\"SET A=1\" begins=\"PATH\" prefix=\"REM \" backup"},
      {"edit-config-sys line=\"X\" after contains=\"HIMEM\" trim match-case or-abandon",
       "call f2 \"51\" \"\" \"X\" \"HIMEM\" \"\" \"0\" or-abandon",
       "edit-config-sys line=\"X\" after contains=\"HIMEM\" match-case trim or-abandon"},
      {"edit-text \"C:\\\\A.CFG\" line=\"Dir=1\" replace line-number=3 backup",
       "call f25 \"12\" \"C:\\\\A.CFG\" \"Dir=1\" \"\" \"\" \"3\"", ""},
      {"edit-text \"a\" line=\"x\" ends=\"y\"", "call f25 \"64\" \"a\" \"x\" \"y\" \"\" \"0\"", ""},
      {"system-ini-device \"device=C:\\\\A.386\"", "call f3 \"device=C:\\\\A.386\"", ""},
      {"system-ini-device remove \"A.386\"", "call f3 \";device=A.386\"", ""},
      {"system-ini-device remove \"display=x\"", "call f3 \";display=x\"", ""},
      {"config-minimum files=40 buffers=30", "call f21 \"40\" \"30\"", ""},
      {"config-minimum buffers=30", "call f21 \"0\" \"30\"", "config-minimum files=0 buffers=30"},
      {"while lines \"C:\\\\A.CFG\" into LINE rewrite backup\nend",
       "while call f33 \"3\" \"LINE\" \"C:\\\\A.CFG\" \" \"\nend", "while lines \"C:\\\\A.CFG\" into LINE rewrite backup"},
      {"while lines \"a\" into %L%\nend", "while call f33 \"0\" \"L\" \"a\" \" \"\nend", "while lines \"a\" into L"},
  };
  // The first number of the edit calls is a sum of options. Here backup is 4, replace 8, after 16,
  // contains 32 and ends 64, while before and begins add nothing. So replace with backup gives 12,
  // and after, contains, trim and match-case give 16 + 32 + 3 = 51. An option that adds nothing
  // may be missing from the dump: before is not printed back, and an omitted files= returns as
  // files=0 because the bytes are the same.
  for (const auto& c : cases) {
    std::vector<std::uint8_t> a, b;
    ASSERT_NO_THROW(a = test::CompileText(c.shortForm)) << c.shortForm;
    ASSERT_NO_THROW(b = test::CompileText(c.generic)) << c.generic;
    EXPECT_EQ(a, b) << c.shortForm << "  vs  " << c.generic;
    const std::string dump = test::Dump(a);
    // An empty printed column means the dump must repeat the short form exactly as written. The
    // added newline ties the match to the end of the line, so an extra option printed after the
    // expected text makes the row fail.
    EXPECT_NE(dump.find(std::string(*c.printed ? c.printed : c.shortForm) + "\n"), std::string::npos)
        << c.shortForm << "\n" << dump;
  }
  // Bytes that no short form gives: generic in the dump, and the same image compiled back.
  const char* generic[] = {
      "call f1 \"24\" \"\" \"x\" \"\" \"\" \"3\"",        // placement 24
      "call f1 \"96\" \"\" \"x\" \"s\" \"\" \"0\"",       // kind 96
      "call f1 \"0\" \"\" \"x\" \"\" \"\"",               // five fields
      "call f1 \"0\" \"f\" \"x\" \"\" \"\" \"0\"",        // a file for f1
      "call f1 \"32\" \"\" \"x\" \"\" \"\" \"0\"",        // a kind without a search text
      "call f25 \"0\" \"a\" \"x\" \"\" \"\" \"03\"",      // not the decimal vaskc writes
      "call f3 \";x\"",
      "call f21 \"-1\" \"0\"",
      "call f0 \"C:\\\\A;C:\\\\B\"",
      "while call f33 \"2\" \"L\" \"a\" \" \"\nend",     // backup without rewrite
      "while call f33 \"0\" \"L\" \"a\" \"    \"\nend",  // another room
      "call f33 \"0\" \"L\" \"a\" \" \"",                // not a loop
  };
  // Each of these must compile, be printed generically, and compile back to the same image. They
  // lie just outside what a short form can write: 24 sets replace and after together, 96 sets
  // contains and ends together, and "03" would be rewritten as "3". Choosing a short form for any
  // of them would change the stored bytes.
  for (const char* g : generic) {
    std::vector<std::uint8_t> image;
    ASSERT_NO_THROW(image = test::CompileText(g)) << g;
    const std::string dump = test::Dump(image);
    // A short form is printed under its own name, such as edit-text or while lines, so finding
    // this text shows that the generic form was chosen.
    EXPECT_NE(dump.find("call flags="), std::string::npos) << g << "\n" << dump;
    EXPECT_EQ(test::CompileText(dump), image) << g;
  }
}

TEST(ShortForms, TextFileFormErrors) {
  // Here the error column is a fragment that may stand anywhere in the message, so these rows fix
  // the explanation but not the position. A source that compiles by mistake gives an empty error,
  // in which no fragment is found.
  struct Case { const char* text; const char* error; } cases[] = {
      {"path-add \"C:\\\\A;C:\\\\B\"", "holds ';' or '\"'"},
      {"path-add \"\"", "is empty"},
      {"edit-autoexec begins=\"PATH\"", "needs the new line"},
      {"edit-autoexec line=\"x\" before after", "one of before, replace and after"},
      {"edit-autoexec line=\"x\" begins=\"a\" ends=\"b\"", "one of begins=, contains= and ends="},
      {"edit-autoexec \"C:\\\\X\" line=\"x\"", "takes no file"},
      {"edit-text line=\"x\"", "takes the file first"},
      {"edit-text \"a\" line=\"x\" line-number=0", "line-number is a number"},
      {"edit-text \"a\" line=\"x\" colour=\"red\"", "has no option 'colour'"},
      {"config-minimum files=\"many\"", "is a number"},
      {"while lines \"a\" into L backup\nend", "write 'rewrite backup'"},
      {"while lines \"a\" L\nend", "expected 'into VARIABLE'"},
  };
  for (const auto& c : cases) {
    const std::string error = test::CompileErrorOf(c.text);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
  }
}

TEST(ShortForms, RegistrationFormsExplainTheirMistakes) {
  // These rows fix the position as well as the wording. A system source with odbcinst is reported
  // at column 13, the library name, since that is the word to change. The ODBC driver options have
  // a fixed order: directory= before manager= is refused at column 22, where manager= was
  // expected. Rows that end at "t.vsk:1:" accept any error on the first line.
  struct Case { const char* source; const char* error; } cases[] = {
      {"odbc-source odbcinst system \"A\"\n", "t.vsk:1:13: a system data source needs odbccp32"},
      {"odbc-source odbc32 \"A\"\n", "t.vsk:1:13: expected the ODBC library, odbccp32 or odbcinst, found 'odbc32'"},
      {"odbc-driver odbccp32 directory=D manager=M \"A\"\n", "t.vsk:1:22: expected manager=VARIABLE"},
      {"odbc-driver odbccp32 manager=M directory=D \"A\" Key=\n", "t.vsk:1:"},
      {"odbc-source odbccp32 \"A\" 5\n", "t.vsk:1:26: unexpected '5'"},
      {"directx \"D\" \"L\"\n", "t.vsk:1:"},
      {"self-register\n", "t.vsk:1:15: expected the component's path (a string)"},
      {"font \"A.TTF\" \"B\" \"C\"\n", "t.vsk:1:18: unexpected 'C' at the end"},
  };
  for (const auto& c : cases) {
    const std::string error = test::CompileErrorOf(c.source);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.source << "\n" << error;
  }
}

// Gives each test an empty directory of its own, to hold scripts next to the files they install or
// include. SetUp makes it, Write fills it and TearDown deletes it, so a test can build a small
// source tree without cleaning up after itself.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture with different names do not
    // share a directory within one run.
    dir = fs::temp_directory_path() / ("vask-tools-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run that was stopped may have left files under the same path. They would be
    // picked up by install-dir and change the instruction count, so the directory is emptied
    // before it is made. Removing a path that does not exist is not an error.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // GoogleTest calls this even when a fatal assertion has left the test body early, so the files
  // are removed after a failure too.
  void TearDown() override { fs::remove_all(dir); }
  // Writes one file at a path relative to the directory, replacing any earlier content. Missing
  // parent folders are made first, so "p/sub/c.txt" needs no preparation. Binary mode keeps line
  // ends as given, and the unnamed stream closes the file before the call returns, so a script can
  // be parsed right after it.
  void Write(const std::string& rel, const std::string& content) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel, std::ios::binary) << content;
  }
  fs::path dir;
};

using InstallDir = TempDir;

// One install-dir line must expand to one instruction per file, including those in subfolders,
// with the options of the line repeated on each. b.txt is written before A.txt, so the order of
// creation cannot produce the expected result; by byte value 'A' is 0x41 and 'b' is 0x62.
TEST_F(InstallDir, OneInstallFilePerFileInByteOrder) {
  Write("p/b.txt", "b");
  Write("p/A.txt", "A");
  Write("p/sub/c.txt", "c");
  Write("s.vsk", "install-dir \"p\" to \"%MAINDIR%\\\\\" shared description=\"d\"\n");
  Program prog = ParseProgram((dir / "s.vsk").string(), {});
  // Fatal, because the loop below indexes three instructions and would read past the end if there
  // were fewer.
  ASSERT_EQ(prog.instructions.size(), 3u);
  // The destination in the script ends with a backslash, and each path below p is appended to it.
  // The folder p itself does not appear, and the subfolder is joined with a backslash, whatever
  // separator the build machine uses.
  const char* expected[] = {"%MAINDIR%\\A.txt", "%MAINDIR%\\b.txt", "%MAINDIR%\\sub\\c.txt"};
  for (int i = 0; i < 3; ++i) {
    const auto& pi = prog.instructions[static_cast<std::size_t>(i)];
    EXPECT_EQ(pi.insn.plain[0], expected[i]);
    EXPECT_EQ(pi.insn.language[0][0], "d");
    EXPECT_EQ(pi.insn.fixed[1] & 0x02, 0x02);  // shared
    ASSERT_EQ(pi.items.size(), 1u);
  }
  // The same file named twice is stored once.
  Write("t.vsk", "install \"p/b.txt\" to \"x\"\ninstall \"p/b.txt\" to \"y\"\n");
  // Both instructions name the same source with different destinations, so they have to share a
  // single stored payload.
  EXPECT_EQ(ParseProgram((dir / "t.vsk").string(), {}).payloads.size(), 1u);
}

// data.txt exists only under inc, and the included file names it without a folder. A lookup
// relative to main.vsk would therefore miss it. The title also shows that a define made in an
// included file can be used by the file that includes it, after the include line.
TEST_F(InstallDir, IncludesResolveAgainstTheIncludingFile) {
  Write("inc/common.vsh", "define APP \"Included\"\ninstall \"data.txt\" to \"%MAINDIR%\\\\data.txt\"\n");
  Write("inc/data.txt", "data");
  Write("main.vsk", "include \"inc/common.vsh\"\ntitle \"${APP}\"\n");
  Program prog = ParseProgram((dir / "main.vsk").string(), {});
  EXPECT_EQ(prog.header.blocks[0].windowTitle, "Included");
  ASSERT_EQ(prog.payloads.size(), 1u);
  // Compared as paths and not as strings. The stored path is expected in normal form already,
  // without any leftover "." or ".." steps, since only the expected side is normalized here.
  EXPECT_EQ(fs::path(prog.payloads[0].path), (dir / "inc" / "data.txt").lexically_normal());
}

// Blocks follow the order of the language lines, so block 0 is English and block 1 French. A
// message-text without a language reaches both blocks, as 27 does, while message-text[fr] changes
// only the French one and leaves the default "Cancel" in the English block at 28.
TEST(Header, DefaultsAndOverrides) {
  Program p = ParseProgramText("h.vsk",
                               "language en \"English\" code=\"ENU\"\nlanguage fr \"Francais\" code=\"FRA\"\n"
                               "message-text 27 \"Okay\"\nmessage-text[fr] 28 \"Annuler\"\ntitle[fr] \"Installation\"\n",
                               {});
  ASSERT_EQ(p.header.languageCount, 2);
  ASSERT_EQ(p.header.blocks.size(), 2u);
  EXPECT_EQ(p.header.blocks[0].messages[27], "Okay");
  EXPECT_EQ(p.header.blocks[1].messages[27], "Okay");
  EXPECT_EQ(p.header.blocks[0].messages[28], "Cancel");
  EXPECT_EQ(p.header.blocks[1].messages[28], "Annuler");
  EXPECT_EQ(p.header.blocks[1].windowTitle, "Installation");
  EXPECT_EQ(p.header.languages[1].code, "FRA");
  // Covers the built-in defaults along with the overridden text: no message in the first block may
  // be longer than 255 characters.
  for (const auto& m : p.header.blocks[0].messages) EXPECT_LE(m.size(), 255u);
}

}  // namespace
}  // namespace vask::tools
