// The engine's one 30,720-byte work buffer, shared by the copy routine, INI edit texts, registry
// data and the other instructions that need a large scratch area. Its contents never survive the
// instruction or function that filled it.
//
// Use goes through a lease: Acquire names its holder, and a second Acquire while a lease is alive
// (a dialog or built-in that runs inside an instruction using the buffer) gets an empty lease and
// records who holds it, so that the caller reports the clash instead of overwriting the holder's
// data. Portable: no OS calls.
#pragma once

#include <cstddef>

namespace vask::engine {

inline constexpr std::size_t kWorkBufferSize = 30720;

class WorkBuffer {
 public:
  class Lease {
   public:
    Lease() = default;
    Lease(Lease&& other) noexcept : owner_(other.owner_) { other.owner_ = nullptr; }
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    ~Lease() { if (owner_) owner_->holder_ = nullptr; }

    explicit operator bool() const { return owner_ != nullptr; }
    char* data() const { return owner_ ? owner_->data_ : nullptr; }
    static constexpr std::size_t size() { return kWorkBufferSize; }

   private:
    friend class WorkBuffer;
    explicit Lease(WorkBuffer* owner) : owner_(owner) {}
    WorkBuffer* owner_ = nullptr;
  };

  bool Allocate();
  void Free();
  bool allocated() const { return data_ != nullptr; }

  // A lease for `holder` (a short name for error texts); empty when the buffer is missing or held.
  Lease Acquire(const char* holder);
  // Who holds the buffer now, or null.
  const char* holder() const { return holder_; }

 private:
  char* data_ = nullptr;
  const char* holder_ = nullptr;
};

}  // namespace vask::engine
