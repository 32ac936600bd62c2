// Stand-ins for what an installation registers, for tests/wine/test_registrations.py. One source,
// three libraries (REGISTRATION_FIXTURE selects which):
//
//   vaskcomponent.dll  DllRegisterServer appends "registered exe=PROGRAM cwd=DIR" to NAME.registered
//                      beside itself (NAME its own file name, so copies keep apart) and returns
//                      S_OK, or E_FAIL when its name contains "fail".
//   vaskodbcsetup.dll  an ODBC driver's setup library: ConfigDSN appends "ConfigDSN request=N
//                      mode=M (SQLGetConfigMode) owner=0|1 driver=NAME attributes=A;B;..." to %VASK_ODBC_LOG% and refuses the
//                      first add (request 1 or 4) of the process.
//   vaskodbcstandin.dll  stands in for ODBCCP32.DLL: SQLInstallDriverManager and SQLInstallDriver
//                      refuse a buffer shorter than MAX_PATH, as ODBC does, and otherwise fill it
//                      with 259 characters ('M', 'D') and a NUL; each call appends "NAME max=N" to
//                      %VASK_ODBC_LOG%.
//   vaskdxsetup.dll    DirectXSetup appends "DirectXSetup owner=0|1 root=DIR flags=N cwd=DIR" to
//                      vaskdxsetup.log beside itself and returns %VASK_DX_RESULT% (default 0).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HMODULE g_self = nullptr;

[[maybe_unused]] std::string SelfPath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(g_self, path, sizeof path);
  return path;
}

void Append(const std::string& file, const std::string& line) {
  if (file.empty()) return;
  HANDLE f = CreateFileA(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\r\n";
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

[[maybe_unused]] std::string CurrentDirectory() {
  char dir[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof dir, dir);
  return dir;
}

[[maybe_unused]] std::string Environment(const char* name) {
  char value[1024] = {};
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? value : "";
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_self = self;
  return TRUE;
}

#if REGISTRATION_FIXTURE == 1
extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() {
  const std::string self = SelfPath();
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  Append(self + ".registered", std::string("registered exe=") + program + " cwd=" + CurrentDirectory());
  std::string name = self.substr(self.find_last_of('\\') + 1);
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return name.find("fail") != std::string::npos ? E_FAIL : S_OK;
}
#elif REGISTRATION_FIXTURE == 2
extern "C" __declspec(dllexport) BOOL WINAPI ConfigDSN(HWND owner, WORD request, LPCSTR driver, LPCSTR attributes) {
  static bool refused = false;
  std::string list;
  for (const char* p = attributes; p && *p; p += std::strlen(p) + 1) list += std::string(list.empty() ? "" : ";") + p;
  // The installer tells a system data source by its configuration mode (2), a user one by 1.
  using GetModeFn = BOOL(WINAPI*)(WORD*);
  WORD mode = 0;
  if (HMODULE odbc = GetModuleHandleA("odbccp32.dll"))
    if (auto getMode = reinterpret_cast<GetModeFn>(reinterpret_cast<void*>(GetProcAddress(odbc, "SQLGetConfigMode"))))
      getMode(&mode);
  Append(Environment("VASK_ODBC_LOG"), "ConfigDSN request=" + std::to_string(request) + " mode=" + std::to_string(mode) + " owner=" +
                                           (owner ? "1" : "0") + " driver=" + (driver ? driver : "(null)") +
                                           " attributes=" + list);
  if ((request == 1 || request == 4) && !refused) {
    refused = true;
    return FALSE;
  }
  return TRUE;
}
#elif REGISTRATION_FIXTURE == 4
namespace {
BOOL FillDirectory(const char* name, char fill, LPSTR path, WORD pathMax, WORD* pathOut) {
  Append(Environment("VASK_ODBC_LOG"), std::string(name) + " max=" + std::to_string(pathMax));
  if (pathMax < MAX_PATH || !path) return FALSE;
  std::memset(path, fill, MAX_PATH - 1);
  path[MAX_PATH - 1] = 0;
  if (pathOut) *pathOut = MAX_PATH - 1;
  return TRUE;
}
}  // namespace
extern "C" __declspec(dllexport) BOOL WINAPI SQLInstallDriverManager(LPSTR path, WORD pathMax, WORD* pathOut) {
  return FillDirectory("SQLInstallDriverManager", 'M', path, pathMax, pathOut);
}
extern "C" __declspec(dllexport) BOOL WINAPI SQLInstallDriver(LPCSTR, LPCSTR, LPSTR path, WORD pathMax, WORD* pathOut) {
  return FillDirectory("SQLInstallDriver", 'D', path, pathMax, pathOut);
}
#elif REGISTRATION_FIXTURE == 3
extern "C" __declspec(dllexport) INT WINAPI DirectXSetup(HWND owner, LPSTR root, DWORD flags) {
  const std::string self = SelfPath();
  Append(self.substr(0, self.find_last_of('\\') + 1) + "vaskdxsetup.log",
         std::string("DirectXSetup owner=") + (owner ? "1" : "0") + " root=" + (root ? root : "(null)") +
             " flags=" + std::to_string(flags) + " cwd=" + CurrentDirectory());
  const std::string result = Environment("VASK_DX_RESULT");
  return result.empty() ? 0 : std::atoi(result.c_str());
}
#endif
