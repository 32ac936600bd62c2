#include "lifecycle/completion_rules.h"

#include <array>
#include <cstdio>

#include "files/path_names.h"
#include "variables/expand.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

std::string JoinDirectory(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '\\') path += '\\';
  path += name;
  return path;
}

// Strictly less, to leave room for the NUL: 255 characters fit a capacity of 256, 256 do not.
bool Fits(std::string_view text, std::size_t capacity) { return text.size() < capacity; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The command interpreter and "/C command", as far as they fit the host's buffers.
void RunCommand(RestartDecision& d, const RestartFacts& f, const std::string& arguments) {
  // Arguments that do not fit leave the program unset too, so the interpreter is never handed over
  // without its command. If only the interpreter is missing or too long, the arguments still go
  // out alone.
  if (!Fits(arguments, kRestartArgumentsCapacity)) return;
  d.restartArguments = arguments;
  if (f.comspec && !f.comspec->empty() && Fits(*f.comspec, kRestartProgramCapacity))
    d.restartProgram = std::string(*f.comspec);
}

}  // namespace

std::string StatusDateText(const fmt::CivilTime& t) {
  char text[40];
  // 7 March 2024, 9:05:02 gives "03/07/24 9:05:02". The remainders also keep each number short
  // enough for the buffer.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %d:%02d:%02d", t.month % 100, t.day % 100, t.year % 100,
                t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

// The order of the tests is the priority: the start-up write wins over everything, then a recorded
// error, then the lack of messages, and only then the I/O code. Every code other than none or
// write failed is reported as a read failure.
StatusOutcome DecideStatusOutcome(const StatusFacts& f) {
  if (f.succeeded && !f.abnormal) return {kStatusSuccess, std::string()};
  StatusOutcome out{kStatusFailed, std::string()};
  if (f.abnormal)
    out.reason = kStatusAbnormalEnd;
  else if (!f.lastError.empty())
    out.reason = f.lastError;
  else if (!f.messagesLoaded)
    out.reason = f.userLeft ? kStatusLeftBeforeLanguage : kStatusNotCompleted;
  else if (f.ioError == fmt::kIoNone)
    out.reason = f.notCompleted;
  else if (f.ioError == fmt::kIoWriteFailed)
    out.reason = f.writeFailed;
  else
    out.reason = f.readFailed;
  return out;
}

bool StatusFileNameAllowed(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  return !IsDeviceName(name);
}

std::optional<std::string> FileInDirectory(std::string_view directory, std::string_view name) {
  if (directory.empty()) return std::nullopt;
  std::string path = JoinDirectory(directory, name);
  if (path.size() >= static_cast<std::size_t>(kVariableValueSlot)) return std::nullopt;
  return path;
}

std::optional<std::string> StatusFilePath(std::string_view windowsDirectory, std::string_view name) {
  if (!StatusFileNameAllowed(name)) return std::nullopt;
  return FileInDirectory(windowsDirectory, name);
}

std::size_t ComposeStatusText(VariableTable& table, const StatusStrings& s, const StatusFacts& facts, char* buffer,
                              std::size_t size) {
  const std::string_view fields[4] = {s.manufacturer, s.product, s.version, s.serial};
  static constexpr const char* kNames[7] = {"1", "2", "3", "4", "5", "6", "7"};
  // Each variable is set before the next string is expanded, so the product string can already
  // refer to the new variable 1. The copy supplies the terminating NUL that a string_view does not
  // promise.
  for (int i = 0; i < 4; ++i) {
    const std::string source(fields[i]);
    char value[kVariableValueSlot];
    ExpandVariables(table, value, source.c_str(), sizeof value);
    SetVariable(table, kNames[i], value);
  }
  SetVariable(table, kNames[4], StatusDateText(facts.now));
  const StatusOutcome outcome = DecideStatusOutcome(facts);
  SetVariable(table, kNames[5], outcome.result);
  // A successful run clears the reason the write at start-up left (see docs/language.md).
  SetVariable(table, kNames[6], outcome.reason);
  // All seven variables are set by now, as the template needs; with no buffer they are still
  // updated.
  if (size == 0) return 0;
  const std::string source(s.templateText);
  ExpandVariables(table, buffer, source.c_str(), size);
  std::size_t n = 0;
  while (n < size && buffer[n] != 0) ++n;
  return n;
}

RestartPlan PlanRestart(const RestartFacts& f) {
  RestartPlan plan;
  const char first = f.restart.empty() ? '\0' : f.restart.front();
  bool mark = f.restartProgramMark;
  bool replaceAtRestart = f.replaceAtRestart;
  // Tested before the mark, so 'I' cancels a queued restart program as well. The local copies
  // change with it because the facts are read-only.
  if (first == 'I') {
    plan.clearReplaceAtRestart = true;
    replaceAtRestart = false;
    mark = false;
  }
  // A mark outranks 'S', 'W' and 'E'. With C:\WINDOWS and RESTART "Esetup.bat", the arguments
  // become "/C C:\WINDOWS\_MSRSTRT.EXE setup.bat".
  if (mark) {
    // The restart program for other platforms, with the command of an 'E' value after it.
    plan.ask = true;
    std::string arguments = "/C " + JoinDirectory(f.windowsDirectory, kOtherPlatformRestartName);
    if (first == 'E') {
      arguments += ' ';
      arguments += f.restart.substr(1);
    }
    RunCommand(plan.ok, f, arguments);
    // With the mark gone, completion.cpp deletes the restart program's file instead of moving it
    // to the Windows directory.
    plan.cancel.clearMark = true;
    return plan;
  }
  switch (first) {
    case 'E': {
      // "E  setup.bat" becomes "/C setup.bat". No question is asked here, so the OK decision
      // applies directly.
      std::string_view command = f.restart.substr(1);
      while (!command.empty() && IsBlank(command.front())) command.remove_prefix(1);
      // An empty command runs nothing (a command interpreter with nothing to do).
      if (!command.empty()) RunCommand(plan.ok, f, "/C " + std::string(command));
      break;
    }
    case 'S':
    case 'W':
      plan.ask = true;
      // The NT program replaces the plain restart action only when all these conditions hold;
      // otherwise 'S' falls back to outAction. The Cancel decision stays empty for both letters,
      // so nothing is handed to the host.
      if (first == 'S' && f.windowsNT && replaceAtRestart && !f.ntRestartProgram.empty() &&
          Fits(f.ntRestartProgram, kRestartProgramCapacity)) {
        plan.ok.restartProgram = std::string(f.ntRestartProgram);
        plan.ok.keepNtRestartProgram = true;
      } else {
        plan.ok.outAction = first == 'W' ? fmt::kActionRestartWindows : fmt::kActionRestartComputer;
      }
      break;
    default:
      break;
  }
  return plan;
}

}  // namespace vask::engine
