/*
 * Turns the installation log's handle into the 32-bit form a call block carries, and fills the
 * 44-byte block from engine state.
 */
#include "sysconfig/call_block.h"

#include <windows.h>

#include "log/install_log.h"

namespace vask::engine {

std::uint32_t CallLogHandle() {
  const HANDLE log = OpenLogHandle();
  return log == INVALID_HANDLE_VALUE ? vask::format::kCallNoLog : As32(log);
}

vask::format::DllCallInfo44& FillSmallCallBlock(vask::format::DllCallInfo44& b, std::uint32_t logHandle,
                                                const char* parameters) {
  FillCallBlock(b, logHandle, parameters);
  // These two assignments must follow FillCallBlock, which zeroes the whole block before filling
  // it.
  b.messageTable = As32(g_engine.script.messageTable);
  b.startupFileBackupMask = g_engine.calls.startupFileBackupMask;
  return b;
}

}  // namespace vask::engine
