#include "vask/format/instruction_view.h"

#include "vask/format/walker.h"

namespace vask::format {

namespace {

UndeclaredReadHandler g_undeclaredRead = nullptr;

bool Within(const FieldDecl* f, std::span<const FieldDecl> list) {
  return !list.empty() && f >= list.data() && f < list.data() + list.size();
}

// Lies past any instruction's fixed part: reads 0, writes nothing.
constexpr Field kNowhere{0xFFFF, 1};

}  // namespace

UndeclaredReadHandler SetUndeclaredReadHandler(UndeclaredReadHandler handler) {
  const UndeclaredReadHandler before = g_undeclaredRead;
  g_undeclaredRead = handler;
  return before;
}

Field InstructionView::placedElsewhere(const DeclaredField& f) const {
  if (Within(f.decl, decl_->fields)) return f;
  if (Within(f.decl, decl_->perLanguageFixed)) return PerLanguageField(*decl_, f.decl->field, language_);
  if (g_undeclaredRead) g_undeclaredRead(*decl_, f.decl->name);
  return kNowhere;
}

namespace {

// True when `declared` spells `name`, compared in place: handlers ask for their strings by name
// every time an instruction runs, and the runtime's strlen and memcmp cost more than this.
bool SameName(std::string_view name, const char* declared) {
  std::size_t i = 0;
  for (; i < name.size(); ++i)
    if (declared[i] == 0 || declared[i] != name[i]) return false;
  return declared[i] == 0;
}

}  // namespace

const char* InstructionView::String(std::string_view name) const {
  std::size_t plain = 0, text = 0;
  for (const StringDecl& s : decl_->strings) {
    if (SameName(name, s.name)) return s.kind == StringKind::Plain ? this->plain(plain) : this->text(text);
    (s.kind == StringKind::Plain ? plain : text) += 1;
  }
  if (g_undeclaredRead) {
    char what[64] = {};
    name.copy(what, sizeof what - 1);
    g_undeclaredRead(*decl_, what);
  }
  return "";
}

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
