// Handlers: Program Manager groups and items.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::ProgramManagerCommand>(Step& step);
template <> StepResult Execute<vask::format::Op::OpenProgramManager>(Step& step);
template <> StepResult Execute<vask::format::Op::CloseProgramManager>(Step& step);

}  // namespace vask::engine
