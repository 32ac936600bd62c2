// Delete File's guard on the running system (the rules are in guard_rules.h).
#pragma once

namespace vask::engine {

// True when a walk of `pattern` through subdirectories must not run: its directory is missing,
// a root, or the Windows or system directory (as WIN, SYS and SYS32 say and as the system says)
// or one above them.
bool GuardRefuses(const char* pattern);

}  // namespace vask::engine
