#include "core/call_block.h"

#include <windows.h>


namespace vask::engine {

std::uint32_t CallLogHandle() {
  const HANDLE log = g_engine.log.handle;  // the open installation log, as OpenLogHandle gives it
  return log == INVALID_HANDLE_VALUE ? vask::format::kCallNoLog : As32(log);
}

vask::format::DllCallInfo44& FillSmallCallBlock(vask::format::DllCallInfo44& b, std::uint32_t logHandle,
                                                const char* parameters) {
  FillCallBlock(b, logHandle, parameters);
  b.messageTable = As32(g_engine.script.messageTable);
  b.startupFileBackupMask = g_engine.calls.startupFileBackupMask;
  return b;
}

}  // namespace vask::engine
