// Get System Information: one fact about the machine, the running Windows or a file as text in a
// variable. The texts' forms are in sysconfig/system_info_rules.
#include "instructions/sysinfo.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "core/engine.h"
#include "files/drives.h"
#include "files/file_io.h"
#include "files/paths.h"
#include "files/system_library.h"
#include "install/replace_file.h"
#include "sysconfig/registry_access.h"
#include "sysconfig/system_info_rules.h"
#include "variables/expand.h"
#include "variables/variables.h"
#include "vask/format/layouts.h"

namespace vask::engine {
namespace {

namespace gsi = vask::format::layout::get_system_information;
using vask::format::Op;

constexpr std::size_t kValueLimit = kVariableValueSlot - 1;
constexpr int kHklm = 2;  // the registry's root-key index of HKEY_LOCAL_MACHINE
constexpr int kLabelBytes = 32;

int ArgumentDrive(const char* argument) {
  const unsigned char first = static_cast<unsigned char>(argument[0]);
  const unsigned char upper = first >= 'a' && first <= 'z' ? static_cast<unsigned char>(first - 'a' + 'A') : first;
  return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

std::string DriveRoot(int drive) { return std::string(1, static_cast<char>('A' + drive)) + ":\\"; }

std::string FirstDriveOfType(unsigned type) {
  for (int drive = 0; drive < 26; ++drive)
    if (DriveType(drive) == type) return DriveText(drive);
  return std::string();
}

// A handle that reads nothing but the file's times and size, shared with every other opener.
HANDLE OpenForQuery(const char* path) {
  return CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::string FileDateTime(const char* path) {
  const HANDLE file = OpenForQuery(path);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::uint16_t date = 0, time = 0;
  const bool read = FileGetDosTime(file, date, time);
  CloseHandle(file);
  return read ? DosDateTimeText(date, time) : std::string();
}

std::string FileVersion(const char* argument) {
  char path[kPathBuffer];
  lstrcpynA(path, argument, sizeof path);
  ShortPath(path);
  VersionRecord record;
  if (!path[0] || !ReadVersionRecord(path, record)) return std::string();
  return FileVersionText(record.high, record.low);
}

std::string FileSize(const char* path) {
  const HANDLE file = OpenForQuery(path);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  const bool read = !(low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR);
  CloseHandle(file);
  return read ? FileSizeText((static_cast<std::uint64_t>(high) << 32) | low) : std::string();
}

std::string RegisteredName(bool owner) {
  char value[kVariableValueSlot] = {};
  if (!g_engine.host.platform.windows95Family) {
    char digit = '0';
    if (!ReadRegistryValue(kHklm, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", value,
                           owner ? "RegisteredOwner" : "RegisteredOrganization", digit, sizeof value, false))
      value[0] = 0;
    return value;
  }
  // The 95 family keeps them as strings of its user module, when that is loaded (nothing is
  // loaded here).
  if (HMODULE user = GetModuleHandleA("USER.EXE")) {
    if (LoadStringA(user, owner ? 514 : 515, value, sizeof value) <= 0) value[0] = 0;
    std::size_t n = std::strlen(value);
    while (n > 0 && value[n - 1] == ' ') value[--n] = 0;
  }
  return value;
}

std::string NetworkPath(const char* argument) {
  char remote[kVariableValueSlot] = {};
  const bool drive = ArgumentDrive(argument) >= 0 && argument[1] == ':';
  if (drive) {
    if (HMODULE mpr = LoadSystemLibrary("MPR.DLL")) {
      using GetConnectionFn = DWORD(WINAPI*)(LPCSTR, LPSTR, LPDWORD);
      if (auto get = reinterpret_cast<GetConnectionFn>(reinterpret_cast<void*>(GetProcAddress(mpr, "WNetGetConnectionA")))) {
        const char local[3] = {argument[0], ':', 0};
        DWORD length = sizeof remote;
        if (get(local, remote, &length) != NO_ERROR) remote[0] = 0;
        remote[sizeof remote - 1] = 0;
      }
      FreeLibrary(mpr);
    }
  }
  return NetworkPathText(argument, remote, kValueLimit);
}

// The old networks' user module, taken from the system directory only: a copy elsewhere may be
// anyone's. Every call is made while it is loaded.
std::string UserFromUserModule(const char* resource) {
  char directory[kPathBuffer];
  const UINT n = GetSystemDirectoryA(directory, sizeof directory);
  if (n == 0 || n >= sizeof directory - 10) return std::string();
  std::strcat(directory, "\\USER.EXE");
  HMODULE user = LoadLibraryExA(directory, nullptr, 0);
  if (!user) return std::string();
  using GetUserFn = DWORD(WINAPI*)(LPCSTR, LPSTR, LPDWORD);
  using GetCapsFn = DWORD(WINAPI*)(DWORD);
  using EnumFn = DWORD(WINAPI*)(HANDLE*);
  using SetTargetFn = DWORD(WINAPI*)(HANDLE);
  auto getUser = reinterpret_cast<GetUserFn>(reinterpret_cast<void*>(GetProcAddress(user, "WNETGETUSER")));
  auto getCaps = reinterpret_cast<GetCapsFn>(reinterpret_cast<void*>(GetProcAddress(user, "WNETGETCAPS")));
  std::string found;
  char name[kVariableValueSlot];
  auto ask = [&]() {
    DWORD length = sizeof name;
    name[0] = 0;
    if (getUser(resource, name, &length) != 0) return false;
    name[sizeof name - 1] = 0;
    found = name;
    return true;
  };
  if (getUser) {
    if (getCaps && (getCaps(2) & 0x8000)) {
      const HMODULE networks = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(getCaps(0xFFFF)));
      auto enumerate = networks ? reinterpret_cast<EnumFn>(reinterpret_cast<void*>(GetProcAddress(networks, "MNETNETWORKENUM"))) : nullptr;
      auto setTarget = networks ? reinterpret_cast<SetTargetFn>(reinterpret_cast<void*>(GetProcAddress(networks, "MNETSETNEXTTARGET"))) : nullptr;
      HANDLE network = nullptr;
      for (int guard = 0; enumerate && setTarget && guard < 64 && enumerate(&network) == 0; ++guard) {
        setTarget(network);
        if (ask()) break;
      }
    } else {
      ask();
    }
  }
  FreeLibrary(user);
  return found;
}

std::string NetworkUser(const char* argument) {
  const char* resource = argument[0] ? argument : nullptr;
  if (HMODULE mpr = LoadSystemLibrary("MPR.DLL")) {
    using GetUserFn = DWORD(WINAPI*)(LPCSTR, LPSTR, LPDWORD);
    bool done = false;
    char name[kVariableValueSlot] = {};
    if (auto get = reinterpret_cast<GetUserFn>(reinterpret_cast<void*>(GetProcAddress(mpr, "WNetGetUserA")))) {
      DWORD length = sizeof name;
      done = get(resource, name, &length) == NO_ERROR;
      name[sizeof name - 1] = 0;
    }
    FreeLibrary(mpr);
    if (done) return name;
  }
  return UserFromUserModule(resource);
}

std::string VolumeSerialOf(int drive) {
  DWORD serial = 0;
  if (drive < 0 || !GetVolumeInformationA(DriveRoot(drive).c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
    return std::string();
  return VolumeSerialText(serial);
}

std::string VolumeLabelOf(int drive) {
  char label[kLabelBytes] = {};
  if (drive < 0 || !GetVolumeInformationA(DriveRoot(drive).c_str(), label, sizeof label, nullptr, nullptr, nullptr,
                                          nullptr, 0))
    return std::string();
  label[sizeof label - 1] = 0;
  return label;
}

std::string Item(unsigned item, const char* argument) {
  const int drive = ArgumentDrive(argument);
  switch (item) {
    case gsi::kItemDateTime: {
      SYSTEMTIME now;
      GetLocalTime(&now);
      return DateTimeText(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    }
    case gsi::kItemWindowsVersion:
    case gsi::kItemServicePack: {
      OSVERSIONINFOA version{};
      version.dwOSVersionInfoSize = sizeof version;
      if (!GetVersionExA(&version)) return std::string();
      version.szCSDVersion[sizeof version.szCSDVersion - 1] = 0;
      return item == gsi::kItemServicePack
                 ? ServicePackText(version.szCSDVersion)
                 : WindowsVersionText(version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber);
    }
    case gsi::kItemVersionHighWord: return VersionHighWordText(GetVersion());
    case gsi::kItemMemory: return MemoryKilobytesText(PhysicalMemoryBytes());
    case gsi::kItemFileDateTime: return FileDateTime(argument);
    case gsi::kItemFileVersion: return FileVersion(argument);
    case gsi::kItemOwner: return RegisteredName(true);
    case gsi::kItemOrganization: return RegisteredName(false);
    case gsi::kItemDriveType: return drive < 0 ? std::string() : DriveTypeText(DriveType(drive));
    case gsi::kItemFirstNetworkDrive: return FirstDriveOfType(DRIVE_REMOTE);
    case gsi::kItemFirstCdromDrive: return FirstDriveOfType(DRIVE_CDROM);
    case gsi::kItemNetworkPath: return NetworkPath(argument);
    case gsi::kItemInstallerPath: {
      char path[kPathBuffer] = {};
      const DWORD n = GetModuleFileNameA(g_engine.host.hostInstance, path, sizeof path);
      if (n == 0 || n >= sizeof path) path[0] = 0;
      return path;
    }
    case gsi::kItemFileSize: return FileSize(argument);
    case gsi::kItemVolumeSerial: return VolumeSerialOf(drive);
    case gsi::kItemVolumeLabel: return VolumeLabelOf(drive);
    case gsi::kItemNetworkUser: return NetworkUser(argument);
    default: return std::string();  // item 11 and numbers above 18
  }
}

}  // namespace

// Instruction: Get System Information (21)
// Fields:  item (date-time to service-pack)
// Strings: variable (not expanded), argument (expanded, 256 bytes)
// Does:    empties the variable, then stores the item's text (date and time, Windows version,
//          memory, a file's date, version or size, the registered owner, drives, volumes, the
//          network's names, the installer's path); an item that cannot be computed leaves it
//          empty. Runs in every run mode and never fails the script.
template <>
StepResult Execute<Op::GetSystemInformation>(Step& step) {
  const char* name = step.insn.String("variable");
  if (!FindOrAddVariable(name)) return StepResult::Continue;
  SetVariable(name, "");
  char argument[gsi::kArgumentLimit];
  ExpandVariables(g_engine.variables, argument, step.insn.String("argument"), sizeof argument);
  std::string value = Item(step.insn.get(gsi::kItem), argument);
  if (value.size() > kValueLimit) value.resize(kValueLimit);
  SetVariable(name, value.c_str());
  return StepResult::Continue;
}

}  // namespace vask::engine
