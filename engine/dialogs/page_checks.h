// The checks made before a custom dialog page may be left: the destination directory can be made
// (its missing parents are made and logged), and the question about a directory that exists.
#pragma once

#include <windows.h>

#include <string>

namespace vask::engine {

// True when the page may be left. The directories above the destination that the check made stay
// (logged as made); the destination itself is made and removed again, to prove it can be made.
// A root must hold an entry. Message 20 for a file in the way, 21 for what cannot be made.
bool CheckDestination(HWND owner, const std::string& destination);

// For a directory that exists (not a drive alone, not a bare network share): message 12 asks
// whether to go on; false when the user chose the second answer.
bool CheckExisting(HWND owner, const std::string& directory);

}  // namespace vask::engine
