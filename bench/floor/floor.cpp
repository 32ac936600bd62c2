// The install bench's floor: installs what a Vask installer's Install File instructions name,
// with nothing but the format library, the file system and zlib. Each item is read from
// DataBase + dataStart, expanded, checked against its CRC-32, written to its destination (with
// the directories it needs) and stamped with its recorded date and time. No temporary file, no
// log, no variables, no progress: the least an installer of these files has to do.
//
//   vaskfloor INSTALLER FROM TO
//
// Every destination must begin with FROM (the Vask script's destination directory), which is
// replaced by TO, so that the floor installs the same tree elsewhere. Exit code 0 when every file
// was written, 1 with a message on any fault, 2 for bad arguments.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "vask/format/archive.h"
#include "vask/format/dos_time.h"
#include "vask/format/instruction_view.h"
#include "vask/format/instruction_table.h"
#include "vask/format/pe_image.h"
#include "vask/format/script_header.h"

namespace {

namespace fmt = vask::format;
namespace inf = fmt::layout::install_file;

// The host's reader uses pieces of this size too.
constexpr std::size_t kBufferSize = 256 * 1024;

// Thrown by the helpers for a fault they find; main turns the text into one line on stderr and
// exit code 1.
struct Failure {
  std::string text;
};

// Moves with a 64-bit offset given in two halves. 0xFFFFFFFF is both the failure value and a
// possible low half: a seek to 0x1FFFFFFFF returns it on success, so the last error has to decide.
bool Seek(HANDLE file, std::uint64_t offset) {
  LONG high = static_cast<LONG>(offset >> 32);
  const DWORD low = SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

// Fills the whole buffer or throws, so callers need no length check. A read of 0 bytes is the end
// of the file and must count as a fault, or the loop would never finish.
void ReadAt(HANDLE file, std::uint64_t offset, void* buffer, std::size_t size, const char* what) {
  if (!Seek(file, offset)) throw Failure{std::string("cannot seek to ") + what};
  auto* p = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(file, p, want, &got, nullptr) || got == 0) throw Failure{std::string("cannot read ") + what};
    p += got;
    size -= got;
  }
}

// dataBase and dataEnd are absolute offsets in the installer file, not offsets within the archive.
// The handle is a plain one: main closes it, and a copy of the struct shares it.
struct Archive {
  HANDLE file = INVALID_HANDLE_VALUE;
  std::uint64_t dataBase = 0;
  std::uint64_t dataEnd = 0;  // where the archive's bytes end (the trailer)
  std::vector<std::uint8_t> script;
};

// The trailer, the archive header and the script, as the setup program reads them.
Archive OpenArchive(const char* path) {
  Archive a;
  a.file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (a.file == INVALID_HANDLE_VALUE) throw Failure{std::string("cannot open ") + path};
  LARGE_INTEGER size;
  if (!GetFileSizeEx(a.file, &size)) throw Failure{"cannot read the installer's size"};
  const auto fileSize = static_cast<std::uint64_t>(size.QuadPart);

  std::uint8_t head[fmt::kPeHeadBytes];
  // A file shorter than the buffer is read as far as it goes, since ReadAt throws on a short read.
  const std::size_t headLength = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, sizeof head));
  ReadAt(a.file, 0, head, headLength, "the installer's head");
  std::string error;
  fmt::InstallerEnd where;
  if (!fmt::FindInstallerEnd(std::span<const std::uint8_t>(head, headLength), fileSize, where, &error))
    throw Failure{error};
  std::uint8_t tail[fmt::kTrailerSearchBytes];
  // The search window ends at where.end, which need not be the end of the file. Near the start of
  // the file it shrinks, so that the offset passed to ReadAt cannot wrap below 0.
  const std::size_t tailLength = static_cast<std::size_t>(std::min<std::uint64_t>(where.end, sizeof tail));
  if (tailLength < fmt::kTrailerSize) throw Failure{"the installer file is incomplete"};
  ReadAt(a.file, where.end - tailLength, tail, tailLength, "the trailer");
  fmt::ArchiveTrailer trailer;
  if (!fmt::ParseTrailerBefore(std::span<const std::uint8_t>(tail, tailLength), where, trailer, &error))
    throw Failure{error};

  std::uint8_t headerBytes[fmt::kMaxArchiveHeaderSize];
  // An archive shorter than the largest header is read only to its own end.
  const std::size_t headerRead = std::min<std::size_t>(sizeof headerBytes, trailer.archiveLength);
  ReadAt(a.file, trailer.archiveOffset, headerBytes, headerRead, "the archive header");
  fmt::ArchiveHeader header;
  if (!fmt::ParseArchiveHeader(std::span<const std::uint8_t>(headerBytes, headerRead), header, &error))
    throw Failure{error};
  if (header.DataBaseOffset() > trailer.archiveLength) throw Failure{"the archive header does not fit the file"};
  // ReadArchiveStart takes the header and the stored script as one block. The header bytes already
  // read are copied to its front and only the script is read from the file behind them.
  std::vector<std::uint8_t> start(header.ScriptEnd());
  std::copy(headerBytes, headerBytes + header.HeaderSize(), start.begin());
  ReadAt(a.file, trailer.archiveOffset + header.HeaderSize(), start.data() + header.HeaderSize(),
         header.scriptStoredLength, "the script");
  if (!fmt::ReadArchiveStart(start, header, a.script, &error)) throw Failure{error};
  a.dataBase = trailer.archiveOffset + header.DataBaseOffset();
  // Widened before the addition, so that the sum is made in 64 bits.
  a.dataEnd = std::uint64_t(trailer.archiveOffset) + trailer.archiveLength;
  return a;
}

