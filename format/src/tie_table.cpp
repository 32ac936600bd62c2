/*
 * Extracts from a script image the instructions that install files, issue Program Manager
 * commands, edit INI files or the registry, create directories or call functions, and stores them
 * as a compact table. TieTableOf walks the image and keeps an opcode, two small values and some
 * strings for each. WriteTieTable turns the entries into bytes, and ReadTieTable accepts only that
 * layout: magic, 32-bit count, entries, then a CRC of everything before it. Numbers are stored low
 * byte first through Put and Get.
 */
#include "vask/format/tie_table.h"

#include <cstdio>

#include "vask/format/archive.h"
#include "vask/format/instruction_view.h"
#include "vask/format/script_header.h"

namespace vask::format {
namespace {

void Put(std::string& out, std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The caller must have checked that pos + width lies inside the input. The inner cast to an
// unsigned byte keeps a char of 0xFF from sign-extending over the higher bytes.
std::uint32_t Get(std::string_view in, std::size_t pos, int width) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(in[pos + i])) << (8 * i);
  return v;
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char a = text[text.size() - end.size() + i], b = end[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace

std::optional<TieTable> TieTableOf(const std::uint8_t* image, std::size_t size) {
  ScriptHeader header;
  HeaderLayout layout;
  if (!ParseScriptHeader(image, size, header, &layout)) return std::nullopt;
  const int languages = LanguageBlockCount(header.languageCount);
  // The view needs a writable image; the table only reads, so it walks a copy.
  std::vector<std::uint8_t> copy(image, image + size);
  TieTable table;
  std::size_t pos = layout.length;
  // The next instruction is found only through the length of this one, so one that cannot be read
  // fails the whole table. Reaching the end of the image without an end instruction still counts
  // as success.
  while (pos < size && copy[pos] != static_cast<std::uint8_t>(Op::EndOfScript)) {
    InstructionView view;
    if (!InstructionView::Read(copy.data(), size, pos, header.languageCount, 0, view)) return std::nullopt;
    TieEntry e;
    e.opcode = view.opcode();
    switch (view.op()) {
      case Op::InstallFile:
      case Op::InstallFileFromSource:
        e.a = view.bytes()[1];
        e.b = view.bytes()[2];
        e.strings = {view.String("destination")};
        // The instruction that installs the table itself names it by the table's CRC; leaving it
        // out lets the compiler name the file after building the table. The uninstaller knows a
        // section's table file by that name.
        if (EndsWithNoCase(e.strings[0], kTieTableExtension)) e.opcode = 0xFF;
        break;
      case Op::ProgramManagerCommand:
        // The command text can differ by language, so the instruction is read again for each one;
        // a language that fails to read adds no string.
        for (int language = 0; language < languages; ++language) {
          InstructionView each;
          if (InstructionView::Read(copy.data(), size, pos, header.languageCount, language, each))
            e.strings.emplace_back(each.String("command"));
        }
        break;
      case Op::EditIni:
        e.strings = {view.String("file"), view.String("section"), view.String("entries")};
        break;
      case Op::EditRegistry:
        e.a = view.bytes()[1];
        e.b = view.bytes()[2];
        e.strings = {view.String("key"), view.String("data"), view.String("valueName")};
        break;
      case Op::CreateDirectory:
        e.strings = {view.String("path")};
        break;
      case Op::CallFunction:
        e.strings = {view.String("library"), view.String("function")};
        break;
      default:
        // 0xFF marks an instruction to be left out; the walk still steps over its length below.
        e.opcode = 0xFF;
        break;
    }
    if (e.opcode != 0xFF) table.entries.push_back(std::move(e));
    pos += view.length();
  }
  return table;
}

std::string WriteTieTable(const TieTable& table) {
  std::string out(kTieTableMagic);
  Put(out, static_cast<std::uint32_t>(table.entries.size()), 4);
  for (const TieEntry& e : table.entries) {
    Put(out, e.opcode, 1);
    Put(out, e.a, 1);
    Put(out, e.b, 1);
    // One byte for the count and two for each length limit the format to 255 strings per entry and
    // 65535 bytes per string.
    Put(out, static_cast<std::uint32_t>(e.strings.size()), 1);
    for (const std::string& s : e.strings) {
      Put(out, static_cast<std::uint32_t>(s.size()), 2);
      out += s;
    }
  }
  Put(out, Crc32(out.data(), out.size()), 4);
  return out;
}

std::optional<TieTable> ReadTieTable(std::string_view in) {
  // The 8 is the entry count plus the closing CRC, which even an empty table has after its magic.
  if (in.size() < kTieTableMagic.size() + 8 || in.substr(0, kTieTableMagic.size()) != kTieTableMagic) return std::nullopt;
  const std::size_t body = in.size() - 4;
  if (Crc32(in.data(), body) != Get(in, body, 4)) return std::nullopt;
  std::size_t pos = kTieTableMagic.size();
  const std::uint32_t count = Get(in, pos, 4);
  pos += 4;
  TieTable table;
  for (std::uint32_t i = 0; i < count; ++i) {
    // pos never passes body, so the unsigned subtraction cannot wrap. A count larger than the data
    // supports fails here instead of reading into the CRC.
    if (body - pos < 4) return std::nullopt;
    TieEntry e;
    e.opcode = static_cast<std::uint8_t>(in[pos]);
    e.a = static_cast<std::uint8_t>(in[pos + 1]);
    e.b = static_cast<std::uint8_t>(in[pos + 2]);
    const unsigned strings = static_cast<std::uint8_t>(in[pos + 3]);
    pos += 4;
    for (unsigned k = 0; k < strings; ++k) {
      if (body - pos < 2) return std::nullopt;
      const std::size_t n = Get(in, pos, 2);
      pos += 2;
      if (body - pos < n) return std::nullopt;
      e.strings.emplace_back(in.substr(pos, n));
      pos += n;
    }
    table.entries.push_back(std::move(e));
  }
  // Bytes left between the last entry and the CRC mean that the count does not match the content.
  if (pos != body) return std::nullopt;
  return table;
}

std::string TieTableFileName(std::string_view tableBytes) {
  char name[16];
  std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(Crc32(tableBytes.data(), tableBytes.size())));
  return std::string(name) + std::string(kTieTableExtension);
}

}  // namespace vask::format
