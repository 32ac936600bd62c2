/*
 * Carries out single uninstall actions on files, registry values, ini entries, Program Manager
 * groups, COM registrations and pending restart operations. Carry is the dispatcher: for kinds
 * that work on files or directories it runs Refusal on the action's path, then calls the handler
 * for the kind. Handlers that restore or delete recorded content first compare what is there now
 * with what was installed, and answer Kept where it differs. RemoveFile and RestoreBackup turn to
 * QueueAtRestart for a file in use and answer Queued.
 */
#include "machine.h"

#include "file_bytes.h"

#include <ddeml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "vask/format/archive.h"
#include "vask/format/log_grammar.h"

namespace vask::uninstall {
namespace {

constexpr char kSharedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr char kPendingRenames[] = "PendingFileRenameOperations";
// The notes of directories left for the last installation using them, one value each (the
// directory's path; the data the entry that made it), and the keys above it that go when empty.
constexpr char kLeftDirectories[] = "Software\\Vask\\Uninstall\\Left Directories";
// Innermost first, because SweepLeftDirectories stops at the first parent that still holds
// something.
constexpr const char* kLeftDirectoriesParents[] = {"Software\\Vask\\Uninstall", "Software\\Vask"};
constexpr DWORD kReparsePoint = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT: a link or junction

// Index 2 gives HKEY_LOCAL_MACHINE; 5 or more gives nullptr, which RestoreRegistryValue answers
// with Kept.
HKEY RootKey(std::uint32_t index) {
  static const HKEY kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,
                                HKEY_CURRENT_CONFIG};
  return index < 5 ? kRoots[index] : nullptr;
}

std::string Parent(const std::string& path) {
  const std::size_t cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string ErrorText(const char* what, DWORD code) {
  char text[64];
  std::snprintf(text, sizeof text, "%s (error %lu)", what, static_cast<unsigned long>(code));
  return text;
}

// Errors a restart may cure. ERROR_ACCESS_DENIED is among them because deleting a running program
// or a loaded DLL reports it, though a lack of rights looks the same here.
bool InUseError(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED || code == ERROR_LOCK_VIOLATION;
}

// Looks a system function up at run time, so that the program still starts on a Windows that lacks
// it; callers must test for nullptr. A library not yet loaded is taken by its full path in the
// system directory, so a DLL of the same name elsewhere is not picked up.
template <typename Fn>
Fn SystemEntry(const char* library, const char* name) {
  HMODULE module = GetModuleHandleA(library);
  if (!module) {
    char path[MAX_PATH + 32];
    const UINT n = GetSystemDirectoryA(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    lstrcatA(path, "\\");
    lstrcatA(path, library);
    module = LoadLibraryA(path);
  }
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// Gives the path back unchanged when the function is missing, the path does not exist or the
// result would not fit.
std::string LongForm(const std::string& path) {
  using LongPathFn = DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD);
  static const auto longPath = SystemEntry<LongPathFn>("kernel32.dll", "GetLongPathNameA");
  char buffer[MAX_PATH * 2];
  if (longPath) {
    const DWORD n = longPath(path.c_str(), buffer, sizeof buffer);
    if (n > 0 && n < sizeof buffer) return buffer;
  }
  return path;
}

std::string ShortForm(const std::string& path) {
  char buffer[MAX_PATH * 2];
  const DWORD n = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer) : path;
}

// A registry value's data as the log spells the new data: a number in decimal, any other data up
// to its first NUL, line ends made blanks.
std::string LoggedForm(DWORD type, const std::string& data) {
  if (type == REG_DWORD && data.size() == 4) {
    // Least significant byte first: 10 01 00 00 (hex) gives 16 + 256 = 272, compared as the text
    // "272".
    const auto* b = reinterpret_cast<const unsigned char*>(data.data());
    return std::to_string(static_cast<unsigned long>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned long>(b[3]) << 24));
  }
  return format::install_log::Field(std::string_view(data.data(), std::strlen(data.c_str())));
}

// Asks for the size, then reads. The data keeps its terminating NULs, so callers that want text
// cut it themselves.
bool QueryValue(HKEY key, const char* name, DWORD& type, std::string& data) {
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  data.assign(size + 2, '\0');
  DWORD got = size;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got) != ERROR_SUCCESS)
    return false;
  data.resize(got);
  return true;
}

