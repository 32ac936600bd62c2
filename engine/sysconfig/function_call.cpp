#include "sysconfig/function_call.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "core/call_block.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "files/system_library.h"
#include "log/install_log.h"
#include "sysconfig/builtins.h"
#include "variables/expand.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;
using CalledFunction = std::uint32_t(WINAPI*)(void* block);


// A library named without a directory is never taken from the current directory or the program's
// (a download folder, where anyone can leave a file): the engine looks the name up itself in the
// system directory, the Windows directory and the directories of PATH, and loads what it found by
// its full path. A name with a directory is loaded as written; an extension shipped beside the
// installer is named so (%INST%\name.dll).
std::string LibraryPath(const char* name) { return IsBareName(name) ? FindOnSystemPath(name, ".dll") : name; }

void* Fill44() { return &FillSmallCallBlock(g_engine.calls.small, CallLogHandle(), g_engine.calls.parameters); }

void* Fill52() {
  fmt::DllCallInfo52& b = FillCallBlock(g_engine.calls.large, CallLogHandle(), g_engine.calls.parameters);
  b.captionMessage = As32(Message(fmt::MessageId::ErrorTitle));
  b.registryFailureMessage = As32(Message(fmt::MessageId::RegistryWriteFailed));
  return &b;
}

bool NotFound(const FunctionCall& call) {
  if (call.builtIn && IsAssignedBuiltIn(call.function)) {
    // Message 6 would say the engine itself cannot be called; the user is told what is missing.
    const std::string text =
        std::string("The built-in function ") + call.function + " is not supported by this engine build";
    ReportFailureText(text.c_str(), "%s", text.c_str());
  } else {
    ReportFailureText(FormatMessageText(Message(fmt::MessageId::CannotCallFunction), call.library).c_str());
  }
  return false;
}

}  // namespace

std::uintptr_t FindBuiltInFor(const FunctionCall& call) {
  // Only the built-in functions: the engine's other exports have other signatures, and calling
  // one with this convention would unbalance the stack.
  // Taken from the engine's own table rather than through the loader, which is slow at it.
  if (!call.builtIn) return 0;
  const BuiltInFunction builtIn = FindBuiltInFunction(call.function);
  return builtIn ? reinterpret_cast<std::uintptr_t>(reinterpret_cast<void*>(builtIn)) : 0;
}

bool CallFunctionByName(const FunctionCall& call, std::uint32_t& result) {
  HMODULE firstAttempt = nullptr;
  CalledFunction function = nullptr;
  if (call.builtIn) {
    if (const std::uintptr_t builtIn = call.builtInFound ? call.builtInFound : FindBuiltInFor(call))
      function = reinterpret_cast<CalledFunction>(builtIn);
  } else {
    HMODULE library = nullptr;
    const std::string path = LibraryPath(call.library);
    if (!path.empty()) {
      firstAttempt = LoadLibraryExA(path.c_str(), nullptr, 0);
      library = firstAttempt ? firstAttempt : LoadLibraryA(path.c_str());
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
  g_engine.calls.abandonRun = false;
  const std::uint16_t before = g_engine.variables.count;
  result = function(block);
  if (call.builtIn && g_engine.calls.abandonRun) {
    g_engine.calls.abandonRun = false;
    return false;
  }
  if (!call.builtIn) {
    const std::uint32_t count = large ? g_engine.calls.large.variableCount : g_engine.calls.small.variableCount;
    RepairAfterExtension(g_engine.variables, CountAfterExtension(before, g_engine.variables.count, count));
  }
  if (firstAttempt) FreeLibrary(firstAttempt);
  return true;
}

}  // namespace vask::engine
