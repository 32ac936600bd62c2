// The end of a run, decided without the operating system: the status file's name, variables and
// text, and what the variable RESTART asks of the host. completion.cpp carries the decisions out.
// Portable: no OS calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/variable_table.h"
#include "vask/format/dos_time.h"
#include "vask/format/host_params.h"

namespace vask::engine {

// ---- the status file ------------------------------------------------------------------------

inline constexpr char kStatusSuccess[] = "Success";
inline constexpr char kStatusFailed[] = "Failed";
// Variable 7 of the write at start-up, which a run that never ends leaves behind.
inline constexpr char kStatusAbnormalEnd[] = "Installation terminated abnormally.";
// Variable 7 when the user left in the language dialog: no message of a language exists yet.
inline constexpr char kStatusLeftBeforeLanguage[] = "The installation was cancelled before a language was chosen.";
// Variable 7 of a failure that has no message table and gave no reason.
inline constexpr char kStatusNotCompleted[] = "The installation was not completed.";

// What one status write knows about the run.
struct StatusFacts {
  bool abnormal = false;   // the write at start-up
  bool succeeded = false;  // the run's outcome is success (only at shutdown)
  std::string_view lastError{};
  bool messagesLoaded = false;
  std::string_view notCompleted{};  // messages 1, 2 and 7 of the selected language
  std::string_view writeFailed{};
  std::string_view readFailed{};
  std::uint8_t ioError = 0;
  bool userLeft = false;
  vask::format::CivilTime now{};
};

// The header's strings that feed the text: manufacturer, product, version, serial and the template.
struct StatusStrings {
  std::string_view manufacturer, product, version, serial, templateText;
};

// "MM/DD/YY H:MM:SS": month, day and year modulo 100 with two digits, the hour without a leading zero.
std::string StatusDateText(const vask::format::CivilTime& t);

// Variable 6 and variable 7 of a write. A successful run clears 7 (it names a failure's reason).
struct StatusOutcome {
  const char* result;
  std::string reason;
};
StatusOutcome DecideStatusOutcome(const StatusFacts& facts);

// A status file stays in the Windows directory: the name must be a plain file name there (no
// drive, no directory, no stream, no device such as CON or LPT1).
bool StatusFileNameAllowed(std::string_view name);
// The directory, a backslash unless it ends with one, the name; nothing when the directory is
// empty or the path would not fit in 255 characters (a cut path names another file).
std::optional<std::string> FileInDirectory(std::string_view directory, std::string_view name);
// FileInDirectory for an allowed status file name.
std::optional<std::string> StatusFilePath(std::string_view windowsDirectory, std::string_view name);

// Sets variables 1 to 7 (1 to 4 are the header's strings expanded, in that order) and expands the
// template into `buffer` (`size` bytes with the NUL); returns the text's length.
std::size_t ComposeStatusText(VariableTable& table, const StatusStrings& strings, const StatusFacts& facts,
                              char* buffer, std::size_t size);

// ---- the restart ----------------------------------------------------------------------------

// The host's buffers for restartProgram and restartArguments hold this many bytes with the NUL
// (vask/format/host_params.h); the engine writes nothing that would not fit.
inline constexpr std::size_t kRestartProgramCapacity = vask::format::kRestartProgramBytes;
inline constexpr std::size_t kRestartArgumentsCapacity = vask::format::kRestartArgumentsBytes;

// The restart program for platforms that are neither the Windows 95 family nor Windows NT, as it is
// named in the Windows directory.
inline constexpr char kOtherPlatformRestartName[] = "_MSRSTRT.EXE";

struct RestartFacts {
  std::string_view restart{};  // the value of RESTART
  bool restartProgramMark = false;   // a file in use was queued for the restart batch file
  bool windowsNT = false;
  bool replaceAtRestart = false;     // options bit 13, as the engine's copy holds it
  std::string_view ntRestartProgram{};  // the NT restart program's file (short form), "" when none was written
  std::optional<std::string_view> comspec{};  // the environment's COMSPEC, when it is set
  std::string_view windowsDirectory{};
};

// What one answer to the question (or the decision without one) hands to the host.
struct RestartDecision {
  std::optional<std::uint32_t> outAction{};
  std::optional<std::string> restartProgram{};
  std::optional<std::string> restartArguments{};
  bool keepNtRestartProgram = false;  // restartProgram is the NT restart program: its file stays
  bool clearMark = false;
  friend bool operator==(const RestartDecision&, const RestartDecision&) = default;
};

struct RestartPlan {
  bool clearReplaceAtRestart = false;  // RESTART begins with 'I': no restart program is installed
  bool ask = false;                    // message 23 with title 18; otherwise `ok` applies at once
  RestartDecision ok;
  RestartDecision cancel;
};

// Decides from RESTART (its first character, upper case: 'S' the computer, 'W' Windows, 'E' a
// command, 'I' nothing and no restart program). A command or program that does not fit the host's
// buffers is not handed over.
RestartPlan PlanRestart(const RestartFacts& facts);

}  // namespace vask::engine
