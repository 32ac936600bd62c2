// The copy routine: one file's data to another (or to a numbered backup), with progress
// accounting, an optional checksum and an append mode.
#pragma once

#include <cstdint>

namespace vask::engine {

enum class CopyResult : int {
  Copied = 0,
  // The source cannot be opened, or the destination cannot be created and does not exist.
  NotCopied = 1,
  // The destination exists and cannot be opened (in use, refused); it is left as it was.
  DestinationInUse = 2,
  // Reading the source failed part way: the copy is undone (below), nothing is claimed.
  ReadFailed = 3,
  // The copy stopped for cancelRequested or ioError (a short write sets ioError to 1): undone.
  Stopped = 4,
};

// Copies `source` to `destination`, or with a null destination to the first free backup name in
// the directory of the variable BACKUPDIR (NotCopied when that is empty). The destination's
// directories are made first (Made Dir records); with `returnName` the destination path is copied
// into `source` (256 bytes). Adds exactly `budget` to bytesDone. `checksum`, when given, receives
// the host checksum of the data; `size`, when given, the bytes copied.
//
// With `append` the data go after the destination's content, and an existing destination is never
// emptied: a copy that is undone cuts it back to its earlier length, so that what earlier runs
// wrote survives. Without `append` (or when the destination did not exist), an undone copy
// deletes the destination.
CopyResult CopyFileData(char* source, const char* destination, bool returnName, std::uint32_t budget, bool append,
                        std::uint32_t* checksum, std::uint32_t* size);

}  // namespace vask::engine
