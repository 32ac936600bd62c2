#include "vask/format/builtin_table.h"

namespace vask::format {

const BuiltInDecl* FindBuiltIn(std::string_view name) {
  if (name.size() < 2 || name.size() > 3 || name[0] != 'f' || (name[1] == '0' && name.size() > 2)) return nullptr;
  unsigned number = 0;
  for (const char c : name.substr(1)) {
    if (c < '0' || c > '9') return nullptr;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return FindBuiltIn(number);
}

}  // namespace vask::format
