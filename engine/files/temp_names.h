// Temporary names: beside a path (MakeTempName) and in the system's temporary directory
// (SystemTempFile).
#pragma once

#include <windows.h>

namespace vask::engine {

// A name in the directory of `beside` (`out`: 256 bytes) that does not exist yet; the file is not created. False
// (and `out` empty) when no such name fits.
bool MakeTempName(char* out, const char* beside);

// For a caller that creates the file itself with CreateTempFile: the next name MakeTempName would
// try beside `beside` (`out`: 256 bytes), without asking whether it exists. False (and `out` empty)
// when no such name fits.
bool NextTempName(char* out, const char* beside);

// Creates the file `path` (a name of NextTempName's) new, for writing, shared with nobody. While a
// file of that name exists, the next name beside it is taken instead (`path` changed): asking
// whether a name is free and taking it are one step, which costs one call of the file system
// instead of two and leaves no gap between them. INVALID_HANDLE_VALUE when it cannot be created.
HANDLE CreateTempFile(char* path);

// A new empty file in the system's temporary directory, named by the platform's unique-name
// service with the three-letter `prefix` ("NPG", "NPI", ...); `out`: 256 bytes. False (and `out`
// empty) when it cannot be made.
bool SystemTempFile(char* out, const char* prefix);

}  // namespace vask::engine
