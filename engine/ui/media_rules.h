// The arithmetic and flag words of sounds and video windows, apart from the calls that use them.
#pragma once

#include <cstdint>

namespace vask::engine {

// sndPlaySoundA's flags for a script's sound: played while the installation goes on, never the
// system's default sound in its place, repeated for `loop`.
std::uint32_t SoundFlags(bool loop);

// MCIWndCreateA's style for a video window: a visible child of the main window without a play bar
// that tells its parent when its mode changes. In a silent run the window shows no error box of
// its own (which would wait for an answer nobody gives).
std::uint32_t VideoWindowStyle(bool silent);

struct VideoPlace {
  int x = 0;
  int y = 0;
};

// The window's top left corner for design coordinates in the 640 x 480 space on a screen of
// `screenWidth` x `screenHeight`: x * screenWidth / 640 and y * screenHeight / 480, each kept to
// 16 bits (signed, as window coordinates are) and computed without overflow.
VideoPlace ScaledVideoPlace(std::uint16_t x, std::uint16_t y, int screenWidth, int screenHeight);

}  // namespace vask::engine
