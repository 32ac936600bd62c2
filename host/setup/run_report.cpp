// The run log and the result's facts (portable).
#include "run_report.h"

#include <variant>

#include "vask/format/log_grammar.h"
#include "vask/format/undo_journal.h"

namespace vask::host {

namespace result = format::result;
namespace journal = format::undo_journal;

std::string_view OutcomeOf(int exitCode) {
  if (exitCode == 0 || exitCode == 3010) return result::kSuccess;
  if (exitCode == 1602) return result::kCancelled;
  return result::kFailed;
}

std::string RunLogText(const RunReport& r) {
  std::string s;
  const auto line = [&s](std::string_view name, std::string_view value) {
    s += name;
    s += ": ";
    // One fact, one line: a line break inside a value would read as another fact.
    for (char c : value) s += (c == '\r' || c == '\n') ? ' ' : c;
    s += "\r\n";
  };
  line("Command line", r.commandLine);
  line("Outcome", r.outcome);
  line("Exit code", std::to_string(r.exitCode));
  line("Restart needed", r.restartNeeded ? "yes" : "no");
  // An empty list still gets its line, so the name appears in every run log.
  if (r.queuedForRestart.empty()) line("Queued for restart", "none");
  for (const auto& q : r.queuedForRestart) line("Queued for restart", q);
  line("Reason", r.reason);
  line("Installation log", r.installLog);
  s += "\r\n";
  // Appended directly rather than through `line`, which would turn the records' own line breaks
  // into spaces.
  s += r.records;
  return s;
}

result::RunResult ResultOf(const RunReport& r) {
  result::RunResult out;
  out.outcome = r.outcome;
  out.exitCode = r.exitCode;
  out.restartNeeded = r.restartNeeded;
  out.queuedForRestart = r.queuedForRestart;
  // Both log fields carry paths; the text of the records does not go into the result.
  out.log = r.logFile;
  out.installLog = r.installLog;
  out.error = r.reason;
  return out;
}

std::string RunRecords(std::string_view log, std::optional<LogRange> tie) {
  // The offset is checked first so that the subtraction cannot wrap. With a 100-byte log, offset
  // 90 and length 20, 20 exceeds the 10 bytes left and the search below is used instead.
  if (tie && tie->offset <= log.size() && tie->length <= log.size() - tie->offset)
    return std::string(log.substr(tie->offset, tie->length));
  const std::string_view open = format::install_log::kStartedOpen;
  // Searches backwards from the end, so the first match that begins a line is the latest one.
  for (std::size_t from = std::string_view::npos;;) {
    const std::size_t at = log.rfind(open, from);
    if (at == std::string_view::npos) return {};
    if (at == 0 || log[at - 1] == '\n') return std::string(log.substr(at));
    // A match inside a line is passed over: one at 40 resumes the search at 39. Position 0 has
    // already returned, so this cannot wrap.
    from = at - 1;
  }
}

JournalFacts JournalFactsOf(std::span<const std::uint8_t> bytes, std::uint64_t runStart) {
  JournalFacts facts;
  const journal::Journal j = journal::ReadUndoJournal(bytes);
  // A damaged or empty journal yields the default facts: thisRun false, no files and no tie.
  if (j.ending == journal::JournalEnding::Damaged || j.sections.empty()) return facts;
  const journal::JournalSection& last = j.sections.back();
  // Sections are judged by the last one alone; if it began before this run, it belongs to an
  // earlier one.
  if (last.start.time < runStart) return facts;
  facts.thisRun = true;
  for (const journal::Entry& e : last.entries)
    if (const auto* q = std::get_if<journal::RestartQueued>(&e)) facts.queuedForRestart.push_back(q->target);
  // The range is passed on unchecked against the log; RunRecords does that.
  if (last.tie) facts.tie = LogRange{last.tie->offset, last.tie->length};
  return facts;
}

}  // namespace vask::host
