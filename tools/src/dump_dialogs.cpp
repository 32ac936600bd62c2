#include "dump_dialogs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

#include "dialog_language.h"
#include "disassembler.h"
#include "extract.h"
#include "prompt_set.h"
#include "vask/format/archive.h"
#include "vask/format/dialog_set.h"
#include "vask/format/host_params.h"
#include "vask/format/instruction_table.h"
#include "vask/format/instruction_view.h"

namespace vask::tools {

namespace {

// Prints `block` as comment lines (a damaged set does not compile, and the dump must).
void PrintAsComment(const std::string& block, std::ostream& out) {
  for (std::size_t at = 0, next; at < block.size(); at = next + 1) {
    next = block.find('\n', at);
    out << "# " << block.substr(at, next - at) << "\n";
  }
}

// The disk-prompt item: nothing when it is the set vaskc writes for these languages, `prompt-dialog
// none` when the installer carries none, else the set as a block that the directive names.
void DumpPromptDialog(extract::VolumeReader& volumes, const extract::Installer& in, const std::vector<std::string>& ids,
                      int codePage, std::ostream& out) {
  const format::ArchiveHeader& h = in.header;
  if (h.promptDialogStoredSize == 0) {
    out << "\n# the installer carries no disk-prompt set\nprompt-dialog none\n";
    return;
  }
  std::uint64_t pos = std::uint64_t(in.trailer.archiveOffset) + h.ScriptEnd();
  if (h.HasEngine()) pos += h.engineStoredSize;
  for (std::uint32_t size : h.supportItemSizes) pos += size;
  std::vector<std::uint8_t> stored(std::min<std::uint32_t>(h.promptDialogStoredSize, format::kMaxPromptDialogBytes + 1));
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!extract::ReadLogical(volumes, in, pos, stored.size(), stored.data(), error) ||
      format::ExpandItem(stored, bytes, format::kMaxPromptDialogBytes, &error) != format::ItemStatus::kDone) {
    out << "\n# the disk-prompt set cannot be read: " << error << "\n";
    return;
  }
  std::vector<PromptLanguage> languages;
  for (const auto& l : in.script.languages) languages.push_back({l.code});
  try {
    if (bytes == BuiltInPromptSet(languages, codePage)) return;
  } catch (const std::exception&) {
    // A code page without the stock texts: the set is printed.
  }
  out << "\n# the disk-prompt set (page 0 asks for a volume)\n";
  const std::string block = dialogs::PrintDialogSet(bytes, "diskprompt", ids, codePage);
  std::string damage;
  if (format::dialog_set::CheckDialogSet(bytes, static_cast<int>(ids.size()), &damage)) {
    out << block << "prompt-dialog \"diskprompt\"\n";
    return;
  }
  out << "# it is damaged: " << damage << "\n";
  PrintAsComment(block, out);
}

void WritePictureFiles(const std::filesystem::path& dir, const std::vector<dialogs::PictureFile>& files) {
  for (const auto& f : files) {
    const std::filesystem::path path = dir / f.name;
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    o.close();
    if (!o) throw std::runtime_error("cannot write the picture '" + path.string() + "'");
  }
}

}  // namespace

void DumpDialogSets(const std::string& installerPath, int codePage, std::ostream& out, const std::string& picturePath) {
  namespace L = format::layout::custom_dialog;
  auto volumes = extract::OpenVolumeFiles(installerPath);
  extract::OpenOptions options;
  options.codePage = codePage;
  extract::Installer in = extract::OpenInstaller(*volumes, options);
  format::HeaderLayout layout;
  if (!format::ParseScriptHeader(in.image.data(), in.image.size(), in.script, &layout)) return;
  const int langs = in.script.languageCount;
  // Sets by their item's place, with the instructions that show them.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<std::uint32_t, std::vector<std::size_t>>> sets;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
  for (std::size_t pos = layout.length; pos < in.image.size();) {
    format::InstructionView insn;
    if (!format::InstructionView::Read(in.image.data(), in.image.size(), pos, langs, 0, insn)) break;
    if (insn.op() == format::Op::CustomDialog) {
      const auto key = std::make_pair(insn.get(L::kStart), insn.get(L::kEnd));
      auto [it, fresh] = sets.try_emplace(key, insn.get(L::kSize), std::vector<std::size_t>{});
      if (fresh) order.push_back(key);
      it->second.second.push_back(pos);
    }
    pos += insn.length();
  }
  const std::vector<std::string> ids = DumpLanguageIds(in.script);
  DumpPromptDialog(*volumes, in, ids, codePage, out);
  int n = 0;
  for (const auto& key : order) {
    const auto& [size, uses] = sets[key];
    std::string where;
    for (std::size_t u : uses) where += (where.empty() ? "@" : ", @") + std::to_string(u);
    out << "\n# the dialog set shown by the instruction" << (uses.size() > 1 ? "s at " : " at ") << where << ", item "
        << key.first << " to " << key.second << "\n";
    if (size > extract::kWholeItemLimit) {
      out << "# it is not read: it expands to " << size << " bytes, more than a dialog set holds\n";
      continue;
    }
    extract::Entry e;
    e.dataStart = key.first;
    e.dataEnd = key.second;
    e.fileSize = size;
    std::vector<std::uint8_t> bytes;
    std::string error;
    const bool ok = extract::ExpandToMemory(*volumes, in, e, bytes, error);
    if (!ok) {
      out << "# it cannot be read: " << error << "\n";
      continue;
    }
    std::string damage;
    const std::filesystem::path beside(picturePath);
    dialogs::PictureFiles pictures;
    pictures.prefix = beside.stem().string() + "-";
    const std::string block =
        dialogs::PrintDialogSet(bytes, "dialog" + std::to_string(++n), ids, codePage, picturePath.empty() ? nullptr : &pictures);
    if (format::dialog_set::CheckDialogSet(bytes, static_cast<int>(ids.size()), &damage)) {
      WritePictureFiles(beside.parent_path(), pictures.files);
      out << block;
      continue;
    }
    // As a comment: a damaged set does not compile, and the dump must.
    out << "# it is damaged: " << damage << "\n";
    PrintAsComment(block, out);
  }
}

}  // namespace vask::tools
