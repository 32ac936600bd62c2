// Fetching through the download module: packages of package items and files named by an address.
#pragma once

#include <windows.h>

#include <cstdint>

#include "install/install_job.h"
#include "install/install_step.h"

namespace vask::engine {

// The module's "t1" with the download timer running; -11 without a module. A negative result has
// been reported (message 15 with the error number made positive) unless the run is stopping or
// `report` is false.
int FetchWithModule(const char* source, const char* destination, std::uint32_t count, std::uint32_t size,
                    std::uint32_t date, std::uint32_t time, bool report = true);

// Makes the job's data package available and opens it at the item: `companion` is then the open
// file. kGoOn when it is open; kStopped when the run is stopping (cancel or a read error: nothing
// reported); kAbandon after a reported error. `savedOptions` are the options before the read
// cleared bit 16.
InstallStep OpenPackageItem(const InstallJob& job, std::uint32_t savedOptions, HANDLE& companion);
// The cached package is no longer trusted (a read from it failed).
void ForgetPackage();
// Shutdown: the companion data file is deleted.
void DeletePackageFile();

// The host checksum of a whole file, as CompareBeforeCopy folds it; false when it cannot be read.
bool FileChecksum(const char* path, std::uint32_t& checksum, std::uint32_t& size);

}  // namespace vask::engine
