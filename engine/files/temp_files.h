// The run's temporary files: made for Get Temporary File Name in the system's temporary directory,
// listed, and deleted at shutdown.
#pragma once

#include <string>

namespace vask::engine {

enum class TempFileResult : unsigned char {
  Made,
  TooLong,  // its path would pass 255 characters: no file is left behind
  Failed,   // the system made none
};

// A new empty file with the prefix "NPF", listed for deletion at shutdown; `out` (256 bytes)
// receives its path. With TooLong, `tooLong` receives the path that did not fit.
TempFileResult MakeListedTempFile(char* out, std::string& tooLong);

// Shutdown: deletes every listed file (read-only ones too) and empties the list.
void DeleteTemporaryFiles();

}  // namespace vask::engine
