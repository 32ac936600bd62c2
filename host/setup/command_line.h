// The setup program's own switches, taken out of the command line before the rest goes to the engine.
#pragma once

#include <string>
#include <string_view>

namespace vask::host {

struct SetupSwitches {
  bool silent = false;      // /S or /SILENT: unattended run
  bool noRestart = false;   // /NORESTART: never restart; exit code 3010 when a restart is needed
  std::string engineLine;   // everything else, for the engine (/T, /M, /M=file, /X dir, /Z dir)
};

// `arguments` is the command line without the program name. Switches are whole blank-separated
// words, matched without case; quoted text is never a switch.
SetupSwitches ParseSetupSwitches(std::string_view arguments);

// The arguments part of a full command line (GetCommandLineA): the program name skipped, quoted
// or not, and the blanks after it.
std::string_view ArgumentsOf(std::string_view commandLine);

}  // namespace vask::host
