#include "vask/format/builtin_fields.h"

#include <algorithm>
#include <cstring>

namespace vask::format {

BuiltInFields::BuiltInFields(const BuiltInDecl& decl, std::string_view parameters) : decl_(&decl) {
  const std::size_t nul = parameters.find('\0');
  std::string_view rest = nul == std::string_view::npos ? parameters : parameters.substr(0, nul);
  if (!rest.empty()) given_ = static_cast<std::size_t>(std::count(rest.begin(), rest.end(), kFieldSeparator)) + 1;
  const std::size_t count = decl.fields.size() < kMaxBuiltInFields ? decl.fields.size() : kMaxBuiltInFields;
  for (std::size_t i = 0; i < count; ++i) {
    if (decl.fields[i].span != FieldSpan::One) {
      fields_[i] = rest;
      break;
    }
    fields_[i] = NextField(rest);
  }
}

bool CopyField(std::string_view field, char* out, std::size_t size) {
  if (size == 0) return field.empty();
  const std::size_t n = field.size() < size - 1 ? field.size() : size - 1;
  std::memcpy(out, field.data(), n);
  out[n] = '\0';
  return field.size() < size;
}

}  // namespace vask::format
