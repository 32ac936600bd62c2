// What the file layer keeps for the whole run. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vask::engine {

struct FileLayerState {
  std::uint16_t tempNameCounter = 0;  // MakeTempName's next number, from 0 for the run; wraps after FFFF
  // The files Get Temporary File Name made, deleted at shutdown. It grows as the script asks: a
  // fixed number of slots would either overrun or leave files behind.
  std::vector<std::string> temporaryFiles;
};

}  // namespace vask::engine
