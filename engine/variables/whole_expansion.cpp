#include "variables/whole_expansion.h"

#include <cstring>

#include "core/ascii_text.h"
#include "variables/expand.h"

namespace vask::engine {
namespace {

// The rules of ExpandVariables: slot 0 first, names (with their percent signs) without regard to
// case over A-Z, empty names match nothing.
int MatchingSlot(const VariableTable& table, const char* text, std::size_t* nameLength) {
  if (!table.allocated()) return -1;
  for (int i = 0; i < SlotsInUse(table); ++i) {
    const char* name = table.names[i];
    const std::size_t n = SlotLength(name, kVariableNameSlot);
    if (n == 0) continue;
    std::size_t k = 0;
    while (k < n && text[k] != 0 && AsciiUpper(text[k]) == AsciiUpper(name[k])) ++k;
    if (k == n) {
      *nameLength = n;
      return i;
    }
  }
  return -1;
}

}  // namespace

std::size_t ExpandedLength(const VariableTable& table, const char* source) {
  std::size_t length = 0;
  const char* p = source ? source : "";
  while (*p) {
    if (*p != '%') {
      ++length;
      ++p;
      continue;
    }
    std::size_t nameLength = 0;
    const int slot = MatchingSlot(table, p, &nameLength);
    if (slot >= 0) {
      length += SlotLength(table.values[slot], kVariableValueSlot - 1);
      p += nameLength;
    } else {
      const char* close = std::strchr(p + 1, '%');
      if (!close) break;  // a lone '%' takes the rest with it
      p = close + 1;
    }
  }
  return length;
}

bool ExpandWhole(const VariableTable& table, char* buffer, const char* source, std::size_t size) {
  if (size == 0) return false;
  ExpandVariables(table, buffer, source, size);
  // Whatever is cut goes at the end, so the result is whole exactly when it is as long.
  return std::strlen(buffer) == ExpandedLength(table, source);
}

}  // namespace vask::engine
