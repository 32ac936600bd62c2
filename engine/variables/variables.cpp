#include "variables/variables.h"

#include "core/engine.h"
#include "core/variable_table.h"
#include "variables/expand.h"

namespace vask::engine {

void GetVariable(const char* name, char* out) { GetVariable(g_engine.variables, name ? name : "", out); }

const char* ValueInPlace(const char* name) { return ValueInPlace(g_engine.variables, name ? name : ""); }

bool SetVariable(const char* name, const char* value) {
  return SetVariable(g_engine.variables, name ? name : "", value ? value : "");
}

char* FindOrAddVariable(const char* name) { return FindOrAddVariable(g_engine.variables, name ? name : ""); }

void Expand(char* buffer, const char* source, std::size_t size) {
  ExpandVariables(g_engine.variables, buffer, source ? source : "", size);
}

bool SetVariableByIndex(int index, const char* value) {
  return SetVariableByIndex(g_engine.variables, index, value ? value : "");
}

}  // namespace vask::engine
