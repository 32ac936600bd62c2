/*
 * Holds the table of built-in functions with their parameter field counts, and turns it into
 * lookups and message text. The table is the single source: the lookup scans it, and the list of
 * numbers is derived from its order. A new entry therefore has to go in at its place by ascending
 * number.
 */
#include "builtins.h"

namespace vask::tools {

namespace {

// Fields are separated by the byte 0x7F; missing trailing fields read as empty, which the
// minimum counts leave to the optional ones.
constexpr BuiltIn kBuiltIns[] = {
    {0, 1, 1, "directory (the whole text)"},
    {1, 5, 6, "flags, new line, search text, prefix, line number"},
    {2, 5, 6, "flags, new line, search text, prefix, line number"},
    {3, 1, 1, "SYSTEM.INI line (the whole text)"},
    {8, 6, 6, "option, variable, INI file, section, key, default"},
    {9, 5, -1, "mode, variable, key path, default, value name"},
    {10, 2, 3, "font file, display name, registry value name"},
    {11, 1, 1, "variable"},
    {12, 1, 3, "test number, message text, message caption"},
    {13, 4, 5, "flags, variable, file name, default, wait text"},
    {15, 5, 5, "flags, file, variable, byte offset, length"},
    {16, 3, 3, "flags, variable, value"},
    {17, 4, 4, "option, variable, environment variable, default"},
    {19, 2, 4, "test number, path or module, message text, message caption"},
    {20, 2, 2, "flags, path (wildcards allowed)"},
    {21, 2, 2, "FILES minimum, BUFFERS minimum"},
    {22, 5, 6, "option, variable, file name, default, directory list, wait text"},
    {23, 2, -1, "flags, result variable, size description"},
    {25, 6, 6, "flags, file, new line, search text, prefix, line number"},
    {27, 4, 5, "flags, source text, pattern, left variable, right variable"},
    {28, 0, 0, "none"},
    {29, 1, 2, "option, file path or wait text"},
    {30, 3, 4, "flags, DirectX directory, setup library, explicit flags"},
    {31, 10, -1, "picture flags, direction variable, current-dialog variable, x, y, fill colour, "
                 "picture offset, stored size, expanded size, dialog list"},
    {33, 4, -1, "flags, line variable, file, loop state (a field of spaces the engine writes into)"},
    {34, 3, -1, "flags, source address, destination path"},
};

}  // namespace

std::span<const BuiltIn> AllBuiltIns() { return kBuiltIns; }

// The pointer refers to the static table, so it stays valid and is not to be freed. Numbers in the
// gaps, such as 4 or 14, give null.
const BuiltIn* FindBuiltIn(int number) {
  for (const auto& b : kBuiltIns)
    if (b.number == number) return &b;
  return nullptr;
}

std::string BuiltInList() {
  std::string out;
  const auto all = AllBuiltIns();
  // Each pass takes one run of consecutive numbers, from i to j, and goes on behind it. Entries 0,
  // 1, 2, 3 become "f0-f3", while 25 stands alone as "f25".
  for (std::size_t i = 0; i < all.size();) {
    std::size_t j = i;
    while (j + 1 < all.size() && all[j + 1].number == all[j].number + 1) ++j;
    if (!out.empty()) out += ", ";
    out += "f" + std::to_string(all[i].number);
    // A run of two is written as a pair, so 33 and 34 give "f33, f34" rather than a range.
    if (j == i + 1) out += ", f" + std::to_string(all[j].number);
    else if (j > i) out += "-f" + std::to_string(all[j].number);
    i = j + 1;
  }
  return out;
}

std::string FieldCountText(const BuiltIn& b) {
  // The open-ended case has to come first, or f9 with 5 and -1 would read "5 to -1".
  if (b.maxFields < 0) return "at least " + std::to_string(b.minFields);
  if (b.minFields == b.maxFields) return std::to_string(b.minFields);
  return std::to_string(b.minFields) + " to " + std::to_string(b.maxFields);
}

}  // namespace vask::tools
