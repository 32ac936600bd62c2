// The line reader of the text-file functions: a line ends at CR LF, LF or CR (files written on
// DOS, Linux and old Macintosh systems all read line by line), a line keeps at most capacity - 2
// characters plus a final LF for its line end, and the rest of a longer line is dropped; ReadWhole
// gives the whole line instead, for the edits that copy a file. It reads through a buffer it is
// given (the engine's work buffer). Portable: the file is reached through the read function.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace vask::engine {

class LineReader {
 public:
  // `read` fills up to `capacity` bytes and returns how many it gave (0 at the end or on error).
  using ReadFn = std::function<std::size_t(char* into, std::size_t capacity)>;

  LineReader(char* buffer, std::size_t bufferSize, ReadFn read)
      : buffer_(buffer), size_(bufferSize), read_(std::move(read)) {}

  // The next line into `text` (`capacity` bytes, at least 2). False when nothing was left.
  bool Read(char* text, std::size_t capacity);
  // The next line, whole and without its line end, into `line`. False when nothing was left.
  bool ReadWhole(std::string& line);
  // Forgets what is buffered: the next read starts at the file's position (after a seek).
  void Reset() { valid_ = at_ = 0, afterCr_ = false; }

 private:
  enum class Next { kChar, kLineEnd, kEndOfFile };
  // The next character of a line, or the line's end (CR LF, LF or CR, read as one), or the end of
  // the file.
  Next NextChar(char& c);
  bool Refill();

  char* buffer_;
  std::size_t size_;
  ReadFn read_;
  std::size_t valid_ = 0;
  std::size_t at_ = 0;
  bool afterCr_ = false;  // the last line ended at a CR: an LF right after it belongs to that end
};

}  // namespace vask::engine
