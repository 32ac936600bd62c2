// The undo journal's file: the run's entries beside the temporary log, their delivery beside the
// final log, and the seal.
#include "log/undo_journal.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "files/file_io.h"
#include "vask/format/archive.h"

namespace vask::engine {
namespace {

namespace uj = vask::format::undo_journal;

JournalState& Journal() { return g_engine.journal; }
bool Open() { return Journal().handle != INVALID_HANDLE_VALUE; }
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// Writes out what was noted: called once the entries of a change are noted, before the change.
// An entry that cannot be written is lost; the change still goes on.
void Flush() {
  JournalState& j = Journal();
  if (!Open() || j.pending.empty()) return;
  FileWrite(j.handle, j.pending.data(), static_cast<DWORD>(j.pending.size()));
  j.pending.clear();
}

void Note(const uj::Entry& entry) {
  if (Open()) uj::AppendJournalEntry(Journal().pending, entry);
}

std::uint64_t Join(DWORD high, DWORD low) { return std::uint64_t(high) << 32 | low; }
std::uint32_t HandleOf(HKEY root) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(root)); }

// A file's state: absent, or its size, CRC-32, last-write time and attributes. A file that cannot
// be read whole gets the CRC of what could be read. With `knownCrc` the file is not read.
uj::FileState StateOf(const char* path, const std::uint32_t* knownCrc = nullptr) {
  uj::FileState state;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return state;
  state.exists = true;
  state.size = Join(data.nFileSizeHigh, data.nFileSizeLow);
  state.writeTime = Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
  state.attributes = data.dwFileAttributes;
  if (knownCrc) {
    state.crc32 = *knownCrc;
    return state;
  }
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return state;
  std::vector<std::uint8_t>& piece = Journal().piece;
  if (piece.empty()) piece.resize(64 * 1024);
  std::uint32_t crc = 0;
  DWORD got = 0;
  while (ReadFile(file, piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr) && got > 0)
    crc = vask::format::Crc32(piece.data(), got, crc);
  CloseHandle(file);
  state.crc32 = crc;
  return state;
}

// The whole content of `path`, or false.
bool ReadWhole(const char* path, std::vector<std::uint8_t>& out) {
  out.clear();
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (;;) {
    const std::size_t at = out.size();
    out.resize(at + 64 * 1024);
    DWORD got = 0;
    if (!ReadFile(file, out.data() + at, 64 * 1024, &got, nullptr)) ok = false;
    out.resize(at + (ok ? got : 0));
    if (!ok || got == 0) break;
  }
  CloseHandle(file);
  return ok;
}

// Appends `bytes` to `path` (created when missing) in one write; false, with the file cut back to
// its length before, when not all of it was written.
bool AppendAll(const char* path, const std::vector<std::uint8_t>& bytes) {
  const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LONG high = 0;
  const DWORD low = SetFilePointer(file, 0, &high, FILE_END);
  bool ok = !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
  DWORD written = 0;
  ok = ok && WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
       written == bytes.size();
  if (!ok && !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)) {
    SetFilePointer(file, static_cast<LONG>(low), &high, FILE_BEGIN);
    SetEndOfFile(file);
  }
  CloseHandle(file);
  return ok;
}

void WriteSeal(const char* sideFile) {
  JournalState& j = Journal();
  if (j.sealRoot == 0 || j.sealKey.empty()) return;
  std::vector<std::uint8_t> bytes;
  if (!ReadWhole(sideFile, bytes)) return;
  const std::string seal = uj::JournalSeal(bytes);
  HKEY key;
  // Only into an entry that is there: the seal never makes a key of its own.
  if (RegOpenKeyExA(reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(j.sealRoot)), j.sealKey.c_str(), 0,
                    KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, std::string(uj::kSealValueName).c_str(), 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(seal.c_str()), static_cast<DWORD>(seal.size() + 1));
  RegCloseKey(key);
}

// The key of an uninstall entry: the script writes its UninstallString below HKLM or HKCU
// Software\Microsoft\Windows\CurrentVersion\Uninstall\KEY.
constexpr std::string_view kUninstallKeys = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kUninstallString[] = "UninstallString";

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

bool IsUninstallEntry(std::uint32_t root, std::string_view key, const char* name) {
  if (root != HandleOf(HKEY_LOCAL_MACHINE) && root != HandleOf(HKEY_CURRENT_USER)) return false;
  if (!name || lstrcmpiA(name, kUninstallString) != 0) return false;
  if (key.size() <= kUninstallKeys.size() || !SameLetters(key.substr(0, kUninstallKeys.size()), kUninstallKeys))
    return false;
  return key.find('\\', kUninstallKeys.size()) == std::string_view::npos;
}

}  // namespace

