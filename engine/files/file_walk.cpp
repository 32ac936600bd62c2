#include "files/file_walk.h"

#include <windows.h>

#include <cstring>

#include "core/host_state.h"
#include "files/attribute_rules.h"
#include "files/copy_file_data.h"
#include "files/find_entry.h"
#include "files/matching_files.h"
#include "variables/variables.h"

namespace vask::engine {
namespace {

// Not in the headers of every toolchain for old systems; the bit is never set on Windows 95.
constexpr DWORD kReparsePoint = 0x400;

class PlatformWalk : public WalkSystem {
 public:
  PlatformWalk(bool backup, DWORD attributes) : backup_(backup), attributes_(attributes) {}

  std::vector<WalkEntry> Find(const std::string& pattern) override {
    std::vector<WalkEntry> found;
    FindEntry entry;
    for (int more = FindEntryFirst(pattern.c_str(), 0, entry); more == 0; more = FindEntryNext(entry))
      found.push_back(
          {entry.name, (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, (entry.attributes & kReparsePoint) != 0});
    FindEntryEnd(entry);
    return found;
  }

  void Delete(const std::string& path) override {
    const DWORD old = GetFileAttributesA(path.c_str());
    if (old == INVALID_FILE_ATTRIBUTES) return;
    if (backup_) {
      char source[kPathBuffer];
      std::memcpy(source, path.c_str(), path.size() + 1);
      if (CopyFileData(source, nullptr, false, 0, false, nullptr, nullptr) != CopyResult::Copied) return;
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileA(path.c_str())) SetFileAttributesA(path.c_str(), old);
  }

  void SetAttributes(const std::string& path) override { SetFileAttributesA(path.c_str(), attributes_); }

  void RemoveEmptyDirectory(const std::string& path) override { RemoveDirectoryA(path.c_str()); }

 private:
  bool backup_;
  DWORD attributes_;
};

}  // namespace

void DeleteMatchingFiles(const char* pattern, std::uint32_t flags) {
  // Looked up once for the instruction, as Install File does.
  char backupDirectory[kPathBuffer];
  GetVariable("BACKUPDIR", backupDirectory);
  PlatformWalk walk(backupDirectory[0] != 0, 0);
  ProcessMatchingFiles(pattern, flags, WalkMode::Delete, walk);
}

void RemoveEmptyDirectory(const char* directory) { RemoveDirectoryA(directory); }

void SetMatchingAttributes(const char* pattern, std::uint32_t flags) {
  PlatformWalk walk(false, AttributesForFlags(flags));
  ProcessMatchingFiles(pattern, flags, WalkMode::Attributes, walk);
}

}  // namespace vask::engine
