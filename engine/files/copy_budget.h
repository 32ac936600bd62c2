// The share of the progress count (HostParams::bytesDone) a copy may add: each piece adds at most
// what is left of its budget, and what is left at the end is added then, so a copy adds exactly
// its budget whatever the file's real size. Portable.
#pragma once

#include <cstdint>

namespace vask::engine {

class CopyBudget {
 public:
  explicit CopyBudget(std::uint32_t budget) : left_(budget) {}
  // What a piece of `bytes` adds to the progress count.
  std::uint32_t Take(std::uint32_t bytes) {
    const std::uint32_t n = bytes < left_ ? bytes : left_;
    left_ -= n;
    return n;
  }
  // What is left, added when the copy ends; the budget is then spent.
  std::uint32_t Rest() {
    const std::uint32_t n = left_;
    left_ = 0;
    return n;
  }
  bool remains() const { return left_ != 0; }

 private:
  std::uint32_t left_;
};

}  // namespace vask::engine
