// Handler: Play Media.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::PlayMedia>(Step& step);

}  // namespace vask::engine
