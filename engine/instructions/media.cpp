// Sound and video.
#include "instructions/media.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Play Media (23)
// Fields:  flags: loop 0x01, video 0x02; x, y
// Strings: file
// Does:    plays the sound or video file (an empty name stops the sound).
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::PlayMedia>(Step& step) { return NotBuilt(step); }

}  // namespace vask::engine
