// Room for the expanded texts of a custom dialog page: the engine's work buffer under its lease,
// or, while another holds it (a page shown amid other work, as the disk prompt is), a buffer of
// the page's own of the same size, so that the holder's data stay intact. Portable.
#pragma once

#include <memory>
#include <new>

#include "core/work_buffer.h"

namespace vask::engine {

class ScratchText {
 public:
  ScratchText(WorkBuffer& work, const char* holder) : lease_(work.Acquire(holder)) {
    if (!lease_) own_.reset(new (std::nothrow) char[kWorkBufferSize]());
  }
  // Null only when the work buffer is held and no memory is left for an own one.
  char* data() const { return lease_ ? lease_.data() : own_.get(); }
  static constexpr std::size_t size() { return kWorkBufferSize; }
  bool leased() const { return static_cast<bool>(lease_); }

 private:
  WorkBuffer::Lease lease_;
  std::unique_ptr<char[]> own_;
};

}  // namespace vask::engine
