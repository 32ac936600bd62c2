// Handlers: Editing the registry.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::EditRegistry>(Step& step);

}  // namespace vask::engine
