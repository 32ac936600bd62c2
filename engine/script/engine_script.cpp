#include "script/engine_script.h"

#include <windows.h>

#include <cstdio>

#include "lifecycle/archive_reader.h"
#include "lifecycle/engine_state.h"
#include "lifecycle/update_screen.h"
#include "script/dispatch.h"
#include "script/interpreter.h"

namespace vask::engine {
namespace {

const char* FaultText(WalkFault fault) {
  switch (fault) {
    case WalkFault::OutsideImage: return "the program counter left the script";
    case WalkFault::UndefinedOpcode: return "undefined instruction";
    case WalkFault::Truncated: return "instruction runs past the end of the script";
    case WalkFault::None: break;
  }
  return "damaged script";
}

void InstructionTail() {
  UpdateWindow(g_engine.mainWindow);
  UpdateScreen(0);
}

}  // namespace

ScriptView CurrentScript() {
  return ScriptView{g_engine.script, g_engine.script ? std::size_t(g_engine.scriptLength) + 1 : 0,
                    g_engine.languageCount, g_engine.selectedLanguage};
}

void ReportMalformedScript(const std::uint8_t* at, WalkFault fault) {
  ReportInternalError();
  const ScriptView v = CurrentScript();
  if (InImage(v, at))
    std::snprintf(g_engine.lastErrorText, sizeof g_engine.lastErrorText, "Damaged script: %s (byte 0x%02X at offset %lu)",
                  FaultText(fault), *at, static_cast<unsigned long>(at - v.image));
  else
    std::snprintf(g_engine.lastErrorText, sizeof g_engine.lastErrorText, "Damaged script: %s", FaultText(fault));
}

bool AdvanceInstruction() {
  WalkFault fault = WalkFault::None;
  std::uint8_t* next = NextInstruction(CurrentScript(), g_engine.pc, &fault);
  if (!next) {
    ReportMalformedScript(g_engine.pc, fault);
    return false;
  }
  g_engine.pc = next;
  return true;
}

bool SkipString() {
  std::uint8_t* next = NextString(g_engine.pc);
  if (!next) return false;
  g_engine.pc = next;
  return true;
}

std::uint8_t* NextString(std::uint8_t* p) {
  std::uint8_t* next = NextString(CurrentScript(), p);
  if (!next) ReportMalformedScript(p, WalkFault::Truncated);
  return next;
}

std::uint8_t* SkipToLanguage(std::uint8_t* cursor, int perLanguage) {
  std::uint8_t* next = SkipToLanguage(CurrentScript(), cursor, perLanguage);
  if (!next) ReportMalformedScript(cursor, WalkFault::Truncated);
  return next;
}

int RunScript() {
  InterpreterHooks hooks;
  hooks.cancelRequested = &g_engine.params->cancelRequested;
  hooks.ioError = &g_engine.params->ioError;
  hooks.handlers = kHandlers;
  hooks.beforeInstruction = nullptr;  // the file layer's skip-file-in-use flag lives here once it exists
  hooks.tail = InstructionTail;
  hooks.reportMalformed = ReportMalformedScript;
  return RunScript(CurrentScript(), g_engine.pc, hooks);
}

}  // namespace vask::engine