// A failed open or query counts as not empty, because callers delete the key on true.
bool KeyIsEmpty(HKEY root, const std::string& path) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD subkeys = 1, values = 1;
  const bool ok = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                                   nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok && subkeys == 0 && values == 0;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// Program Manager through DDE, one conversation per call.
class ProgmanConversation {
 public:
  ProgmanConversation() {
    if (DdeInitializeA(&instance_, Callback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return;
    HSZ service = DdeCreateStringHandleA(instance_, "PROGMAN", CP_WINANSI);
    conversation_ = DdeConnect(instance_, service, service, nullptr);
    DdeFreeStringHandle(instance_, service);
  }
  ~ProgmanConversation() {
    if (conversation_) DdeDisconnect(conversation_);
    if (instance_) DdeUninitialize(instance_);
  }
  bool ok() const { return conversation_ != nullptr; }
  bool Execute(const std::string& command) {
    if (!conversation_) return false;
    // An execute transaction returns a success flag and no data handle, so there is nothing to
    // free. The length counts the NUL, and the wait is at most 10000 milliseconds.
    HDDEDATA r = DdeClientTransaction(reinterpret_cast<BYTE*>(const_cast<char*>(command.c_str())),
                                      static_cast<DWORD>(command.size() + 1), conversation_, nullptr, 0, XTYP_EXECUTE,
                                      10000, nullptr);
    return r != nullptr;
  }
  bool Request(const std::string& item, std::string& out) {
    if (!conversation_) return false;
    HSZ hsz = DdeCreateStringHandleA(instance_, item.c_str(), CP_WINANSI);
    HDDEDATA data = DdeClientTransaction(nullptr, 0, conversation_, hsz, CF_TEXT, XTYP_REQUEST, 10000, nullptr);
    DdeFreeStringHandle(instance_, hsz);
    if (!data) return false;
    const DWORD size = DdeGetData(data, nullptr, 0, 0);
    out.assign(size, '\0');
    DdeGetData(data, reinterpret_cast<BYTE*>(out.data()), size, 0);
    DdeFreeDataHandle(data);
    out.resize(std::strlen(out.c_str()));
    return true;
  }

 private:
  static HDDEDATA CALLBACK Callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }
  // Must be 0 on entry to DdeInitializeA, which takes another value as an existing instance to
  // reinitialize.
  DWORD instance_ = 0;
  HCONV conversation_ = nullptr;
};

// A Start menu folder from the shell's folder list (Programs of the user, Common Programs).
std::string ShellFolder(HKEY root, const char* name) {
  HKEY key;
  if (RegOpenKeyExA(root, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS)
    return {};
  DWORD type = 0;
  std::string data;
  const bool ok = QueryValue(key, name, type, data) && (type == REG_SZ || type == REG_EXPAND_SZ);
  RegCloseKey(key);
  if (!ok) return {};
  data.resize(std::strlen(data.c_str()));
  while (!data.empty() && data.back() == '\\') data.pop_back();
  return data;
}

// The folder a group is kept in, the user's first: "" when the name is no plain folder name
// (a path, a drive, a dot name) or neither folder exists.
std::string GroupFolder(const std::string& group) {
  // With separators and leading dots refused, the name can only mean a direct child of the
  // programs folder. Windows drops trailing dots and blanks, so such a name would find another
  // folder.
  if (group.empty() || group.find_first_of("\\/:*?<>|") != std::string::npos || group.back() == '.' ||
      group.back() == ' ' || group.front() == '.')
    return {};
  for (const std::string& programs : {ShellFolder(HKEY_CURRENT_USER, "Programs"), ShellFolder(HKEY_LOCAL_MACHINE, "Common Programs")}) {
    if (programs.empty()) continue;
    const std::string folder = programs + "\\" + group;
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & kReparsePoint))
      return folder;
  }
  return {};
}

// Stops at the first entry other than "." and "..". A folder that cannot be searched counts as not
// empty, so its group is kept.
bool FolderIsEmpty(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool empty = true;
  do {
    empty = std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0;
  } while (empty && FindNextFileA(search, &found));
  FindClose(search);
  return empty;
}

Outcome Done(const std::string& what, std::string reason = {}) { return {Status::Done, what, std::move(reason), {}}; }
Outcome Kept(const std::string& what, std::string reason) { return {Status::Kept, what, std::move(reason), {}}; }
Outcome Failed(const std::string& what, std::string reason) { return {Status::Failed, what, std::move(reason), {}}; }

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

Machine::Machine(undo::GuardContext guard, bool nineFive) : guard_(std::move(guard)), nineFive_(nineFive) {}

