/*
 * Keeps the path through a dialog set in a ring: a go-to pushes the dialog being left, Back pops
 * the newest, and the outcome tells the caller to show current(), finish or abandon the set.
 */
#include "dialogs/set_navigation.h"

#include "vask/format/dialog_set.h"

namespace vask::engine {

namespace ds = vask::format::dialog_set;
static_assert(kHistoryEntries == ds::kHistoryDepth && kNestingLevels == ds::kNestingLevels);

SetOutcome SetNavigation::AfterButton(std::uint8_t action, int target) {
  switch (static_cast<ds::ButtonAction>(action)) {
    case ds::ButtonAction::kBack:
      if (depth_ == 0) return SetOutcome::Finish;
      --depth_;
      current_ = history_[(first_ + depth_) % kHistoryEntries];
      return SetOutcome::Show;
    case ds::ButtonAction::kNext:
      return SetOutcome::Finish;
    case ds::ButtonAction::kGoTo:
      if (depth_ == kHistoryEntries) {  // full: forget the oldest
        // With first_ = 0 and 256 entries, first_ becomes 1 and depth_ 255, so the write below
        // lands in slot (1 + 255) % 256 = 0, the one just given up.
        first_ = (first_ + 1) % kHistoryEntries;
        --depth_;
      }
      history_[(first_ + depth_) % kHistoryEntries] = static_cast<std::uint8_t>(current_);
      ++depth_;
      current_ = target;
      return SetOutcome::Show;
    case ds::ButtonAction::kCancel:
      return SetOutcome::Abandon;
    default:
      return SetOutcome::Show;
  }
}

}  // namespace vask::engine
