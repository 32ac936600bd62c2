// The uninstaller's command line: /S (silent: no question, no window), /NORESTART (never offer to
// restart), /KEY=key (the entry under ...\Uninstall), /LOG=file (its own log; the default lies in
// the temporary directory), /RESULT=file (the JSON result). Switches are case-blind; a value
// runs to the next blank, or is quoted ("/LOG=C:\My Logs\u.log" or /LOG="C:\My Logs\u.log").
// Portable.
#pragma once

#include <string>
#include <string_view>

namespace vask::undo {

struct Switches {
  bool silent = false, noRestart = false;
  std::string key, log, result;
  std::string error;  // not empty: the line could not be read (an unknown switch, a value missing)
};

// `line` without the program's own name.
Switches ReadSwitches(std::string_view line);

// The line after the program name of a full command line (quoted or not).
std::string_view ArgumentsOf(std::string_view commandLine);

}  // namespace vask::undo
