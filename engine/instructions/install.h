// Handlers: Installing files from the archive, the machine or an address.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::InstallFile>(Step& step);
template <> StepResult Execute<vask::format::Op::InstallFileFromSource>(Step& step);

}  // namespace vask::engine
