/*
 * Walks an installer's script instruction by instruction and prints a comment line for each
 * language's picture of a Display Billboard. The place and size of a picture come from the
 * instruction; extract::ExpandToMemory turns them into bytes by way of an Entry filled in here,
 * and Describe words the outcome. A problem with one picture goes into its own line and the walk
 * continues, while an instruction that cannot be read ends the walk.
 */
#include "dump_pictures.h"

#include <vector>

#include "extract.h"
#include "vask/format/instruction_table.h"
#include "vask/format/instruction_view.h"
#include "vask/format/stored_picture.h"

namespace vask::tools {

namespace sp = format::stored_picture;

namespace {

std::string Describe(const std::vector<std::uint8_t>& bytes, bool metafile) {
  std::string error;
  if (metafile) {
    const auto m = sp::ReadBillboardMetafile(bytes, &error);
    if (!m) return "not shown by the engine: " + error;
    return "metafile " + std::to_string(m->width) + " x " + std::to_string(m->height);
  }
  if (!sp::CheckStoredPicture(bytes, &error)) return "not shown by the engine: " + error;
  // The fields are read straight from the bytes, which is possible only because CheckStoredPicture
  // has accepted them by this point.
  return "picture " + std::to_string(sp::kWidth.get(bytes.data())) + " x " + std::to_string(sp::kHeight.get(bytes.data())) +
         ", " + std::to_string(sp::kInfoBitCount.get(bytes.data())) + " bits per pixel";
}

}  // namespace

void DumpBillboardPictures(const std::string& installerPath, std::ostream& out) {
  namespace bb = format::layout::display_billboard;
  auto volumes = extract::OpenVolumeFiles(installerPath);
  extract::Installer in = extract::OpenInstaller(*volumes, extract::OpenOptions{});
  format::HeaderLayout layout;
  if (!format::ParseScriptHeader(in.image.data(), in.image.size(), in.script, &layout)) return;
  const int langs = in.script.languageCount;
  bool first = true;
  for (std::size_t pos = layout.length; pos < in.image.size();) {
    format::InstructionView insn;
    if (!format::InstructionView::Read(in.image.data(), in.image.size(), pos, langs, 0, insn)) break;
    // A language count of 0 still gives one pass, for language 0. With another opcode the
    // condition fails at once and the walk steps on by the instruction's length.
    for (int l = 0; insn.op() == format::Op::DisplayBillboard && l < std::max(langs, 1); ++l) {
      format::InstructionView lang;
      format::InstructionView::Read(in.image.data(), in.image.size(), pos, langs, l, lang);
      const std::int32_t size = lang.getSigned(bb::kSize);
      if (first) out << "\n# billboard pictures\n";
      first = false;
      out << "# @" << pos << (langs > 1 ? " language " + std::to_string(l) : std::string()) << ": ";
      if (size < 1) {
        out << "no picture\n";
        continue;
      }
      // The size is at least 1 here, so the cast to unsigned keeps its value.
      if (static_cast<std::uint32_t>(size) > extract::kWholeItemLimit) {
        out << "not read: it expands to " << size << " bytes\n";
        continue;
      }
      extract::Entry e;
      e.dataStart = lang.get(bb::kStart);
      e.dataEnd = lang.get(bb::kEnd);
      e.fileSize = static_cast<std::uint32_t>(size);
      std::vector<std::uint8_t> bytes;
      std::string error;
      const bool ok = extract::ExpandToMemory(*volumes, in, e, bytes, error);
      out << (ok ? Describe(bytes, lang.get(bb::kFlags) & bb::kMetafile) : "cannot be read: " + error) << "\n";
    }
    pos += insn.length();
  }
}

}  // namespace vask::tools
