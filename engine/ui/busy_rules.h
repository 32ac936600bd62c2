// Which long operations show the busy dialog while they run.
#pragma once

#include <cstdint>

namespace vask::engine {

// What the busy dialog's operation is (the caller's busyOperation).
enum class BusyOperation : std::uint8_t {
  DriveSearch = 0,     // a file searched for on the local or network drives
  PathListSearch = 1,  // a file searched for along a list of directories
  Registration = 2,    // the queued self-registering components registered
};

// The dialog is shown only with a text. A drive search and the registrations leave it out in a
// silent installation too; a path-list search shows it whenever it has a text.
bool BusyDialogWanted(std::uint8_t operation, bool silent, const char* busyText);

}  // namespace vask::engine