// One file to install. dataStart and dataEnd count from Archive::dataBase and enclose the stored
// bytes; fileSize is the length after expansion. A checksum of 0 means that none is compared.
struct Item {
  std::uint32_t dataStart, dataEnd, fileSize, checksum;
  std::uint16_t fileDate, fileTime;
  std::string destination;
};

// "%%" is a percent sign; any other reference needs the engine's variables.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      if (i + 1 >= s.size() || s[i + 1] != '%') throw Failure{"a destination with a variable: " + s};
      // Skips the second sign of the pair, so that it cannot open another one: "100%%" becomes
      // "100%", and "%%%%" becomes "%%". A single sign at the end of the string throws.
      ++i;
    }
    out += s[i];
  }
  return out;
}

std::vector<Item> InstallItems(std::vector<std::uint8_t>& image) {
  fmt::HeaderLayout layout;
  std::string error;
  fmt::ScriptHeader header;
  if (!fmt::ParseScriptHeader(image.data(), image.size(), header, &layout, &error))
    throw Failure{"not a ScriptImage: " + error};
  if (header.volumeSize != 0) throw Failure{"installers in volumes are not read by the floor"};
  std::vector<Item> items;
  for (std::size_t pos = layout.length; pos < image.size();) {
    if (image[pos] == static_cast<std::uint8_t>(fmt::Op::EndOfScript)) break;
    fmt::InstructionView v;
    if (!fmt::InstructionView::Read(image.data(), image.size(), pos, header.languageCount, 0, v))
      throw Failure{"undecodable instruction at offset " + std::to_string(pos)};
    if (v.op() == fmt::Op::InstallFile) {
      const auto flags = v.get(inf::kFileFlags);
      if (flags & inf::kFromSource) throw Failure{"a file from the target machine: not an archive item"};
      items.push_back(Item{v.get(inf::kDataStart), v.get(inf::kDataEnd), v.get(inf::kFileSize), v.get(inf::kChecksum),
                           static_cast<std::uint16_t>(v.get(inf::kFileDate)),
                           static_cast<std::uint16_t>(v.get(inf::kFileTime)), Unescape(v.String("destination"))});
    }
    pos += v.length();
  }
  return items;
}

// Folds only A to Z; other bytes must match exactly, whatever the locale.
bool IEquals(char a, char b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(a) == lower(b);
}

// With FROM "C:\VASK" and TO "D:\T", "c:\vask\BIN\A.EXE" becomes "D:\T\BIN\A.EXE".
// "C:\VASKET\A.EXE" is refused, because a backslash must follow the prefix; for the same reason
// FROM is given without a trailing one.
std::string Retarget(const std::string& destination, const std::string& from, const std::string& to) {
  // The length test comes first: it keeps the index and the comparison inside the destination.
  if (destination.size() <= from.size() || destination[from.size()] != '\\' ||
      !std::equal(from.begin(), from.end(), destination.begin(), IEquals))
    throw Failure{"a destination outside " + from + ": " + destination};
  // The rest must stay below TO: no empty, "." or ".." folder, no other separator.
  const std::string rest = destination.substr(from.size());
  // `at` stands on a backslash at each pass. For "\BIN\A.EXE" the parts are "BIN" (next is 4) and
  // "A.EXE" (next is the size, 10). A trailing backslash leaves an empty part and is refused.
  for (std::size_t at = 0; at < rest.size();) {
    const std::size_t next = std::min(rest.find('\\', at + 1), rest.size());
    const std::string part = rest.substr(at + 1, next - at - 1);
    if (part.empty() || part == "." || part == ".." || part.find_first_of("/:") != std::string::npos)
      throw Failure{"a destination that leaves " + from + ": " + destination};
    at = next;
  }
  return to + rest;
}

