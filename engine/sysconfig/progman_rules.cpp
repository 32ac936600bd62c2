#include "sysconfig/progman_rules.h"

#include <algorithm>
#include <cstring>

#include "variables/expand.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {

namespace pmc = vask::format::layout::program_manager_command;

bool ProgmanValueFits(std::string_view expanded, std::string_view value) {
  const bool quoted = std::count(expanded.begin(), expanded.end(), '"') % 2 == 1;
  return value.find_first_of(quoted ? std::string_view("\"") : std::string_view("[](),\"")) == std::string_view::npos;
}

bool ExpandProgmanCommand(const VariableTable& table, const char* stored, char* out, std::size_t size) {
  return ExpandVariablesChecked(table, out, stored, size, ProgmanValueFits);
}

std::string ProgmanCommandText(std::string_view expanded, std::uint8_t flags, bool windows95Family) {
  std::string text(expanded);
  if (flags & pmc::kGroupSuffix) {
    if (windows95Family) text += ")]";
    else text += (flags & pmc::kSuffixArgument) ? ",1)]" : ",0)]";
  }
  return text;
}

std::size_t CopyGroupList(char* out, std::size_t size, const char* data, std::size_t length) {
  if (size == 0 || out == nullptr) return 0;
  std::size_t n = 0;
  if (data) {
    const void* nul = std::memchr(data, 0, length);
    n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : length;
  }
  n = std::min(n, size - 1);
  if (n) std::memcpy(out, data, n);
  out[n] = 0;
  return n;
}

std::vector<std::string> GroupListNames(std::string_view list) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < list.size()) {
    const std::size_t end = std::min(list.find_first_of("\r\n", at), list.size());
    if (end > at) names.emplace_back(list.substr(at, end - at));
    at = end + 1;
    if (end < list.size() && list[end] == '\r' && at < list.size() && list[at] == '\n') ++at;
  }
  return names;
}

}  // namespace vask::engine
