// Reads the archive appended to the setup program's own file.
#include "installer_file.h"

#include <cstring>
#include <vector>

#include "vask/format/archive.h"

namespace vask::host {

namespace {

bool ReadAt(HANDLE file, std::uint64_t offset, void* buffer, std::size_t size) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file, to, nullptr, FILE_BEGIN)) return false;
  auto* p = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    DWORD got = 0;
    DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!ReadFile(file, p, want, &got, nullptr) || got == 0) return false;
    p += got;
    size -= got;
  }
  return true;
}

}  // namespace

bool OpenInstallerFile(const std::string& path, RunRequest& request, std::string& error) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot open " + path + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  auto fail = [&](std::string text) {
    CloseHandle(file);
    error = std::move(text);
    return false;
  };

  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) return fail("cannot read " + path);
  std::uint8_t tail[format::kTrailerSize];
  if (size.QuadPart < static_cast<LONGLONG>(format::kTrailerSize) ||
      !ReadAt(file, size.QuadPart - format::kTrailerSize, tail, sizeof tail)) {
    return fail("the installer file is incomplete");
  }
  format::ArchiveTrailer trailer;
  if (!format::ParseTrailer(tail, static_cast<std::uint64_t>(size.QuadPart), trailer, &error)) {
    return fail(error);
  }

  std::uint8_t headBytes[format::kArchiveHeaderSize];
  format::ArchiveHeader header;
  if (!ReadAt(file, trailer.archiveOffset, headBytes, sizeof headBytes) ||
      !format::ParseArchiveHeader(headBytes, header, &error)) {
    return fail(error.empty() ? "cannot read the archive header" : error);
  }
  // Everything up to DataBase lies in this file, inside the archive.
  if (header.DataBaseOffset() > trailer.archiveLength) {
    return fail("the archive header does not fit the installer file");
  }

  std::vector<std::uint8_t> start(header.ScriptEnd());
  std::memcpy(start.data(), headBytes, sizeof headBytes);
  if (!ReadAt(file, trailer.archiveOffset + format::kArchiveHeaderSize,
              start.data() + format::kArchiveHeaderSize, header.scriptStoredLength)) {
    return fail("cannot read the installation script");
  }
  if (!format::ReadArchiveStart(start, header, request.script, &error)) return fail(error);
  // The file is now positioned at the first support item, where the engine reads on.

  request.archiveFile = file;
  request.options = header.options;
  request.exitHandlerOffset = header.exitHandlerOffset;
  request.abortHandlerOffset = header.abortHandlerOffset;
  std::memcpy(request.supportItemSizes, header.supportItemSizes, sizeof request.supportItemSizes);
  request.promptDialogStoredSize = header.promptDialogStoredSize;
  request.promptDialogSize = header.promptDialogSize;
  request.firstVolumeDataEnd = trailer.archiveOffset + trailer.archiveLength;
  return true;
}

}  // namespace vask::host
