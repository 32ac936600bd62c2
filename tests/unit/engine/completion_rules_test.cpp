#include "lifecycle/completion_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/variable_table.h"
#include "variables/expand.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

constexpr const char* kComspec = "C:\\WINDOWS\\COMMAND.COM";
constexpr const char* kNtProgram = "C:\\TEMP\\NP_1A2B.EXE";

// Makes a missing string visibly different from an empty one in failure messages.
std::string Text(const std::optional<std::string>& s) { return s ? *s : "(none)"; }

TEST(CompletionRules, RestartDecision) {
  // This comes to 3 + 300 + 8 = 311 characters, and PlanRestart then behaves as if COMSPEC were
  // not set.
  const std::string comspecTooLong = "C:\\" + std::string(300, 'x') + "\\CMD.EXE";
  const std::string longCommand(254, 'c');
  const std::string longValue = "E " + longCommand;
  // Members a row doesn't name keep their defaults, so {} stands for a decision that does nothing,
  // and each row shows just the facts that matter to it.
  struct Case {
    const char* what;
    RestartFacts facts;
    bool ask;
    RestartDecision ok;      // also what applies without a question
    // Declining does nothing, except that with a queued file it asks for the mark to be cleared.
    RestartDecision cancel;
    bool clearReplaceAtRestart = false;
  } cases[] = {
      {"empty: nothing", {.restart = ""}, false, {}, {}},
      {"W asks; OK restarts Windows", {.restart = "W"}, true, {.outAction = fmt::kActionRestartWindows}, {}},
      {"S asks; OK restarts the computer", {.restart = "S"}, true, {.outAction = fmt::kActionRestartComputer}, {}},
      {"only the first character counts", {.restart = "Soon"}, true, {.outAction = fmt::kActionRestartComputer}, {}},
      {"lower case is not a request", {.restart = "w"}, false, {}, {}},
      {"anything else: nothing", {.restart = "yes"}, false, {}, {}},
      {"S on NT with replacement at restart: the NT restart program",
       {.restart = "S", .windowsNT = true, .replaceAtRestart = true, .ntRestartProgram = kNtProgram}, true,
       {.restartProgram = kNtProgram, .keepNtRestartProgram = true}, {}},
      {"S on NT whose restart program was never written: the computer restarts",
       {.restart = "S", .windowsNT = true, .replaceAtRestart = true}, true,
       {.outAction = fmt::kActionRestartComputer}, {}},
      {"S on NT without replacement at restart",
       {.restart = "S", .windowsNT = true, .ntRestartProgram = kNtProgram}, true,
       {.outAction = fmt::kActionRestartComputer}, {}},
      {"S on the 95 family with replacement at restart",
       {.restart = "S", .replaceAtRestart = true, .ntRestartProgram = kNtProgram}, true,
       {.outAction = fmt::kActionRestartComputer}, {}},
      {"W on NT is never the NT restart program",
       {.restart = "W", .windowsNT = true, .replaceAtRestart = true, .ntRestartProgram = kNtProgram}, true,
       {.outAction = fmt::kActionRestartWindows}, {}},
      {"E: the command through COMSPEC, no question",
       {.restart = "E  NOTEPAD README.TXT", .comspec = kComspec}, false,
       {.restartProgram = kComspec, .restartArguments = "/C NOTEPAD README.TXT"}, {}},
      {"E without COMSPEC: the arguments alone", {.restart = "E\tNOTEPAD"}, false,
       {.restartArguments = "/C NOTEPAD"}, {}},
      {"E with a COMSPEC too long for the host: taken as missing",
       {.restart = "E X", .comspec = comspecTooLong}, false, {.restartArguments = "/C X"}, {}},
      {"E with the longest value fits", {.restart = longValue}, false,
       {.restartArguments = "/C " + longCommand}, {}},
      {"E with nothing to run", {.restart = "E   ", .comspec = kComspec}, false, {}, {}},
      {"I: nothing, and no restart program", {.restart = "I", .restartProgramMark = true, .replaceAtRestart = true},
       false, {}, {}, true},
      {"a queued file: the restart program for other platforms",
       {.restart = "", .restartProgramMark = true, .comspec = kComspec, .windowsDirectory = "C:\\WINDOWS"}, true,
       {.restartProgram = kComspec, .restartArguments = "/C C:\\WINDOWS\\_MSRSTRT.EXE"}, {.clearMark = true}},
      {"a queued file and E: the command follows the program",
       {.restart = "ENOTEPAD A", .restartProgramMark = true, .windowsDirectory = "C:\\WIN\\"}, true,
       {.restartArguments = "/C C:\\WIN\\_MSRSTRT.EXE NOTEPAD A"}, {.clearMark = true}},
      {"a queued file decides instead of W",
       {.restart = "W", .restartProgramMark = true, .windowsDirectory = "C:\\WINDOWS"}, true,
       {.restartArguments = "/C C:\\WINDOWS\\_MSRSTRT.EXE"}, {.clearMark = true}},
  };
  for (const Case& c : cases) {
    const RestartPlan plan = PlanRestart(c.facts);
    EXPECT_EQ(plan.ask, c.ask) << c.what;
    EXPECT_EQ(plan.clearReplaceAtRestart, c.clearReplaceAtRestart) << c.what;
    EXPECT_EQ(plan.ok, c.ok) << c.what << ": program " << Text(plan.ok.restartProgram) << ", arguments "
                             << Text(plan.ok.restartArguments);
    EXPECT_EQ(plan.cancel, c.cancel) << c.what;
  }
}

