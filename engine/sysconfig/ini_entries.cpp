/*
 * Splits a writable text into key and value pointers that point into that text, so they last only
 * as long as the buffer does.
 */
#include "sysconfig/ini_entries.h"

namespace vask::engine {

bool NextIniEntry(char*& cursor, IniEntry& entry) {
  char* p = cursor;
  if (*p == 0) return false;
  entry.key = p;
  entry.value = "";
  while (*p != 0 && *p != '=' && *p != '\r') ++p;
  if (*p == '=') {
    *p++ = 0;
    entry.value = p;
    while (*p != 0 && *p != '\r') ++p;
  }
  if (*p == '\r') {
    *p++ = 0;
    while (*p == '\r' || *p == '\n') ++p;
  }
  cursor = p;
  return true;
}

}  // namespace vask::engine
