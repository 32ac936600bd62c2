// The walk through the dialogs of a set: which dialog follows when a button ended one, with the
// history that Back returns through. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vask::engine {

// The history keeps the last 256 dialogs a go-to left. A longer chain (a go-to cycle the user keeps
// following) forgets the oldest: Back still returns through the last 256, then ends the set going
// forward as Back on the first dialog does.
inline constexpr std::size_t kHistoryEntries = 256;

enum class SetOutcome : std::uint8_t { Show, Finish, Abandon };

class SetNavigation {
 public:
  // The dialog to show while the outcome is Show.
  int current() const { return current_; }
  std::size_t depth() const { return depth_; }

  // After the dialog just shown ended through a button of ButtonAction `action` (byte 4) with
  // the target dialog `target` (byte 3).
  SetOutcome AfterButton(std::uint8_t action, int target);

 private:
  std::uint8_t history_[kHistoryEntries] = {};
  std::size_t first_ = 0;  // ring: the oldest kept entry
  std::size_t depth_ = 0;
  int current_ = 0;
};

// Nested pages stack at most this many levels (0 to 7); a nested button on the innermost level
// opens nothing.
inline constexpr int kNestingLevels = 8;
inline bool CanNestBelow(int nestingLevel) { return nestingLevel + 1 < kNestingLevels; }

}  // namespace vask::engine
