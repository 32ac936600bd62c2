/*
 * Turns the built-in declarations into phrases for messages: one function folds the whole table
 * into ranges of numbers, the other two word the field limits and field names of a single
 * declaration.
 */
#include "builtins.h"

namespace vask::tools {

std::string BuiltInList() {
  std::string out;
  const auto& all = format::kBuiltInTable;
  for (std::size_t i = 0; i < all.size();) {
    // The run grows while the next number is one higher. Numbers 0 to 3 become "f0-f3", but a run
    // of two is written as two names.
    std::size_t j = i;
    while (j + 1 < all.size() && all[j + 1].number == all[j].number + 1) ++j;
    if (!out.empty()) out += ", ";
    out += all[i].name;
    if (j == i + 1) out += std::string(", ") + all[j].name;
    else if (j > i) out += std::string("-") + all[j].name;
    i = j + 1;
  }
  return out;
}

std::string FieldCountText(const format::BuiltInDecl& b) {
  const int min = format::MinFields(b), max = format::MaxFields(b);
  // A negative maximum stands for no upper limit.
  if (max < 0) return "at least " + std::to_string(min);
  if (min == max) return std::to_string(min);
  return std::to_string(min) + " to " + std::to_string(max);
}

std::string FieldListText(const format::BuiltInDecl& b) {
  if (b.fields.empty()) return "none";
  std::string out;
  for (const format::BuiltInField& f : b.fields) {
    if (!out.empty()) out += ", ";
    out += f.name;
    if (f.note) out += std::string(" (") + f.note + ")";
  }
  return out;
}

}  // namespace vask::tools
