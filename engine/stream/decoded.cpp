#include "stream/decoded.h"

namespace vask::engine {

void DecodedInstructions::Use(const ScriptView& script) {
  if (script.image == script_.image && script.size == script_.size && script.languageCount == script_.languageCount &&
      script.selectedLanguage == script_.selectedLanguage)
    return;
  Forget();
  script_ = script;
}

const vask::format::InstructionView* DecodedInstructions::Decode(std::uint8_t* pc, WalkFault& fault) {
  Entry& entry = entries_[Slot(pc)];
  entry.at = nullptr;
  for (std::uintptr_t& word : entry.memo) word = 0;
  fault = ViewInstruction(script_, pc, entry.view);
  if (fault != WalkFault::None) return nullptr;
  entry.at = pc;
  entry.opcode = entry.view.decl().opcode;
  return &entry.view;
}

void DecodedInstructions::Forget() {
  for (Entry& e : entries_) e.at = nullptr;
  script_ = ScriptView{};
}

}  // namespace vask::engine
