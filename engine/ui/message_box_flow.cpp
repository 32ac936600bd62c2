/*
 * Repeats the caller's box until an answer is final, using two callbacks to show the windows.
 */
#include "message_box_flow.h"

#include "dialog_layout.h"

namespace vask::engine {

MessageBoxAnswer RunMessageBoxFlow(std::uint8_t style, bool canAskExit, const std::function<int()>& showCaller,
                                   const std::function<int()>& askExit) {
  for (;;) {
    const int result = showCaller();
    if (result <= 0) return {2, false};
    if (result != 2) return {result, false};
    if (style & (message_style::kAlternate | message_style::kCancelAtOnce)) return {2, false};
    if (!canAskExit) return {2, false};
    const int answer = askExit();
    if (answer <= 0) return {2, false};
    // Another answer, such as 3, loops back: Cancel then 3 shows the caller's box again, Cancel
    // then 1 leaves.
    if (answer == 1) return {2, true};
  }
}

}  // namespace vask::engine
