// What a message box answer means once the box has closed: a Cancel (2) normally turns into the
// question whether the user wants to leave the installation, whose second answer brings the
// caller's box back. Kept apart from the window code so that the rule is checked natively.
#pragma once

#include <cstdint>
#include <functional>

namespace vask::engine {

struct MessageBoxAnswer {
  int result;       // 1, 2 or 3
  bool userLeft;    // the user confirmed leaving the installation
};

// showCaller shows the caller's box and returns its answer; askExit shows the exit question and
// returns its answer; either returns 0 or less when its box could not be shown, which ends the
// flow with 2 (a box that cannot appear must not be asked again and again). canAskExit is false while there are no message texts to ask with: a Cancel
// then ends the box with 2 at once.
MessageBoxAnswer RunMessageBoxFlow(std::uint8_t style, bool canAskExit, const std::function<int()>& showCaller,
                                   const std::function<int()>& askExit);

}  // namespace vask::engine
