#include "sysconfig/system_info_rules.h"

#include <cstdio>

namespace vask::engine {
namespace {

// The platform's drive types, as GetDriveType numbers them.
constexpr unsigned kRemovable = 2, kFixed = 3, kRemote = 4, kCdrom = 5, kRamDisk = 6;

}  // namespace

std::string DateTimeText(int year, int month, int day, int hour, int minute, int second) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %d:%02d:%02d", month, day, ((year % 100) + 100) % 100, hour,
                minute, second);
  return text;
}

std::string DosDateTimeText(std::uint16_t dosDate, std::uint16_t dosTime) {
  return DateTimeText(1980 + (dosDate >> 9), (dosDate >> 5) & 0x0F, dosDate & 0x1F, dosTime >> 11,
                      (dosTime >> 5) & 0x3F, (dosTime & 0x1F) * 2);
}

std::string WindowsVersionText(std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
  char text[48];
  std::snprintf(text, sizeof text, "%lu.%lu.%lu", static_cast<unsigned long>(major), static_cast<unsigned long>(minor),
                static_cast<unsigned long>(build & 0xFFFF));
  return text;
}

std::string VersionHighWordText(std::uint32_t version) {
  const unsigned high = (version >> 16) & 0xFFFF;
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u", high >> 8, high & 0xFF);
  return text;
}

std::string MemoryKilobytesText(std::uint64_t bytes) { return std::to_string(bytes / 1024); }

std::string FileVersionText(std::uint32_t versionMs, std::uint32_t versionLs) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", static_cast<unsigned>(versionMs >> 16),
                static_cast<unsigned>(versionMs & 0xFFFF), static_cast<unsigned>(versionLs >> 16),
                static_cast<unsigned>(versionLs & 0xFFFF));
  return text;
}

std::string DriveTypeText(unsigned driveType) {
  switch (driveType) {
    case kRemovable: return "F";
    case kFixed: return "H";
    case kRemote: return "N";
    case kCdrom: return "C";
    case kRamDisk: return "R";
    default: return std::string();
  }
}

std::string DriveText(int drive) {
  if (drive < 0 || drive >= 26) return std::string();
  return std::string(1, static_cast<char>('A' + drive)) + ":";
}

std::string NetworkPathText(std::string_view argument, const char* remoteName, std::size_t limit) {
  std::string out;
  const bool drive = argument.size() >= 2 && argument[1] == ':' &&
                     ((argument[0] >= 'A' && argument[0] <= 'Z') || (argument[0] >= 'a' && argument[0] <= 'z'));
  if (drive && remoteName && remoteName[0]) {
    out = remoteName;
    out.append(argument.substr(2));
  } else {
    out = std::string(argument);
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

std::string FileSizeText(std::uint64_t size) { return std::to_string(size); }

std::string VolumeSerialText(std::uint32_t serial) {
  char text[16];
  std::snprintf(text, sizeof text, "%04x-%04x", static_cast<unsigned>(serial >> 16), static_cast<unsigned>(serial & 0xFFFF));
  return text;
}

std::string ServicePackText(std::string_view csdVersion) {
  for (std::size_t i = 0; i < csdVersion.size(); ++i)
    if (csdVersion[i] >= '0' && csdVersion[i] <= '9') return std::string(csdVersion.substr(i));
  return "0";
}

FileTest F19Test(std::uint32_t testNumber) {
  switch (testNumber & 193) {
    case 0: return FileTest::Exists;
    case 1: return FileTest::Missing;
    case 64: return FileTest::IsFile;
    case 65: return FileTest::IsDirectory;
    case 128: return FileTest::NotWritable;
    case 129: return FileTest::ModuleLoaded;
    default: return FileTest::Never;
  }
}

unsigned char F19MessageStyle(std::uint32_t testNumber) { return (testNumber & 6) == 6 ? 0 : 2; }

DriveSearch F13Search(std::uint32_t flags) {
  flags &= 0xFF;
  DriveSearch s;
  s.directoryPart = (flags & 1) != 0;
  s.fixed = (flags & 2) == 0;
  s.remote = (flags & 6) != 0;
  s.depthLimit = flags >> 3;
  return s;
}

bool DescendInto(unsigned depth, unsigned depthLimit) { return depthLimit == 0 || depth + 1 < depthLimit; }

std::vector<std::string> SearchPathDirectories(std::string_view list) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (list[i] == ';' || list[i] == ' ' || list[i] == '\t')) ++i;
    const std::size_t from = i;
    while (i < list.size() && list[i] != ';') ++i;
    std::string_view entry = list.substr(from, i - from);
    if (!entry.empty() && entry.back() == '\\') entry.remove_suffix(1);
    if (!entry.empty()) out.emplace_back(entry);
  }
  return out;
}

bool JoinBounded(std::string_view directory, std::string_view name, std::size_t limit, std::string& out) {
  if (directory.size() + 1 + name.size() > limit) return false;
  out.assign(directory);
  out += '\\';
  out.append(name);
  return true;
}

}  // namespace vask::engine
