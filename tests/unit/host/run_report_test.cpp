// The setup program's report: the run log's text, the result's facts, this run's records.
#include <gtest/gtest.h>

#include "run_report.h"
#include "vask/format/undo_journal.h"

namespace vask::host {
namespace {

namespace uj = format::undo_journal;

// 3010 is Windows' code for success with a restart pending, so it counts as success. 1602 is a
// cancel by the user, and the other codes here are failures.
TEST(RunReport, OutcomesOfExitCodes) {
  for (const auto& [code, outcome] : {std::pair{0, "success"}, {3010, "success"}, {1602, "cancelled"},
                                      {1603, "failed"}, {1639, "failed"}})
    EXPECT_EQ(OutcomeOf(code), outcome) << code;
}

TEST(RunReport, RunLogText) {
  RunReport r;
  r.commandLine = "setup.exe /S /LOG=x";
  r.outcome = "success";
  r.exitCode = 3010;
  r.restartNeeded = true;
  r.queuedForRestart = {"C:\\A\\x.dll", "C:\\A\\y.dll"};
  // The log text turns the CR and the LF into a space each, giving "two  lines", so a reason
  // cannot break the one-line-per-fact form. The result object further down keeps the reason
  // unchanged.
  r.reason = "two\r\nlines";
  r.installLog = "C:\\A\\INSTALL.LOG";
  r.records = "***  Installation Started 01/02/27 4:10  ***\r\n";
  EXPECT_EQ(RunLogText(r),
            "Command line: setup.exe /S /LOG=x\r\nOutcome: success\r\nExit code: 3010\r\nRestart needed: yes\r\n"
            "Queued for restart: C:\\A\\x.dll\r\nQueued for restart: C:\\A\\y.dll\r\nReason: two  lines\r\n"
            "Installation log: C:\\A\\INSTALL.LOG\r\n\r\n***  Installation Started 01/02/27 4:10  ***\r\n");
  r.queuedForRestart.clear();
  // An empty queue still gets its line, with "none", rather than being left out.
  EXPECT_NE(RunLogText(r).find("Queued for restart: none\r\n"), std::string::npos);
  const format::result::RunResult j = ResultOf(r);
  EXPECT_EQ(j.error, r.reason);
  EXPECT_EQ(j.installLog, r.installLog);
  // The report carries no list of kept paths, so the optional stays unset.
  EXPECT_FALSE(j.kept.has_value());
}

// Without a range the last section of the log is taken; a range of offset and length that fits the
// log picks exactly those bytes. The range starting at `first.size()` with the whole log's length
// overruns the end by `first.size()` bytes, so the last section is used instead.
TEST(RunReport, ThisRunsRecords) {
  const std::string first = "***  Installation Started 01/01/27 9:00  ***\r\nFile Copy: C:\\A\\a\r\n";
  const std::string second = "***  Installation Started 01/02/27 9:00  ***\r\nFile Copy: C:\\A\\b\r\n";
  const std::string log = first + second;
  EXPECT_EQ(RunRecords(log, std::nullopt), second);
  EXPECT_EQ(RunRecords(log, LogRange{0, first.size()}), first);
  // A tie that lies outside the log is not believed; a Start text inside a line is no section.
  EXPECT_EQ(RunRecords(log, LogRange{first.size(), log.size()}), second);
  EXPECT_EQ(RunRecords("x***  Installation Started 1  ***\r\n", std::nullopt), "");
  EXPECT_EQ(RunRecords("", std::nullopt), "");
}

// Two runs started at 100 and 200. For a run begun at 150 the last section is its own, and just
// that section's queue and tie are reported: old.dll, queued by the earlier run, must not appear.
// For a run begun at 300 the same section is too old.
TEST(RunReport, JournalFacts) {
  std::vector<std::uint8_t> bytes;
  uj::AppendJournalEntry(bytes, uj::RunStart{100, "C:\\setup.exe", "Old"});
  uj::AppendJournalEntry(bytes, uj::RestartQueued{"C:\\A\\~1.TMP", "C:\\A\\old.dll", uj::RestartMethod::MoveFileDelayed});
  uj::AppendJournalEntry(bytes, uj::LogTie{0, 10, {}});
  uj::AppendJournalEntry(bytes, uj::RunStart{200, "C:\\setup.exe", "New"});
  uj::AppendJournalEntry(bytes, uj::RestartQueued{"C:\\A\\~2.TMP", "C:\\A\\new.dll", uj::RestartMethod::MoveFileDelayed});
  uj::AppendJournalEntry(bytes, uj::LogTie{10, 20, {}});
  JournalFacts f = JournalFactsOf(bytes, 150);
  EXPECT_TRUE(f.thisRun);
  EXPECT_EQ(f.queuedForRestart, std::vector<std::string>{"C:\\A\\new.dll"});
  ASSERT_TRUE(f.tie.has_value());
  EXPECT_EQ(f.tie->offset, 10u);
  EXPECT_EQ(f.tie->length, 20u);
  // A last section older than the run is another run's; a damaged file tells nothing.
  EXPECT_FALSE(JournalFactsOf(bytes, 300).thisRun);
  // One flipped bit near the end makes the journal damaged, and then even its sound first entries
  // are not used.
  bytes[bytes.size() - 30] ^= 1;
  EXPECT_FALSE(JournalFactsOf(bytes, 150).thisRun);
}

}  // namespace
}  // namespace vask::host
