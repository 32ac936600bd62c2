// The engine's built-in functions f0 to f34: which exist and how many parameter fields each
// reads, for `call fN ...` checks and messages.
#pragma once

#include <span>
#include <string>

namespace vask::tools {

struct BuiltIn {
  int number;
  int minFields;
  int maxFields;           // -1: the last field takes the rest of the text, separators included
  const char* parameters;  // the fields in order
};

std::span<const BuiltIn> AllBuiltIns();
const BuiltIn* FindBuiltIn(int number);
// "f0-f3, f8-f13, ..."
std::string BuiltInList();
// "1", "2 to 4", "at least 3"
std::string FieldCountText(const BuiltIn& b);

}  // namespace vask::tools
