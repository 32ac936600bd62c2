#include "ui/busy_rules.h"

namespace vask::engine {

bool BusyDialogWanted(std::uint8_t operation, bool silent, const char* busyText) {
  if (!busyText || busyText[0] == 0) return false;
  return operation == static_cast<std::uint8_t>(BusyOperation::PathListSearch) || !silent;
}

}  // namespace vask::engine
