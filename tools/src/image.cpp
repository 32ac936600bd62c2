// From a parsed program to ScriptImage bytes: item fields filled, header and instructions encoded.
#include <stdexcept>

#include "program.h"
#include "vask/format/layouts.h"
#include "vask/format/opcodes.h"

namespace vask::tools {

namespace {

constexpr ItemSlot kItemSlots[] = {
    {static_cast<std::uint8_t>(format::Op::InstallFile), "file", PayloadKind::File, "dataStart", "dataEnd", "fileSize"},
    {static_cast<std::uint8_t>(format::Op::DisplayBillboard), "picture", PayloadKind::Picture, "start", "end", "size"},
    {static_cast<std::uint8_t>(format::Op::CustomDialog), "set", PayloadKind::File, "start", "end", "size"},
};

}  // namespace

const ItemSlot* FindItemSlot(std::uint8_t opcode) {
  for (const auto& s : kItemSlots)
    if (s.opcode == opcode) return &s;
  return nullptr;
}

const format::FieldDecl* FindFieldDecl(const format::InstructionDecl& d, std::string_view name) {
  for (const auto& f : d.fields)
    if (name == f.name) return &f;
  for (const auto& f : d.perLanguageFixed)
    if (name == f.name) return &f;
  return nullptr;
}

bool IsPerLanguageField(const format::InstructionDecl& d, const format::FieldDecl& f) {
  return !d.perLanguageFixed.empty() && &f >= d.perLanguageFixed.data() &&
         &f < d.perLanguageFixed.data() + d.perLanguageFixed.size();
}

format::Field FieldAt(const format::InstructionDecl& d, const format::FieldDecl& f, int language) {
  return IsPerLanguageField(d, f) ? format::PerLanguageField(d, f.field, language) : f.field;
}

EncodedImage EncodeProgram(Program& program, const std::vector<PayloadFacts>& facts) {
  std::uint64_t totalBytes = 0;
  for (auto& pi : program.instructions) {
    const format::InstructionDecl* d = format::FindInstruction(pi.insn.opcode);
    const ItemSlot* slot = FindItemSlot(pi.insn.opcode);
    for (const ItemUse& use : pi.items) {
      if (!slot || use.payload >= facts.size()) continue;
      const PayloadFacts& f = facts[use.payload];
      auto put = [&](const char* name, std::uint32_t v) {
        const format::FieldDecl* fd = FindFieldDecl(*d, name);
        if (!fd) throw std::logic_error(std::string("instruction table lacks field ") + name);
        const std::string key = std::string(name) + (use.language ? "[" + std::to_string(use.language) + "]" : "");
        if (pi.explicitFields.count(key)) return;
        FieldAt(*d, *fd, use.language).set(pi.insn.fixed.data(), v);
      };
      put(slot->startField, f.start);
      put(slot->endField, f.end);
      put(slot->sizeField, f.size);
      if (pi.insn.opcode == static_cast<std::uint8_t>(format::Op::InstallFile)) {
        totalBytes += f.size;
        put("fileDate", f.time.date);
        put("fileTime", f.time.time);
        put("checksum", f.checksum);
        if (f.version) {
          put("versionHigh", f.version->versionHigh);
          put("versionLow", f.version->versionLow);
          put("versionOS", f.version->os);
          put("versionType", f.version->type);
          put("versionSubtype", f.version->subtype);
        }
      }
    }
  }
  if (!program.totalBytesExplicit && !facts.empty())
    program.header.totalBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(totalBytes, 0xFFFFFFFFu));

  EncodedImage out;
  format::ByteWriter w;
  format::WriteScriptHeader(program.header, w);
  const int langs = program.header.languageCount;
  for (std::size_t i = 0; i <= program.instructions.size(); ++i) {
    if (program.exitHandler == i) out.exitHandlerOffset = static_cast<std::uint32_t>(w.size());
    if (program.abortHandler == i) out.abortHandlerOffset = static_cast<std::uint32_t>(w.size());
    if (i < program.instructions.size()) format::EncodeInstruction(program.instructions[i].insn, langs, w);
  }
  out.bytes = std::move(w.buffer());
  return out;
}

}  // namespace vask::tools
