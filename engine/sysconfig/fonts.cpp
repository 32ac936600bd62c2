// Installing a font (built-in f10): the font resource added, its registry value under the Fonts key
// and the desktop's programs told. The rules of names and keys are in registration_rules.
#include <windows.h>

#include <cstring>
#include <string>

#include "core/engine.h"
#include "core/message_format.h"
#include "sysconfig/builtins.h"
#include "sysconfig/registration_rules.h"
#include "sysconfig/registry_access.h"
#include "vask/format/builtin_table.h"

namespace {

using namespace vask::engine;

// Each top-level window gets this long to take WM_FONTCHANGE: a hung program cannot stop the
// installation (SMTO_ABORTIFHUNG skips a window already known to be hung at once).
constexpr UINT kFontChangeTimeoutMs = 3000;
constexpr unsigned kLocalMachine = 2;
constexpr unsigned kStringValue = 0;

std::string SystemDirectory() {
  char directory[kPathBuffer] = {};
  const UINT n = GetSystemDirectoryA(directory, sizeof directory);
  return (n == 0 || n >= sizeof directory) ? std::string() : std::string(directory);
}

std::string WindowsDirectory() {
  char directory[kPathBuffer] = {};
  const UINT n = GetWindowsDirectoryA(directory, sizeof directory);
  return (n == 0 || n >= sizeof directory) ? std::string() : std::string(directory);
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The path AddFontResourceA is given, and that the Fonts key's value holds.
std::string FontPathToRegister(const char* name) {
  const Platform& platform = g_engine.host.platform;
  std::string path = name;
  if (!platform.windows95Family && !platform.windows4OrLater) {
    const std::string resource = FontResourceName(name);
    if (!resource.empty()) {
      const std::string system = SystemDirectory();
      const std::string resourceFile = system + "\\" + resource;
      CreateScalableFontResourceA(0, resourceFile.c_str(), name, system.c_str());
      path = resource;
    }
  }
  if (platform.windows4OrLater) {
    const std::string inFonts = WindowsDirectory() + "\\Fonts\\" + name;
    path = FileExists(inFonts) ? std::string(name) : SystemDirectory() + "\\" + name;
  }
  return path;
}

}  // namespace

// f10: fields font file, display name (the Fonts key's value name; the rest of the text). Adds the
// font resource and, with a display name, writes its value under the platform's Fonts key and
// tells every top-level window. Nothing in a test run; the font and registry calls' errors are
// ignored.
VASK_BUILT_IN(10) {
  if (info && info->runMode == static_cast<std::uint8_t>(RunMode::Test)) return 0;
  char name[kPathBuffer], display[kVariableValueSlot];
  args.Copy("font file", name, sizeof name);
  args.Copy("display name", display, sizeof display);
  if (name[0] == 0) return 0;
  const std::string path = FontPathToRegister(name);
  AddFontResourceA(path.c_str());
  if (display[0] != 0) {
    const std::string key = FontsKey(g_engine.host.platform.windows95Family);
    WriteRegistryValue(kLocalMachine, key.c_str(), display, kStringValue, path.c_str(), path.size() + 1, false);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, kFontChangeTimeoutMs, &ignored);
  }
  return 0;
}
