// The work of one Edit Registry instruction: the value set (with its previous value for the log)
// or the key tree deleted.
#pragma once

#include <cstddef>

#include "vask/format/instruction_view.h"

namespace vask::engine {

// Runs the edit of `running` (root and delete bit, value type; key, data, value name) with `work`
// (the work buffer, `workSize` bytes) for the data. False when a value could not be written:
// message 44 has been reported, no record written, and the run is to be abandoned. A key path,
// value name or data that do not fit their buffers once expanded are not written (a cut key or
// name would be another one): the set form fails as above, the delete form deletes nothing.
bool EditRegistry(const vask::format::InstructionView& running, char* work, std::size_t workSize);

}  // namespace vask::engine