// Returns the reason a path must not be touched, or "" when no test objects. Carry calls it for
// the action's path, RestoreBackup and RestoreFileEdit for the backup, and SweepLeftDirectories
// for each noted directory.
std::string Machine::Refusal(const std::string& path, undo::PathUse use) const {
  std::string why = undo::PathRefusal(path, use, guard_);
  if (!why.empty()) return why;
  // The long form too: a short name must not slip past the system directories.
  const std::string longForm = LongForm(path);
  if (longForm != path && !(why = undo::PathRefusal(longForm, use, guard_)).empty()) return why;
  // No link or junction on the way: the path must lead where its text says.
  for (std::size_t pos = 3; pos <= path.size(); ++pos) {
    // Each prefix that ends before a backslash is tested, and at last the whole path. For C:\a\b
    // the start at 3 skips the drive root, then C:\a (pos 4) and C:\a\b (pos 6) are looked up.
    // Parts that do not exist pass.
    if (pos != path.size() && path[pos] != '\\') continue;
    const DWORD a = GetFileAttributesA(path.substr(0, pos).c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & kReparsePoint)) return "a link or junction on the path";
  }
  if (use == undo::PathUse::File) {
    using SfcFn = BOOL(WINAPI*)(HANDLE, LPCWSTR);
    static const auto isProtected = SystemEntry<SfcFn>("sfc.dll", "SfcIsFileProtected");
    if (isProtected) {
      wchar_t wide[MAX_PATH * 2];
      if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2) > 0 && isProtected(nullptr, wide))
        return "a file the system protects";
    }
  }
  return {};
}

// With no recorded facts there is nothing to compare, and the answer is true. Otherwise the file
// must match one recorded state in both size and CRC-32. A file that cannot be read counts as
// changed, so callers keep it.
bool Machine::HoldsInstalled(const std::string& path, const std::vector<undo::FileFacts>& installed) const {
  if (installed.empty()) return true;
  std::string content;
  if (!ReadFileBytes(path, content)) return false;
  const std::uint32_t crc = format::Crc32(content.data(), content.size());
  for (const undo::FileFacts& f : installed)
    if (f.exists && f.size == content.size() && f.crc32 == crc) return true;
  return false;
}

