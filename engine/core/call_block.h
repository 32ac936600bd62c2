// The call blocks that extension functions, built-ins and the progress module receive: the host's
// window, the variable table, the run mode, the log handle and the parameter text.
#pragma once

#include <cstdint>

#include "core/engine.h"
#include "vask/format/dll_call_info.h"

namespace vask::engine {

inline std::uint32_t As32(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// The open installation log as a call block's handle, or the no-log value.
std::uint32_t CallLogHandle();

// The fields both layouts share, at their own offsets and widths; the rest of the block is zero.
template <typename Block>
Block& FillCallBlock(Block& b, std::uint32_t logHandle, const char* parameters) {
  b = {};
  b.size = sizeof b;
  b.mainWindow = As32(g_engine.host.mainWindow);
  b.variableCapacity = kVariableSlots;
  b.nameSlotSize = kVariableNameSlot;
  b.valueSlotSize = kVariableValueSlot;
  b.variableCount = static_cast<decltype(b.variableCount)>(g_engine.variables.count);
  b.names = As32(g_engine.variables.names);
  b.values = As32(g_engine.variables.values);
  b.runMode = static_cast<decltype(b.runMode)>(g_engine.host.runMode);
  b.logHandle = logHandle;
  b.parameters = As32(parameters);
  return b;
}

// The 44-byte block with its own two fields: the message table and the start-up files' backup mask.
vask::format::DllCallInfo44& FillSmallCallBlock(vask::format::DllCallInfo44& b, std::uint32_t logHandle,
                                                const char* parameters);

}  // namespace vask::engine
