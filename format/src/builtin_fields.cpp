#include "vask/format/builtin_fields.h"

#include <algorithm>
#include <cstring>

namespace vask::format {

BuiltInFields::BuiltInFields(const BuiltInDecl& decl, std::string_view parameters) : decl_(&decl) {
  // One walk over the text (up to its first NUL), splitting it and counting its separators:
  // loops call built-ins on every pass.
  const char* text = parameters.data();
  const std::size_t count = decl.fields.size() < kMaxBuiltInFields ? decl.fields.size() : kMaxBuiltInFields;
  std::size_t field = 0, start = 0, at = 0, separators = 0;
  bool rest = count > 0 && decl.fields[0].span != FieldSpan::One;  // the current field takes the rest
  for (; at < parameters.size() && text[at] != '\0'; ++at) {
    if (text[at] != kFieldSeparator) continue;
    ++separators;
    if (field < count && !rest) {
      fields_[field++] = std::string_view(text + start, at - start);
      start = at + 1;
      rest = field < count && decl.fields[field].span != FieldSpan::One;
    }
  }
  if (field < count) fields_[field] = std::string_view(text + start, at - start);
  if (at > 0) given_ = separators + 1;
}

bool CopyField(std::string_view field, char* out, std::size_t size) {
  if (size == 0) return field.empty();
  const std::size_t n = field.size() < size - 1 ? field.size() : size - 1;
  std::memcpy(out, field.data(), n);
  out[n] = '\0';
  return field.size() < size;
}

}  // namespace vask::format
