#include "log/run_texts.h"

#include <windows.h>

#include "core/engine.h"

namespace vask::engine {

const char* StatusField(int index) {
  const char* s = g_engine.script.header.statusFields[index];
  return s ? s : "";
}

vask::format::CivilTime LocalNow() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace vask::engine
