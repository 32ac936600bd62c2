// What the setup program tells its caller about a run: the run log of /LOG=file and the facts
// behind the JSON result of /RESULT=file. Portable: the files are read and written in
// report_files.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vask/format/result_json.h"

namespace vask::host {

struct RunReport {
  std::string commandLine;
  std::string outcome;  // format::result::kSuccess, kCancelled or kFailed
  int exitCode = 0;
  bool restartNeeded = false;  // the exit code is 3010: the run is done once the machine restarts
  std::vector<std::string> queuedForRestart;
  std::string reason;      // why it failed or was cancelled
  std::string logFile;     // the run log's full path ("" without /LOG=)
  std::string installLog;  // the delivered installation log ("" when none)
  std::string records;     // this run's records of the installation log, as they stand there
};

// The outcome word of an exit code: 0 and 3010 success, 1602 cancelled, anything else failed.
std::string_view OutcomeOf(int exitCode);

// The run log's text: one "Name: value" line per fact (a line per file queued for restart), then
// the run's records of the installation log unchanged. CR LF line ends.
std::string RunLogText(const RunReport& report);

// The result file's facts.
format::result::RunResult ResultOf(const RunReport& report);

// This run's records in the installation log `log`: the range the side file ties to the run when
// it gives one that lies inside the log, else the last section (from the last Start record at a
// line's start to the end), else nothing.
struct LogRange {
  std::uint64_t offset = 0, length = 0;
};
std::string RunRecords(std::string_view log, std::optional<LogRange> tie);

// What the side file says of this run, when its last section began at `runStart` or later (100 ns
// since 1601, the journal's clock): the files queued for restart and the tie into the log.
struct JournalFacts {
  bool thisRun = false;
  std::vector<std::string> queuedForRestart;
  std::optional<LogRange> tie;
};
JournalFacts JournalFactsOf(std::span<const std::uint8_t> journal, std::uint64_t runStart);

}  // namespace vask::host
