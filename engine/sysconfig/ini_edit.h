// The work of one Edit INI instruction: the file's path, the walk over the entries, the profile
// calls and the log records.
#pragma once

#include <cstddef>

#include "vask/format/instruction_view.h"

namespace vask::engine {

// Runs the edit of `running` (file, section, entries) with `work` (the work buffer, `workSize`
// bytes) for the entries. The file is in %WIN% unless its name starts with '%'. Empty entries
// delete the section. True when everything was written; false when a write or the section's
// deletion failed, or when the path, the section or the entries did not fit their buffers once
// expanded: a cut path or section would name another file or section, so nothing is written
// then, and of cut entries only the lines before the cut one are written.
bool EditIni(const vask::format::InstructionView& running, char* work, std::size_t workSize);

}  // namespace vask::engine
