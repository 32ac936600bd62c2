// Drives and volumes: type, serial number, free space; and the machine's physical memory.
#pragma once

#include <cstdint>

namespace vask::engine {

// The platform's drive type of the root of drive A plus `driveIndex` (DRIVE_NO_ROOT_DIR outside
// A to Z).
unsigned DriveType(int driveIndex);
// The volume serial number of drive `driveNumber` (1 = A); 0 when it cannot be read.
std::uint32_t VolumeSerial(int driveNumber);
// Free kilobytes available to the caller on the volume of `path`, or with no path of drive A plus
// `driveIndex`; 0 when it cannot be read. Saturates at 0xFFFFFFFF.
std::uint32_t FreeKilobytes(const char* path, int driveIndex);
// The same without the 32-bit ceiling, for figures shown to the user (a disk of terabytes).
std::uint64_t FreeKilobytes64(const char* path, int driveIndex);
// Bytes per cluster of the root of drive A plus `driveIndex`; 0 when it cannot be read.
std::uint64_t ClusterBytes(int driveIndex);

// The total physical memory in bytes: GlobalMemoryStatusEx where the system has it (the older
// call stops at 2 or 4 GiB), else GlobalMemoryStatus.
std::uint64_t PhysicalMemoryBytes();

}  // namespace vask::engine
