// 64-bit file positions and sizes through the calls that every 32-bit Windows has (the Ex forms
// arrived with Windows 2000, and a program that imports them does not start on 95 or NT 4).
#pragma once

#include <windows.h>

#include <cstdint>

namespace vask::host {

bool SeekFile(HANDLE file, std::uint64_t offset, DWORD origin = FILE_BEGIN);
bool FilePosition(HANDLE file, std::uint64_t& position);
bool FileSize(HANDLE file, std::uint64_t& size);

}  // namespace vask::host
