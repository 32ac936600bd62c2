/*
 * Finds the archive inside an installer file and unpacks its first parts, reading only through the
 * caller's `readAt`. Each step gives the place of the next: the head of the executable gives the
 * end to search from, the trailer before that end gives the archive's offset and length, and the
 * header there gives the sizes of the script and the engine. Any failure stops the chain with a
 * text in `error`, and `out` may be partly filled by then.
 */
#include "vask/host/installer_reader.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "vask/format/pe_image.h"

namespace vask::host {

bool ReadInstallerStart(const ReadAtFn& readAt, std::uint64_t fileSize, bool wantEngine, InstallerStart& out,
                        std::string& error) {
  // A signed installer ends with its certificate table; the trailer lies just before it.
  std::uint8_t head[format::kPeHeadBytes];
  const std::size_t headLength = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, sizeof head));
  format::InstallerEnd where;
  if (!readAt(0, head, headLength)) {
    error = "the installer file is incomplete";
    return false;
  }
  if (!format::FindInstallerEnd(std::span<const std::uint8_t>(head, headLength), fileSize, where, &error)) return false;
  std::uint8_t tail[format::kTrailerSearchBytes];
  const std::size_t tailLength = static_cast<std::size_t>(std::min<std::uint64_t>(where.end, sizeof tail));
  if (tailLength < format::kTrailerSize || !readAt(where.end - tailLength, tail, tailLength)) {
    error = "the installer file is incomplete";
    return false;
  }
  format::ArchiveTrailer trailer;
  if (!format::ParseTrailerBefore(std::span<const std::uint8_t>(tail, tailLength), where, trailer, &error)) return false;

  // The header's sizes are checked against their limits before anything is allocated for them.
  std::uint8_t headBytes[format::kMaxArchiveHeaderSize];
  const std::size_t headerRead = std::min<std::size_t>(sizeof headBytes, trailer.archiveLength);
  format::ArchiveHeader& header = out.header;
  // A failed read sets no text itself, while the parser is handed `error` to fill; the fallback
  // text covers the case where it is still empty.
  if (!readAt(trailer.archiveOffset, headBytes, headerRead) ||
      !format::ParseArchiveHeader(std::span<const std::uint8_t>(headBytes, headerRead), header, &error)) {
    if (error.empty()) error = "cannot read the archive header";
    return false;
  }
  // Everything up to DataBase lies in this file, inside the archive.
  if (header.DataBaseOffset() > trailer.archiveLength) {
    error = "the archive header does not fit the installer file";
    return false;
  }

  // ReadArchiveStart gets the header and the stored script in one buffer. The header bytes are
  // copied from the earlier read, so only the script is read from the file here.
  std::vector<std::uint8_t> start(header.ScriptEnd());
  std::memcpy(start.data(), headBytes, header.HeaderSize());
  if (!readAt(trailer.archiveOffset + header.HeaderSize(), start.data() + header.HeaderSize(),
              header.scriptStoredLength)) {
    error = "cannot read the installation script";
    return false;
  }
  if (!format::ReadArchiveStart(start, header, out.script, &error)) return false;

  // An archive without an engine, or a caller that did not ask for it, still succeeds;
  // `out.engine` is then empty, even if `out` was used before.
  out.engine.clear();
  if (header.HasEngine() && wantEngine) {
    std::vector<std::uint8_t> stored(header.engineStoredSize);
    if (!readAt(trailer.archiveOffset + header.ScriptEnd(), stored.data(), stored.size())) {
      error = "cannot read the installation engine";
      return false;
    }
    if (!format::ReadEngineItem(stored, header, out.engine, &error)) return false;
  }
  // Turns archive offsets into file offsets: with the archive at 5000, a support start of 700
  // becomes 5700, and an archive length of 20000 ends the data at 25000.
  out.supportStart = trailer.archiveOffset + header.SupportStart();
  out.firstVolumeDataEnd = trailer.archiveOffset + trailer.archiveLength;
  return true;
}

}  // namespace vask::host
