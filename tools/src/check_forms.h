// The short forms of the system checks, file searches and the disk space check: the names
// `if system`, `if file` and `find-file` use for the built-ins' test numbers and flags, shared by
// the compiler and the disassembler so that a dump prints back what compiles to the same bytes;
// and the size description that `diskspace` writes from the script's components.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vask::tools {

struct CheckName {
  const char* name;
  std::uint32_t test;
};

// f12's tests by name (bits 0-4); `memory N` is test 12 + N (N from 1 to 12 megabytes).
inline constexpr CheckName kSystemChecks[] = {
    {"nt", 0},          {"colours-256", 1}, {"screen-640", 2},  {"always", 10},    {"screen-800", 11},
    {"screen-1024", 12}, {"win95", 25},      {"win32", 26},      {"windows-4", 27}, {"wave", 28},
    {"midi", 29},       {"wave-midi", 30},  {"admin", 31},
};
inline constexpr std::uint32_t kMemoryCheckBase = 12;
inline constexpr std::uint32_t kMemoryCheckMaxMegabytes = 12;
inline constexpr std::uint32_t kSystemCheckHolds = 32;  // bit 5: true when the property holds

// f19's tests by name.
inline constexpr CheckName kFileChecks[] = {
    {"exists", 0}, {"missing", 1}, {"file", 64}, {"directory", 65}, {"not-writable", 128}, {"loaded", 129},
};

const char* SystemCheckName(std::uint32_t test);  // null for tests without a name
const char* FileCheckName(std::uint32_t test);
std::optional<std::uint32_t> SystemCheckTest(std::string_view name);
std::optional<std::uint32_t> FileCheckTest(std::string_view name);

// f13's flags: drives= and depth= and directory.
inline constexpr std::uint32_t kFindDirectoryPart = 1;
inline constexpr std::uint32_t kFindNetworkOnly = 2;
inline constexpr std::uint32_t kFindFixedAndNetwork = 4;
inline constexpr unsigned kFindDepthShift = 3;
inline constexpr unsigned kFindMaxDepth = 31;

// One file an install statement tagged with a component puts in its destination.
struct ComponentFile {
  std::uint64_t bytes = 0;
};

// A component of the disk space check: where its files go, and which letters of which variable
// choose it (no selector: it always counts).
struct ComponentSizes {
  std::string destination;
  std::string selector;
  std::string letters;
  std::vector<ComponentFile> files;
};

// The kilobytes `files` take on a drive of cluster class 1 to 7 (clusters of 1 KB to 64 KB),
// each file rounded up to whole clusters.
std::uint64_t KilobytesAtClass(const std::vector<ComponentFile>& files, int cls);

// The f23 size description of the components: the destination list, the base line of those
// that always count, then a selection line with its sizes for each chosen one.
std::string DiskSpaceDescription(const std::vector<ComponentSizes>& components);

}  // namespace vask::tools