// An empty from means delete to; otherwise from replaces to. True says that the request was
// recorded, not that the file is gone.
bool Machine::QueueAtRestart(const std::string& from, const std::string& to) {
  if (!nineFive_) {
    return from.empty() ? MoveFileExA(to.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0
                        : MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != 0;
  }
  // WININIT.INI [rename], short paths; several NUL= lines may stand in the section, so the whole
  // section is rewritten with the line added.
  char wininit[MAX_PATH + 16];
  GetWindowsDirectoryA(wininit, MAX_PATH);
  lstrcatA(wininit, "\\WININIT.INI");
  std::string section(32768, '\0');
  DWORD n = GetPrivateProfileSectionA("rename", section.data(), static_cast<DWORD>(section.size()), wininit);
  section.resize(n);
  // A line reads target=source, with NUL as the target of a deletion. Replacing C:\APP\A.DLL by
  // C:\APP\A.BAK adds C:\APP\A.DLL=C:\APP\A.BAK; removing it adds NUL=C:\APP\A.DLL.
  section += (from.empty() ? std::string("NUL") : ShortForm(to)) + "=" + ShortForm(from.empty() ? to : from);
  section += '\0';
  section += '\0';
  return WritePrivateProfileSectionA("rename", section.c_str(), wininit) != 0;
}

Outcome Machine::RemoveFile(const std::string& path) {
  if (!FileExists(path)) return Done(path, "already gone");
  // DeleteFileA refuses a read-only file, so the attributes are cleared first.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileA(path.c_str())) return Done(path);
  // Saved before QueueAtRestart, whose own calls could overwrite it.
  const DWORD error = GetLastError();
  if (InUseError(error) && QueueAtRestart({}, path)) return {Status::Queued, path, "in use: removed at restart", path};
  return Failed(path, ErrorText("could not be removed", error));
}

Outcome Machine::DeleteInstalledFile(const undo::Action& a) {
  if (!FileExists(a.path)) return Done(a.path, "already gone");
  if (!HoldsInstalled(a.path, a.installed)) return Kept(a.path, "changed since it was installed");
  return RemoveFile(a.path);
}

Outcome Machine::RestoreBackup(const undo::Action& a) {
  // Carry has checked a.path but not the backup's path, which is read and deleted here.
  if (const std::string why = Refusal(a.path2, undo::PathUse::File); !why.empty()) return Kept(a.path2, "backup: " + why);
  if (!FileExists(a.path2)) return Kept(a.path, "its backup " + a.path2 + " is gone");
  // A missing target is no obstacle, and the backup is put back all the same. A target with other
  // contents stays, and so does the backup.
  if (FileExists(a.path) && !HoldsInstalled(a.path, a.installed))
    return Kept(a.path, "changed since it was installed; its backup " + a.path2 + " stays");
  SetFileAttributesA(a.path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (CopyFileA(a.path2.c_str(), a.path.c_str(), FALSE)) {  // the copy keeps the backup's time
    // The backup goes once the copy has succeeded. The queued route below needs no such step,
    // because the restart moves the backup instead of copying it.
    RemoveFile(a.path2);
    return Done(a.path, "put back from " + a.path2);
  }
  const DWORD error = GetLastError();
  if (InUseError(error) && QueueAtRestart(a.path2, a.path))
    return {Status::Queued, a.path, "in use: put back from " + a.path2 + " at restart", a.path};
  return Failed(a.path, ErrorText("could not be put back", error));
}

// Takes one user off the file's count and removes the file when that was the last one. The count
// is written first, then noteCountLowered is called, and the file is touched after that; a later
// run given countLowered does not subtract a second time.
Outcome Machine::LowerSharedCount(const undo::Action& a, bool countLowered, const std::function<void()>& noteCountLowered) {
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
  DWORD type = 0;
  std::string data;
  const bool present = opened == ERROR_SUCCESS && QueryValue(key, a.path.c_str(), type, data);
  bool fileGoes = false;
  std::string counted;
  if (countLowered) {
    // An earlier run lowered the count and stopped: the file goes when nobody counts it now.
    fileGoes = !present && !a.presentUncounted;
  } else if (!present) {
    if (key) RegCloseKey(key);
    return Kept(a.path, "no count of its users is left; the file stays");
  } else {
    unsigned long count = 0;
    // The count may be stored as four bytes or as digits: 03 00 00 00 and the text "3" both give
    // 3. Digits are read up to the first other character. A count that stays is written back as
    // REG_DWORD.
    if ((type == REG_DWORD || type == REG_BINARY) && data.size() == 4) {
      const auto* b = reinterpret_cast<const unsigned char*>(data.data());
      count = b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned long>(b[3]) << 24;
    } else {
      for (char c : data) {
        if (c < '0' || c > '9') break;
        count = count * 10 + static_cast<unsigned long>(c - '0');
      }
    }
    const unsigned long lowered = count > 0 ? count - 1 : 0;
    LONG written;
    // Count 3 is rewritten as 2 and the file stays. Count 1 falls to 0: the value is deleted and
    // the file goes. Count 2 with presentUncounted falls to 1: the value is deleted too, but the
    // file stays, now without a count.
    if (lowered == 0 || (lowered == 1 && a.presentUncounted)) {
      written = RegDeleteValueA(key, a.path.c_str());
      fileGoes = lowered == 0;
    } else {
      const DWORD value = lowered;
      written = RegSetValueExA(key, a.path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    if (written != ERROR_SUCCESS) {
      RegCloseKey(key);
      return Failed(a.path, ErrorText("its count could not be lowered", static_cast<DWORD>(written)));
    }
    noteCountLowered();
    counted = "count " + std::to_string(count) + " -> " + std::to_string(lowered);
  }
  if (key) RegCloseKey(key);
  if (!fileGoes) return Done(a.path, counted.empty() ? "still counted by others" : counted + "; still used");
  if (!FileExists(a.path)) return Done(a.path, counted + "; already gone");
  if (!HoldsInstalled(a.path, a.installed)) return Kept(a.path, "changed since it was installed");
  Outcome o = RemoveFile(a.path);
  if (!counted.empty()) o.reason = counted + (o.reason.empty() ? "" : "; " + o.reason);
  return o;
}

void Machine::RemoveEmptySharedKey() {
  if (KeyIsEmpty(HKEY_LOCAL_MACHINE, kSharedKey)) RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSharedKey);
}

// Puts back the recorded previous value, or deletes the value if there was none, as long as the
// present type and data are still those that were set.
Outcome Machine::RestoreRegistryValue(const undo::Action& a) {
  const std::string what = a.key + (a.name.empty() ? "\\(default)" : "\\" + a.name);
  HKEY root = RootKey(a.root);
  if (!root) return Kept(what, "an unknown root key");
  HKEY key;
  const LONG opened = RegOpenKeyExA(root, a.key.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
  if (opened == ERROR_FILE_NOT_FOUND) return Done(what, "already gone");
  if (opened != ERROR_SUCCESS) return Failed(what, ErrorText("the key could not be opened", static_cast<DWORD>(opened)));
  DWORD type = 0;
  std::string data;
  if (!QueryValue(key, a.name.c_str(), type, data)) {
    RegCloseKey(key);
    return a.previous && a.previous->existed ? Kept(what, "removed since; the previous value is not put back")
                                             : Done(what, "already gone");
  }
  // An empty newTypes accepts any type. The data is compared in its logged form, so a REG_DWORD of
  // 16 matches the newData "16".
  bool typeMatches = a.newTypes.empty();
  for (std::uint8_t t : a.newTypes) typeMatches = typeMatches || undo::RegistryTypeOfIndex(t) == type;
  if (!typeMatches || LoggedForm(type, data) != a.newData) {
    RegCloseKey(key);
    return Kept(what, "changed since it was set");
  }
  LONG done;
  if (a.previous->existed)
    done = RegSetValueExA(key, a.name.c_str(), 0, a.previous->type, reinterpret_cast<const BYTE*>(a.previous->data.data()),
                          static_cast<DWORD>(a.previous->data.size()));
  else
    done = RegDeleteValueA(key, a.name.c_str());
  RegCloseKey(key);
  if (done != ERROR_SUCCESS) return Failed(what, ErrorText("could not be restored", static_cast<DWORD>(done)));
  // The keys the edit created go while they are empty, up to the outermost of them.
  if (!a.createdKey.empty()) {
    // With key A\B\C and createdKey A\B, the loop deletes A\B\C, then A\B, and stops at A. The
    // first key that holds something or cannot be deleted ends it, because its parents are then
    // not empty either.
    for (std::string k = a.key; !k.empty() && undo::IsSameOrBelow(k, a.createdKey); k = Parent(k)) {
      if (!KeyIsEmpty(root, k) || RegDeleteKeyA(root, k.c_str()) != ERROR_SUCCESS) break;
    }
  }
  return Done(what, a.previous->existed ? "previous value put back" : "removed");
}

Outcome Machine::RestoreIniEntry(const undo::Action& a) {
  const std::string what = a.path + " [" + a.key + "] " + a.name;
  // Existence is tested first because writing an entry to a missing ini file would create the
  // file.
  if (!FileExists(a.path)) return Done(what, "the file is gone");
  // Default text that tells a missing entry from an empty one; an empty default would make the two
  // look alike.
  static constexpr char kAbsent[] = "\x01\x02";
  std::string current(32768, '\0');
  const DWORD n = GetPrivateProfileStringA(a.key.c_str(), a.name.c_str(), kAbsent, current.data(),
                                           static_cast<DWORD>(current.size()), a.path.c_str());
  current.resize(n);
  const bool absent = current == kAbsent;
  // An empty newData matches a missing or an empty entry. Any other is compared without blanks at
  // its ends, so a recorded " abc" matches "abc".
  const bool holdsNew = a.newData.empty() ? absent || current.empty() : !absent && Trim(current) == Trim(a.newData);
  if (!holdsNew) return Kept(what, "changed since it was written");
  // A null value deletes the entry, where an empty string would leave "name=" in the file.
  const BOOL ok = WritePrivateProfileStringA(a.key.c_str(), a.name.c_str(),
                                             a.previous->existed ? a.previous->data.c_str() : nullptr, a.path.c_str());
  if (!ok) return Failed(what, ErrorText("could not be restored", GetLastError()));
  if (a.createdSection) {
    // Four characters are enough, as the question is whether the section returns anything at all.
    // The null entry name below deletes the whole section.
    char probe[4] = {};
    if (GetPrivateProfileSectionA(a.key.c_str(), probe, sizeof probe, a.path.c_str()) == 0)
      WritePrivateProfileStringA(a.key.c_str(), nullptr, nullptr, a.path.c_str());
  }
  return Done(what, a.previous->existed ? "previous value put back" : "removed");
}

Outcome Machine::DeleteEmptyIniFile(const undo::Action& a) {
  if (!FileExists(a.path)) return Done(a.path, "already gone");
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, a.path.c_str());  // flush the system's cache
  std::string content;
  if (!ReadFileBytes(a.path, content)) return Failed(a.path, ErrorText("could not be read", GetLastError()));
  // Blanks and line ends do not count as content; one other character, even in a comment, keeps
  // the file.
  for (char c : content)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return Kept(a.path, "holds entries of others");
  return RemoveFile(a.path);
}

Outcome Machine::RemoveEmptyDirectory(const undo::Action& a) {
  if (!DirectoryExists(a.path)) return Done(a.path, "already gone");
  // RemoveDirectoryA itself refuses a directory with contents, so no separate test is needed that
  // could be outdated by the time of the removal.
  if (RemoveDirectoryA(a.path.c_str())) return Done(a.path);
  const DWORD error = GetLastError();
  return Kept(a.path, error == ERROR_DIR_NOT_EMPTY ? "not empty" : ErrorText("could not be removed", error));
}

// Records a directory for SweepLeftDirectories. The path is the value's name, so noting it twice
// leaves one note with the latest entryKey.
void Machine::NoteLeftDirectory(HKEY root, const std::string& path, const std::string& entryKey) {
  HKEY key;
  if (RegCreateKeyExA(root, kLeftDirectories, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
  RegSetValueExA(key, path.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(entryKey.c_str()),
                 static_cast<DWORD>(entryKey.size() + 1));
  RegCloseKey(key);
}

// Tries the noted directories again and returns a Done outcome for each one it removes. A
// directory already gone just loses its note, without an outcome.
std::vector<Outcome> Machine::SweepLeftDirectories(HKEY root) {
  std::vector<Outcome> out;
  HKEY key;
  if (RegOpenKeyExA(root, kLeftDirectories, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) return out;
  // The names are gathered before anything is deleted, because deleting values during the
  // enumeration would shift the indexes. Sorting by length puts a directory before its parent:
  // C:\A\B (6 characters) comes before C:\A (4).
  std::vector<std::string> noted;
  char name[MAX_PATH * 2];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    noted.emplace_back(name, size);
  }
  // Deepest first, so that a directory noted inside another one empties it.
  std::sort(noted.begin(), noted.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& path : noted) {
    if (!Refusal(path, undo::PathUse::Directory).empty()) continue;  // never acted on; the note stays
    if (DirectoryExists(path)) {
      if (!RemoveDirectoryA(path.c_str())) continue;  // still holds files: it waits for their removal
      out.push_back(Done(path, "the last installation that used it is gone"));
    }
    RegDeleteValueA(key, path.c_str());
  }
  RegCloseKey(key);
  // The key goes once no note is left, then its parents outward, up to the first that still holds
  // something.
  if (KeyIsEmpty(root, kLeftDirectories) && RegDeleteKeyA(root, kLeftDirectories) == ERROR_SUCCESS)
    for (const char* parent : kLeftDirectoriesParents)
      if (!KeyIsEmpty(root, parent) || RegDeleteKeyA(root, parent) != ERROR_SUCCESS) break;
  return out;
}

// Removes a single item, or a group found to be empty. Where neither Program Manager nor a folder
// tells what a group holds, the answer is Kept.
Outcome Machine::Progman(const undo::Action& a) {
  // Names go quoted, so that their commas and brackets stay theirs; one with a quote of its own
  // cannot be carried by a command and is left alone.
  const std::string what = a.kind == undo::ActionKind::DeleteProgmanItem ? a.key + "\\" + a.name : a.key;
  if (a.key.find('"') != std::string::npos || a.name.find('"') != std::string::npos)
    return Kept(what, "a name a Program Manager command cannot carry");
  if (a.kind == undo::ActionKind::DeleteProgmanItem) {
    ProgmanConversation dde;
    if (!dde.ok()) return Kept(what, "Program Manager does not answer");
    // DeleteItem works on the active group, so ShowGroup must bring the right one forward first;
    // if that fails, DeleteItem is not sent.
    if (!dde.Execute("[ShowGroup(\"" + a.key + "\",1)]") || !dde.Execute("[DeleteItem(\"" + a.name + "\")]"))
      return Kept(what, "Program Manager did not remove the item");
    return Done(what);
  }
  // A group goes only when Program Manager tells it holds no item (its first line is the group's own).
  std::string info;
  bool answered;
  {
    ProgmanConversation dde;
    if (!dde.ok()) return Kept(a.key, "Program Manager does not answer");
    answered = dde.Request(a.key, info);
  }
  if (answered) {
    const std::size_t firstEnd = info.find('\n');
    if (firstEnd != std::string::npos && Trim(info.substr(firstEnd + 1)).find_first_not_of("\r\n") != std::string::npos)
      return Kept(a.key, "the group holds other items");
  } else {
    // A shell that serves Program Manager's commands without Program Manager keeps each group as
    // a folder of the Start menu's programs and may not answer for a group: the folder tells.
    // (The shell's DeleteGroup removes the folder with what it holds, so only an empty one.)
    const std::string folder = GroupFolder(a.key);
    if (folder.empty()) return Kept(a.key, "Program Manager does not tell what the group holds");
    if (!FolderIsEmpty(folder)) return Kept(a.key, "the group holds other items");
  }
  ProgmanConversation dde;
  // No ok test is needed, as Execute returns false without a conversation.
  if (!dde.Execute("[DeleteGroup(\"" + a.key + "\")]")) return Kept(a.key, "Program Manager did not remove the group");
  return Done(a.key);
}

// Loads the DLL into this process and calls its DllUnregisterServer. The file must still be there,
// so this has to run before the action that deletes it.
Outcome Machine::Unregister(const undo::Action& a) {
  if (!FileExists(a.path)) return Done(a.path, "already gone");
  using CoInitializeFn = HRESULT(WINAPI*)(LPVOID);
  using CoUninitializeFn = void(WINAPI*)();
  auto coInitialize = SystemEntry<CoInitializeFn>("ole32.dll", "CoInitialize");
  auto coUninitialize = SystemEntry<CoUninitializeFn>("ole32.dll", "CoUninitialize");
  // Unregistration code may use COM, so it is set up first. S_FALSE, for COM already initialized
  // on this thread, counts as success and needs its own CoUninitialize.
  const bool initialized = coInitialize && SUCCEEDED(coInitialize(nullptr));
  Outcome o = Kept(a.path, "could not be loaded to unregister it");
  // The flag makes Windows look for the DLL's dependencies in the DLL's own directory instead of
  // the uninstaller's.
  if (HMODULE library = LoadLibraryExA(a.path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
    using UnregisterFn = HRESULT(WINAPI*)();
    auto entry = reinterpret_cast<UnregisterFn>(reinterpret_cast<void*>(GetProcAddress(library, "DllUnregisterServer")));
    if (!entry) o = Kept(a.path, "has no unregistration entry");
    else if (entry() != S_OK) o = Kept(a.path, "its unregistration failed");
    else o = Done(a.path, "unregistered");
    // Without this the DLL would stay loaded, and a later deletion would find it in use.
    FreeLibrary(library);
  }
  if (initialized && coUninitialize) coUninitialize();
  return o;
}

// Works like RestoreBackup, except that a file missing while facts are recorded is kept, and a
// copy that fails is reported as Failed and not queued for the restart.
Outcome Machine::RestoreFileEdit(const undo::Action& a) {
  if (const std::string why = Refusal(a.path2, undo::PathUse::File); !why.empty()) return Kept(a.path2, "backup: " + why);
  if (!FileExists(a.path2)) return Kept(a.path, "its backup " + a.path2 + " is gone");
  if (!HoldsInstalled(a.path, a.installed)) return Kept(a.path, "edited since; its backup " + a.path2 + " stays");
  if (!CopyFileA(a.path2.c_str(), a.path.c_str(), FALSE))
    return Failed(a.path, ErrorText("could not be put back", GetLastError()));
  RemoveFile(a.path2);
  return Done(a.path, "put back from " + a.path2);
}

// Takes back a replacement still waiting for the restart. Both branches rewrite the system's list
// without the entries whose source is a.path2, and the waiting file is deleted afterwards.
Outcome Machine::WithdrawRestart(const undo::Action& a) {
  if (!nineFive_) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
      return Done(a.path, "nothing pending");
    DWORD type = 0;
    std::string data;
    bool changed = false;
    if (QueryValue(key, kPendingRenames, type, data) && type == REG_MULTI_SZ) {
      // Pairs of strings: the pending file ("\??\" before it) and its target ("!" before it: replace).
      std::vector<std::string> strings;
      // Splits at each NUL. An empty string between others must be kept, as it is the target of a
      // pending deletion; dropping it would shift the pairs.
      for (std::size_t pos = 0; pos < data.size();) {
        const std::size_t end = data.find('\0', pos);
        strings.push_back(data.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end == std::string::npos ? data.size() : end + 1;
      }
      while (!strings.empty() && strings.back().empty()) strings.pop_back();
      std::string kept;
      for (std::size_t i = 0; i < strings.size(); i += 2) {
        std::string source = strings[i];
        if (source.rfind("\\??\\", 0) == 0) source = source.substr(4);
        if (undo::EqualNoCase(source, a.path2)) {
          changed = true;
          continue;
        }
        // A target trimmed off with the trailing empty strings is put back as "" here, so a
        // deletion at the end of the list keeps its pair.
        kept += strings[i] + '\0' + (i + 1 < strings.size() ? strings[i + 1] : std::string()) + '\0';
      }
      if (changed) {
        if (kept.empty()) RegDeleteValueA(key, kPendingRenames);
        else {
          // A REG_MULTI_SZ list ends with an extra NUL.
          kept += '\0';
          RegSetValueExA(key, kPendingRenames, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kept.data()),
                         static_cast<DWORD>(kept.size()));
        }
      }
    }
    RegCloseKey(key);
  } else {
    char wininit[MAX_PATH + 16];
    GetWindowsDirectoryA(wininit, MAX_PATH);
    lstrcatA(wininit, "\\WININIT.INI");
    std::string section(32768, '\0');
    section.resize(GetPrivateProfileSectionA("rename", section.data(), static_cast<DWORD>(section.size()), wininit));
    // Entries are queued with short paths, so the comparison needs that form. It must be taken
    // before the file is deleted below, as GetShortPathNameA fails for a missing file.
    const std::string pending = ShortForm(a.path2);
    std::string kept;
    for (std::size_t pos = 0; pos < section.size();) {
      const std::size_t end = section.find('\0', pos);
      const std::string line = section.substr(pos, end - pos);
      const std::size_t eq = line.find('=');
      // The source stands right of the equals sign: with pending C:\A.TMP, the line NUL=C:\A.TMP
      // is dropped. Lines without an equals sign are kept.
      if (eq == std::string::npos || !undo::EqualNoCase(line.substr(eq + 1), pending)) kept += line + '\0';
      pos = end + 1;
    }
    kept += '\0';
    WritePrivateProfileSectionA("rename", kept.c_str(), wininit);
  }
  if (!a.path2.empty()) RemoveFile(a.path2);
  return Done(a.path, "its pending replacement withdrawn");
}

// Entry point for one action. A refused path ends here as Kept, before a handler runs.
// countLowered and noteCountLowered concern LowerSharedCount alone.
Outcome Machine::Carry(const undo::Action& a, bool countLowered, const std::function<void()>& noteCountLowered) {
  using K = undo::ActionKind;
  // The guards of every path an action touches.
  const bool directory = a.kind == K::RemoveEmptyDirectory;
  // Registry and Program Manager actions name a key or a group, not a file, so the path test does
  // not apply to them.
  const bool onPath = a.kind == K::DeleteInstalledFile || a.kind == K::RestoreBackup || a.kind == K::LowerSharedCount ||
                      a.kind == K::RestoreIniEntry || a.kind == K::DeleteEmptyIniFile || directory ||
                      a.kind == K::Unregister || a.kind == K::RestoreFileEdit || a.kind == K::WithdrawRestart;
  if (onPath) {
    const std::string why = Refusal(a.path, directory ? undo::PathUse::Directory : undo::PathUse::File);
    if (!why.empty()) return Kept(a.path, "refused: " + why);
  }
  switch (a.kind) {
    case K::Unregister: return Unregister(a);
    case K::WithdrawRestart: return WithdrawRestart(a);
    case K::DeleteInstalledFile: return DeleteInstalledFile(a);
    case K::RestoreBackup: return RestoreBackup(a);
    case K::LowerSharedCount: return LowerSharedCount(a, countLowered, noteCountLowered);
    case K::RestoreRegistryValue: return RestoreRegistryValue(a);
    case K::RestoreIniEntry: return RestoreIniEntry(a);
    case K::DeleteEmptyIniFile: return DeleteEmptyIniFile(a);
    case K::RemoveEmptyDirectory: return RemoveEmptyDirectory(a);
    case K::DeleteProgmanItem:
    case K::DeleteEmptyProgmanGroup: return Progman(a);
    case K::RestoreFileEdit: return RestoreFileEdit(a);
    // Nothing to carry out: the action brings its own reason, and its kept flag decides between
    // Kept and Done.
    case K::Report: break;
  }
  return a.kept ? Kept(a.path, a.reason) : Done(a.path, a.reason);
}

}  // namespace vask::uninstall
