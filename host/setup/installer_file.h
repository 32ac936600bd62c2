// Opening the installer's own file: the trailer, the archive header and the ScriptImage.
#pragma once

#include <windows.h>

#include <string>

#include "vask/host/host_core.h"

namespace vask::host {

// Fills the archive part of `request` (archiveFile positioned at the first support item, options,
// handler offsets, support item sizes, prompt dialog sizes, script, firstVolumeDataEnd) from the
// installer file `path`. False with `error` when the file has no intact archive.
bool OpenInstallerFile(const std::string& path, RunRequest& request, std::string& error);

}  // namespace vask::host
