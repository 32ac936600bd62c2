// The command-line switch: the first characters of the installer's arguments choose the run mode.
//
//   /T         Test: the script runs its dialogs and logic, instructions that change the system do not
//   /X dir     Extract the stored files into dir;  /Z dir  the same, for a calling program
//   /M=file    answer file for the built-in functions (run mode unchanged)
//   /M         AskDirectories: the user confirms each system directory
//   other      Install
// Portable: no OS calls.
#pragma once

#include <string>
#include <string_view>

#include "core/run_mode.h"

namespace vask::engine {

inline constexpr std::size_t kMaxSwitchText = 255;  // longest directory or file name kept

struct CommandLineSwitch {
  RunMode mode = RunMode::Install;
  std::string extractTarget;  // /X and /Z: the target directory
  std::string answerFile;     // /M=: full path of the answer file
};

// `hostDirectory` is the host program's directory (with or without its final backslash); it is
// where an answer file named without a backslash lives.
CommandLineSwitch ParseCommandLine(std::string_view commandLine, std::string_view hostDirectory);

// The directory part of a program path, without the final backslash ("C:\A\B.EXE" -> "C:\A").
std::string_view DirectoryOf(std::string_view path);

}  // namespace vask::engine
