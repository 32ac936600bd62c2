// How the command-line switch makes the engine run.
#pragma once

#include <cstdint>

namespace vask::engine {

enum class RunMode : std::uint8_t { Install = 0, Test = 1, AskDirectories = 2, Extract = 3, ExtractZero = 4 };

}  // namespace vask::engine
