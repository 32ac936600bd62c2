// The engine's built-in functions, exported as f0 to f34 (not every number is assigned) and
// called by scripts through Call Function with the built-in flag.
#pragma once

#include <windows.h>

#include <cstdint>

#include "vask/format/dll_call_info.h"

namespace vask::engine {

using BuiltInFunction = std::uint32_t(WINAPI*)(vask::format::DllCallInfo44* info);

// The built-in this engine exports under `name` (the same function GetProcAddress would find), or
// null: only these may be called with the built-in convention.
BuiltInFunction FindBuiltInFunction(const char* name);
// True for any assigned built-in number, exported or not yet.
bool IsAssignedBuiltIn(const char* name);

}  // namespace vask::engine

// Each takes the 44-byte DllCallInfo and returns 0, or 1 for a failure already reported.
extern "C" {
std::uint32_t WINAPI f8(vask::format::DllCallInfo44* info);
std::uint32_t WINAPI f9(vask::format::DllCallInfo44* info);
std::uint32_t WINAPI f11(vask::format::DllCallInfo44* info);
std::uint32_t WINAPI f12(vask::format::DllCallInfo44* info);
std::uint32_t WINAPI f15(vask::format::DllCallInfo44* info);
std::uint32_t WINAPI f16(vask::format::DllCallInfo44* info);
std::uint32_t WINAPI f17(vask::format::DllCallInfo44* info);
std::uint32_t WINAPI f20(vask::format::DllCallInfo44* info);
std::uint32_t WINAPI f27(vask::format::DllCallInfo44* info);
std::uint32_t WINAPI f28(vask::format::DllCallInfo44* info);
}
