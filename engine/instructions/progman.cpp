// Program Manager groups and items, over DDE. None of these instructions fails the run: without
// Program Manager the commands are dropped (and still logged, so that the uninstaller sees what
// the script asked for).
#include "instructions/progman.h"

#include <string>

#include "core/engine.h"
#include "log/install_log.h"
#include "sysconfig/progman.h"
#include "sysconfig/progman_rules.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {

using vask::format::Op;
namespace pmc = vask::format::layout::program_manager_command;

// Instruction: Open Program Manager (15)
// Fields:  none
// Strings: none
// Does:    opens the conversation with Program Manager (none when it does not answer); with the
//          host's progman-topmost option the main window stays on top until Close. Nothing in a
//          test run.
template <>
StepResult Execute<Op::OpenProgramManager>(Step&) {
  if (g_engine.host.runMode != RunMode::Test) OpenProgman();
  return StepResult::Continue;
}

// Instruction: Program Manager Command (4)
// Fields:  flags: group-suffix (append the closing part of a group command), common-group (its
//          second argument on the NT family: 1, else 0)
// Strings: command (per language)
// Does:    expands the command, appends the platform's suffix (")]" on the 95 family, ",0)]" or
//          ",1)]" elsewhere), sends it as an execute (1 s, the answer ignored) and logs it (Icon
//          Group or Icon Name/Cmd). A value that would change the command's structure (outside
//          quotes any of [ ] ( ) , ", inside quotes a ") makes it neither sent nor logged.
//          Nothing in a test run.
template <>
StepResult Execute<Op::ProgramManagerCommand>(Step& step) {
  if (g_engine.host.runMode == RunMode::Test) return StepResult::Continue;
  char expanded[pmc::kCommandLimit];
  if (!ExpandProgmanCommand(g_engine.variables, step.insn.String("command"), expanded, sizeof expanded))
    return StepResult::Continue;
  const std::string command = ProgmanCommandText(expanded, static_cast<std::uint8_t>(step.insn.get(pmc::kFlags)),
                                                 g_engine.host.platform.windows95Family);
  SendProgmanCommand(command.c_str());
  LogProgmanCommand(command.c_str());
  return StepResult::Continue;
}

// Instruction: Close Program Manager (16)
// Fields:  none
// Strings: none
// Does:    ends the conversation; commands after it go nowhere until the next Open. The main
//          window gets its z-order back. Nothing in a test run.
template <>
StepResult Execute<Op::CloseProgramManager>(Step&) {
  if (g_engine.host.runMode != RunMode::Test) CloseProgman();
  return StepResult::Continue;
}

}  // namespace vask::engine
