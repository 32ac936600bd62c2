// Fuzzes vaskx's reading of an installer: the trailer (signed or not), the archive header, the
// script's Install File records, the destinations mapped to paths, and every item expanded and
// checked. Every input gives entries or a clean error; a path that is kept never leaves the
// target, and an item reported good has the size and checksum its record gives.
//
// Input: one byte of options (bit 0: --flat, bit 1: code page 932 instead of 1252, bit 2: leave the
// checksums as they are, else the archive header's and the script's and engine's it records are
// mended first, so that the records and items behind them are reached), then the file.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "extract.h"
#include "installer_checksums.h"

namespace {

using namespace vask::tools::extract;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// No part is empty, "." or ".."; no '/' at either end, no control character, no ':' or '\'.
bool SafePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7F || c == ':' || c == '\\') return false;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  OpenOptions options;
  options.flat = data[0] & 1;
  options.codePage = data[0] & 2 ? 932 : 1252;
  std::vector<std::uint8_t> file(data + 1, data + size);
  if ((data[0] & 4) == 0) vask::fuzz::RepairInstallerChecksums(file);
  const auto volumes = MemoryVolume(std::span<const std::uint8_t>(file), "fuzz.exe");
  Installer in;
  try {
    in = OpenInstaller(*volumes, options);
  } catch (const std::runtime_error&) {
    return 0;
  }
  MemoryBudget budget(64u << 20);
  std::size_t expanded = 0;
  for (const Entry& e : in.entries) {
    if (e.Extracted()) Check(SafePath(e.path) && (!options.flat || e.path.find('/') == std::string::npos));
    else if (e.HasData() && e.replacedBy == static_cast<std::size_t>(-1)) Check(!e.refusal.empty() && e.path.empty());
    // Items past a few MiB claimed size take long to expand and find nothing new.
    if (!e.HasData() || e.fileSize > (4u << 20) || ++expanded > 64) continue;
    std::uint64_t produced = 0;
    std::uint32_t crc = 0;
    std::string error;
    const bool ok = ExpandEntry(*volumes, in, e, [&](std::span<const std::uint8_t> b) {
      produced += b.size();
      crc = vask::format::Crc32(b, crc);
      return true;
    }, &budget, error);
    if (ok) Check(produced == e.fileSize && (e.checksum == 0 || crc == e.checksum));
    else Check(!error.empty());
  }
  VerifyArchiveItems(*volumes, in);
  return 0;
}
