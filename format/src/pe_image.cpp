// Bounds-checked walks of PE headers: DOS header -> PE headers -> data directories -> the
// resource tree, and the certificate table of a signed file.
#include "vask/format/pe_image.h"

#include <algorithm>

#include "sticky_reader.h"

namespace vask::format {

bool IsDosSignature(std::span<const std::uint8_t> b) { return b.size() >= 2 && b[0] == 'M' && b[1] == 'Z'; }

std::uint32_t PeOffsetFrom(std::span<const std::uint8_t> b) {
  if (b.size() < kPeOffsetBytes) return 0;
  return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
}

bool IsPeSignature(std::span<const std::uint8_t> b) { return b.size() >= 2 && b[0] == 'P' && b[1] == 'E'; }

namespace {

void SetError(std::string* error, const char* text) {
  if (error) *error = text;
}

using View = StickyReader;

// The optional header's place and its data directory table.
struct PeHeaders {
  std::uint64_t sectionTable = 0;
  std::uint32_t sections = 0;
  std::uint64_t directories = 0;      // offset of data directory 0
  std::uint32_t directoryCount = 0;   // entries that fit the optional header
};

std::optional<PeHeaders> ReadPeHeaders(View& v) {
  if (v.u16(0) != 0x5A4D) return std::nullopt;  // "MZ"
  const std::uint64_t pe = v.u32(0x3C);
  if (v.bad || v.u32(pe) != 0x00004550) return std::nullopt;  // "PE\0\0"
  PeHeaders h;
  h.sections = v.u16(pe + 6);
  const std::uint32_t optionalSize = v.u16(pe + 20);
  const std::uint64_t opt = pe + 24;
  const std::uint32_t magic = v.u16(opt);
  std::uint64_t countAt = 0;
  if (magic == 0x10B) countAt = 92;        // PE32
  else if (magic == 0x20B) countAt = 108;  // PE32+
  else return std::nullopt;
  const std::uint32_t count = v.u32(opt + countAt);
  if (v.bad || countAt + 4 > optionalSize) return std::nullopt;
  h.directories = opt + countAt + 4;
  h.directoryCount = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(count, (optionalSize - countAt - 4) / 8));
  h.sectionTable = opt + optionalSize;
  return h;
}

constexpr std::uint32_t kSubdirectory = 0x80000000u;

// The first entry of a resource directory at `dir` (relative to the resource section), or the
// entry whose numeric id is `id` when `id` is given. Returns the entry's OffsetToData, or 0.
std::uint32_t FindEntry(View& rsrc, std::uint32_t dir, std::optional<std::uint32_t> id) {
  const std::uint32_t named = rsrc.u16(std::uint64_t(dir) + 12);
  const std::uint32_t ids = rsrc.u16(std::uint64_t(dir) + 14);
  if (rsrc.bad) return 0;
  for (std::uint32_t i = 0; i < named + ids; ++i) {
    const std::uint64_t e = std::uint64_t(dir) + 16 + 8ull * i;
    const std::uint32_t name = rsrc.u32(e);
    const std::uint32_t data = rsrc.u32(e + 4);
    if (rsrc.bad) return 0;
    if (!id || (!(name & kSubdirectory) && name == *id)) return data;
  }
  return 0;
}

// The file bytes from `rva` to the end of the raw data of the section that holds it; empty when
// no section holds it in the file.
std::span<const std::uint8_t> MapRva(View& v, const PeHeaders& h, std::uint32_t rva) {
  for (std::uint32_t i = 0; i < h.sections; ++i) {
    const std::uint64_t s = h.sectionTable + 40ull * i;
    const std::uint32_t va = v.u32(s + 12);
    const std::uint32_t rawSize = v.u32(s + 16);
    const std::uint32_t rawPtr = v.u32(s + 20);
    if (v.bad) return {};
    if (rva < va || rva - va >= rawSize) continue;
    if (rawPtr > v.d.size()) return {};
    const std::uint64_t avail = std::min<std::uint64_t>(rawSize, v.d.size() - rawPtr);
    const std::uint64_t skip = rva - va;
    if (skip >= avail) return {};
    return v.d.subspan(rawPtr + skip, avail - skip);
  }
  return {};
}

}  // namespace

