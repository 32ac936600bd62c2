// Fuzzes the instruction codec: random bytes decoded with a random language count. Every
// instruction that decodes has the length the walker gives it and encodes back to its own bytes;
// its view reads the same, and an Install File record read through the view holds the decoded
// fields and strings.
//
// Input: one byte for the language count (as the header's signed byte), then the instructions.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "vask/format/bytes.h"
#include "vask/format/install_file_record.h"
#include "vask/format/instruction.h"
#include "vask/format/instruction_view.h"
#include "vask/format/instruction_table.h"
#include "vask/format/walker.h"

namespace {

namespace fmt = vask::format;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The record of the view against the decoded instruction, for the first language.
void CheckRecord(const fmt::InstructionView& view, const fmt::Instruction& insn) {
  namespace inf = fmt::layout::install_file;
  const auto record = fmt::ReadInstallFileRecord(view);
  const auto op = static_cast<fmt::Op>(insn.opcode);
  Check(record.has_value() == (op == fmt::Op::InstallFile || op == fmt::Op::InstallFileFromSource));
  if (!record) return;
  const std::uint8_t* f = insn.fixed.data();
  Check(record->fileFlags == inf::kFileFlags.get(f) && record->sourceFlags == inf::kSourceFlags.get(f));
  Check(record->dataStart == inf::kDataStart.get(f) && record->dataEnd == inf::kDataEnd.get(f));
  Check(record->fileSize == inf::kFileSize.get(f) && record->checksum == inf::kChecksum.get(f));
  Check(record->version.subtype == inf::kVersionSubtype.get(f));
  Check(insn.plain[0] == record->destination && insn.plain[1] == record->hook);
  Check(op == fmt::Op::InstallFile ? *record->source == 0 : insn.plain[2] == record->source);
  Check(insn.language.empty() ? *record->description == 0 : insn.language[0][0] == record->description);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int languages = static_cast<std::int8_t>(data[0]);
  std::vector<std::uint8_t> stream(data + 1, data + size);
  for (std::size_t pos = 0; pos < stream.size();) {
    fmt::ByteReader r(stream.data(), stream.size(), pos);
    fmt::Instruction insn;
    const bool decoded = fmt::DecodeInstruction(r, languages, insn);
    const std::size_t length = fmt::InstructionLength(stream.data(), stream.size(), pos, languages);
    Check(decoded == (length != 0));
    if (!decoded) {
      Check(!r.ok());
      return 0;
    }
    Check(r.ok() && r.pos() == pos + length);
    fmt::InstructionView view;
    Check(fmt::InstructionView::Read(stream.data(), stream.size(), pos, languages, 0, view) && view.length() == length);
    CheckRecord(view, insn);
    fmt::ByteWriter w;
    fmt::EncodeInstruction(insn, languages, w);
    const auto& again = w.buffer();
    if (again.size() != length || !std::equal(again.begin(), again.end(), stream.begin() + static_cast<std::ptrdiff_t>(pos)))
      __builtin_trap();
    pos += length;
  }
  return 0;
}