// Every directory of `path` before its last backslash, each made once.
void MakeDirectories(const std::string& path, std::unordered_set<std::string>& made) {
  // The search starts at index 3 to pass over a root such as "D:\". "D:\T\BIN\A.EXE" makes "D:\T"
  // and then "D:\T\BIN", parents first, as CreateDirectory makes only one level.
  for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
    std::string directory = path.substr(0, at);
    if (made.count(directory)) continue;
    // A directory that is already there is as good as a new one and is remembered like it.
    if (!CreateDirectoryA(directory.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      throw Failure{"cannot create " + directory};
    made.insert(std::move(directory));
  }
}

// The recorded time is local, while the file system takes UTC. The conversion uses the machine's
// current zone and daylight setting, not those of the recorded date.
void SetDosTime(HANDLE file, std::uint16_t date, std::uint16_t time) {
  const std::uint64_t ticks = fmt::FileTimeFromDosDateTime({date, time});
  FILETIME local{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}, utc;
  if (!LocalFileTimeToFileTime(&local, &utc) || !SetFileTime(file, nullptr, nullptr, &utc))
    throw Failure{"cannot set a file's time"};
}

void Install(const Archive& a, const Item& item, const std::string& path, std::vector<std::uint8_t>& in,
             std::vector<std::uint8_t>& out) {
  // Checked before the destination is opened, since CREATE_ALWAYS would empty an existing file.
  // The order of the two offsets also keeps the subtraction below from wrapping.
  if (item.dataEnd < item.dataStart || a.dataBase + item.dataEnd > a.dataEnd)
    throw Failure{"an item outside the archive: " + path};
  const std::uint32_t stored = item.dataEnd - item.dataStart;
  HANDLE target = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (target == INVALID_HANDLE_VALUE) throw Failure{"cannot create " + path};
  // Closes the target on the normal return and on each throw below.
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{target};
  if (!Seek(a.file, a.dataBase + item.dataStart)) throw Failure{"cannot seek to the item of " + path};

  fmt::ItemDecoder decoder(stored);
  std::uint32_t crc = 0;
  std::uint64_t written = 0;
  std::size_t inPos = 0, inLength = 0;
  // The decoder may be done before it has seen input; then nothing is read and the file stays
  // empty.
  for (bool done = decoder.done(); !done;) {
    // Reads only when the buffer is used up and the decoder still wants input. The read is capped
    // at what it wants, and a pass without a read lets it hand out pending output.
    if (inPos == inLength && decoder.inputWanted() > 0) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(in.size(), decoder.inputWanted()));
      if (!ReadFile(a.file, in.data(), want, &got, nullptr) || got == 0) throw Failure{"cannot read the item of " + path};
      inPos = 0;
      inLength = got;
    }
    std::size_t consumed = 0, produced = 0;
    const fmt::ItemStatus status =
        decoder.Decode(in.data() + inPos, inLength - inPos, consumed, out.data(), out.size(), produced);
    inPos += consumed;
    if (status == fmt::ItemStatus::kCorrupt) throw Failure{"the item of " + path + " is damaged"};
    // Tested before the write, so `written` never passes fileSize and the subtraction cannot wrap.
    // With fileSize 1000 and 900 written, a piece of 150 throws.
    if (produced > item.fileSize - written) throw Failure{"the item of " + path + " is larger than its file"};
    if (produced > 0) {
      DWORD put = 0;
      if (!WriteFile(target, out.data(), static_cast<DWORD>(produced), &put, nullptr) || put != produced)
        throw Failure{"cannot write " + path};
      crc = fmt::Crc32(out.data(), produced, crc);
      written += produced;
    }
    done = status == fmt::ItemStatus::kDone;
    // No progress with input at hand would repeat forever. With the input used up, the next pass
    // may still read more.
    if (!done && consumed == 0 && produced == 0 && inPos < inLength) throw Failure{"the item of " + path + " is stuck"};
  }
  if (written != item.fileSize || (item.checksum != 0 && crc != item.checksum))
    throw Failure{"the item of " + path + " does not match its size or checksum"};
  // Stamped after the last write, which would otherwise change the time again.
  SetDosTime(target, item.fileDate, item.fileTime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vaskfloor INSTALLER FROM TO\n");
    return 2;
  }
  try {
    Archive archive = OpenArchive(argv[1]);
    struct Closer {
      HANDLE h;
      ~Closer() { CloseHandle(h); }
    } closer{archive.file};
    // The whole script is decoded before the first file is written, so an undecodable instruction
    // leaves the destination untouched. Destinations are checked item by item, after earlier items
    // are already installed.
    const std::vector<Item> items = InstallItems(archive.script);
    // Both buffers and the set of made directories serve all items, to spare allocations and
    // system calls.
    std::vector<std::uint8_t> in(kBufferSize), out(kBufferSize);
    std::unordered_set<std::string> made;
    for (const Item& item : items) {
      const std::string path = Retarget(item.destination, argv[2], argv[3]);
      MakeDirectories(path, made);
      Install(archive, item, path, in, out);
    }
    std::printf("installed %u files\n", static_cast<unsigned>(items.size()));
  } catch (const Failure& f) {
    std::fprintf(stderr, "vaskfloor: %s\n", f.text.c_str());
    return 1;
  }
  return 0;
}