void OpenUndoJournal(const char* tempLogPath) {
  JournalState& j = Journal();
  CloseUndoJournal(false);
  const std::string path = uj::JournalPathFor(Text(tempLogPath));
  if (path.size() >= sizeof j.path) return;
  std::strcpy(j.path, path.c_str());
  j.handle = CreateFileA(j.path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!Open()) {
    j.path[0] = 0;
    return;
  }
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  Note(uj::RunStart{Join(now.dwHighDateTime, now.dwLowDateTime), Text(g_engine.host.hostPath),
                    Text(g_engine.script.header.windowTitle)});
  Flush();
}

bool DeliverUndoJournal(const char* finalLog, std::uint64_t offset, std::uint64_t length,
                        const vask::format::Sha256Digest& digest) {
  JournalState& j = Journal();
  if (!Open()) return true;
  Flush();
  CloseHandle(j.handle);
  j.handle = INVALID_HANDLE_VALUE;
  std::vector<std::uint8_t> bytes;
  const bool read = ReadWhole(j.path, bytes);
  uj::AppendJournalEntry(bytes, uj::LogTie{offset, length, digest});
  const std::string sideFile = uj::JournalPathFor(Text(finalLog));
  if (!read || !AppendAll(sideFile.c_str(), bytes)) {
    char note[2 * kPathBuffer];
    std::snprintf(note, sizeof note, "The undo journal could not be added to %s; it is kept as %s", sideFile.c_str(),
                  j.path);
    AddErrorNote(note);
    j.path[0] = 0;
    return false;
  }
  DeleteFileA(j.path);
  j.path[0] = 0;
  WriteSeal(sideFile.c_str());
  return true;
}

void CloseUndoJournal(bool keep) {
  JournalState& j = Journal();
  if (!Open()) return;
  Flush();
  CloseHandle(j.handle);
  j.handle = INVALID_HANDLE_VALUE;
  if (!keep) DeleteFileA(j.path);
  j.path[0] = 0;
}

bool UndoJournalOpen() { return Open(); }

void JournalFileReplace(const char* destination, const char* content, bool destinationExists,
                        const std::uint32_t* contentCrc) {
  if (!Open()) return;
  Note(uj::FileBefore{Text(destination), destinationExists ? StateOf(destination) : uj::FileState{}});
  Note(uj::FileAfter{Text(destination), StateOf(content, contentCrc)});
  Flush();
}

void JournalFileBefore(const char* path) {
  if (!Open()) return;
  Note(uj::FileBefore{Text(path), StateOf(path)});
  Flush();
}

void JournalRestartQueued(const char* pending, const char* target, uj::RestartMethod method) {
  Note(uj::RestartQueued{Text(pending), Text(target), method});
  Flush();
}

void JournalSharedCount(const char* path, bool existed, std::uint32_t before, std::uint32_t after) {
  Note(uj::SharedCount{Text(path), existed, before, after});
  Flush();
}

void JournalRegistryValue(std::uint32_t root, const char* key, const char* name, const char* createdKey, bool existed,
                          std::uint32_t type, const void* data, std::size_t size) {
  if (!Open()) return;
  // The run registers itself for removal: its entry gets the seal.
  if (IsUninstallEntry(root, Text(key), name)) SealUndoJournalInto(root, key);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  Note(uj::RegistryValue{root, Text(key), Text(name), Text(createdKey), existed, type,
                         bytes ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>()});
  Flush();
}

void JournalRegistryKeyRemoved(std::uint32_t root, const char* key, bool existed) {
  Note(uj::RegistryKeyRemoved{root, Text(key), existed});
  Flush();
}

void JournalIniValue(const char* file, const char* section, const char* item, bool fileExisted, bool sectionExisted,
                     bool existed, const char* value, std::size_t valueSize) {
  if (!Open()) return;
  Note(uj::IniValue{Text(file), Text(section), Text(item), fileExisted, sectionExisted, existed,
                    value ? std::string(value, valueSize) : std::string()});
  Flush();
}

void JournalIniSection(const char* file, const char* section, bool fileExisted, bool existed, const char* content,
                       std::size_t contentSize) {
  if (!Open()) return;
  Note(uj::IniSection{Text(file), Text(section), fileExisted, existed,
                      content ? std::string(content, contentSize) : std::string()});
  Flush();
}

void SealUndoJournalInto(std::uint32_t root, const char* key) {
  Journal().sealRoot = root;
  Journal().sealKey = Text(key);
}

}  // namespace vask::engine
