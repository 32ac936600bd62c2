// The disk-prompt item vaskc writes: the built-in set in the script's languages, or the one
// `prompt-dialog` names; and the pages stored before the files.
#include "prompt_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "package.h"
#include "test_util.h"
#include "vask/format/archive_writer.h"
#include "vask/format/dialog_set.h"

namespace vask::tools {
namespace {

namespace ds = vask::format::dialog_set;
namespace fs = std::filesystem;

// Finds the first control of a kind, in the order the set stores them. 0xFF as the action is a
// wildcard. Any other value must equal the control's byte4, which is how the Cancel and OK buttons
// are told apart. The result points into the dialog's own control list, so it must not outlive
// that Dialog, and it is null when nothing matches.
const ds::Control* OfKind(const ds::Dialog& d, ds::ControlKind kind, std::uint8_t action = 0xFF) {
  for (const auto& c : d.controls)
    if (c.kind == static_cast<std::uint8_t>(kind) && (action == 0xFF || c.byte4 == action)) return &c;
  return nullptr;
}

TEST(PromptSet, ThePageAsksForTheDiskInEveryLanguage) {
  struct Case {
    std::vector<PromptLanguage> languages;
    std::size_t language;  // whose texts are checked
    const char* cancel;
    const char* askWord;
  };
  // The index is a position in the case's own language list, not a fixed language number. In the
  // third row German comes first, so index 1 must hold the English texts.
  const Case cases[] = {
      {{{""}}, 0, "Cancel", "insert disk %DISK_NUMBER%"},
      {{{""}, {"DEU"}}, 1, "Abbrechen", "Diskette %DISK_NUMBER%"},
      {{{"DEU"}, {""}}, 1, "Cancel", "insert disk"},
      // The stock Japanese texts need code page 932: under 1252 the page stays English.
      {{{""}, {"JPN"}}, 1, "Cancel", "insert disk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cancel);
    const std::vector<std::uint8_t> set = BuiltInPromptSet(c.languages, 1252);
    const int n = static_cast<int>(c.languages.size());
    // The language count is passed in beside the bytes, so n has to be the size of the list the
    // set was built from. The whole set is checked before dialog 0 is read from it.
    ASSERT_TRUE(ds::CheckDialogSet(set, n));
    ds::Dialog page;
    ASSERT_TRUE(ds::ReadDialog(set, 0, n, page));
    const ds::Control* text = OfKind(page, ds::ControlKind::kText);
    const ds::Control* edit = OfKind(page, ds::ControlKind::kEdit);
    const ds::Control* cancel = OfKind(page, ds::ControlKind::kButton, std::uint8_t(ds::ButtonAction::kCancel));
    const ds::Control* ok = OfKind(page, ds::ControlKind::kButton, std::uint8_t(ds::ButtonAction::kNext));
    // OfKind returns null for a missing control. This fatal check leaves the test before the lines
    // below dereference one.
    ASSERT_TRUE(text && edit && cancel && ok);
    EXPECT_NE(text->texts[c.language].find(c.askWord), std::string_view::npos) << text->texts[c.language];
    EXPECT_EQ(cancel->texts[c.language], c.cancel);
    // The source directory: shown and set, never made or questioned as a destination.
    EXPECT_EQ(edit->variableName(), "INST");
    EXPECT_EQ(edit->flags & (ds::kDestinationDirectory | ds::kExistingDirectory), 0);
  }
}

TEST(PromptSet, TheScriptChoosesThePromptItem) {
  const std::string block =
      "dialogs disks\n  page ask \"Disk\" size 200,60\n    text 10 at 5,5 size 190,20 \"Disk %DISK_NUMBER%\"\n"
      "    edit 11 at 5,28 size 190,12 variable=INST\n    button 1 at 40,44 size 50,14 \"OK\" next\n  end\nend\n";
  // Compiles a script and keeps only the bytes of its prompt item, so whole items can be compared:
  // the built-in one, an empty one, or the author's.
  const auto itemOf = [](const std::string& text) { return ParseProgramText("t.vsk", text, test::WholeLanguage()).promptDialog; };
  EXPECT_EQ(itemOf("exit\n"), BuiltInPromptSet({{""}}, 1252));
  EXPECT_TRUE(itemOf("prompt-dialog none\nexit\n").empty());
  const std::vector<std::uint8_t> author = itemOf(block + "prompt-dialog \"disks\"\nexit\n");
  ds::Dialog page;
  ASSERT_TRUE(ds::ReadDialog(author, 0, 1, page));
  EXPECT_EQ(page.titles[0], "Disk");
  // After the directive too: the block may follow it, as in a dump.
  EXPECT_EQ(itemOf("prompt-dialog \"disks\"\n" + block + "exit\n"), author);
  // Only the presence of an error is checked here, not its wording: a missing file and a number in
  // place of a name must both be refused.
  EXPECT_NE(test::CompileErrorOf("prompt-dialog \"no-such.dlg\"\nexit\n"), "");
  EXPECT_NE(test::CompileErrorOf("prompt-dialog 5\nexit\n"), "");
}

TEST(PromptSet, PagesAreStoredBeforeTheFilesUnlessAskedOtherwise) {
  // Of this process: other checkouts may run the same test at the same time.
  const fs::path dir = fs::temp_directory_path() / ("vask-prompt-set-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The unnamed stream is destroyed at the end of the statement. That flushes and closes the file
  // before ParseProgram reads it.
  std::ofstream(dir / "f.txt") << std::string(5000, 'f');
  std::ofstream(dir / "s.vsk") << "install \"f.txt\" to \"x\"\n"
                                  "dialogs pages\n  page p \"P\" size 100,40\n"
                                  "    button 1 at 5,5 size 40,14 \"OK\" next\n  end\nend\ndialog pages\n";
  Program program = ParseProgram((dir / "s.vsk").string(), {});
  // The install line comes before the dialog block, so payload 0 is f.txt and payload 1 is the
  // page set. The facts are indexed in the same order below, whichever of the two is stored first.
  ASSERT_EQ(program.payloads.size(), 2u);
  for (const bool last : {false, true}) {
    SCOPED_TRACE(last);
    format::ArchiveBuilder archive;
    PackOptions options;
    options.pagesLast = last;
    const auto facts = PackPayload(program, archive, 9, 2, nullptr, options);
    const PayloadFacts& file = facts[0];
    const PayloadFacts& set = facts[1];
    // Whichever payload goes first starts at 0 and the other starts where it ends. With last=false
    // the set is at 0 and the file starts at set.end; with last=true the file is at 0 and the set
    // starts at file.end.
    EXPECT_EQ(last ? file.start : set.start, 0u);
    EXPECT_EQ(last ? set.start : file.start, last ? file.end : set.end);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vask::tools
