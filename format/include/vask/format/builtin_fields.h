// The one reader of a built-in's parameter string: splits the 0x7F-separated text into the fields
// its declaration (builtin_table.h) names, so that a function asks for "variable" rather than
// counting separators.
//
// Fields are taken in order as NextField takes them (parameter_string.h): a field runs up to the
// next separator or the end of the text (its first NUL); a field past the end is empty, and so is
// every field of an empty text. A field that spans the rest or the whole of the text runs to its
// end, separators included. Fields beyond the declared ones are ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vask/format/builtin_table.h"
#include "vask/format/parameter_string.h"

namespace vask::format {

inline constexpr std::size_t kMaxBuiltInFields = 10;

class BuiltInFields {
 public:
  BuiltInFields(const BuiltInDecl& decl, std::string_view parameters);

  const BuiltInDecl& decl() const { return *decl_; }
  // Field `index` of the declaration (empty when the text ended before it).
  std::string_view at(std::size_t index) const { return index < decl_->fields.size() ? fields_[index] : std::string_view(); }
  // How many fields the text holds, as the compiler counts them: an empty text holds none.
  std::size_t given() const { return given_; }

 private:
  const BuiltInDecl* decl_;
  std::array<std::string_view, kMaxBuiltInFields> fields_{};
  std::size_t given_ = 0;
};

// Copies `field` into `out` (`size` bytes with the NUL; a longer field is cut) and says whether it
// fitted whole.
bool CopyField(std::string_view field, char* out, std::size_t size);

// The name of a field of built-in `kNumber`, checked while compiling: a name the row does not
// declare does not compile.
template <unsigned kNumber>
struct BuiltInFieldName {
  template <std::size_t N>
  consteval BuiltInFieldName(const char (&name)[N]) : index(FieldIndex(*FindBuiltIn(kNumber), name)) {
    if (index >= FindBuiltIn(kNumber)->fields.size()) throw "no such field in this built-in's declaration";
  }
  std::size_t index;
};

// The fields of one call of built-in `kNumber`, by name.
template <unsigned kNumber>
class BuiltInArguments {
 public:
  explicit BuiltInArguments(std::string_view parameters) : fields_(*kDecl, parameters) {}

  std::string_view Text(BuiltInFieldName<kNumber> name) const { return fields_.at(name.index); }
  // The field's decimal value (NumericField) read from at most `limit` characters of it.
  std::int32_t Number(BuiltInFieldName<kNumber> name, std::size_t limit = 255) const {
    return NumericField(Text(name).substr(0, limit));
  }
  // Copies the field into `out` (CopyField): false when it was cut to fit, as a cut key or path
  // would name another one.
  bool Copy(BuiltInFieldName<kNumber> name, char* out, std::size_t size) const {
    return CopyField(Text(name), out, size);
  }
  const BuiltInFields& fields() const { return fields_; }

 private:
  static_assert(FindBuiltIn(kNumber) != nullptr, "no built-in of this number");
  static constexpr const BuiltInDecl* kDecl = FindBuiltIn(kNumber);  // found while compiling
  static_assert(FindBuiltIn(kNumber)->fields.size() <= kMaxBuiltInFields);
  BuiltInFields fields_;
};

}  // namespace vask::format
