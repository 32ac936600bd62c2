#include "stream/walk.h"

#include "vask/format/instruction_table.h"
#include "vask/format/instruction_table.h"
#include "vask/format/walker.h"

namespace vask::engine {
namespace {

std::size_t Offset(const ScriptView& v, const std::uint8_t* p) { return static_cast<std::size_t>(p - v.image); }

// Instructions end before the final '?': one that would take the mark as one of its own bytes is
// cut short, and stepping over it would leave the image.
std::size_t InstructionBytes(const ScriptView& v) { return v.size > 0 ? v.size - 1 : 0; }

}  // namespace

WalkFault CheckInstruction(const ScriptView& v, const std::uint8_t* pc) {
  if (!InImage(v, pc)) return WalkFault::OutsideImage;
  if (!vask::format::HasSize(*pc)) return WalkFault::UndefinedOpcode;
  if (vask::format::InstructionLength(v.image, InstructionBytes(v), Offset(v, pc), v.languageCount) == 0)
    return WalkFault::Truncated;
  return WalkFault::None;
}

WalkFault ViewInstruction(const ScriptView& v, std::uint8_t* pc, vask::format::InstructionView& out) {
  if (!InImage(v, pc)) return WalkFault::OutsideImage;
  if (!vask::format::HasSize(*pc)) return WalkFault::UndefinedOpcode;
  if (!vask::format::InstructionView::Read(v.image, InstructionBytes(v), Offset(v, pc), v.languageCount,
                                           v.selectedLanguage, out))
    return WalkFault::Truncated;
  return WalkFault::None;
}

bool AtEndOfScript(const ScriptView& v, const std::uint8_t* pc) {
  return InImage(v, pc) && *pc == static_cast<std::uint8_t>(vask::format::Op::EndOfScript);
}

std::uint8_t OpcodeAt(const ScriptView& v, const std::uint8_t* pc) { return InImage(v, pc) ? *pc : 0; }

std::uint8_t* NextInstruction(const ScriptView& v, std::uint8_t* pc, WalkFault* fault) {
  const WalkFault f = CheckInstruction(v, pc);
  if (fault) *fault = f;
  if (f != WalkFault::None) return nullptr;
  return pc + vask::format::InstructionLength(v.image, InstructionBytes(v), Offset(v, pc), v.languageCount);
}

std::uint8_t* NextString(const ScriptView& v, std::uint8_t* p) {
  if (!InImage(v, p)) return nullptr;
  const std::size_t end = vask::format::NextStringEnd(v.image, v.size, Offset(v, p));
  return end == 0 ? nullptr : v.image + end;
}

std::uint8_t* SkipStrings(const ScriptView& v, std::uint8_t* p, std::size_t count) {
  for (std::size_t i = 0; i < count && p; ++i) p = NextString(v, p);
  return p;
}

std::uint8_t* SkipToLanguage(const ScriptView& v, std::uint8_t* cursor, int perLanguage) {
  if (perLanguage <= 0 || v.selectedLanguage <= 0) return InImage(v, cursor) || cursor == v.image + v.size ? cursor : nullptr;
  return SkipStrings(v, cursor, static_cast<std::size_t>(perLanguage) * static_cast<std::size_t>(v.selectedLanguage));
}

std::uint8_t* PassSkipRun(const ScriptView& v, std::uint8_t* pc) {
  const std::uint8_t* end = v.image + v.size;
  while (pc < end && *pc == static_cast<std::uint8_t>(vask::format::Op::Skip)) ++pc;
  return pc;
}

}  // namespace vask::engine
