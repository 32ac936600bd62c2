// Opening the installer's own file: the trailer, the archive header and the ScriptImage.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vask/host/host_core.h"

namespace vask::host {

// Fills the archive part of `request` (archiveFile positioned at the first support item, options,
// handler offsets, support item sizes, prompt dialog sizes, script, firstVolumeDataEnd) from the
// installer file `path`, signed or not. With `engine`, the engine DLL the archive carries is
// expanded into it (left empty when there is none). False with `error` when the file has no
// intact archive.
bool OpenInstallerFile(const std::string& path, RunRequest& request, std::string& error,
                       std::vector<std::uint8_t>* engine = nullptr);

}  // namespace vask::host
