// The engine's variable table (g_engine.variables) by name, for every subsystem.
// See core/variable_table.h for the rules; these forms act on the one engine-wide table.
#pragma once

#include <cstddef>

namespace vask::engine {

// `out` must hold 256 bytes.
void GetVariable(const char* name, char* out);
// The value where it lies, or "": valid until the table next changes (see core/variable_table.h).
const char* ValueInPlace(const char* name);
// False when nothing was stored (table full, name empty or longer than 14 characters).
bool SetVariable(const char* name, const char* value);
// Never null (see variable_table.h).
char* FindOrAddVariable(const char* name);
// Value of slot `index` (0 CMDLINE, 1 LANG, ...); false when the slot is not in use.
bool SetVariableByIndex(int index, const char* value);
// Expands the %NAME% references of `source` into `buffer` of `size` bytes (see variables/expand.h).
void Expand(char* buffer, const char* source, std::size_t size);

}  // namespace vask::engine
