// vaskregister.exe: the registration program an installer carries for its self-registering
// components. The engine starts it once per 32-bit component, with the component's path (in
// double quotes) after its own:
//
//   vaskregister "C:\Program Files\Acme\ACME.OCX"
//
// It loads the component, calls its DllRegisterServer and exits with 0 when that returned S_OK;
// 1 for anything else (no path, a library that does not load, no DllRegisterServer, a failure).
// It shows no window: a GUI program that creates none, so no console appears either. A component
// that crashes in its registration takes only this process down.
#include <windows.h>

namespace {

// The text after the program's own name on the command line, one path: in double quotes, or the
// rest of the line as it stands (an unquoted path with spaces stays whole).
bool ComponentPath(const char* line, char* out, int size) {
  const char* p = line;
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  const char* end;
  if (*p == '"') {
    ++p;
    end = p;
    while (*end && *end != '"') ++end;
  } else {
    end = p + lstrlenA(p);
    while (end > p && (end[-1] == ' ' || end[-1] == '\t')) --end;
  }
  const int n = static_cast<int>(end - p);
  if (n <= 0 || n >= size) return false;
  for (int i = 0; i < n; ++i) out[i] = p[i];
  out[n] = 0;
  return true;
}

HMODULE SystemLibrary(const char* name) {
  char path[MAX_PATH + 16];
  const UINT n = GetSystemDirectoryA(path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  lstrcatA(path, "\\");
  lstrcatA(path, name);
  return LoadLibraryA(path);
}

template <typename Fn>
Fn Entry(HMODULE library, const char* name) {
  return library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The current directory (the component's) is no place to find libraries in: the component's
  // own directory is searched first below, by its full path.
  using SetDirectoryFn = BOOL(WINAPI*)(LPCSTR);
  if (auto setDirectory = Entry<SetDirectoryFn>(GetModuleHandleA("kernel32.dll"), "SetDllDirectoryA")) setDirectory("");

  char component[MAX_PATH + 1];
  if (!ComponentPath(GetCommandLineA(), component, sizeof component)) return 1;

  // Components commonly use COM while they register.
  using CoInitializeFn = HRESULT(WINAPI*)(LPVOID);
  using CoUninitializeFn = void(WINAPI*)();
  HMODULE ole32 = SystemLibrary("ole32.dll");
  auto coInitialize = Entry<CoInitializeFn>(ole32, "CoInitialize");
  const bool initialized = coInitialize && SUCCEEDED(coInitialize(nullptr));

  int code = 1;
  if (HMODULE library = LoadLibraryExA(component, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
    using RegisterFn = HRESULT(WINAPI*)();
    if (auto reg = Entry<RegisterFn>(library, "DllRegisterServer")) code = reg() == S_OK ? 0 : 1;
    FreeLibrary(library);
  }
  if (initialized)
    if (auto coUninitialize = Entry<CoUninitializeFn>(ole32, "CoUninitialize")) coUninitialize();
  return code;
}
