#include "ui/shorten_path_rules.h"

namespace vask::engine {
namespace {

// The end of the text loses one character and ends in "..." (its last three become "..." first).
bool CutEnd(std::string& text) {
  static constexpr char kDots[] = "...";
  const bool dotted = text.size() >= 3 && text.compare(text.size() - 3, 3, kDots) == 0;
  if (dotted) {
    if (text.size() <= 3) return false;
    text.erase(text.size() - 4, 1);
    return true;
  }
  if (text.size() < 3) return false;
  text.replace(text.size() - 3, 3, kDots);
  return true;
}

}  // namespace

void ShortenPathText(std::string& text, const TooWide& tooWide) {
  if (!tooWide(text)) return;
  const std::size_t first = text.find('\\');
  const std::size_t s = first == std::string::npos ? text.size() : first + 1;
  while (tooWide(text)) {
    std::size_t e = s;
    if (e < text.size() && text[e] == '.') {  // an earlier "..." and its backslash
      const std::size_t b = text.find('\\', e);
      e = b == std::string::npos ? text.size() : b + 1;
    }
    const std::size_t b = text.find('\\', e);
    e = b == std::string::npos ? text.size() : b;
    if (e < text.size() && e - s > 3) {
      text.replace(s, e - s, "...");
    } else if (!CutEnd(text)) {
      return;
    }
  }
}

}  // namespace vask::engine
