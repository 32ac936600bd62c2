#include "progress_total.h"

#include <algorithm>
#include <optional>

#include "vask/format/host_params.h"
#include "vask/format/layouts.h"
#include "vask/format/opcodes.h"

namespace vask::tools {
namespace {

namespace inf = format::layout::install_file;
namespace opt = format::options;

std::uint32_t Get(const ProgramInstruction& pi, const format::Field& f) { return f.get(pi.insn.fixed.data()); }

// What one stored item of a Display Billboard or a Custom Dialog instruction moves: the largest
// end and size over the languages (the run reads the chosen language's only).
struct OtherItem {
  std::uint64_t end = 0, size = 0;
  bool any = false;
};

OtherItem ReadOtherItem(const ProgramInstruction& pi, int languages) {
  OtherItem out;
  const format::InstructionDecl* d = format::FindInstruction(pi.insn.opcode);
  const ItemSlot* slot = FindItemSlot(pi.insn.opcode);
  if (!d || !slot) return out;
  const format::FieldDecl* endField = FindFieldDecl(*d, slot->endField);
  const format::FieldDecl* sizeField = FindFieldDecl(*d, slot->sizeField);
  if (!endField || !sizeField) return out;
  const int copies = IsPerLanguageField(*d, *endField) ? std::max(languages, 1) : 1;
  for (int l = 0; l < copies; ++l) {
    const format::Field e = FieldAt(*d, *endField, l), s = FieldAt(*d, *sizeField, l);
    if (pi.insn.fixed.size() < std::max(e.end(), s.end())) continue;
    const std::int32_t size = s.getSigned(pi.insn.fixed.data());
    if (size <= 0 && s.isSigned) continue;  // this language shows no picture
    out.any = true;
    out.end = std::max<std::uint64_t>(out.end, e.get(pi.insn.fixed.data()));
    out.size = std::max<std::uint64_t>(out.size, static_cast<std::uint32_t>(size));
  }
  return out;
}

}  // namespace

std::uint32_t ComputeProgressTotal(const Program& program) {
  const bool byBytes = program.options & opt::kProgressByBytes;
  const bool packages = program.options & opt::kPackageItems;
  std::uint64_t position = 0, counted = 0, most = 0;
  std::optional<std::uint32_t> cachedPackage;
  for (const ProgramInstruction& pi : program.instructions) {
    const auto op = static_cast<format::Op>(pi.insn.opcode);
    if (op == format::Op::InstallFile || op == format::Op::InstallFileFromSource) {
      if (pi.insn.fixed.size() < inf::kFixedBytes) continue;
      const auto fileFlags = static_cast<std::uint8_t>(Get(pi, inf::kFileFlags));
      const auto sourceFlags = static_cast<std::uint8_t>(Get(pi, inf::kSourceFlags));
      const std::uint32_t size = Get(pi, inf::kFileSize);
      if (fileFlags & inf::kFromSource) {
        counted += size;  // the copy counts the size the instruction gives
      } else if (packages && !(sourceFlags & (inf::kNoPackage | inf::kNoPackageUncounted))) {
        const std::uint32_t number = Get(pi, inf::kDataStart) & inf::kPackageNumberMask;
        if (byBytes) {
          counted += size;
        } else {
          // The package file is read where the archive position stood; the fetch is counted by
          // the download module, up to the file's size.
          position += Get(pi, inf::kDataEnd);
          if (cachedPackage != number) counted += size;
        }
        cachedPackage = number;
      } else if (byBytes) {
        if (!(sourceFlags & inf::kNoPackageUncounted)) counted += size;
      } else {
        position = Get(pi, inf::kDataEnd);
      }
    } else if (FindItemSlot(pi.insn.opcode)) {
      const OtherItem item = ReadOtherItem(pi, program.header.languageCount);
      if (!item.any) continue;
      if (byBytes) counted += item.size;
      else position = item.end;
    } else {
      continue;
    }
    most = std::max(most, byBytes ? counted : counted + position);
  }
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(most, 0xFFFFFFFFu));
}

}  // namespace vask::tools