TEST(CompletionRules, StatusOutcome) {
  // Left as it is, this describes an unfinished run with messages loaded and no known cause, which
  // yields "message 1".
  const StatusFacts base{.messagesLoaded = true,
                         .notCompleted = "message 1",
                         .writeFailed = "message 2",
                         .readFailed = "message 7"};
  struct Case {
    const char* what;
    StatusFacts facts;
    const char* result;
    const char* reason;
  } cases[] = {
      {"success clears the reason", {base}, "Success", ""},
      {"start-up", {base}, "Failed", kStatusAbnormalEnd},
      {"the last error", {base}, "Failed", "Why it stopped"},
      {"abandoned, no error text, no I/O error", {base}, "Failed", "message 1"},
      {"write failure", {base}, "Failed", "message 2"},
      {"read failure", {base}, "Failed", "message 7"},
      {"left in the language dialog", {base}, "Failed", kStatusLeftBeforeLanguage},
      {"no messages and no reason", {base}, "Failed", kStatusNotCompleted},
  };
  // The rows are adjusted by index, so inserting or moving one means renumbering these lines.
  cases[0].facts.succeeded = true;
  cases[1].facts.abnormal = true;
  // A start-up write wins even over an existing error text; after it come the last error, then the
  // I/O error, then the general message.
  cases[1].facts.lastError = "ignored at start-up";
  cases[2].facts.lastError = "Why it stopped";
  cases[4].facts.ioError = fmt::kIoWriteFailed;
  cases[5].facts.ioError = fmt::kIoReadFailed;
  // The base texts are still filled in here, but with messagesLoaded false they must not be used,
  // and the built-in constants take their place.
  cases[6].facts.messagesLoaded = false;
  cases[6].facts.userLeft = true;
  cases[7].facts.messagesLoaded = false;
  for (const Case& c : cases) {
    const StatusOutcome out = DecideStatusOutcome(c.facts);
    EXPECT_STREQ(out.result, c.result) << c.what;
    EXPECT_EQ(out.reason, c.reason) << c.what;
  }
}

