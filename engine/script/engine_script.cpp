/*
 * Binds the portable stream walk to the engine's global script state. CurrentScript builds a new
 * view for each use, AdvanceInstruction steps through it, and a walk fault becomes a ReadFailed
 * report with a readable reason.
 */
#include "script/engine_script.h"

#include <windows.h>

#include "core/engine.h"
#include "core/errors.h"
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

}  // namespace

ScriptView CurrentScript() {
  const ScriptState& s = g_engine.script;
  // The size takes in the one byte after the host's bytes: a length of 100 gives 101. Without an
  // image it is 0, not 1.
  return ScriptView{s.image, s.image ? std::size_t(s.length) + 1 : 0, s.languageCount, s.selectedLanguage};
}

void ReportMalformedScript(const std::uint8_t* at, WalkFault fault) {
  const ScriptView v = CurrentScript();
  if (InImage(v, at))
    ReportFailure(Problem::ReadFailed, "Damaged script: %s (byte 0x%02X at offset %lu)", FaultText(fault),
                  OpcodeAt(v, at), static_cast<unsigned long>(at - v.image));
  else
    ReportFailure(Problem::ReadFailed, "Damaged script: %s", FaultText(fault));
}

bool AdvanceInstruction() {
  WalkFault fault = WalkFault::None;
  std::uint8_t* next = NextInstruction(CurrentScript(), g_engine.script.pc, &fault);
  // The counter stays on the bad instruction, so the report can name its offset.
  if (!next) {
    ReportMalformedScript(g_engine.script.pc, fault);
    return false;
  }
  g_engine.script.pc = next;
  return true;
}

}  // namespace vask::engine
