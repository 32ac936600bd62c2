#include "vask/format/install_file_record.h"

namespace vask::format {

std::optional<InstallFileRecord> ReadInstallFileRecord(const InstructionView& insn) {
  namespace inf = layout::install_file;
  if (insn.op() != Op::InstallFile && insn.op() != Op::InstallFileFromSource) return std::nullopt;
  InstallFileRecord r;
  r.op = insn.op();
  r.fileFlags = static_cast<std::uint8_t>(insn.get(inf::kFileFlags));
  r.sourceFlags = static_cast<std::uint8_t>(insn.get(inf::kSourceFlags));
  r.dataStart = insn.get(inf::kDataStart);
  r.dataEnd = insn.get(inf::kDataEnd);
  r.fileDate = static_cast<std::uint16_t>(insn.get(inf::kFileDate));
  r.fileTime = static_cast<std::uint16_t>(insn.get(inf::kFileTime));
  r.fileSize = insn.get(inf::kFileSize);
  r.version.high = insn.get(inf::kVersionHigh);
  r.version.low = insn.get(inf::kVersionLow);
  r.version.os = insn.get(inf::kVersionOS);
  r.version.type = insn.get(inf::kVersionType);
  r.version.subtype = insn.get(inf::kVersionSubtype);
  r.checksum = insn.get(inf::kChecksum);
  // Strings in declaration order: destination, hook argument, and for opcode 18 the source; the
  // description is the record's one per-language string.
  r.destination = insn.String("destination");
  r.description = insn.String("description");
  r.hook = insn.String("hook");
  if (r.op == Op::InstallFileFromSource) r.source = insn.String("source");
  return r;
}

}  // namespace vask::format
