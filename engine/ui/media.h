// Sounds through the system's sndPlaySoundA and video clips in MCI windows on the main window.
// Nothing here fails the run or reports anything: a sound or clip that cannot be played is simply
// not played.
#pragma once

#include <cstdint>

namespace vask::engine {

// Plays the wave file `path` while the installation goes on (repeated with `loop`); a later sound
// replaces it.
void PlaySoundFile(const char* path, bool loop);

// Stops every sound the engine started.
void StopSounds();

// Opens `path` in an MCI window on the main window at design position x, y (640 x 480 space),
// on top of its siblings, and plays it; VideoLoops tells the host to replay it when it stops.
void PlayVideoFile(const char* path, std::uint16_t x, std::uint16_t y, bool loop);

// Shutdown: stop a playing sound (step 5).
void StopSoundsAtShutdown();
// Shutdown: let go of the sound and video libraries (step 18), once the main window and with it
// every video window is gone.
void ReleaseMediaLibraries();

}  // namespace vask::engine
