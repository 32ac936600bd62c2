/*
 * Lends one zeroed heap block to a single holder at a time.
 */
#include "core/work_buffer.h"

#include <new>

namespace vask::engine {

bool WorkBuffer::Allocate() {
  Free();
  data_ = new (std::nothrow) char[kWorkBufferSize]();
  return data_ != nullptr;
}

void WorkBuffer::Free() {
  delete[] data_;
  data_ = nullptr;
  holder_ = nullptr;
}

WorkBuffer::Lease WorkBuffer::Acquire(const char* holder) {
  if (!data_ || holder_) return Lease();
  // A null name becomes "?", because null means unheld.
  holder_ = holder ? holder : "?";
  return Lease(this);
}

}  // namespace vask::engine
