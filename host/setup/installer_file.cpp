// Reads the archive appended to the setup program's own file.
#include "installer_file.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "vask/format/archive.h"
#include "vask/format/pe_image.h"
#include "vask/host/file_position.h"

namespace vask::host {

namespace {

// Fills the whole buffer or fails. On success the file stands just after the last byte read, which
// OpenInstallerFile relies on to leave it at the right place for the engine.
bool ReadAt(HANDLE file, std::uint64_t offset, void* buffer, std::size_t size) {
  if (!SeekFile(file, offset)) return false;
  auto* p = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so larger requests go in pieces of at most 1 GiB.
    DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    // A successful read of 0 bytes means the end of the file; without this test the loop would
    // never finish.
    if (!ReadFile(file, p, want, &got, nullptr) || got == 0) return false;
    p += got;
    size -= got;
  }
  return true;
}

}  // namespace

// Works from the end of the file inwards: the trailer locates the archive, its header gives the
// sizes, then script and engine are read in stored order. A failure can leave `request` partly
// filled, but its archiveFile is set only on success.
bool OpenInstallerFile(const std::string& path, RunRequest& request, std::string& error,
                       std::vector<std::uint8_t>* engine) {
  // Other programs may read the file while this handle is open, but not write to it.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot open " + path + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // Every failure after the open goes through here so that the handle is closed. The text is taken
  // by value because several callers pass `error` itself.
  auto fail = [&](std::string text) {
    CloseHandle(file);
    error = std::move(text);
    return false;
  };

  std::uint64_t fileSize = 0;
  if (!FileSize(file, fileSize)) return fail("cannot read " + path);

  // A signed installer ends with its certificate table; the trailer lies just before it.
  std::uint8_t head[format::kPeHeadBytes];
  const std::size_t headLength = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, sizeof head));
  format::InstallerEnd where;
  if (!ReadAt(file, 0, head, headLength)) return fail("the installer file is incomplete");
  if (!format::FindInstallerEnd(std::span<const std::uint8_t>(head, headLength), fileSize, where, &error)) {
    return fail(error);
  }
  std::uint8_t tail[format::kTrailerSearchBytes];
  const std::size_t tailLength = static_cast<std::size_t>(std::min<std::uint64_t>(where.end, sizeof tail));
  if (tailLength < format::kTrailerSize || !ReadAt(file, where.end - tailLength, tail, tailLength)) {
    return fail("the installer file is incomplete");
  }
  format::ArchiveTrailer trailer;
  if (!format::ParseTrailerBefore(std::span<const std::uint8_t>(tail, tailLength), where, trailer, &error)) {
    return fail(error);
  }

  // The header's sizes are checked against their limits before anything is allocated for them.
  std::uint8_t headBytes[format::kMaxArchiveHeaderSize];
  // The header's real size is known only after parsing, so the largest possible one is read, cut
  // short for a smaller archive.
  const std::size_t headerRead = std::min<std::size_t>(sizeof headBytes, trailer.archiveLength);
  format::ArchiveHeader header;
  if (!ReadAt(file, trailer.archiveOffset, headBytes, headerRead) ||
      !format::ParseArchiveHeader(std::span<const std::uint8_t>(headBytes, headerRead), header, &error)) {
    // ReadAt sets no text of its own, so an empty `error` points to a failed read.
    return fail(error.empty() ? "cannot read the archive header" : error);
  }
  // Everything up to DataBase lies in this file, inside the archive.
  if (header.DataBaseOffset() > trailer.archiveLength) {
    return fail("the archive header does not fit the installer file");
  }

  // ReadArchiveStart gets header and script as one block; the header bytes are already in memory,
  // so only the script is read from the file.
  std::vector<std::uint8_t> start(header.ScriptEnd());
  std::memcpy(start.data(), headBytes, header.HeaderSize());
  if (!ReadAt(file, trailer.archiveOffset + header.HeaderSize(), start.data() + header.HeaderSize(),
              header.scriptStoredLength)) {
    return fail("cannot read the installation script");
  }
  if (!format::ReadArchiveStart(start, header, request.script, &error)) return fail(error);

  if (header.HasEngine()) {
    std::vector<std::uint8_t> stored(header.engineStoredSize);
    // Read even when the caller wants no engine, because this read moves the file past the engine
    // to the first support item.
    if (!ReadAt(file, trailer.archiveOffset + header.ScriptEnd(), stored.data(), stored.size())) {
      return fail("cannot read the installation engine");
    }
    if (engine && !format::ReadEngineItem(stored, header, *engine, &error)) return fail(error);
  } else if (engine) {
    // Drops whatever the caller's vector held, so that empty means no engine is carried.
    engine->clear();
  }
  // The file is now positioned at the first support item, where the engine reads on.

  request.archiveFile = file;
  // Nothing from here on can fail, so the open handle now belongs to the request.
  request.options = header.options;
  request.exitHandlerOffset = header.exitHandlerOffset;
  request.abortHandlerOffset = header.abortHandlerOffset;
  std::memcpy(request.supportItemSizes, header.supportItemSizes, sizeof request.supportItemSizes);
  request.promptDialogStoredSize = header.promptDialogStoredSize;
  request.promptDialogSize = header.promptDialogSize;
  // The end of the archive as a position in the file: an archive of 200000 bytes at offset 50000
  // gives 250000.
  request.firstVolumeDataEnd = trailer.archiveOffset + trailer.archiveLength;
  return true;
}

}  // namespace vask::host
