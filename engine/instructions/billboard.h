// Handlers: Billboards.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::DisplayBillboard>(Step& step);

}  // namespace vask::engine
