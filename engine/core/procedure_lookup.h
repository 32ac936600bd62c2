// Calls of later systems are looked up at run time, so that the engine still loads where they do
// not exist: `fn` is the procedure `name` of `module`, or null.
#pragma once

#include <windows.h>

namespace vask::engine {

template <typename Fn>
void FindProcedure(HMODULE module, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace vask::engine
