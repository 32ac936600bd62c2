// The deployment statements: `destination` and `uninstall`, what they compile to, where they may
// stand, and their dump compiled back to the same bytes.
#include <gtest/gtest.h>

#include "test_util.h"
#include "vask/format/instruction_table.h"
#include "vask/format/tie_table.h"

namespace vask::tools {
namespace {

// Escaped twice: the four backslashes here are two in the script text, which the script's own
// string syntax reads as one.
const char kEntry[] = "Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Acme";

// The statement is a shorthand with the parameter "0" and the name VASK_DESTINATION filled in; the
// variable and the default directory are the two parts the script gives.
TEST(Deployment, DestinationIsTheEnvironmentBuiltIn) {
  EXPECT_EQ(test::CompileText("destination MAINDIR \"C:\\\\Program Files\\\\Acme\""),
            test::CompileText("call f17 \"0\" \"MAINDIR\" \"VASK_DESTINATION\" \"C:\\\\Program Files\\\\Acme\""));
}

// Compiles the statement and the instructions it stands for, written out by hand, and expects
// equal bytes. That fixes the order too: the uninstaller's file first, then the registry values,
// then the log.
TEST(Deployment, UninstallWritesTheEntryAsRegistryEdits) {
  // dir= ends in a backslash on purpose: the paths built from it must not get a double one, and
  // InstallLocation is written without it. The file's data and size fields are given as numbers in
  // both texts, so the two describe the same item.
  const std::string uninstall =
      "destination MAINDIR \"C:\\\\Acme\"\n"
      "uninstall key=\"Acme\" name=\"Acme Widget\" version=\"2.1\" publisher=\"Acme Ltd\" dir=\"%MAINDIR%\\\\\" "
      "icon=\"%MAINDIR%\\\\a.ico\" scope=user size-kb=12 dataStart=0 dataEnd=0 fileSize=0\n";
  // scope=user selects the current-user root for each of the values;
  // LookalikesStayInTheGenericForm uses local-machine, the root of an entry without scope=.
  const std::string reg = std::string("registry root=current-user valueType=");
  const auto value = [&](const char* type, const char* name, const char* data) {
    return reg + type + " key=\"" + kEntry + "\" valueName=\"" + name + "\" data=\"" + data + "\"\n";
  };
  // The uninstall command puts the program path in quotes, since a directory may contain blanks,
  // and the quiet one differs from it only by /S before /KEY. size-kb=12 becomes EstimatedSize,
  // NoModify and NoRepair are written without being asked for, and the optional icon comes after
  // the numbers.
  const std::string generic =
      "destination MAINDIR \"C:\\\\Acme\"\n"
      "install fileFlags=0 dataStart=0 dataEnd=0 fileSize=0 destination=\"%MAINDIR%\\\\UNINSTALL.EXE\"\n" +
      value("string", "DisplayName", "Acme Widget") + value("string", "DisplayVersion", "2.1") +
      value("string", "Publisher", "Acme Ltd") + value("string", "InstallLocation", "%MAINDIR%") +
      value("string", "UninstallString", "\\\"%MAINDIR%\\\\UNINSTALL.EXE\\\" /KEY=Acme") +
      value("string", "QuietUninstallString", "\\\"%MAINDIR%\\\\UNINSTALL.EXE\\\" /S /KEY=Acme") +
      value("number", "EstimatedSize", "12") + value("number", "NoModify", "1") + value("number", "NoRepair", "1") +
      value("string", "DisplayIcon", "%MAINDIR%\\\\a.ico") + "log-file \"%MAINDIR%\\\\INSTALL.LOG\"\n";
  EXPECT_EQ(test::CompileText(uninstall), test::CompileText(generic));
}

// The generic instructions must be gathered back into one statement. The expected texts also show
// what the dump adds or keeps.
TEST(Deployment, DumpedBackToTheStatements) {
  // File fields that were not given print as 0, except versionHigh, which appears only when it was
  // set. An empty version= is kept, because it writes a value that a missing version= does not. Of
  // two f17 calls with VASK_DESTINATION the first becomes the statement; a second `destination`
  // would not compile, as the Errors test shows.
  const struct {
    const char* source;
    const char* printed;
  } cases[] = {
      {"destination D \"C:\\\\A B\"\n", "destination D \"C:\\\\A B\""},
      {"destination D \"C:\\\\A\"\nuninstall key=\"{1-2}\" name=\"N\" dir=\"%D%\" size-kb=3 dataStart=0 dataEnd=5 fileSize=5\n",
       "uninstall key=\"{1-2}\" name=\"N\" dir=\"%D%\" size-kb=3 dataStart=0 dataEnd=5 fileDate=0 fileTime=0 fileSize=5 checksum=0"},
      {"set D = \"C:\\\\A\"\nuninstall key=\"K\" name=\"N\" version=\"\" publisher=\"P\" dir=\"%D%\\\\x\" icon=\"i\" "
       "scope=user size-kb=0 dataStart=1 dataEnd=2 fileDate=3 fileTime=4 fileSize=5 versionHigh=6 checksum=7\n",
       "uninstall key=\"K\" name=\"N\" version=\"\" publisher=\"P\" dir=\"%D%\\\\x\" icon=\"i\" scope=user size-kb=0 "
       "dataStart=1 dataEnd=2 fileDate=3 fileTime=4 fileSize=5 versionHigh=6 checksum=7"},
      // The statement within a file's run, and the first of two destinations.
      {"uninstall key=\"K\" name=\"N\" dir=\"C:\\\\A\" size-kb=1 fileSize=1\n"
       "install fileFlags=0 dataStart=0 dataEnd=0 destination=\"C:\\\\A\\\\b\"\n",
       "uninstall key=\"K\" name=\"N\" dir=\"C:\\\\A\" size-kb=1"},
      {"call f17 \"0\" \"A\" \"VASK_DESTINATION\" \"x\"\ncall f17 \"0\" \"B\" \"VASK_DESTINATION\" \"y\"\n",
       "destination A \"x\""},
  };
  for (const auto& c : cases) test::ExpectDumpedAs(c.source, c.printed);
}

// The opposite of DumpedBackToTheStatements: near matches that must not be folded into
// `uninstall`, since the statement would compile to something else or be refused.
TEST(Deployment, LookalikesStayInTheGenericForm) {
  // One value changed from what the statement writes, or the log not the entry's: the dump keeps
  // every instruction as it is (and compiles back to the same bytes).
  const std::string head = "install fileFlags=0 destination=\"C:\\\\A\\\\UNINSTALL.EXE\"\n";
  const auto value = [](const char* type, const char* name, const char* data) {
    return std::string("registry root=local-machine valueType=") + type + " key=\"" + kEntry + "\" valueName=\"" +
           name + "\" data=\"" + data + "\"\n";
  };
  // The values between DisplayName and NoRepair in the order the statement writes them. Those two
  // are left out so that the variants below can replace one of them and keep the rest intact.
  const std::string tail = value("string", "InstallLocation", "C:\\\\A") +
                           value("string", "UninstallString", "\\\"C:\\\\A\\\\UNINSTALL.EXE\\\" /KEY=Acme") +
                           value("string", "QuietUninstallString", "\\\"C:\\\\A\\\\UNINSTALL.EXE\\\" /S /KEY=Acme") +
                           value("number", "EstimatedSize", "1") + value("number", "NoModify", "1");
  const std::string good = head + value("string", "DisplayName", "N") + tail + value("number", "NoRepair", "1");
  const std::string log = "log-file \"C:\\\\A\\\\INSTALL.LOG\"\n";
  // The unchanged sequence has to be recognised first; without this check the variants could pass
  // because of a slip in the common text.
  test::ExpectDumpedAs(good + log, "uninstall key=\"Acme\"");
  // In turn: a log in another directory, a log switched off afterwards, NoRepair 0 where the
  // statement writes 1, an empty name, and a file installed earlier. Printed as a statement, the
  // empty name, the earlier file and the switched-off log would be compile errors.
  for (const std::string& source : {good + "log-file \"C:\\\\B\\\\INSTALL.LOG\"\n", good + log + "no-log\n",
                                    head + value("string", "DisplayName", "N") + tail + value("number", "NoRepair", "0") + log,
                                    head + value("string", "DisplayName", "") + tail + value("number", "NoRepair", "1") + log,
                                    // A file before it, or its directory's variable set after it.
                                    "install fileFlags=0 destination=\"C:\\\\x\"\n" + good + log}) {
    std::vector<std::uint8_t> image = test::CompileText(source);
    const std::string dump = test::Dump(image);
    EXPECT_EQ(dump.find("uninstall "), std::string::npos) << dump;
    // Not being recognised may cost readability but no content: the generic dump has to give the
    // same image.
    EXPECT_EQ(test::CompileText(dump), image) << dump;
  }
  // The same entry with its directory in a variable, built separately because the variable's
  // change has to fall inside the sequence.
  const std::string later = "install fileFlags=0 destination=\"%D%\\\\UNINSTALL.EXE\"\n";
  std::string withVariable = later;
  for (const auto& [t, n, d] : {std::tuple{"string", "DisplayName", "N"}, {"string", "InstallLocation", "%D%"},
                                {"string", "UninstallString", "\\\"%D%\\\\UNINSTALL.EXE\\\" /KEY=Acme"},
                                {"string", "QuietUninstallString", "\\\"%D%\\\\UNINSTALL.EXE\\\" /S /KEY=Acme"},
                                {"number", "EstimatedSize", "1"}, {"number", "NoModify", "1"}, {"number", "NoRepair", "1"}})
    withVariable += value(t, n, d);
  // D changes after the values were written and before the log is named, so the log would go to
  // another directory than the entry tells. As a statement, `uninstall` followed by a `set` of D
  // is refused.
  withVariable += "set D = \"C:\\\\Z\"\nlog-file \"%D%\\\\INSTALL.LOG\"\n";
  std::vector<std::uint8_t> image = test::CompileText(withVariable);
  const std::string dump = test::Dump(image);
  EXPECT_EQ(dump.find("uninstall "), std::string::npos) << dump;
  EXPECT_EQ(test::CompileText(dump), image) << dump;
}

// The messages are compared by their beginning only, so the hints that follow, such as the
// characters a key may hold, are not fixed here.
TEST(Deployment, Errors) {
  // Rules about order are checked over the whole script, and the error stands at the statement
  // that breaks the rule: a `set` after the entry is reported at the `set`, a file before it at
  // `uninstall`. With `no-log` the complaint is at `uninstall` even though `no-log` follows it.
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"destination D \"a\"\ndestination E \"b\"\n", "t.vsk:2:1: a second destination statement"},
      {"destination \"a\"\n", "t.vsk:1:13: expected a variable name"},
      {"install fileFlags=0 destination=\"C:\\\\x\"\nuninstall key=\"K\" name=\"N\" dir=\"C:\\\\A\"\n",
       "t.vsk:2:1: 'uninstall' must come before the first file the installation installs (at t.vsk:1:1)"},
      {"uninstall key=\"K\" name=\"N\" dir=\"%D%\"\nset D = \"C:\\\\A\"\n",
       "t.vsk:2:1: this sets D, which the uninstall entry's directory (at t.vsk:1:1) names"},
      {"uninstall key=\"K\" name=\"N\" dir=\"C:\\\\A\"\nno-log\n", "t.vsk:1:1: 'uninstall' needs the installation log"},
      {"log-file \"C:\\\\L\\\\INSTALL.LOG\"\nuninstall key=\"K\" name=\"N\" dir=\"C:\\\\A\"\n",
       "t.vsk:2:1: 'uninstall' makes 'C:\\A\\INSTALL.LOG' the log, but log-file names 'C:\\L\\INSTALL.LOG'"},
      {"uninstall key=\"A B\" name=\"N\" dir=\"C:\\\\A\"\n", "t.vsk:1:15: the uninstall key 'A B' may hold"},
      {"uninstall key=\"K\" dir=\"C:\\\\A\"\n", "t.vsk:1:1: uninstall needs name=\"...\""},
      {"uninstall key=\"K\" name=\"\" dir=\"C:\\\\A\"\n", "t.vsk:1:24: name= is empty"},
      {"uninstall key=\"K\" name=\"N\" dir=\"C:\\\\A\" scope=all\n", "t.vsk:1:46: expected scope=machine or scope=user"},
      {"uninstall key=\"K\" name=\"N\" dir=\"C:\\\\A\" fileFlags=1\n", "t.vsk:1:40: unknown uninstall key 'fileFlags'"},
      {"uninstall key=\"K\" name=\"N\" dir=\"C:\\\\A\"\nuninstall key=\"L\" name=\"N\" dir=\"C:\\\\A\"\n",
       "t.vsk:2:1: a second uninstall statement"},
  };
  for (const auto& c : cases) {
    const std::string got = test::CompileErrorOf(c.source);
    EXPECT_EQ(got.rfind(c.error, 0), 0u) << c.source << "\ngot: " << got;
  }
  // A log-file that names the entry's own log is no contradiction.
  EXPECT_EQ(test::CompileErrorOf("log-file \"C:\\\\A\\\\INSTALL.LOG\"\nuninstall key=\"K\" name=\"N\" dir=\"C:\\\\A\"\n"), "");
}

}  // namespace
}  // namespace vask::tools

