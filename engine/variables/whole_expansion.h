// Expansion that tells whether the whole text fitted: a path, key or name cut at its limit would
// name another file, section or registry key than the script meant. Portable: no OS calls.
#pragma once

#include <cstddef>

#include "core/variable_table.h"

namespace vask::engine {

// The length of ExpandVariables' result for `source` in a buffer that nothing would fill.
std::size_t ExpandedLength(const VariableTable& table, const char* source);

// ExpandVariables of `source` (not `buffer` itself) into `buffer` of `size` bytes; true when the
// result is the whole expansion, false when anything was dropped to fit (the buffer then holds
// the cut text).
bool ExpandWhole(const VariableTable& table, char* buffer, const char* source, std::size_t size);

}  // namespace vask::engine
