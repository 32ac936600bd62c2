// Installing files from the archive, the machine or an address.
#include "instructions/install.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Install File (0)
// Fields:  fileFlags, sourceFlags, dataStart, dataEnd, fileDate, fileTime, fileSize, version fields, checksum
// Strings: destination, description (per language), hook
// Does:    expands the stored item at DataBase + dataStart into the destination under the date, version and in-use rules, logs it and sets INSTALL_RESULT.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::InstallFile>(Step& step) { return NotBuilt(step); }

// Instruction: Install File From Source (18)
// Fields:  as Install File
// Strings: destination, description (per language), hook, source
// Does:    copies a file, a wildcard pattern or a download named by source into the destination under the same rules.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::InstallFileFromSource>(Step& step) { return NotBuilt(step); }

}  // namespace vask::engine
