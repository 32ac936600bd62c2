// vaskprobe-load.exe: calls an export of an extension library the way the engine does, without
// the engine, so that the probe can be checked on its own.
//
//   vaskprobe-load [--dll PATH] [--layout 44|52] [--var NAME=VALUE]... FUNCTION [FIELD...]
//
// The fields are joined with 0x7F into the parameter string. Stdout gets `stack=N` (bytes the
// callee left on the stack: 0 for the Windows API convention), `result=N`, `count=N` and one
// `var<TAB>I<TAB>NAME<TAB>VALUE` line per slot in use, texts escaped as in the probe's dump.
// Exit codes: 0 called, 1 the call left the stack unbalanced, 2 usage, 3 library or export missing.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "probe_logic.h"
#include "vask/format/dll_call_info.h"

namespace {

using namespace vask::format;

char g_names[kCallVariableCapacity][kCallNameSlotSize];
char g_values[kCallVariableCapacity][kCallValueSlotSize];

std::uint32_t Address(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// Pushes the argument and calls, then measures what the callee left on the stack. The compiler's
// own call would hide a mismatch: it restores the stack pointer after the call itself.
__attribute__((noinline)) int CallMeasured(void* fn, void* arg, LONG* result) {
  int delta;
  LONG r;
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "pushl %[arg]\n\t"
      "call *%[fn]\n\t"
      "movl %%esp, %%ecx\n\t"
      "subl %%esi, %%ecx\n\t"
      "movl %%esi, %%esp\n\t"
      : "=a"(r), "=c"(delta)
      : [fn] "r"(fn), [arg] "r"(arg)
      : "esi", "edx", "memory", "cc");
  *result = r;
  return -delta;
}

int Usage() {
  std::fputs("usage: vaskprobe-load [--dll PATH] [--layout 44|52] [--var NAME=VALUE]... FUNCTION [FIELD...]\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dll;
  unsigned layout = 52;
  std::uint32_t count = 0;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    const std::string opt = argv[i];
    if (opt == "--help") {
      Usage();
      return 0;
    }
    if (i + 1 >= argc) return Usage();
    const char* arg = argv[++i];
    if (opt == "--dll") {
      dll = arg;
    } else if (opt == "--layout") {
      layout = static_cast<unsigned>(std::atoi(arg));
      if (layout != 44 && layout != 52) return Usage();
    } else if (opt == "--var") {
      const char* eq = std::strchr(arg, '=');
      if (!eq || count >= kCallVariableCapacity || eq - arg > 14) return Usage();
      std::snprintf(g_names[count], kCallNameSlotSize, "%%%.*s%%", static_cast<int>(eq - arg), arg);
      std::snprintf(g_values[count], kCallValueSlotSize, "%s", eq + 1);
      ++count;
    } else {
      return Usage();
    }
  }
  if (i >= argc) return Usage();
  const char* function = argv[i++];
  std::string parameters;
  for (int f = i; f < argc; ++f) {
    if (f > i) parameters += '\x7F';
    parameters += argv[f];
  }
  if (parameters.size() >= kParameterStringSize) parameters.resize(kParameterStringSize - 1);

  if (dll.empty()) {
    char self[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    dll = std::string(self, n);
    dll = dll.substr(0, dll.find_last_of('\\') + 1) + "vaskprobe.dll";
  }
  HMODULE module = LoadLibraryA(dll.c_str());
  if (!module) {
    std::fprintf(stderr, "vaskprobe-load: cannot load %s (error %lu)\n", dll.c_str(), GetLastError());
    return 3;
  }
  void* fn = reinterpret_cast<void*>(GetProcAddress(module, function));
  if (!fn) {
    std::fprintf(stderr, "vaskprobe-load: %s does not export %s\n", dll.c_str(), function);
    return 3;
  }

  static std::string messages[kCallMessageCount];
  static std::uint32_t messageTable[kCallMessageCount];
  for (unsigned m = 0; m < kCallMessageCount; ++m) {
    messages[m] = "message " + std::to_string(m);
    messageTable[m] = Address(messages[m].c_str());
  }
  const std::uint32_t window = Address(GetDesktopWindow());
  DllCallInfo44 b44{};
  DllCallInfo52 b52{};
  if (layout == 44) {
    b44 = {static_cast<std::uint16_t>(kDllCallInfo44Size), 0, window, kCallVariableCapacity, kCallNameSlotSize,
           kCallValueSlotSize, static_cast<std::uint16_t>(count), Address(g_names), Address(g_values), 0, {0, 0, 0},
           kCallNoLog, Address(parameters.c_str()), Address(messageTable), 0, 0};
  } else {
    b52 = {kDllCallInfo52Size, window, kCallVariableCapacity, kCallNameSlotSize, kCallValueSlotSize, count,
           Address(g_names), Address(g_values), 0, kCallNoLog, Address(parameters.c_str()),
           messageTable[kCallCaptionMessage], messageTable[kCallRegistryFailureMessage]};
  }
  LONG result = 0;
  const int stack = CallMeasured(fn, layout == 44 ? static_cast<void*>(&b44) : static_cast<void*>(&b52), &result);
  const std::uint32_t after = layout == 44 ? b44.variableCount : b52.variableCount;

  _setmode(_fileno(stdout), _O_BINARY);
  std::string out = "stack=" + std::to_string(stack) + "\nresult=" + std::to_string(result) +
                    "\ncount=" + std::to_string(after) + "\n";
  const std::uint32_t shown = after < kCallVariableCapacity ? after : kCallVariableCapacity;
  for (std::uint32_t v = 0; v < shown; ++v) {
    out += "var\t" + std::to_string(v) + "\t" +
           vask::probe::Escape(vask::probe::SlotText(g_names[v], kCallNameSlotSize)) + "\t" +
           vask::probe::Escape(vask::probe::SlotText(g_values[v], kCallValueSlotSize)) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return stack == 0 ? 0 : 1;
}
