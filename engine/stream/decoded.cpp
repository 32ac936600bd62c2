#include "stream/decoded.h"

namespace vask::engine {

bool DecodedInstructions::SameScript(const ScriptView& script) const {
  return script.image == script_.image && script.size == script_.size &&
         script.languageCount == script_.languageCount && script.selectedLanguage == script_.selectedLanguage;
}

WalkFault DecodedInstructions::View(const ScriptView& script, std::uint8_t* pc, vask::format::InstructionView& out) {
  if (!InImage(script, pc)) return WalkFault::OutsideImage;
  if (!SameScript(script)) {
    Forget();
    script_ = script;
  }
  Entry& entry = entries_[static_cast<std::size_t>(pc - script.image) % kEntries];
  if (entry.at == pc && entry.view.decl().opcode == OpcodeAt(script, pc)) {
    out = entry.view;
    return WalkFault::None;
  }
  const WalkFault fault = ViewInstruction(script, pc, out);
  if (fault == WalkFault::None) {
    entry.at = pc;
    entry.view = out;
  }
  return fault;
}

void DecodedInstructions::Forget() {
  for (Entry& e : entries_) e.at = nullptr;
  script_ = ScriptView{};
}

}  // namespace vask::engine
