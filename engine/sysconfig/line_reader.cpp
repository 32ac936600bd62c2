#include "sysconfig/line_reader.h"

namespace vask::engine {

bool LineReader::Refill() {
  at_ = 0;
  valid_ = read_ ? read_(buffer_, size_) : 0;
  if (valid_ > size_) valid_ = 0;  // a reader that claims more than it was given gave nothing usable
  return valid_ > 0;
}

LineReader::Next LineReader::NextChar(char& c) {
  while (true) {
    if (at_ >= valid_ && !Refill()) return Next::kEndOfFile;
    c = buffer_[at_++];
    const bool lfOfCrLf = afterCr_ && c == '\n';
    afterCr_ = false;
    if (lfOfCrLf) continue;
    if (c == '\r' || c == '\n') {
      afterCr_ = c == '\r';
      return Next::kLineEnd;
    }
    return Next::kChar;
  }
}

bool LineReader::Read(char* text, std::size_t capacity) {
  if (capacity < 2) return false;
  std::size_t kept = 0;
  const std::size_t limit = capacity - 2;
  char c = 0;
  Next next;
  while ((next = NextChar(c)) == Next::kChar) {
    if (kept < limit) text[kept++] = c;
  }
  if (next == Next::kLineEnd) text[kept++] = '\n';
  text[kept] = 0;
  return kept > 0 || at_ < valid_;
}

bool LineReader::ReadWhole(std::string& line) {
  line.clear();
  char c = 0;
  Next next;
  while ((next = NextChar(c)) == Next::kChar) line += c;
  return next == Next::kLineEnd || !line.empty();
}

}  // namespace vask::engine