// The pattern's %1% to %4% are the given strings, %5% the time, %6% the result and %7% the reason.
// The strings are expanded too: "S-%1%" becomes "S-Acme English" by way of the first string and
// %LANG%.
TEST(CompletionRules, StatusText) {
  VariableTable table;
  ASSERT_TRUE(table.Allocate());
  // Without the percent slot, "%%" in the pattern would not come out as a single percent sign.
  ASSERT_TRUE(FillPercentSlot(table));
  SetVariable(table, "LANG", "English");
  const StatusStrings strings{"Acme %LANG%", "Widget", "2.1", "S-%1%", "%1%|%2%|%3%|%4%|%5%|%6%|%7%|100%%\r\n"};
  // The expected time shows the format: month and day have two digits, the year is cut to two, and
  // the hour is not padded, giving "03/07/24 9:05:08".
  StatusFacts facts{.now = {2024, 3, 7, 9, 5, 8}};
  facts.abnormal = true;
  char text[256];
  const std::size_t n = ComposeStatusText(table, strings, facts, text, sizeof text);
  EXPECT_EQ(std::string(text, n),
            "Acme English|Widget|2.1|S-Acme English|03/07/24 9:05:08|Failed|Installation terminated abnormally."
            "|100%\r\n");
  // The final write of a successful run: the reason of the start-up write is gone.
  facts.abnormal = false;
  facts.succeeded = true;
  facts.now = {2099, 12, 31, 23, 59, 59};
  EXPECT_EQ(std::string(text, ComposeStatusText(table, strings, facts, text, sizeof text)),
            "Acme English|Widget|2.1|S-Acme English|12/31/99 23:59:59|Success||100%\r\n");
  // A text longer than the buffer is cut to it.
  EXPECT_EQ(ComposeStatusText(table, strings, facts, text, 10), 9u);
  table.Free();
}

// The name must be a plain file name: separators, colons, control characters and ".." are refused,
// and so are device names in any case, also with an extension or a blank before it. The whole base
// name has to match a device, so COM10 and CONSOLE.STS pass. A directory that already ends in a
// backslash gets no second one.
TEST(CompletionRules, StatusFileStaysInTheWindowsDirectory) {
  const std::string longName(245, 'n');
  struct Case {
    const char* directory;
    std::string name;
    const char* path;  // null: not written
  } cases[] = {
      {"C:\\WINDOWS", "ACME.STS", "C:\\WINDOWS\\ACME.STS"},
      {"C:\\", "acme status.txt", "C:\\acme status.txt"},
      {"C:\\WINDOWS", "..\\boot.ini", nullptr},
      {"C:\\WINDOWS", "sub\\a.sts", nullptr},
      {"C:\\WINDOWS", "sub/a.sts", nullptr},
      {"C:\\WINDOWS", "C:a.sts", nullptr},
      {"C:\\WINDOWS", "a.sts:stream", nullptr},
      {"C:\\WINDOWS", "..", nullptr},
      {"C:\\WINDOWS", "CON", nullptr},
      {"C:\\WINDOWS", "lpt1.txt", nullptr},
      {"C:\\WINDOWS", "Com9", nullptr},
      {"C:\\WINDOWS", "nul .sts", nullptr},
      {"C:\\WINDOWS", "COM10", "C:\\WINDOWS\\COM10"},
      {"C:\\WINDOWS", "CONSOLE.STS", "C:\\WINDOWS\\CONSOLE.STS"},
      {"C:\\WINDOWS", std::string("a\nb"), nullptr},
      {"C:\\WINDOWS", "", nullptr},
      {"", "ACME.STS", nullptr},
      {"C:\\WINDOWS", longName, nullptr},  // 256 characters with the directory: it would be cut
  };
  for (const Case& c : cases) {
    const std::optional<std::string> path = StatusFilePath(c.directory, c.name);
    if (c.path)
      EXPECT_EQ(Text(path), c.path) << c.name;
    else
      EXPECT_FALSE(path) << c.name << " gave " << *path;
  }
  // "C:\\WIN" has 6 characters, so 6 + 1 + 248 is exactly 255. One more is refused rather than
  // cut, because a cut path would name a different file.
  EXPECT_EQ(Text(FileInDirectory("C:\\WIN", std::string(248, 'a'))).size(), 255u);
  EXPECT_FALSE(FileInDirectory("C:\\WIN", std::string(249, 'a')));
}

}  // namespace
}  // namespace vask::engine
