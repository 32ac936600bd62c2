// Temporary names: beside a path (MakeTempName) and in the system's temporary directory
// (SystemTempFile).
#pragma once

namespace vask::engine {

// A name in the directory of `beside` (`out`: 256 bytes) that does not exist yet; the file is not created. False
// (and `out` empty) when no such name fits.
bool MakeTempName(char* out, const char* beside);

// A new empty file in the system's temporary directory, named by the platform's unique-name
// service with the three-letter `prefix` ("NPG", "NPI", ...); `out`: 256 bytes. False (and `out`
// empty) when it cannot be made.
bool SystemTempFile(char* out, const char* prefix);

}  // namespace vask::engine
