// The setup program's own switches, taken out of the command line before the rest goes to the engine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vask::host {

struct SetupSwitches {
  bool silent = false;      // /S or /SILENT: unattended run
  bool noRestart = false;   // /NORESTART: never restart; exit code 3010 when a restart is needed
  std::string engineLine;   // everything else, for the engine (/T, /M, /M=file, /X dir, /Z dir)
  // /D=dir: the installation's destination (the script's `destination` variable), as given.
  // Unquoted it runs to the end of the line, blanks included, so it stands last; quoted
  // (/D="C:\Program Files\App") it may stand anywhere.
  std::optional<std::string> destination;
  // /LOG=file: the run log; /RESULT=file: the JSON result. A value with blanks is quoted.
  std::optional<std::string> logFile;
  std::optional<std::string> resultFile;
};

// `arguments` is the command line without the program name. Switches are whole blank-separated
// words, matched without case; quoted text is never a switch, but the value of /D=, /LOG= and
// /RESULT= may be quoted, /LOG="C:\my logs\setup.txt", and so may one of these whole, as
// programs that quote every argument with blanks pass it: "/LOG=C:\my logs\setup.txt".
SetupSwitches ParseSetupSwitches(std::string_view arguments);

// A directory the destination may be: a full path (a drive letter, a colon and a backslash, or
// \\server\share), no character Windows refuses in a name (control characters, < > " | ? *, a
// colon past the drive), at most 255 characters. `/` counts as `\`.
bool IsFullDirectory(std::string_view dir);
// The directory as the script gets it: `/` made `\`, trailing backslashes dropped but a drive's.
std::string NormalDirectory(std::string_view dir);

// The arguments part of a full command line (GetCommandLineA): the program name skipped, quoted
// or not, and the blanks after it.
std::string_view ArgumentsOf(std::string_view commandLine);

}  // namespace vask::host
