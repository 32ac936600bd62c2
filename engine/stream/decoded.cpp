#include "stream/decoded.h"

namespace vask::engine {

bool DecodedInstructions::SameScript(const ScriptView& script) const {
  return script.image == script_.image && script.size == script_.size &&
         script.languageCount == script_.languageCount && script.selectedLanguage == script_.selectedLanguage;
}

const vask::format::InstructionView* DecodedInstructions::View(const ScriptView& script, std::uint8_t* pc,
                                                               WalkFault& fault) {
  fault = WalkFault::OutsideImage;
  if (!InImage(script, pc)) return nullptr;
  if (!SameScript(script)) {
    Forget();
    script_ = script;
  }
  Entry& entry = entries_[static_cast<std::size_t>(pc - script.image) % kEntries];
  fault = WalkFault::None;
  if (entry.at == pc && entry.view.decl().opcode == entry.view.opcode()) return &entry.view;
  entry.at = nullptr;
  fault = ViewInstruction(script, pc, entry.view);
  if (fault != WalkFault::None) return nullptr;
  entry.at = pc;
  return &entry.view;
}

void DecodedInstructions::Forget() {
  for (Entry& e : entries_) e.at = nullptr;
  script_ = ScriptView{};
}

}  // namespace vask::engine
