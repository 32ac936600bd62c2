// Installing DirectX (built-in f30) through the setup library the installation carries. The rules
// of its flags, directory and log line are in registration_rules.
#include <windows.h>

#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "files/system_library.h"
#include "log/install_log.h"
#include "sysconfig/builtins.h"
#include "sysconfig/registration_rules.h"
#include "variables/variables.h"
#include "vask/format/builtin_table.h"

namespace {

using namespace vask::engine;
namespace fmt = vask::format;

using DirectXSetupFn = INT(WINAPI*)(HWND owner, LPSTR root, DWORD flags);
constexpr std::int32_t kNoSetupFunction = -999;

// The current directory of the call, made current again whichever way the call ends.
class CurrentDirectoryKept {
 public:
  CurrentDirectoryKept() {
    const DWORD n = GetCurrentDirectoryA(sizeof saved_, saved_);
    if (n == 0 || n >= sizeof saved_) saved_[0] = 0;
  }
  ~CurrentDirectoryKept() {
    if (saved_[0]) SetCurrentDirectoryA(saved_);
  }
  CurrentDirectoryKept(const CurrentDirectoryKept&) = delete;
  CurrentDirectoryKept& operator=(const CurrentDirectoryKept&) = delete;

 private:
  char saved_[MAX_PATH + 1] = {};
};

}  // namespace

// f30: fields flags, DirectX directory, setup library, explicit flags. Runs the setup library's
// DirectXSetup (or DirectXSetupA) with the main window, the directory and the flags, from the
// library's directory. Nothing in a test run or when the flags ask for nothing. A library that
// does not load is message 6 and gives 1; a failed setup is a log line, a restart request sets
// RESTART to "S".
VASK_BUILT_IN(30) {
  const std::int32_t flags = DirectXFlags(args.Text("flags"), args.Text("explicit flags"));
  if (!DirectXWanted(flags) || (info && info->runMode == static_cast<std::uint8_t>(RunMode::Test))) return 0;
  char field2[kPathBuffer], field3[kPathBuffer], directory[kPathBuffer], library[kPathBuffer];
  args.Copy("DirectX directory", field2, sizeof field2);
  args.Copy("setup library", field3, sizeof field3);
  Expand(directory, field2, sizeof directory);
  Expand(library, field3, sizeof library);

  CurrentDirectoryKept kept;
  const std::string libraryDirectory = DirectXDirectory(library);
  if (!libraryDirectory.empty()) SetCurrentDirectoryA(libraryDirectory.c_str());
  // A bare name is looked for where the system keeps its own libraries, never beside the
  // installer or in the current directory.
  const std::string path = IsBareName(library) ? FindOnSystemPath(library, ".dll") : std::string(library);
  HMODULE setup = path.empty() ? nullptr : LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!setup) {
    ReportFailureText(FormatMessageText(Message(fmt::MessageId::CannotCallFunction), library).c_str());
    return 1;
  }
  auto run = reinterpret_cast<DirectXSetupFn>(reinterpret_cast<void*>(GetProcAddress(setup, "DirectXSetup")));
  if (!run) run = reinterpret_cast<DirectXSetupFn>(reinterpret_cast<void*>(GetProcAddress(setup, "DirectXSetupA")));
  const std::int32_t outcome = run ? run(g_engine.host.mainWindow, directory, static_cast<DWORD>(flags)) : kNoSetupFunction;
  if (outcome < 0) LogDirectX(outcome);
  if (outcome == 1) SetVariable("RESTART", "S");
  FreeLibrary(setup);
  return 0;
}
