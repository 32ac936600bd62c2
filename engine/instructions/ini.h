// Handlers: Editing INI files.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::EditIni>(Step& step);

}  // namespace vask::engine
