// Reading the start of an installer file: the trailer (before the certificate table of a signed
// file), the archive header, the CRC-checked ScriptImage and the carried engine. Portable: the file
// is reached through a reader the caller passes (the setup program's file handle, a buffer in the
// fuzz target), and every size is checked against its limit before anything is allocated for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vask/format/archive.h"

namespace vask::host {

// Reads `size` bytes at `offset` of the installer file into `buffer`; false unless all were read.
using ReadAtFn = std::function<bool(std::uint64_t offset, void* buffer, std::size_t size)>;

struct InstallerStart {
  format::ArchiveHeader header;
  std::vector<std::uint8_t> script;  // the expanded ScriptImage
  std::vector<std::uint8_t> engine;  // the expanded engine DLL; empty when none is carried or asked for
  std::uint64_t supportStart = 0;    // file offset of the first support item
  std::uint32_t firstVolumeDataEnd = 0;  // file offset where the archive's data end (the trailer)
};

// False with `error` when the file of `fileSize` bytes has no intact archive.
bool ReadInstallerStart(const ReadAtFn& readAt, std::uint64_t fileSize, bool wantEngine, InstallerStart& out,
                        std::string& error);

}  // namespace vask::host
