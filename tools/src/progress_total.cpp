#include "progress_total.h"

#include <algorithm>
#include <map>
#include <optional>

#include "vask/format/host_params.h"
#include "vask/format/instruction_table.h"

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

bool IsFile(const ProgramInstruction& pi) {
  const auto op = static_cast<format::Op>(pi.insn.opcode);
  return (op == format::Op::InstallFile || op == format::Op::InstallFileFromSource) &&
         pi.insn.fixed.size() >= inf::kFixedBytes;
}

bool IsPackageItem(const ProgramInstruction& pi, std::uint32_t options) {
  return (options & opt::kPackageItems) && !(Get(pi, inf::kFileFlags) & inf::kFromSource) &&
         !(Get(pi, inf::kSourceFlags) & (inf::kNoPackage | inf::kNoPackageUncounted));
}

// The length of each data package as the script's items describe it: the 4-byte identifier and
// its items up to the end of the last one.
std::map<std::uint32_t, std::uint64_t> PackageLengths(const Program& program) {
  std::map<std::uint32_t, std::uint64_t> lengths;
  for (const ProgramInstruction& pi : program.instructions) {
    if (!IsFile(pi) || !IsPackageItem(pi, program.options)) continue;
    const std::uint32_t start = Get(pi, inf::kDataStart);
    const std::uint64_t end = std::uint64_t(start >> inf::kPackageOffsetShift) + Get(pi, inf::kDataEnd);
    std::uint64_t& l = lengths[start & inf::kPackageNumberMask];
    l = std::max(l, end);
  }
  return lengths;
}

}  // namespace

std::uint32_t ComputeProgressTotal(const Program& program) {
  const bool byBytes = program.options & opt::kProgressByBytes;
  const std::map<std::uint32_t, std::uint64_t> packageLengths = PackageLengths(program);
  std::uint64_t position = 0, counted = 0, most = 0;
  std::optional<std::uint32_t> cachedPackage;
  for (const ProgramInstruction& pi : program.instructions) {
    if (IsFile(pi)) {
      const auto fileFlags = static_cast<std::uint8_t>(Get(pi, inf::kFileFlags));
      const auto sourceFlags = static_cast<std::uint8_t>(Get(pi, inf::kSourceFlags));
      const std::uint32_t size = Get(pi, inf::kFileSize);
      if (fileFlags & inf::kFromSource) {
        counted += size;  // the copy counts the size the instruction gives
      } else if (IsPackageItem(pi, program.options)) {
        const std::uint32_t number = Get(pi, inf::kDataStart) & inf::kPackageNumberMask;
        if (cachedPackage != number) {
          // The fetch: the download module counts the bytes it fetches, up to the file's size.
          counted += std::min<std::uint64_t>(packageLengths.at(number), size);
        } else if (byBytes) {
          counted += size;  // a package already fetched: the engine counts the file's size
        }
        // The item is read from the package where the archive position stood.
        if (!byBytes) position += Get(pi, inf::kDataEnd);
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
