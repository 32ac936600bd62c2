// The sample application: shows the greeting of its shared library and where its settings are.
#include <windows.h>

extern "C" __declspec(dllimport) const char* SampleGreeting();

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char settings[MAX_PATH] = "(unknown)";
  char ini[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, ini, sizeof ini);
  // A path that was cut returns the full buffer size and is passed over, so the text stays
  // "(unknown)".
  if (n > 0 && n < sizeof ini) {
    char* slash = nullptr;
    for (char* p = ini; *p; ++p)
      if (*p == '\\') slash = p;
    // The sizeof counts the NUL, 12 bytes in all, so the last backslash may stand at offset 248 at
    // most.
    if (slash && static_cast<size_t>(slash - ini) + sizeof "\\sample.ini" <= sizeof ini) {
      lstrcpyA(slash, "\\sample.ini");
      GetPrivateProfileStringA("Install", "Directory", "(not set)", settings, sizeof settings, ini);
    }
  }
  char text[2 * MAX_PATH];
  wsprintfA(text, "%s\n\nInstalled in: %s", SampleGreeting(), settings);
  MessageBoxA(nullptr, text, "Vask Sample", MB_OK | MB_ICONINFORMATION);
  return 0;
}
