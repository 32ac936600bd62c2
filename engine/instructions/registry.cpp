// Editing the registry.
#include "instructions/registry.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Edit Registry (10)
// Fields:  root (index, 0x80 delete), valueType
// Strings: key, data, valueName
// Does:    writes the value of the given type under root\\key, or deletes the key tree; logs the previous value.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::EditRegistry>(Step& step) { return NotBuilt(step); }

}  // namespace vask::engine
