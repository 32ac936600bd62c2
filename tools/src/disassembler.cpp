#include "disassembler.h"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "code_page.h"
#include "default_messages.h"
#include "lexer.h"
#include "program.h"
#include "stock_messages.h"
#include "syntax.h"
#include "vask/format/archive.h"
#include "vask/format/blocks.h"
#include "vask/format/pe_image.h"
#include "vask/format/host_params.h"
#include "vask/format/instruction.h"
#include "vask/format/opcodes.h"
#include "vask/format/script_header.h"
#include "vask/format/walker.h"

namespace vask::tools {

namespace {

using format::StringKind;

// Language ids: the lower-cased code when it makes a unique name, else l0, l1, ...
std::vector<std::string> LanguageIds(const format::ScriptHeader& h) {
  std::vector<std::string> ids;
  const int n = format::LanguageBlockCount(h.languageCount);
  if (n == 1) return {"en"};
  std::set<std::string> used;
  for (int i = 0; i < n; ++i) {
    std::string id;
    const std::string code = i < static_cast<int>(h.languages.size()) ? h.languages[static_cast<std::size_t>(i)].code : "";
    bool ok = !code.empty() && std::isalpha(static_cast<unsigned char>(code[0]));
    for (char ch : code) ok &= std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-';
    if (ok) {
      for (char ch : code) id += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    if (!ok || used.count(id) || id == "fixed") id = "l" + std::to_string(i);
    used.insert(id);
    ids.push_back(id);
  }
  return ids;
}

void Header(std::ostringstream& o, const format::ScriptHeader& h, const std::vector<std::string>& ids,
            const DumpContext& ctx, const CodePage& cp) {
  namespace F = format::header_flags;
  const auto quote = [&cp](std::string_view s) { return QuoteString(s, &cp); };
  // First: the texts below are written in it.
  if (cp.number() != kDefaultCodePage) o << "codepage " << cp.number() << "\n";
  if (h.unused1) o << "header-unused " << FormatNumber(h.unused1, true) << "\n";
  if (!h.unusedString.empty()) o << "header-unused-string " << quote(h.unusedString) << "\n";
  // The readable directives when they give the same byte, the byte itself otherwise.
  const std::uint8_t code = h.flags & F::kPositionCodeMask;
  const bool positioned = h.flags & F::kPositionDialogs;
  const bool readable = !(h.flags & 0x10) && (positioned || code == 0);
  if (readable) {
    if (!(h.flags & F::kDisplayPacing)) o << "display-pacing off\n";
    if (h.flags & F::kNoLog) o << "no-log\n";
    if (positioned) o << "dialog-position " << int(code) << "\n";
  } else {
    o << "header-flags " << FormatNumber(h.flags, true) << "\n";
  }
  o << "total-bytes " << h.totalBytes << "\n";
  if (h.volumeSize) o << "volume-size " << h.volumeSize << "\n";
  if (h.firstVolumeOffset || h.volumeSize > 0) o << "first-volume-offset " << h.firstVolumeOffset << "\n";
  if (!h.packageBaseName.empty() || h.packageId)
    o << "package base-name=" << quote(h.packageBaseName) << " id=" << FormatNumber(h.packageId, true) << "\n";
  if (!h.logFileName.empty()) o << "log-file " << quote(h.logFileName) << "\n";
  o << "font " << quote(h.fontFace) << " size=" << int(h.fontSize) << " charset=" << int(h.fontCharset) << "\n";
  static const char* keys[] = {"file", "template", "manufacturer", "product", "version", "serial", "mif"};
  std::string status;
  for (int i = 0; i < format::kStatusFieldCount; ++i)
    if (!h.status[static_cast<std::size_t>(i)].empty())
      status += std::string(" ") + keys[i] + "=" + quote(h.status[static_cast<std::size_t>(i)]);
  if (!status.empty()) o << "status" << status << "\n";
  if (ctx.options) {
    o << "options";
    std::uint32_t rest = *ctx.options;
    for (const auto& n : HostOptionNames()) {
      const bool fontMode = n.value & format::options::kFontModeMask;
      if (fontMode ? (rest & format::options::kFontModeMask) == n.value : (rest & n.value) == n.value) {
        o << " " << n.name;
        rest &= ~n.value;
      }
    }
    if (rest || !*ctx.options) o << " " << FormatNumber(rest, true);
    o << "\n";
  }
  o << "\n";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto& l = i < h.languages.size() ? h.languages[i] : format::LanguageChoice{};
    o << "language " << ids[i] << " " << quote(l.name);
    if (ids.size() > 1) o << " code=" << quote(l.code);
    o << "\n";
  }
  if (ids.size() > 1)
    o << "language-dialog title=" << quote(h.languageDialogTitle) << " prompt=" << quote(h.languageDialogPrompt) << "\n";
  auto perLanguage = [&](const std::string& head, const std::string& tail, auto get) {
    bool same = true;
    for (const auto& b : h.blocks) same &= get(b) == get(h.blocks[0]);
    if (same) {
      o << head << tail << " " << quote(get(h.blocks[0])) << "\n";
    } else {
      for (std::size_t i = 0; i < h.blocks.size(); ++i)
        o << head << "[" << ids[i] << "]" << tail << " " << quote(get(h.blocks[i])) << "\n";
    }
  };
  perLanguage("title", "", [](const format::LanguageBlock& b) { return b.windowTitle; });
  // What the compiler gives a language that sets no message: the stock translation its code
  // selects (the code is stored only with two or more languages), else English.
  std::vector<const StockMessages*> stock(h.blocks.size(), nullptr);
  for (std::size_t i = 0; i < h.blocks.size() && i < h.languages.size() && ids.size() > 1; ++i) {
    stock[i] = FindStockMessages(h.languages[i].code);
    std::string ignored;
    for (int m = 0; stock[i] && m < format::kMessageCount; ++m)
      if (!EncodeText(cp, stock[i]->texts[static_cast<std::size_t>(m)], ignored)) stock[i] = nullptr;
  }
  const auto fallback = [&](std::size_t i, int m) {
    std::string text = kDefaultMessages[static_cast<std::size_t>(m)];
    if (stock[i]) text.clear(), EncodeText(cp, stock[i]->texts[static_cast<std::size_t>(m)], text);
    return text;
  };
  for (int m = 0; m < format::kMessageCount; ++m) {
    const auto get = [m](const format::LanguageBlock& b) { return b.messages[static_cast<std::size_t>(m)]; };
    bool defaults = true;
    for (std::size_t i = 0; i < h.blocks.size(); ++i) defaults &= get(h.blocks[i]) == fallback(i, m);
    if (defaults) continue;
    bool same = true;
    for (const auto& b : h.blocks) same &= get(b) == get(h.blocks[0]);
    if (same) {
      o << "message-text " << m << " " << quote(get(h.blocks[0])) << "\n";
    } else {
      for (std::size_t i = 0; i < h.blocks.size(); ++i)
        o << "message-text[" << ids[i] << "] " << m << " " << quote(get(h.blocks[i])) << "\n";
    }
  }
}

// One instruction in the generic form: every field, every string.
std::string InstructionText(const format::Instruction& in, const format::InstructionDecl& d,
                            const std::vector<std::string>& ids, int languages, const CodePage& cp) {
  const auto quote = [&cp](std::string_view s) { return QuoteString(s, &cp); };
  std::string s = d.name;
  std::vector<bool> covered(in.fixed.size(), false);
  covered[0] = true;
  auto field = [&](const format::FieldDecl& f, int lang) {
    const std::size_t off = FieldAt(d, f, lang).offset;
    if (off + f.field.width > in.fixed.size()) return;
    for (std::size_t i = off; i < off + f.field.width; ++i) covered[i] = true;
    const std::uint32_t v = format::LoadLE(in.fixed.data() + off, f.field.width);
    s += " ";
    s += f.name;
    if (lang) s += "[" + ids[static_cast<std::size_t>(lang)] + "]";
    s += "=";
    s += f.flags.empty() ? FormatNumber(v, false) : FormatFlags(v, f.flags);
  };
  for (const auto& f : d.fields) field(f, 0);
  for (int l = 0; l < std::max(languages, 1); ++l)
    for (const auto& f : d.perLanguageFixed) field(f, l);
  for (std::size_t i = 1; i < in.fixed.size(); ++i)
    if (!covered[i] && in.fixed[i]) s += " fixed[" + std::to_string(i) + "]=" + FormatNumber(in.fixed[i], true);
  std::size_t plain = 0, lang = 0;
  for (const auto& sd : d.strings) {
    if (sd.kind == StringKind::Plain) {
      s += std::string(" ") + sd.name + "=" + quote(in.plain[plain++]);
      continue;
    }
    bool same = true;
    for (const auto& l : in.language) same &= l[lang] == in.language[0][lang];
    if (same) {
      s += std::string(" ") + sd.name + "=" + quote(in.language.empty() ? "" : in.language[0][lang]);
    } else {
      for (std::size_t l = 0; l < in.language.size(); ++l)
        s += std::string(" ") + sd.name + "[" + ids[l] + "]=" + quote(in.language[l][lang]);
    }
    ++lang;
  }
  return s;
}

// The sizes of the archive items an instruction refers to, for the comment above it.
std::string ItemComment(const format::Instruction& in, const format::InstructionDecl& d, int languages) {
  const ItemSlot* slot = FindItemSlot(in.opcode);
  if (!slot) return {};
  const format::FieldDecl* st = FindFieldDecl(d, slot->startField);
  const format::FieldDecl* en = FindFieldDecl(d, slot->endField);
  const format::FieldDecl* sz = FindFieldDecl(d, slot->sizeField);
  if (!st || !en || !sz) return {};
  const int n = in.opcode == static_cast<std::uint8_t>(format::Op::DisplayBillboard) ? std::max(languages, 1) : 1;
  std::string out;
  for (int l = 0; l < n; ++l) {
    auto get = [&](const format::FieldDecl* f) {
      const std::size_t off = FieldAt(d, *f, l).offset;
      return off + f->field.width <= in.fixed.size() ? format::LoadLE(in.fixed.data() + off, f->field.width) : 0u;
    };
    const std::uint32_t a = get(st), b = get(en), size = get(sz);
    out += (l ? "; " : ", item ") + std::to_string(b - a) + " bytes stored at +" + std::to_string(a) +
           ", " + std::to_string(size) + " expanded";
  }
  return out;
}

}  // namespace

std::string Disassemble(std::span<const std::uint8_t> image, const DumpContext& ctx, std::string* partial) {
  format::ScriptHeader h;
  format::HeaderLayout layout;
  std::string err;
  if (!format::ParseScriptHeader(image.data(), image.size(), h, &layout, &err))
    throw std::runtime_error("not a ScriptImage: " + err);
  const int langs = h.languageCount;
  const auto ids = LanguageIds(h);
  std::string cpError;
  const auto cp = CodePage::Open(ctx.codePage, &cpError);
  if (!cp) throw std::runtime_error(cpError);

  // Decode everything first: block balance decides whether the text needs allow-open-blocks.
  struct Item {
    std::size_t offset, length;
    format::Instruction in;
  };
  std::vector<Item> items;
  std::string failure;
  for (std::size_t pos = layout.length; pos < image.size();) {
    const std::size_t len = format::InstructionLength(image.data(), image.size(), pos, langs);
    format::ByteReader r(image.data(), image.size(), pos);
    Item it{pos, len, {}};
    if (len == 0 || !format::DecodeInstruction(r, langs, it.in)) {
      failure = "undecodable instruction (opcode " + std::to_string(image[pos]) + ") at offset " + std::to_string(pos);
      break;
    }
    items.push_back(std::move(it));
    pos += len;
  }
  int depth = 0;
  bool unbalanced = false;
  std::vector<bool> sawElse;  // per open block
  for (const auto& it : items) {
    const auto op = static_cast<format::Op>(it.in.opcode);
    if (op == format::Op::EndBlock) {
      if (sawElse.empty()) unbalanced = true; else sawElse.pop_back();
    } else if (op == format::Op::Else) {
      if (sawElse.empty() || sawElse.back()) unbalanced = true;  // a second else needs it too
      if (!sawElse.empty()) sawElse.back() = true;
    } else if (format::OpensBlock(it.in) != format::BlockOpening::None) {
      sawElse.push_back(false);
    }
  }
  unbalanced |= !sawElse.empty();

  std::ostringstream o;
  o << "# vaskdump of " << ctx.source << "\n";
  o << "# ScriptImage " << image.size() << " bytes; header " << layout.length << " bytes, "
    << items.size() << " instructions\n";
  if (langs < 1) o << "# warning: the image declares " << langs << " languages; the script below has one\n";
  if (unbalanced) o << "allow-open-blocks\n";
  Header(o, h, ids, ctx, *cp);
  o << "\n";

  std::set<std::uint32_t> boundaries;
  for (const auto& it : items) boundaries.insert(static_cast<std::uint32_t>(it.offset));
  boundaries.insert(static_cast<std::uint32_t>(image.size()));
  for (auto [name, off] : {std::pair{"exit", ctx.exitHandlerOffset}, std::pair{"abort", ctx.abortHandlerOffset}})
    if (off && !boundaries.count(off))
      o << "# warning: the " << name << " handler offset " << off << " is not at an instruction\n";

  depth = 0;
  const int languages = static_cast<int>(ids.size());
  auto handlers = [&](std::size_t offset) {
    if (ctx.exitHandlerOffset && ctx.exitHandlerOffset == offset) o << "\nhandler exit\n";
    if (ctx.abortHandlerOffset && ctx.abortHandlerOffset == offset) o << "\nhandler abort\n";
  };
  for (const auto& it : items) {
    handlers(it.offset);
    const format::InstructionDecl& d = *format::FindInstruction(it.in.opcode);
    const auto op = static_cast<format::Op>(it.in.opcode);
    if ((op == format::Op::EndBlock || op == format::Op::Else) && depth > 0) --depth;
    const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
    o << indent << "# @" << it.offset << ", " << it.length << " bytes" << ItemComment(it.in, d, languages) << "\n";
    o << indent << InstructionText(it.in, d, ids, languages, *cp) << "\n";
    if (op == format::Op::Else || format::OpensBlock(it.in) != format::BlockOpening::None) ++depth;
  }
  handlers(image.size());
  if (!failure.empty()) {
    if (partial) *partial = o.str();
    throw std::runtime_error(failure);
  }
  return o.str();
}

InstallerScript ReadInstallerScript(std::span<const std::uint8_t> file, const std::string& source) {
  if (file.size() < format::kTrailerSize) throw std::runtime_error(source + ": too short for an installer");
  format::ArchiveTrailer trailer;
  std::string err;
  // Through the certificate table when the installer is signed.
  if (!format::LocateTrailer(file, trailer, &err))
    throw std::runtime_error(source + ": " + err + " (for a bare ScriptImage use --raw)");
  InstallerScript out;
  format::ArchiveHeader header;
  if (!format::ReadArchiveStart(file.subspan(trailer.archiveOffset, trailer.archiveLength), header, out.image, &err))
    throw std::runtime_error(source + ": " + err);
  out.context.source = source;
  out.context.options = header.options;
  out.context.exitHandlerOffset = header.exitHandlerOffset;
  out.context.abortHandlerOffset = header.abortHandlerOffset;
  return out;
}

InstallerScript ReadInstallerScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open '" + path + "'");
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw std::runtime_error(path + ": cannot read the file");
  std::vector<std::uint8_t> file(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!in) throw std::runtime_error(path + ": cannot read the file");
  return ReadInstallerScript(file, path);
}

}  // namespace vask::tools
