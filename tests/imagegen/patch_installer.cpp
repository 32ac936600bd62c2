// vask-patch-installer: damages an installer in ways that need the archive layout, for the Wine
// tests. Edits run in the order given:
//   script-stored=N   the header claims a stored script item of N bytes (header CRC kept valid)
//   grow=N            N zero bytes (a sparse hole) before the trailer, which is moved to the end
//   damage-engine=N   byte N of the carried engine item inverted
// Usage: vask-patch-installer INSTALLER EDIT...
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vask/format/archive.h"

namespace fmt = vask::format;

namespace {

// A short read counts as failure. Seeking before each transfer also meets the C rule that an
// update stream must be repositioned between a read and a write.
bool ReadAt(std::FILE* f, long long offset, void* buffer, std::size_t size) {
  return fseeko(f, offset, SEEK_SET) == 0 && std::fread(buffer, 1, size, f) == size;
}

bool WriteAt(std::FILE* f, long long offset, const void* buffer, std::size_t size) {
  return fseeko(f, offset, SEEK_SET) == 0 && std::fwrite(buffer, 1, size, f) == size;
}

// Returns the exit status, so that main can report and leave in one statement; wrong usage exits
// with 2 instead.
int Fail(const std::string& text) {
  std::fprintf(stderr, "vask-patch-installer: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vask-patch-installer INSTALLER script-stored=N|grow=N|damage-engine=N...\n");
    return 2;
  }
  // "r+b" needs an existing file and keeps its contents, since the edits are made in place.
  std::FILE* f = std::fopen(argv[1], "r+b");
  if (!f) return Fail(std::string("cannot open ") + argv[1]);
  for (int i = 2; i < argc; ++i) {
    const std::string edit = argv[i];
    const auto eq = edit.find('=');
    if (eq == std::string::npos) return Fail("bad edit " + edit);
    // Base 0 takes decimal, hexadecimal and octal: 16, 0x10 and 020 all give 16.
    const unsigned long long value = std::strtoull(edit.c_str() + eq + 1, nullptr, 0);
    const std::string what = edit.substr(0, eq);

    // Size and trailer are read afresh for each edit, because an earlier grow has changed both.
    struct stat st {};
    if (fstat(fileno(f), &st) != 0) return Fail("cannot stat the file");
    std::uint8_t tail[fmt::kTrailerSize];
    fmt::ArchiveTrailer trailer;
    std::string error;
    if (!ReadAt(f, st.st_size - static_cast<long long>(fmt::kTrailerSize), tail, sizeof tail) ||
        !fmt::ParseTrailer(tail, static_cast<std::uint64_t>(st.st_size), trailer, &error)) {
      return Fail("no trailer: " + error);
    }
    if (what == "script-stored") {
      std::uint8_t head[fmt::kMaxArchiveHeaderSize];
      fmt::ArchiveHeader header;
      // The header's real length is known only after parsing, so the largest possible one is read.
      // The write below covers HeaderSize() bytes alone and leaves what follows the header
      // untouched.
      if (!ReadAt(f, trailer.archiveOffset, head, sizeof head) || !fmt::ParseArchiveHeader(head, header, &error))
        return Fail("no archive header: " + error);
      // Only the claimed length changes; the script item's own bytes stay as they are.
      header.scriptStoredLength = static_cast<std::uint32_t>(value);
      fmt::WriteArchiveHeader(header, head);
      if (!WriteAt(f, trailer.archiveOffset, head, header.HeaderSize())) return Fail("cannot write the header");
    } else if (what == "damage-engine") {
      std::uint8_t head[fmt::kMaxArchiveHeaderSize];
      fmt::ArchiveHeader header;
      if (!ReadAt(f, trailer.archiveOffset, head, sizeof head) || !fmt::ParseArchiveHeader(head, header, &error))
        return Fail("no archive header: " + error);
      // N counts from zero, so engineStoredSize - 1 is the last byte accepted.
      if (value >= header.engineStoredSize) return Fail("the engine item is shorter");
      const long long at = static_cast<long long>(trailer.archiveOffset + header.ScriptEnd() + value);
      std::uint8_t b = 0;
      if (!ReadAt(f, at, &b, 1)) return Fail("cannot read the engine item");
      // A byte never equals its inverse (0x5A becomes 0xA5), so the item is sure to change. The
      // same edit given twice restores it.
      b = static_cast<std::uint8_t>(~b);
      if (!WriteAt(f, at, &b, 1)) return Fail("cannot write the engine item");
    } else if (what == "grow") {
      // The added bytes are counted into the archive's length, so the trailer describes the longer
      // file.
      trailer.archiveLength += static_cast<std::uint32_t>(value);
      fmt::WriteTrailer(trailer, tail);
      // Where the moved trailer starts: the old trailer's offset plus N. The file is set to this
      // length first, and writing the trailer there brings it to its old size plus N.
      const long long end = st.st_size - static_cast<long long>(fmt::kTrailerSize) + static_cast<long long>(value);
      // ftruncate works on the descriptor below the stream, so stdio's buffer is emptied first.
      std::fflush(f);
      if (ftruncate(fileno(f), end) != 0 || !WriteAt(f, end, tail, sizeof tail)) return Fail("cannot grow the file");
    } else {
      return Fail("unknown edit " + what);
    }
    // The next edit's fstat sees only what has reached the descriptor; a trailer still buffered
    // after grow would be missing from st_size.
    std::fflush(f);
  }
  // Closing can still report a failed write, so its result decides the exit status.
  return std::fclose(f) == 0 ? 0 : Fail("cannot write the file");
}
