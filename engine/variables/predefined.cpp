#include "variables/predefined.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "core/engine.h"
#include "core/messages.h"
#include "core/variable_table.h"
#include "variables/expand.h"
#include "variables/predefined_rules.h"
#include "vask/format/host_params.h"

namespace vask::engine {
namespace {

using vask::format::MessageId;

// A query's answer as a string; empty when it failed or did not fit.
std::string Answer(UINT length, UINT size, const char* buffer) {
  // When the buffer is too small these calls return the size they need, so a length at or above
  // size means the buffer holds no usable path.
  return length == 0 || length >= size ? std::string() : std::string(buffer, length);
}

// The directory of a new temporary file: asking for the name makes the platform pick (and test)
// its temporary directory. The file it creates is removed at once.
std::string TemporaryDirectory() {
  char dir[MAX_PATH + 1];
  const std::string base = Answer(GetTempPathA(sizeof dir, dir), sizeof dir, dir);
  char name[MAX_PATH + 1];  // GetTempFileNameA writes up to MAX_PATH characters
  // If no temporary file can be made, the path from GetTempPathA is used as it is; its trailing
  // backslash is removed later by CreatePredefinedVariables.
  if (base.empty() || GetTempFileNameA(base.c_str(), "NPB", 0, name) == 0) return base;
  DeleteFileA(name);
  return std::string(CutAtLastBackslash(name));
}

std::string DirectoryValue(int slot) {
  char buffer[MAX_PATH + 1];
  switch (slot) {
    case kWinSlot:
      return Answer(GetWindowsDirectoryA(buffer, sizeof buffer), sizeof buffer, buffer);
    case kSysSlot:
    case kSys32Slot:
      return Answer(GetSystemDirectoryA(buffer, sizeof buffer), sizeof buffer, buffer);
    case kTempSlot:
      return TemporaryDirectory();
    case kInstSlot:
      return std::string(CutAtLastBackslash(g_engine.host.hostPath));
  }
  return std::string();
}

// SharedDir of the Setup key, or false.
bool ReadSharedDir(std::string& out) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup", 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS)
    return false;
  char data[kVariableValueSlot];
  DWORD type = 0;
  // One byte is held back because a registry string may be stored without its NUL; data[size] = 0
  // below then still lands inside the array.
  DWORD size = sizeof data - 1;
  const bool ok = RegQueryValueExA(key, "SharedDir", nullptr, &type, reinterpret_cast<BYTE*>(data), &size) ==
                      ERROR_SUCCESS &&
                  (type == REG_SZ || type == REG_EXPAND_SZ) && size < sizeof data;
  RegCloseKey(key);
  if (!ok) return false;
  data[size] = 0;
  out = data;
  return true;
}

bool CanCreateFile(const std::string& path) {
  // Critical-error boxes are switched off for the probe, so that a drive that is not ready counts
  // as a failure instead of stopping the user with a system message.
  SetErrorMode(SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS);
  // CREATE_ALWAYS empties a file that already has this name, and it is deleted afterwards, so the
  // path must be one that nobody else uses.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool created = file != INVALID_HANDLE_VALUE;
  if (created) {
    CloseHandle(file);
    DeleteFileA(path.c_str());
  }
  SetErrorMode(SEM_NOOPENFILEERRORBOX);
  return created;
}

void CreateFontsVariable() {
  VariableTable& table = g_engine.variables;
  // FontsInputs only points at this string and at the table's slots. The string must therefore
  // live until FontsDirectory has returned its own copy.
  std::string sharedDir;
  FontsInputs in;
  in.sys = table.values[kSysSlot];
  in.win = table.values[kWinSlot];
  in.windows4OrLater = g_engine.host.platform.windows4OrLater;
  if (in.windows4OrLater && ReadSharedDir(sharedDir)) in.sharedDir = &sharedDir;
  SetVariable(table, "FONTS", FontsDirectory(in, CanCreateFile));
}

}  // namespace

StepResult CreatePredefinedVariables() {
  VariableTable& table = g_engine.variables;
  FillPercentSlot(table);
  for (const PredefinedDirectory& d : kPredefinedDirectories) {
    NameVariableSlot(table, d.slot, d.name);
    SetVariableByIndex(table, d.slot, WithoutTrailingBackslash(DirectoryValue(d.slot)));
    // A silent run asks nobody: the directories are taken as they stand, so /S /M never waits.
    const bool ask =
        g_engine.host.runMode == RunMode::AskDirectories && !(g_engine.host.params && g_engine.host.params->silent);
    if (ask && !AskDirectory(d)) {
      g_engine.host.userLeft = true;
      return StepResult::Abandoned;
    }
  }
  CreateFontsVariable();
  SetVariable(table, "DISK_NUMBER", "1");
  return StepResult::Continue;
}

}  // namespace vask::engine
