#include "sysconfig/odbc.h"

#include <windows.h>

#include <cstring>

#include "core/engine.h"
#include "files/system_library.h"
#include "sysconfig/registration_rules.h"
#include "variables/variables.h"
#include "vask/format/layouts.h"

namespace vask::engine {
namespace {

using InstallDriverManagerFn = BOOL(WINAPI*)(LPSTR path, WORD pathMax, WORD* pathOut);
using InstallDriverFn = BOOL(WINAPI*)(LPCSTR infFile, LPCSTR driver, LPSTR path, WORD pathMax, WORD* pathOut);
using ConfigDataSourceFn = BOOL(WINAPI*)(HWND owner, WORD request, LPCSTR driver, LPCSTR attributes);

template <typename Fn>
Fn Entry(HMODULE library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The installer library from the system directory only: a bare name would be looked for beside
// the installer (often a download folder) and in the current directory first.
HMODULE LoadOdbcInstaller(bool odbccp32) { return LoadSystemLibrary(odbccp32 ? "ODBCCP32.DLL" : "ODBCINST.DLL"); }

// The ODBC installer wants a directory buffer of at least MAX_PATH bytes (it refuses a smaller
// one), more than a variable's slot holds: it writes into a buffer of its own, and the variable
// gets the text cut to the slot and ended inside it whatever the library wrote.
void CallIntoVariable(char* slot, auto&& call) {
  char directory[MAX_PATH + 1] = {};
  WORD written = 0;
  if (!call(directory, static_cast<WORD>(MAX_PATH), &written)) return;
  directory[MAX_PATH] = 0;
  std::strncpy(slot, directory, kVariableValueSlot - 1);
  slot[kVariableValueSlot - 1] = 0;
}

}  // namespace

void InstallOdbcDriver(bool odbccp32, const char* managerVariable, const char* driverVariable,
                       const char* description) {
  char* manager = FindOrAddVariable(managerVariable);
  char* driverDirectory = FindOrAddVariable(driverVariable);
  if (g_engine.host.runMode == RunMode::Test) {
    char system[kVariableValueSlot];
    GetVariable("SYS", system);
    SetVariable(managerVariable, system);
    SetVariable(driverVariable, system);
    return;
  }
  HMODULE library = LoadOdbcInstaller(odbccp32);
  if (!library) return;
  if (auto installManager = Entry<InstallDriverManagerFn>(library, "SQLInstallDriverManager"))
    CallIntoVariable(manager, [&](char* s, WORD n, WORD* out) { return installManager(s, n, out); });
  WorkBuffer::Lease work = g_engine.work.Acquire("Install ODBC Driver");
  if (work) {
    Expand(work.data(), description, work.size());
    const std::size_t length = MakeDoubleNulList(work.data(), work.size());
    auto installDriver = Entry<InstallDriverFn>(library, "SQLInstallDriver");
    if (length > 0 && installDriver)
      CallIntoVariable(driverDirectory, [&](char* s, WORD n, WORD* out) { return installDriver(nullptr, work.data(), s, n, out); });
  }
  FreeLibrary(library);
}

void ConfigureOdbcDataSource(std::uint8_t flags, const char* driver, const char* attributes) {
  namespace dsn = vask::format::layout::configure_odbc_data_source;
  if (g_engine.host.runMode == RunMode::Test) return;
  HWND owner = nullptr;
  if (flags & dsn::kShowDialogs) owner = g_engine.ui.progressWindow ? g_engine.ui.progressWindow : g_engine.host.mainWindow;
  const bool odbccp32 = (flags & dsn::kOdbccp32) != 0;
  HMODULE library = LoadOdbcInstaller(odbccp32);
  if (!library) return;
  WorkBuffer::Lease work = g_engine.work.Acquire("Configure ODBC Data Source");
  auto configure = Entry<ConfigDataSourceFn>(library, "SQLConfigDataSource");
  if (work && configure) {
    Expand(work.data(), attributes, work.size());
    MakeDoubleNulList(work.data(), work.size());
    const WORD request = DataSourceRequest(odbccp32, (flags & dsn::kSystemSource) != 0);
    // A refused add is retried as a configuration, so that an existing data source is updated.
    if (!configure(owner, request, driver, work.data())) configure(owner, static_cast<WORD>(request + 1), driver, work.data());
  }
  FreeLibrary(library);
}

}  // namespace vask::engine
