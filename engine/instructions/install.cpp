// Installing files from the archive, the machine or an address.
#include "instructions/install.h"

#include "install/install_file.h"

namespace vask::engine {

using vask::format::Op;

namespace {

StepResult StepOf(InstallStep result) {
  return result == InstallStep::kAbandon ? StepResult::Abandoned : StepResult::Continue;
}

}  // namespace

// Instruction: Install File (0)
// Fields:  fileFlags, sourceFlags, dataStart, dataEnd, fileDate, fileTime, fileSize, version fields, checksum
// Strings: destination, description (per language), hook
// Does:    expands the stored item at DataBase + dataStart (or, with package items, in a data package) into a
//          temporary file beside the destination and puts it in place under the date, version and in-use rules,
//          with backups and shared counts; logs it and sets INSTALL_RESULT ("", E, D, V or I).
template <> StepResult Execute<Op::InstallFile>(Step& step) { return StepOf(RunInstallFile(step.insn)); }

// Instruction: Install File From Source (18)
// Fields:  as Install File
// Strings: destination, description (per language), hook, source
// Does:    copies a file of the machine, every file a wildcard pattern finds (with recursion, empty directories
//          reproduced) or a download named by source into the destination under the same rules.
template <> StepResult Execute<Op::InstallFileFromSource>(Step& step) { return StepOf(RunInstallFile(step.insn)); }

}  // namespace vask::engine
