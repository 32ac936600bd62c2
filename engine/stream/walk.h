// Walking the ScriptImage: every step is checked against the end of the image, so a malformed
// script is detected instead of read past. Portable: no OS calls.
//
// The image seen here is the host's script bytes plus the '?' (End of Script) that the engine
// writes after them, so `size` is scriptLength + 1. Instructions lie before the mark; stepping over
// the last one lands on it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vask/format/instruction_view.h"

namespace vask::engine {

struct ScriptView {
  std::uint8_t* image = nullptr;
  std::size_t size = 0;       // bytes including the final '?'
  int languageCount = 1;      // as the header says (0 or less: instructions carry no per-language strings)
  int selectedLanguage = 0;   // 0-based
};

enum class WalkFault : std::uint8_t {
  None,
  OutsideImage,     // the position is not inside the image
  UndefinedOpcode,  // opcode 32 or more, or one of the rows without a size (1, 14, 19, 31)
  Truncated,        // the instruction or string does not end inside the image
};

// Why the instruction at `pc` cannot be stepped over, or None.
WalkFault CheckInstruction(const ScriptView& v, const std::uint8_t* pc);

// The typed view of the instruction at `pc` (the selected language's strings), or why there is none.
WalkFault ViewInstruction(const ScriptView& v, std::uint8_t* pc, vask::format::InstructionView& out);

// True when `pc` stands on the End of Script mark ('?') that ends every image.
bool AtEndOfScript(const ScriptView& v, const std::uint8_t* pc);

// The opcode at `pc`, which must lie inside the image.
std::uint8_t OpcodeAt(const ScriptView& v, const std::uint8_t* pc);

// The instruction after the one at `pc`, or null (with `fault` set when given).
std::uint8_t* NextInstruction(const ScriptView& v, std::uint8_t* pc, WalkFault* fault = nullptr);

// The position after the NUL that ends the string at `p`, or null when it has none in the image.
std::uint8_t* NextString(const ScriptView& v, std::uint8_t* p);

// Skips `perLanguage` x selectedLanguage strings from `cursor`; null when the image ends first.
std::uint8_t* SkipToLanguage(const ScriptView& v, std::uint8_t* cursor, int perLanguage);

// Skips `count` strings from `p`; null when the image ends first.
std::uint8_t* SkipStrings(const ScriptView& v, std::uint8_t* p, std::size_t count);

// Passes a run of Skip (27) bytes starting at `pc`; the image's final '?' bounds it.
std::uint8_t* PassSkipRun(const ScriptView& v, std::uint8_t* pc);

// True when `p` lies inside the image.
[[gnu::always_inline]] inline bool InImage(const ScriptView& v, const std::uint8_t* p) {
  return v.image && p >= v.image && p < v.image + v.size;
}

}  // namespace vask::engine
