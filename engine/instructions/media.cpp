// Sounds and video clips. Play Media never fails the run and reports nothing: what cannot be
// played is not played.
#include "instructions/media.h"

#include "core/engine.h"
#include "files/paths.h"
#include "ui/media.h"
#include "variables/expand.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {

using vask::format::Op;
namespace pm = vask::format::layout::play_media;

// Instruction: Play Media (23)
// Fields:  flags: loop, video (clear: a sound); x, y: a video window's top left corner in the
//          640 x 480 design space
// Strings: file (expanded); empty stops the sounds, and does nothing with the video flag
// Does:    plays the wave file with sndPlaySoundA (asynchronous, no default sound, looped with
//          the flag), or opens the clip in an MCI window on the main window at the scaled
//          position and plays it, VideoLoops telling the host whether to replay it. The name is
//          passed in its short form.
template <>
StepResult Execute<Op::PlayMedia>(Step& step) {
  const auto flags = static_cast<std::uint8_t>(step.insn.get(pm::kFlags));
  const bool video = (flags & pm::kVideo) != 0;
  const char* file = step.insn.String("file");
  if (file[0] == 0) {
    if (!video) StopSounds();
    return StepResult::Continue;
  }
  char name[pm::kFileLimit];
  ExpandVariables(g_engine.variables, name, file, sizeof name);
  ShortPath(name);
  const bool loop = (flags & pm::kLoop) != 0;
  if (video)
    PlayVideoFile(name, static_cast<std::uint16_t>(step.insn.get(pm::kX)), static_cast<std::uint16_t>(step.insn.get(pm::kY)),
                  loop);
  else
    PlaySoundFile(name, loop);
  return StepResult::Continue;
}

}  // namespace vask::engine
