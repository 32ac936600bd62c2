// The only way to stored data: the host's reader, wrapped with the engine's error handling.
#pragma once

#include <windows.h>

#include <cstdint>

namespace vask::engine {

// Moves archiveFile to archivePosition - volumeBase when that lies inside the open volume, else
// to its end.
void SeekArchive();

// Expands one stored item from `source` into `destination` (a file) or, with a null destination,
// into memory at HostParams::readTarget. On a read failure the user may retry: the output file is
// cut back to where the item began and the checksum restored first, so a retry never appends to a
// partial item. With `expandedLength`, an item that expands into a file to more or fewer bytes is
// damaged data as a checksum mismatch is: the same question, then the failure (the host's reader
// cannot tell, it knows no record). True when the item was read; false when the read failed and
// was not retried (the failure is reported and ioError stays set).
bool ReadArchiveItem(HANDLE source, HANDLE destination, DWORD storedLength, DWORD* checksumInOut,
                     const std::uint32_t* expandedLength = nullptr);

// Reads an item from archiveFile into `target`, telling the host its capacity.
bool ReadArchiveItemToMemory(void* target, DWORD capacity, DWORD storedLength);

// The stored length of an item given by start and end offsets. An end before the start is a
// damaged script: reported (message 7) and false, and the caller abandons.
bool CheckedStoredLength(std::uint32_t start, std::uint32_t end, DWORD& length);

}  // namespace vask::engine
