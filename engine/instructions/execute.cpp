// Running programs.
#include "instructions/execute.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "files/paths.h"
#include "files/system_library.h"
#include "ui/dialog_helpers.h"
#include "variables/variables.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {

using vask::format::Op;
namespace ex = vask::format::layout::execute_program;

namespace {

int ShowMode(std::uint32_t flags) {
  if (flags & ex::kMaximized) return SW_SHOWMAXIMIZED;
  if (flags & ex::kMinimized) return SW_SHOWMINIMIZED;
  return SW_SHOWNORMAL;
}

// Waits for the started program while the engine's windows and the DDE service stay served.
void WaitFor(HANDLE process) {
  do {
    PumpMessages();
  } while (WaitForSingleObject(process, 100) == WAIT_TIMEOUT);
}

// A program named without a directory runs from the system directory, the Windows directory or
// PATH by its full path, never from the installer's directory or the current directory, where
// anyone may have left a program of that name (a download folder). In the empty-program form
// ("NOTEPAD.EXE README.TXT" given as the parameters) the program is the first word, and the rest
// becomes the parameters once it is resolved. Returns false when the program is bare and found
// nowhere; true, with `program` as written, when it names a directory.
bool ResolveBareProgram(char* program, std::size_t programSize, char* parameters, std::size_t parametersSize,
                        bool fromParameters) {
  std::string name = program, rest;
  const std::size_t blank = fromParameters ? name.find(' ') : std::string::npos;
  if (blank != std::string::npos) {
    const std::size_t start = name.find_first_not_of(' ', blank);
    if (start != std::string::npos) rest = name.substr(start);
    name.resize(blank);
  }
  if (!IsBareName(name.c_str())) return true;
  const std::string found = FindOnSystemPath(name.c_str(), ".exe");
  if (found.empty() || found.size() >= programSize) return false;
  CopyCut(program, programSize, found.c_str());
  if (!rest.empty()) CopyCut(parameters, parametersSize, rest.c_str());
  return true;
}

}  // namespace

// Instruction: Execute Program (7)
// Fields:  flags: maximized, wait, minimized
// Strings: program, parameters, directory
// Does:    starts the program or opens the document through the shell (an empty program: the
//          parameters are what is run), from the working directory, which stays the engine's
//          current directory; with wait the installer stays responsive until the program ends.
//          A program named without a directory is found in the system directory, the Windows
//          directory or PATH and run by its full path (never from the installer's or the current
//          directory); found nowhere, it cannot be started.
//          A program that cannot be started reports message 5 and abandons, except in a test run.
template <>
StepResult Execute<Op::ExecuteProgram>(Step& step) {
  const std::uint32_t flags = step.insn.get(ex::kFlags);
  char program[ex::kPathLimit], parameters[ex::kPathLimit], directory[ex::kPathLimit] = {};
  Expand(program, step.insn.String("program"), sizeof program);
  Expand(parameters, step.insn.String("parameters"), sizeof parameters);
  const bool fromParameters = !program[0];
  if (fromParameters) {
    CopyCut(program, sizeof program, parameters);
    parameters[0] = 0;
  }
  if (step.insn.String("directory")[0]) {
    Expand(directory, step.insn.String("directory"), sizeof directory);
    ShortPath(directory);
  }
  if (program[0] && !ResolveBareProgram(program, sizeof program, parameters, sizeof parameters, fromParameters)) {
    ReportFailureText(FormatMessageText(Message(vask::format::MessageId::CannotRunProgram), program).c_str(),
                      "%.200s is found neither in the system directory, the Windows directory nor PATH", program);
    return g_engine.host.runMode == RunMode::Test ? StepResult::Continue : StepResult::Abandoned;
  }
  if (program[0] && std::strchr(program, '\\')) ShortPath(program);
  if (directory[0]) SetCurrentDirectoryA(directory);

  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // The engine reports a failure itself (message 5): the shell's own error box would come first and
  // would stop an unattended installation.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.hwnd = g_engine.host.mainWindow;
  info.lpFile = program;
  info.lpParameters = parameters[0] ? parameters : nullptr;
  info.lpDirectory = directory;
  info.nShow = ShowMode(flags);
  if (!ShellExecuteExA(&info)) {
    ReportFailureText(FormatMessageText(Message(vask::format::MessageId::CannotRunProgram), program).c_str());
    return g_engine.host.runMode == RunMode::Test ? StepResult::Continue : StepResult::Abandoned;
  }
  if (info.hProcess) {
    if (flags & ex::kWait) WaitFor(info.hProcess);
    CloseHandle(info.hProcess);
  }
  return StepResult::Continue;
}

}  // namespace vask::engine