namespace vask::tools {
namespace {

// The statement installs the script's tie table beside the log, named after the table's bytes;
// the table holds the entry's values (what the uninstaller ties the log's records to), not the
// table's own install.
TEST(Deployment, TieTableBesideTheLog) {
  // Parsed into a Program rather than compiled to bytes, because the table is written in a
  // separate step after parsing and the test looks at the state before and after it.
  Program p = ParseProgramText("t.vsk",
                               "destination D \"C:\\\\A\"\nuninstall key=\"K\" name=\"N\" dir=\"%D%\"\n"
                               "registry root=local-machine key=\"Software\\\\Acme\" valueName=\"v\" data=\"1\"\n",
                               test::WholeLanguage());
  ASSERT_TRUE(p.tieTableInstruction.has_value());
  // Until the table's bytes exist its name is a row of zeros. WriteTieTableItem fills the payload
  // and puts the final name in its place, so it has to run before the program is encoded.
  EXPECT_EQ(p.instructions[*p.tieTableInstruction].insn.plain[0], "%D%\\00000000.VST");
  WriteTieTableItem(p);
  // The install's item holds an index into the payloads, not the bytes themselves.
  const ProgramInstruction& install = p.instructions[*p.tieTableInstruction];
  const auto& bytes = p.payloads[install.items.at(0).payload].bytes;
  const std::string table(bytes.begin(), bytes.end());
  // The name is computed again from the stored bytes, so a table changed after it was named would
  // fail here.
  EXPECT_EQ(install.insn.plain[0], "%D%\\" + format::TieTableFileName(table));
  const auto read = format::ReadTieTable(table);
  ASSERT_TRUE(read.has_value());
  // Collected over the entries with |=, since their order is not what is tested. In the entries
  // with opcode 10 the first string is the registry key and the third the value's name.
  bool displayName = false, own = false, later = false;
  for (const format::TieEntry& e : read->entries) {
    displayName |= e.opcode == 10 && e.strings.size() == 3 && e.strings[2] == "DisplayName";
    // A registry edit written after the `uninstall` statement; it must be in the table as well, so
    // the table cannot be built while the statement is being parsed.
    later |= e.opcode == 10 && e.strings.size() == 3 && e.strings[0] == "Software\\Acme";
    own |= e.opcode == 0 && !e.strings.empty() && e.strings[0].ends_with(".VST");
  }
  EXPECT_TRUE(displayName);
  EXPECT_TRUE(later);
  // An entry for the table's own file would hold a name that is derived from the very bytes it is
  // part of.
  EXPECT_FALSE(own);
  // Its table install follows the entry's values, and the dump keeps it in the generic form after
  // the statement, which then names its item (as the dump prints it) and installs no table itself.
  const std::string dump = test::Dump(EncodeProgram(p, {}).bytes);
  const std::size_t statement = dump.find("uninstall key=\"K\"");
  // The dump escapes backslashes, so the one in the stored path appears doubled in the text
  // searched.
  const std::size_t table_install = dump.find("destination=\"%D%\\\\" + format::TieTableFileName(table) + "\"");
  ASSERT_NE(statement, std::string::npos) << dump;
  ASSERT_NE(table_install, std::string::npos) << dump;
  EXPECT_LT(statement, table_install);
  // If the dumped statement added a table of its own, the recompiled program would hold one
  // install more and the bytes would differ.
  EXPECT_EQ(test::CompileText(dump), EncodeProgram(p, {}).bytes);
}

}  // namespace
}  // namespace vask::tools
