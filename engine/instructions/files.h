// Handlers: Deleting, creating, naming and renaming files and directories.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::DeleteFile>(Step& step);
template <> StepResult Execute<vask::format::Op::CreateDirectory>(Step& step);
template <> StepResult Execute<vask::format::Op::GetTempFileName>(Step& step);
template <> StepResult Execute<vask::format::Op::RenameFile>(Step& step);

}  // namespace vask::engine
