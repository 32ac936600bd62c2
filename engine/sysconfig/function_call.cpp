#include "sysconfig/function_call.h"

#include <windows.h>

#include "lifecycle/engine.h"
#include "script/messages.h"
#include "sysconfig/builtins.h"
#include "ui/errors.h"
#include "ui/message_format.h"
#include "variables/expand.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;
using CalledFunction = std::uint32_t(WINAPI*)(void* block);

std::uint32_t As32(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// A library named without a directory is never taken from the current directory, which an
// attacker may control (a download folder): where the platform can, the current directory leaves
// the search for the two load attempts. The search is then the application's directory, the
// system directories, the Windows directory and PATH.
class NoCurrentDirectorySearch {
 public:
  NoCurrentDirectorySearch() {
    if (HMODULE kernel = GetModuleHandleA("KERNEL32.DLL"))
      set_ = reinterpret_cast<SetDllDirectoryFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA")));
    if (set_) set_("");
  }
  ~NoCurrentDirectorySearch() {
    if (set_) set_(nullptr);
  }

 private:
  using SetDllDirectoryFn = BOOL(WINAPI*)(LPCSTR);
  SetDllDirectoryFn set_ = nullptr;
};

std::uint32_t LogHandle() { return fmt::kCallNoLog; }  // the installation log is not built yet

void* Fill44() {
  fmt::DllCallInfo44& b = g_engine.calls.small;
  b = {};
  b.size = sizeof b;
  b.mainWindow = As32(g_engine.host.mainWindow);
  b.variableCapacity = kVariableSlots;
  b.nameSlotSize = kVariableNameSlot;
  b.valueSlotSize = kVariableValueSlot;
  b.variableCount = g_engine.variables.count;
  b.names = As32(g_engine.variables.names);
  b.values = As32(g_engine.variables.values);
  b.runMode = static_cast<std::uint8_t>(g_engine.host.runMode);
  b.logHandle = LogHandle();
  b.parameters = As32(g_engine.calls.parameters);
  b.messageTable = As32(g_engine.script.messageTable);
  b.startupFileBackupMask = g_engine.calls.startupFileBackupMask;
  return &b;
}

void* Fill52() {
  fmt::DllCallInfo52& b = g_engine.calls.large;
  b = {};
  b.size = sizeof b;
  b.mainWindow = As32(g_engine.host.mainWindow);
  b.variableCapacity = kVariableSlots;
  b.nameSlotSize = kVariableNameSlot;
  b.valueSlotSize = kVariableValueSlot;
  b.variableCount = g_engine.variables.count;
  b.names = As32(g_engine.variables.names);
  b.values = As32(g_engine.variables.values);
  b.runMode = static_cast<std::uint32_t>(g_engine.host.runMode);
  b.logHandle = LogHandle();
  b.parameters = As32(g_engine.calls.parameters);
  b.captionMessage = As32(Message(fmt::MessageId::ErrorTitle));
  b.registryFailureMessage = As32(Message(fmt::MessageId::RegistryWriteFailed));
  return &b;
}

bool NotFound(const FunctionCall& call) {
  const std::string text = FormatMessageText(Message(fmt::MessageId::CannotCallFunction), call.library);
  if (call.builtIn && IsAssignedBuiltIn(call.function))
    ReportFailureText(text.c_str(), "The built-in function %s is not supported by this engine build", call.function);
  else
    ReportFailureText(text.c_str());
  return false;
}

}  // namespace

bool CallFunctionByName(const FunctionCall& call, std::uint32_t& result) {
  HMODULE firstAttempt = nullptr;
  CalledFunction function = nullptr;
  if (call.builtIn) {
    // Only the built-in functions: the engine's other exports have other signatures, and calling
    // one with this convention would unbalance the stack.
    if (IsBuiltInFunction(call.function))
      function = reinterpret_cast<CalledFunction>(
          reinterpret_cast<void*>(GetProcAddress(g_engine.host.engineInstance, call.function)));
  } else {
    HMODULE library = nullptr;
    {
      NoCurrentDirectorySearch guard;
      firstAttempt = LoadLibraryExA(call.library, nullptr, 0);
      library = firstAttempt ? firstAttempt : LoadLibraryA(call.library);
    }
    if (library)
      function = reinterpret_cast<CalledFunction>(reinterpret_cast<void*>(GetProcAddress(library, call.function)));
  }
  if (!function) {
    if (firstAttempt) FreeLibrary(firstAttempt);
    return NotFound(call);
  }

  ExpandVariables(g_engine.variables, g_engine.calls.parameters, call.parameters, sizeof g_engine.calls.parameters);
  const bool large = !call.builtIn && firstAttempt != nullptr;
  void* block = large ? Fill52() : Fill44();
  result = function(block);
  if (!call.builtIn) {
    const std::uint32_t count = large ? g_engine.calls.large.variableCount : g_engine.calls.small.variableCount;
    RepairAfterExtension(g_engine.variables, count);
  }
  if (firstAttempt) FreeLibrary(firstAttempt);
  return true;
}

}  // namespace vask::engine
