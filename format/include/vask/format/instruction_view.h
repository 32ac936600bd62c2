// A typed view of one instruction inside a ScriptImage, for the code that runs it.
//
// The view is made once the whole instruction is known to end inside the image, so reading a
// declared field or a string through it needs no further bounds checks: fixed fields are read by
// the DeclaredField constants derived from the rows (instruction_table.h), strings by their
// declared names; the strings are resolved once into plain strings (in declaration order) and the
// selected language's per-language strings. The image is writable: loop instructions keep
// run-time marker bits in their own flag bytes.
//
// Reading a field or string that the running instruction does not declare is a fault of the
// reader, never of the script: the read gives 0 or "", and the undeclared-read handler, when one
// is set, hears of it. The test builds set one that makes it an internal error (the engine's test
// DLL reports it like any internal error, the unit tests fail); the installer's engine sets none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// Told of a read of `name` (a field or string) that `running` does not declare.
using UndeclaredReadHandler = void (*)(const InstructionDecl& running, const char* name);
// Sets the handler (null: none) and gives back the one set before.
UndeclaredReadHandler SetUndeclaredReadHandler(UndeclaredReadHandler handler);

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

  // A declared field of this instruction; for a field of the per-language group, the selected
  // language's copy. A field of another instruction's row reads as 0 (and is told to the
  // undeclared-read handler).
  std::uint32_t get(const DeclaredField& f) const { return get(placed(f)); }
  std::int32_t getSigned(const DeclaredField& f) const { return getSigned(placed(f)); }
  // Writes a declared field (the run-time markers); any other is left alone.
  void set(const DeclaredField& f, std::uint32_t value) const { set(placed(f), value); }
  // The field of one of this instruction's declaration rows (decl().fields, perLanguageFixed).
  std::uint32_t get(const FieldDecl& f) const { return get(DeclaredField(f)); }

  // A field by bytes, for code that walks every byte (the tests, fuzzing); 0 for a field that
  // does not lie in this instruction's fixed part.
  std::uint32_t get(Field f) const { return fits(f) ? f.get(bytes_) : 0; }
  std::int32_t getSigned(Field f) const { return fits(f) ? f.getSigned(bytes_) : 0; }
  void set(Field f, std::uint32_t value) const {
    if (fits(f)) f.set(bytes_, value);
  }
  // The selected language's copy of a field of the per-language group (Display Billboard).
  Field languageField(Field groupField) const { return PerLanguageField(*decl_, groupField, language_); }

  // The declared string `name` (a per-language one in the selected language), or "" with no
  // languages; a name this instruction does not declare gives "" (and is told to the
  // undeclared-read handler).
  const char* String(std::string_view name) const;
  // The same for a string resolved by name beforehand (the layout:: constants), found without
  // comparing names: for the handlers that run on every pass of a loop.
  const char* String(const DeclaredString& s) const {
    const auto& strings = decl_->strings;
    if (s.decl >= strings.data() && s.decl < strings.data() + strings.size())
      return s.decl->kind == StringKind::Plain ? plain(s.index) : text(s.index);
    return String(std::string_view(s.decl->name));
  }

  // By position, for code that walks every string (the tests, fuzzing); handlers use String.
  // Plain string `i` in declaration order, or "" when the instruction has fewer.
  const char* plain(std::size_t i) const { return i < plainCount_ ? plain_[i] : ""; }
  // Per-language string `i` of the selected language, or "" (also with no languages).
  const char* text(std::size_t i) const { return i < textCount_ ? text_[i] : ""; }

 private:
  bool fits(Field f) const { return f.end() <= fixed_; }
  // Where a declared field lies in this instruction: the field itself, the selected language's
  // copy of a per-language one, or (undeclared) a field that fits nowhere.
  // A field of this row's own list (every handler's flags) is placed where it is declared, found
  // here without a call; the others go the long way.
  Field placed(const DeclaredField& f) const {
    const auto& fields = decl_->fields;
    if (f.decl >= fields.data() && f.decl < fields.data() + fields.size()) return f;
    return placedElsewhere(f);
  }
  Field placedElsewhere(const DeclaredField& f) const;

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
