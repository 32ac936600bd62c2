/*
 * Evaluates a size expression in one pass from left to right: the Cursor reads the base number,
 * then the names, whose values are fetched at once, then the terms, where a skip counter carries a
 * false condition forward to later sizes. ShownKilobytes turns the totals into the figure to
 * display. Peeking past the text gives NUL, which ends the loops, so the text needs no terminator.
 */
#include "dialogs/size_expression.h"

#include <vector>

namespace vask::engine {
namespace {

constexpr char kDel = 0x7F;
// Larger numbers are damage, not sizes: they stop growing instead of overflowing.
constexpr std::int64_t kNumberCap = std::int64_t{1} << 48;

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool at(char c) const { return peek() == c; }
  void step() { if (pos_ < text_.size()) ++pos_; }
  void skipOne(char c) { if (at(c)) step(); }
  bool digit() const { return peek() >= '0' && peek() <= '9'; }
  std::int64_t number() {
    std::int64_t n = 0;
    while (digit()) {
      // The cap is tested before multiplying, so n stays below 2^52. Further digits are still
      // stepped over, which leaves the cursor after the whole number.
      if (n < kNumberCap) n = n * 10 + (peek() - '0');
      step();
    }
    return n;
  }
  // Up to a blank, TAB, NUL or DEL.
  std::string_view word() {
    const std::size_t start = pos_;
    while (!at(' ') && !at('\t') && !at('\0') && !at(kDel)) step();
    return text_.substr(start, pos_ - start);
  }
  std::size_t pos() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

SizeTotal EvaluateSizeExpression(std::string_view text, const VariableValue& valueOf) {
  SizeTotal result;
  Cursor c(text);
  while (c.at(' ')) c.step();
  result.base = result.total = c.number();
  c.skipOne(' ');

  // Values are kept by position because conditions name them by number; a second blank in a row
  // gives an empty name that takes a place too.
  std::vector<std::string> values;
  while (!c.at('\0') && !c.at('\t') && !c.at(kDel)) {
    const std::string_view name = c.word();
    values.push_back(valueOf ? valueOf(name) : std::string());
    c.skipOne(' ');
  }
  c.skipOne('\t');

  // Sizes still to drop. After a false condition (1) and a nested one behind a TAB (2), the sizes
  // 50 100 7 lose 50 and 100, and 7 counts.
  int skip = 0;
  while (!c.at('\0') && !c.at(kDel)) {
    if (c.digit()) {
      const std::int64_t size = c.number();
      if (skip == 0)
        result.total += size;
      else
        --skip;
      c.skipOne(' ');
      continue;
    }
    if (c.at('\t')) {
      c.step();
      if (skip > 0) ++skip;
    }
    // Digits after a TAB are a variable number, not a size. Without digits k is 0, so the first
    // variable is tested.
    const std::int64_t k = c.number();
    c.skipOne(' ');
    const std::string_view letters = c.word();
    bool holds = false;
    if (k < static_cast<std::int64_t>(values.size()))
      for (const char letter : letters)
        if (values[static_cast<std::size_t>(k)].find(letter) != std::string::npos) holds = true;
    // While sizes are being dropped a false condition adds nothing here: its TAB has already
    // counted it.
    if (!holds && skip == 0) skip = 1;
    while (c.at(' ')) c.step();
  }
  if (c.at(kDel)) {
    c.step();
    result.endedAtSeparator = true;
  }
  result.end = c.pos();
  return result;
}

std::optional<std::int64_t> ShownKilobytes(bool fieldEmpty, const SizeTotal& sizes,
                                           std::optional<std::uint64_t> freeKilobytes) {
  const std::int64_t total = fieldEmpty ? 0 : sizes.total;
  // Negative when the selection does not fit: 100 free less a total of 150 gives -50.
  if (freeKilobytes) return static_cast<std::int64_t>(*freeKilobytes) - total;
  if (fieldEmpty) return std::nullopt;
  return sizes.total - sizes.base;
}

std::string KilobytesText(std::int64_t kilobytes) { return std::to_string(kilobytes) + " k"; }

}  // namespace vask::engine
