#include "files/drives.h"

#include <windows.h>

#include <string>

#include "core/engine.h"
#include "files/volume_rules.h"

namespace vask::engine {
namespace {

std::string DriveRoot(int index) { return std::string(1, static_cast<char>('A' + index)) + ":\\"; }

}  // namespace

unsigned DriveType(int driveIndex) {
  if (driveIndex < 0 || driveIndex >= 26) return DRIVE_NO_ROOT_DIR;
  return GetDriveTypeA(DriveRoot(driveIndex).c_str());
}

std::uint32_t VolumeSerial(int driveNumber) {
  if (driveNumber < 1 || driveNumber > 26) return 0;
  DWORD serial = 0;
  if (!GetVolumeInformationA(DriveRoot(driveNumber - 1).c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
    return 0;
  return serial;
}

std::uint64_t FreeKilobytes64(const char* path, int driveIndex) {
  const std::string root = FreeSpaceRoot(path, driveIndex);
  if (root.empty()) return 0;
  if (const auto freeSpaceEx = g_engine.host.platform.getDiskFreeSpaceEx) {
    ULARGE_INTEGER available, total, free;
    if (freeSpaceEx(root.c_str(), &available, &total, &free)) return available.QuadPart / 1024;
  }
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) return 0;
  return KilobytesFromClusters(bytesPerSector, sectorsPerCluster, freeClusters);
}

std::uint32_t FreeKilobytes(const char* path, int driveIndex) {
  const std::uint64_t k = FreeKilobytes64(path, driveIndex);
  return k > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(k);
}

std::uint64_t ClusterBytes(int driveIndex) {
  if (driveIndex < 0 || driveIndex >= 26) return 0;
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceA(DriveRoot(driveIndex).c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
    return 0;
  return static_cast<std::uint64_t>(bytesPerSector) * sectorsPerCluster;
}

std::uint64_t PhysicalMemoryBytes() {
  using StatusExFn = BOOL(WINAPI*)(LPMEMORYSTATUSEX);
  // Looked up: the 95 family's kernel lacks it, and an engine that imported it would not load there.
  static const auto statusEx = reinterpret_cast<StatusExFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GlobalMemoryStatusEx")));
  if (statusEx) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (statusEx(&status)) return status.ullTotalPhys;
  }
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  return status.dwTotalPhys;
}

}  // namespace vask::engine
