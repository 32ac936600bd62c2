// A typed view of one instruction inside a ScriptImage, for the code that runs it.
//
// The view is made once the whole instruction is known to end inside the image, so reading a
// declared field or a string through it needs no further bounds checks: fixed fields are read by
// their Field constants of layouts.h, and the strings are resolved once into plain strings (in
// declaration order) and the selected language's per-language strings. The image is writable:
// loop instructions keep run-time marker bits in their own flag bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "vask/format/instruction_table.h"

namespace vask::format {

// The most strings of either kind one instruction declares.
constexpr std::size_t MaxStringsOfKind(StringKind kind) {
  std::size_t most = 0;
  for (const InstructionDecl& d : kInstructionTable) {
    std::size_t n = 0;
    for (const StringDecl& s : d.strings) n += s.kind == kind;
    most = n > most ? n : most;
  }
  return most;
}

class InstructionView {
 public:
  static constexpr std::size_t kMaxPlain = MaxStringsOfKind(StringKind::Plain);
  static constexpr std::size_t kMaxPerLanguage = MaxStringsOfKind(StringKind::PerLanguage);

  InstructionView() = default;

  // The view of the instruction at `pos`. `size` counts the instruction bytes of the image (not
  // the engine's final '?'); `language` is 0-based and below max(languageCount, 1). False when
  // the opcode is undefined or the instruction does not end inside `size`.
  static bool Read(std::uint8_t* image, std::size_t size, std::size_t pos, int languageCount, int language,
                   InstructionView& out);

  Op op() const { return static_cast<Op>(bytes_[0]); }
  std::uint8_t opcode() const { return bytes_[0]; }
  const InstructionDecl& decl() const { return *decl_; }
  std::uint8_t* bytes() const { return bytes_; }
  std::size_t length() const { return length_; }
  std::size_t fixedLength() const { return fixed_; }

  // A fixed field; 0 for a field that does not lie in this instruction's fixed part.
  std::uint32_t get(Field f) const { return fits(f) ? f.get(bytes_) : 0; }
  std::int32_t getSigned(Field f) const { return fits(f) ? f.getSigned(bytes_) : 0; }
  // Writes a fixed field (the run-time markers); a field outside the fixed part is left alone.
  void set(Field f, std::uint32_t value) const {
    if (fits(f)) f.set(bytes_, value);
  }
  // The selected language's copy of a field of the per-language group (Display Billboard).
  Field languageField(Field groupField) const { return PerLanguageField(*decl_, groupField, language_); }

  // Plain string `i` in declaration order, or "" when the instruction has fewer.
  const char* plain(std::size_t i) const { return i < plainCount_ ? plain_[i] : ""; }
  // Per-language string `i` of the selected language, or "" (also with no languages).
  const char* text(std::size_t i) const { return i < textCount_ ? text_[i] : ""; }

 private:
  bool fits(Field f) const { return f.end() <= fixed_; }

  std::uint8_t* bytes_ = nullptr;
  const InstructionDecl* decl_ = nullptr;
  std::size_t length_ = 0;
  std::size_t fixed_ = 0;
  int language_ = 0;
  std::array<const char*, kMaxPlain> plain_{};
  std::array<const char*, kMaxPerLanguage> text_{};
  std::size_t plainCount_ = 0;
  std::size_t textCount_ = 0;
};

}  // namespace vask::format
