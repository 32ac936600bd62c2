// Little-endian byte reading and writing with explicit bounds.
//
// Every byte of an installer file is untrusted. ByteReader never reads past the end it was given:
// a read that does not fit sets the failed flag, returns zero or an empty text, and leaves the
// position where it was. Callers check ok() once after a group of reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vask::format {

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const std::uint8_t* data, std::size_t size, std::size_t pos = 0)
      : data_(data), size_(size), pos_(pos <= size ? pos : size), failed_(pos > size) {}

  bool ok() const { return !failed_; }
  void fail() { failed_ = true; }
  std::size_t pos() const { return pos_; }
  std::size_t size() const { return size_; }
  std::size_t remaining() const { return size_ - pos_; }
  const std::uint8_t* data() const { return data_; }
  bool atEnd() const { return pos_ >= size_; }

  bool seek(std::size_t pos) {
    if (pos > size_) { failed_ = true; return false; }
    pos_ = pos;
    return true;
  }
  bool skip(std::size_t n) {
    if (n > remaining()) { failed_ = true; return false; }
    pos_ += n;
    return true;
  }

  std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
  std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

  // Reads `width` (1, 2 or 4) bytes as an unsigned little-endian value.
  std::uint32_t uint(unsigned width) { return static_cast<std::uint32_t>(take(width)); }

  // A NUL-terminated text. Without its NUL before the end the read fails.
  std::string_view cstring() {
    if (failed_) return {};
    for (std::size_t i = pos_; i < size_; ++i) {
      if (data_[i] == 0) {
        std::string_view s(reinterpret_cast<const char*>(data_ + pos_), i - pos_);
        pos_ = i + 1;
        return s;
      }
    }
    failed_ = true;
    return {};
  }

  // Steps over one NUL-terminated text; false when it has no NUL.
  bool skipCString() {
    cstring();
    return ok();
  }

  bool bytes(void* out, std::size_t n) {
    if (failed_ || n > remaining()) { failed_ = true; return false; }
    for (std::size_t i = 0; i < n; ++i) static_cast<std::uint8_t*>(out)[i] = data_[pos_ + i];
    pos_ += n;
    return true;
  }

 private:
  std::uint64_t take(unsigned n) {
    if (failed_ || n > remaining()) { failed_ = true; return 0; }
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v |= std::uint64_t(data_[pos_ + i]) << (8 * i);
    pos_ += n;
    return v;
  }

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

class ByteWriter {
 public:
  std::vector<std::uint8_t>& buffer() { return out_; }
  const std::vector<std::uint8_t>& buffer() const { return out_; }
  std::size_t size() const { return out_.size(); }

  void u8(std::uint32_t v) { out_.push_back(static_cast<std::uint8_t>(v)); }
  void u16(std::uint32_t v) { put(v, 2); }
  void u32(std::uint32_t v) { put(v, 4); }
  void uint(std::uint32_t v, unsigned width) { put(v, width); }
  void cstring(std::string_view s) {
    out_.insert(out_.end(), s.begin(), s.end());
    out_.push_back(0);
  }
  void bytes(const void* p, std::size_t n) {
    auto b = static_cast<const std::uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  void append(const std::vector<std::uint8_t>& v) { out_.insert(out_.end(), v.begin(), v.end()); }
  // Overwrites `width` bytes at `offset` (which must already be written).
  void patch(std::size_t offset, std::uint32_t v, unsigned width) {
    for (unsigned i = 0; i < width; ++i) out_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }

 private:
  void put(std::uint32_t v, unsigned width) {
    for (unsigned i = 0; i < width; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t> out_;
};

// Plain little-endian loads and stores on memory the caller knows to be large enough.
inline std::uint32_t LoadLE(const std::uint8_t* p, unsigned width) {
  std::uint32_t v = 0;
  for (unsigned i = 0; i < width; ++i) v |= std::uint32_t(p[i]) << (8 * i);
  return v;
}
inline void StoreLE(std::uint8_t* p, std::uint32_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace vask::format
