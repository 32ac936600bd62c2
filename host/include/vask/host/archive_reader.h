// The host's archive reader and checksum: the readItem and checksum routines of HostParams.
//
// One engine runs per process and the callbacks carry no context, so the reader keeps its state
// here; RunEngine sets it up before calling VaskMain. While the engine works on one item, a worker
// thread expands the items after it in archive order from the first volume (item_prefetch.h); the
// engine sees the same bytes either way. Tests set it up directly with their own
// DiskPrompt and UpdateScreen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "vask/format/archive_volumes.h"
#include "vask/format/host_calls.h"
#include "vask/format/host_params.h"

namespace vask::host {

struct ReaderSetup {
  format::HostParams* params = nullptr;
  format::DiskPromptFn diskPrompt = nullptr;      // the engine's export; null = none
  format::UpdateScreenFn updateScreen = nullptr;  // the engine's export; null = none
  format::VolumeLayout volumes;                   // from the ScriptHeader
  // Logical position where the first volume's archive data end (its trailer); 0 = the file's end.
  std::uint32_t firstVolumeDataEnd = 0;
  // The first volume's file, which the read-ahead opens for itself; empty = no read-ahead.
  std::string firstVolumePath;
};

void SetUpReader(const ReaderSetup& setup);

// How many reads since SetUpReader took their bytes from the read-ahead (for the host's checks).
std::uint32_t ReadAheadItems();
// Waits at most `millis` until the read-ahead has begun the next item (for the host's checks, so
// that whether a read is served from it does not depend on the machine's speed).
bool WaitForReadAhead(DWORD millis);

// HostParams::readItem. Expands one stored item (see vask/format/archive.h) from `source`, or from
// the open archive volume, continuing on the next volumes through DiskPrompt; into `destination` or,
// when it is null, into readTarget (never more than readTargetCapacity bytes). Errors go to ioError:
// 1 write failure, 2 read, decompression or checksum failure.
void WINAPI ReadItem(HANDLE source, HANDLE destination, DWORD storedLength, DWORD* checksumInOut);

// HostParams::checksum: CRC-32 of the bytes folded since the last call with a null buffer.
DWORD WINAPI Checksum(const void* buffer, DWORD length);

}  // namespace vask::host
