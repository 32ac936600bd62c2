// Editing INI files.
#include "instructions/ini.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Edit INI (5)
// Fields:  none
// Strings: file, section, entries
// Does:    writes or deletes the key=value lines of entries in the section of the file (in %WIN% unless the name starts with %); empty entries delete the section.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::EditIni>(Step& step) { return NotBuilt(step); }

}  // namespace vask::engine
