// Billboard pictures over the host's background.
#include "instructions/billboard.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Display Billboard (6)
// Fields:  flags (erase, placement, transition, kind), x, y; per language: start, end, size
// Strings: none
// Does:    reads the selected language's picture from the archive and shows it, placed and faded in as the flags say.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::DisplayBillboard>(Step& step) { return NotBuilt(step); }

}  // namespace vask::engine
