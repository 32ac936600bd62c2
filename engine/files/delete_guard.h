// The guard of the walks through subdirectories (Delete File, f20) on the running system (the
// rules are in guard_rules.h).
#pragma once

#include <string>

namespace vask::engine {

enum class WalkStart : unsigned char {
  Allowed,      // walk `walkPattern`
  Guarded,      // the pattern as written lies in a protected directory, a root or nowhere
  ThroughLink,  // as written it is allowed, but a link on its directory leads to a protected one,
                // or a link is there and where it leads cannot be told
};

// Judges a walk of `pattern` through subdirectories: its directory is missing, a root, or the
// Windows or system directory (as WIN, SYS and SYS32 say and as the system says) or one above
// them. A junction or directory link on the way (which a user without rights can make where an
// administrator's installer later deletes) is followed first: the guard compares the directory's
// final path (GetFinalPathNameByHandle, looked up: Vista and later), and where the system cannot
// tell it, a directory with a reparse point on its path is refused. When allowed, `walkPattern`
// is the pattern with its directory replaced by that final path, so that the walk starts where
// the guard looked even if the link is changed meanwhile.
WalkStart CheckWalkStart(const char* pattern, std::string& walkPattern);

// Reports a walk refused as ThroughLink: message 26 with the pattern, the reason in LastErrorText.
void ReportWalkThroughLink(const char* pattern);

}  // namespace vask::engine
