// What the file layer keeps for the whole run. Portable.
#pragma once

namespace vask::engine {

struct FileLayerState {
  unsigned tempNameCounter = 0;  // MakeTempName's next number, from 0 for the run
};

}  // namespace vask::engine
