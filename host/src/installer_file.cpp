// Reads the archive appended to the setup program's own file.
#include "vask/host/installer_file.h"

#include <cstring>
#include <vector>

#include "vask/format/archive.h"
#include "vask/format/archive_volumes.h"
#include "vask/format/script_header.h"
#include "vask/host/file_position.h"
#include "vask/host/installer_reader.h"

namespace vask::host {

namespace {

// Reads exactly `size` bytes or fails. At the end of the file ReadFile succeeds with `got` at 0,
// which counts as a failure here, so a short file never passes as a full read. The call moves the
// file position, so a caller that depends on the position has to seek again afterwards.
bool ReadAt(HANDLE file, std::uint64_t offset, void* buffer, std::size_t size) {
  if (!SeekFile(file, offset)) return false;
  auto* p = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so a large read is cut into pieces of at most 1 GiB: 2.5 GiB
    // goes as 1, 1 and 0.5 GiB.
    DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!ReadFile(file, p, want, &got, nullptr) || got == 0) return false;
    p += got;
    size -= got;
  }
  return true;
}

}  // namespace

// `request` and `*engine` are written only after the last check has passed, so a failure leaves
// both as they were. On success the open handle passes to `request.archiveFile`; on a later
// failure `fail` closes it here.
bool OpenInstallerFile(const std::string& path, RunRequest& request, std::string& error,
                       std::vector<std::uint8_t>* engine) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot open " + path + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // Takes its text by value because one caller passes `error` itself, the string assigned here. It
  // returns false so that a check can end with `return fail(...)`.
  auto fail = [&](std::string text) {
    CloseHandle(file);
    error = std::move(text);
    return false;
  };

  std::uint64_t fileSize = 0;
  if (!FileSize(file, fileSize)) return fail("cannot read " + path);
  InstallerStart start;
  const ReadAtFn readAt = [file](std::uint64_t offset, void* buffer, std::size_t size) {
    return ReadAt(file, offset, buffer, size);
  };
  if (!ReadInstallerStart(readAt, fileSize, engine != nullptr, start, error)) return fail(error);
  // The engine reads on from the first support item.
  if (!SeekFile(file, start.supportStart)) return fail("cannot read " + path);
  // Volume 1 must hold something before volume 2 begins, or no position has a volume.
  format::ScriptHeader settings;
  // A script whose header cannot be parsed skips the layout check and is let through.
  if (format::ParseScriptHeader(start.script.data(), start.script.size(), settings) &&
      !format::VolumeLayout{settings.volumeSize, settings.firstVolumeOffset}.Valid())
    return fail("the installer's volume layout is damaged: the first-volume offset " +
                std::to_string(settings.firstVolumeOffset) + " is not smaller than the volume size " +
                std::to_string(settings.volumeSize));
  const format::ArchiveHeader& header = start.header;
  request.script = std::move(start.script);
  if (engine) *engine = std::move(start.engine);

  request.archiveFile = file;
  request.archivePath = path;
  request.options = header.options;
  request.exitHandlerOffset = header.exitHandlerOffset;
  request.abortHandlerOffset = header.abortHandlerOffset;
  std::memcpy(request.supportItemSizes, header.supportItemSizes, sizeof request.supportItemSizes);
  request.promptDialogStoredSize = header.promptDialogStoredSize;
  request.promptDialogSize = header.promptDialogSize;
  request.firstVolumeDataEnd = start.firstVolumeDataEnd;
  return true;
}

}  // namespace vask::host
