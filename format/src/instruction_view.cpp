#include "vask/format/instruction_view.h"

#include "vask/format/walker.h"

namespace vask::format {

bool InstructionView::Read(std::uint8_t* image, std::size_t size, std::size_t pos, int languageCount, int language,
                           InstructionView& out) {
  if (pos >= size) return false;
  const InstructionDecl* d = FindInstruction(image[pos]);
  if (!d) return false;
  const int langs = InstructionLanguages(languageCount);
  if (langs > 0 && (language < 0 || language >= langs)) return false;
  const std::size_t fixed = static_cast<std::size_t>(FixedLength(d->opcode, languageCount));
  if (fixed > size - pos) return false;

  // One walk over the strings resolves them and finds where the instruction ends; a string
  // without its NUL before `size` makes the instruction truncated.
  InstructionView v;
  v.bytes_ = image + pos;
  v.decl_ = d;
  v.fixed_ = fixed;
  v.language_ = language < 0 ? 0 : language;
  std::size_t at = pos + fixed;
  bool truncated = false;
  auto take = [&]() -> const char* {
    const std::size_t next = truncated ? 0 : NextStringEnd(image, size, at);
    if (next == 0) {
      truncated = true;
      return "";
    }
    const char* s = reinterpret_cast<const char*>(image + at);
    at = next;
    return s;
  };
  const auto& strings = d->strings;
  for (std::size_t i = 0; i < strings.size();) {
    if (strings[i].kind == StringKind::Plain) {
      v.plain_[v.plainCount_++] = take();
      ++i;
      continue;
    }
    // A group of adjacent per-language strings: every language's copy of the group in turn.
    std::size_t n = 0;
    while (i + n < strings.size() && strings[i + n].kind == StringKind::PerLanguage) ++n;
    for (int l = 0; l < langs; ++l)
      for (std::size_t k = 0; k < n; ++k) {
        const char* s = take();
        if (l == v.language_) v.text_[v.textCount_ + k] = s;
      }
    if (langs > 0) v.textCount_ += n;
    i += n;
  }
  if (truncated) return false;
  v.length_ = at - pos;
  out = v;
  return true;
}

}  // namespace vask::format
