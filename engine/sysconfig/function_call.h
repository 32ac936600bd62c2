// Calling a function by name: an export of an extension library or one of the engine's built-in
// functions, with the DllCallInfo block and the expanded parameter string.
#pragma once

#include <cstdint>

namespace vask::engine {

struct FunctionCall {
  bool builtIn = false;
  const char* library = "";     // expanded
  const char* function = "";    // expanded
  const char* parameters = "";  // the selected language's parameter text, not yet expanded
  // A built-in found before for the same name (see CallFunctionByName), or null.
  std::uintptr_t builtInFound = 0;
};

// Calls the function and gives its result. False when no library could be loaded or the name is
// not exported (message 6 with the library path, or that the built-in is not carried, has been
// reported), or when a built-in reported a failure that ends the run: the run ends as failed.
bool CallFunctionByName(const FunctionCall& call, std::uint32_t& result);

// The built-in that CallFunctionByName would call for `call` (0 when none): a caller whose
// function name cannot change may keep it and hand it back as builtInFound.
std::uintptr_t FindBuiltInFor(const FunctionCall& call);

}  // namespace vask::engine