std::optional<ResourcePlace> FindResourceData(std::span<const std::uint8_t> file, std::uint32_t type,
                                              std::optional<std::uint32_t> name) {
  View v{file};
  const std::optional<PeHeaders> h = ReadPeHeaders(v);
  if (!h || h->directoryCount < 3) return std::nullopt;
  const std::uint32_t rsrcRva = v.u32(h->directories + 2 * 8);
  if (v.bad || rsrcRva == 0) return std::nullopt;

  // Resource offsets count from the resource directory; the data entry holds an RVA again.
  const std::span<const std::uint8_t> rsrcBytes = MapRva(v, *h, rsrcRva);
  if (v.bad || rsrcBytes.empty()) return std::nullopt;
  View rsrc{rsrcBytes};
  std::uint32_t entry = FindEntry(rsrc, 0, type);
  if (!(entry & kSubdirectory)) return std::nullopt;
  entry = FindEntry(rsrc, entry & ~kSubdirectory, name);
  if (!(entry & kSubdirectory)) return std::nullopt;
  entry = FindEntry(rsrc, entry & ~kSubdirectory, std::nullopt);  // first language
  if (entry == 0 || (entry & kSubdirectory)) return std::nullopt;
  const std::uint32_t dataRva = rsrc.u32(entry);
  const std::uint32_t dataSize = rsrc.u32(std::uint64_t(entry) + 4);
  if (rsrc.bad) return std::nullopt;

  const std::span<const std::uint8_t> data = MapRva(v, *h, dataRva);
  if (v.bad || data.empty() || dataSize > data.size()) return std::nullopt;
  return ResourcePlace{static_cast<std::size_t>(data.data() - file.data()), dataSize};
}

bool FindInstallerEnd(std::span<const std::uint8_t> head, std::uint64_t fileSize, InstallerEnd& out,
                      std::string* error) {
  out = InstallerEnd{fileSize, 0, false};
  View v{head.first(static_cast<std::size_t>(std::min<std::uint64_t>(head.size(), fileSize)))};
  const std::optional<PeHeaders> h = ReadPeHeaders(v);
  constexpr std::uint32_t kSecurityDirectory = 4;
  if (!h || h->directoryCount <= kSecurityDirectory) return true;
  // The certificate table's "RVA" is a file offset: the table is not mapped.
  const std::uint32_t offset = v.u32(h->directories + 8 * kSecurityDirectory);
  const std::uint32_t size = v.u32(h->directories + 8 * kSecurityDirectory + 4);
  if (v.bad) return true;
  if (offset == 0 && size == 0) return true;
  // A WIN_CERTIFICATE has an 8-byte header; the table ends exactly where the file does, so that
  // nothing can be cut from or added to a signed installer unseen.
  if (size < 8 || offset < h->sectionTable + 40ull * h->sections || std::uint64_t(offset) + size != fileSize) {
    SetError(error, "the signed installer's certificate table is not at the end of the file (damaged installer)");
    return false;
  }
  out = InstallerEnd{offset, kMaxSignaturePadding, true};
  return true;
}

bool ParseTrailerBefore(std::span<const std::uint8_t> before, const InstallerEnd& where, ArchiveTrailer& out,
                        std::string* error) {
  std::size_t zeros = 0;
  while (zeros < where.maxPadding && zeros < before.size() && before[before.size() - 1 - zeros] == 0) ++zeros;
  if (before.size() < zeros + kTrailerSize) {
    SetError(error, "file too short for an installer trailer");
    return false;
  }
  return ParseTrailer(before.subspan(before.size() - zeros - kTrailerSize, kTrailerSize), where.end - zeros,
                      out, error);
}

bool LocateTrailer(std::span<const std::uint8_t> file, ArchiveTrailer& out, std::string* error) {
  InstallerEnd where;
  if (!FindInstallerEnd(file.first(std::min(file.size(), kPeHeadBytes)), file.size(), where, error)) return false;
  const std::size_t end = static_cast<std::size_t>(where.end);
  const std::size_t n = std::min(end, kTrailerSearchBytes);
  return ParseTrailerBefore(file.subspan(end - n, n), where, out, error);
}

}  // namespace vask::format
