/*
 * Renders the instruction table and the built-in table as plain text, in table order. Each
 * function appends to one string and returns it, keeping nothing between calls. An instruction's
 * entry runs from its heading through its fixed fields, per-language fields and strings to the
 * payload key, if it has one.
 */
#include "reference.h"

#include "builtins.h"

#include "program.h"
#include "syntax.h"
#include "vask/format/instruction.h"

namespace vask::tools {

std::string InstructionReference() {
  std::string o;
  auto fields = [&](const format::InstructionDecl& d, std::span<const format::FieldDecl> list, bool perLanguage) {
    for (const auto& f : list) {
      o += "    " + std::string(f.name) + (perLanguage ? "[lang]" : "") + "=N  (" + std::to_string(f.field.width) +
           " byte" + (f.field.width > 1 ? "s" : "") + ")  " + f.meaning + "\n";
      // FormatNumber turns to hexadecimal from 10 up, so a flag of 8 prints as 8 and one of 16 as
      // 0x10.
      if (!f.flags.empty()) {
        o += "        flags:";
        for (const auto& fl : f.flags) o += " " + std::string(fl.name) + "=" + FormatNumber(fl.value, true);
        o += "\n";
      }
    }
    (void)d;
  };
  for (const auto& d : format::AllInstructions()) {
    o += std::string(d.name) + "  (opcode " + std::to_string(d.opcode) + ")  " + d.synopsis +
         (d.carried ? "" : "  [not carried by this engine build: needs --allow-unsupported]") + "\n";
    fields(d, d.fields, false);
    fields(d, d.perLanguageFixed, true);
    // The limit counts one more than the characters allowed, so 256 prints as at most 255; a limit
    // of 0 prints no bound.
    for (const auto& s : d.strings)
      o += "    " + std::string(s.name) + (s.kind == format::StringKind::PerLanguage ? "[lang]" : "") + "=\"...\"" +
           (s.limit ? "  (at most " + std::to_string(s.limit - 1) + " characters)" : "") + "  " + s.meaning + "\n";
    if (const ItemSlot* slot = FindItemSlot(d.opcode))
      o += "    " + std::string(slot->key) + "=\"payload file\"  fills " + slot->startField + ", " + slot->endField +
           ", " + slot->sizeField + (d.opcode == 0 ? ", fileDate, fileTime, checksum and the version fields" : "") + "\n";
  }
  return o;
}

std::string BuiltInReference() {
  std::string o;
  for (const auto& b : format::kBuiltInTable) {
    o += std::string(b.name) + "  " + b.synopsis +
         (b.carried ? "" : "  [not carried by this engine build: needs --allow-unsupported]") + "\n";
    o += "    " + FieldListText(b) + "  (" + FieldCountText(b) + ")\n";
  }
  return o;
}

}  // namespace vask::tools
