#include "disassembler.h"

#include <cctype>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "check_forms.h"
#include "code_page.h"
#include "default_messages.h"
#include "dump_deployment.h"
#include "lexer.h"
#include "listing.h"
#include "program.h"
#include "stock_messages.h"
#include "support_items.h"
#include "syntax.h"
#include "text_file_forms.h"
#include "variable_use.h"
#include "vask/format/archive.h"
#include "vask/format/blocks.h"
#include "vask/format/host_params.h"
#include "vask/format/instruction.h"
#include "vask/format/instruction_table.h"
#include "vask/format/parameter_string.h"
#include "vask/format/pe_image.h"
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
    // vaskc's defaults are no pacing and dialogs placed by code 4; only what differs is written.
    if (h.flags & F::kDisplayPacing) o << "display-pacing on\n";
    if (h.flags & F::kNoLog) o << "no-log\n";
    if (!positioned) o << "dialog-position off\n";
    else if (code != kDefaultDialogPosition) o << "dialog-position " << int(code) << "\n";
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
  // The default level (admin) needs no line; the others must survive a dump and a rebuild.
  if (ctx.executionLevel == format::ExecutionLevel::kHighestAvailable) o << "execution-level highest\n";
  if (ctx.executionLevel == format::ExecutionLevel::kAsInvoker) o << "execution-level user\n";
  if (ctx.options) DumpSupportItems(o, ctx.supportItemSizes, *ctx.options);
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

std::string StringArguments(const format::Instruction& in, const format::InstructionDecl& d,
                            const std::vector<std::string>& ids, const CodePage& cp, std::string_view skip);

// One instruction in the generic form: every field, every string.
std::string InstructionText(const format::Instruction& in, const format::InstructionDecl& d,
                            const std::vector<std::string>& ids, int languages, const CodePage& cp) {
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
  return s + StringArguments(in, d, ids, cp, {});
}

// The instruction's strings as arguments (a per-language one once when every language has the
// same text), but the one named `skip`.
std::string StringArguments(const format::Instruction& in, const format::InstructionDecl& d,
                            const std::vector<std::string>& ids, const CodePage& cp, std::string_view skip) {
  const auto quote = [&cp](std::string_view s) { return QuoteString(s, &cp); };
  std::string s;
  std::size_t plain = 0, lang = 0;
  for (const auto& sd : d.strings) {
    if (sd.kind == StringKind::Plain) {
      if (sd.name != skip) s += std::string(" ") + sd.name + "=" + quote(in.plain[plain]);
      ++plain;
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

// A name the parser takes as a bare word and keeps as it is (a name in % signs loses them).
bool PlainVariableName(std::string_view name) {
  if (name.empty() || name.size() > kMaxVariableName) return false;
  if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') return false;
  for (char ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-' && ch != '.') return false;
  return true;
}

// True when no byte of the instruction's fixed part but the opcode and the byte at `flags` is set.
bool OnlyFlagsSet(const format::Instruction& in, std::size_t flags) {
  for (std::size_t i = 1; i < in.fixed.size(); ++i)
    if (i != flags && in.fixed[i]) return false;
  return true;
}

// progman-group / progman-item for the commands they write: `[CreateGroup("NAME"` with the group
// suffix (and common), `[AddItem("COMMAND","NAME")]` with no flag; arguments without quotes.
template <typename Quote>
std::string ProgmanShortForm(std::string_view text, std::uint8_t flags, const Quote& quote) {
  namespace pmc = format::layout::program_manager_command;
  if (text.size() >= pmc::kCommandLimit) return {};
  const auto between = [&](std::string_view open, std::string_view close, std::string_view* inner) {
    if (text.size() < open.size() + close.size() || !text.starts_with(open) || !text.ends_with(close)) return false;
    *inner = text.substr(open.size(), text.size() - open.size() - close.size());
    return true;
  };
  std::string_view inner;
  if ((flags & pmc::kGroupSuffix) && !(flags & ~(pmc::kGroupSuffix | pmc::kSuffixArgument)) &&
      between("[CreateGroup(\"", "\"", &inner) && inner.find('"') == std::string_view::npos)
    return "progman-group " + quote(inner) + (flags & pmc::kSuffixArgument ? " common" : "");
  if (flags == 0 && between("[AddItem(\"", "\")]", &inner)) {
    const std::size_t split = inner.find("\",\"");
    if (split == std::string_view::npos) return {};
    const std::string_view command = inner.substr(0, split), name = inner.substr(split + 3);
    if (command.find('"') != std::string_view::npos || name.find('"') != std::string_view::npos) return {};
    return "progman-item " + quote(command) + " " + quote(name);
  }
  return {};
}

// A decimal field as the compiler writes numbers: digits without a leading zero, at most 255.
std::optional<std::uint32_t> CanonicalNumber(std::string_view text) {
  if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return n <= 255 ? std::optional<std::uint32_t>(n) : std::nullopt;
}

// if system / if file / find-file / diskspace for the built-in calls they compile to; empty when
// the call is not one of their forms. `params` is the call's parameter string.
template <typename Quote>
std::string CheckShortForm(const std::string& function, std::uint8_t flags, const std::string& params, const Quote& quote) {
  namespace cf = format::layout::call_function;
  std::vector<std::string> f;
  for (auto v : format::SplitFields(params)) f.emplace_back(v);
  const bool ifForm = flags == (cf::kBuiltIn | cf::kFormIf), callForm = flags == cf::kBuiltIn;
  const auto message = [&](std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < f.size(); ++i) out += " " + quote(f[i]);
    return out;
  };
  if (function == "f12" && ifForm && f.size() >= 1 && f.size() <= 3) {
    const auto n = CanonicalNumber(f[0]);
    if (!n || *n >= 64) return {};
    const std::uint32_t test = *n & ~kSystemCheckHolds;
    const std::string no = *n & kSystemCheckHolds ? "" : "not ";
    if (test > kMemoryCheckBase && test <= kMemoryCheckBase + kMemoryCheckMaxMegabytes)
      return "if system " + no + "memory " + std::to_string(test - kMemoryCheckBase) + message(1);
    const char* name = SystemCheckName(test);
    return name ? "if system " + no + name + message(1) : std::string();
  }
  if (function == "f19" && ifForm && f.size() >= 2 && f.size() <= 4 && f[1].size() <= 255) {
    const auto n = CanonicalNumber(f[0]);
    const char* name = n ? FileCheckName(*n) : nullptr;
    return name ? "if file " + std::string(name) + " " + quote(f[1]) + message(2) : std::string();
  }
  if (function == "f13" && callForm && (f.size() == 4 || f.size() == 5) && PlainVariableName(f[1]) && f[2].size() <= 255) {
    const auto n = CanonicalNumber(f[0]);
    if (!n || (*n & (kFindNetworkOnly | kFindFixedAndNetwork)) == (kFindNetworkOnly | kFindFixedAndNetwork)) return {};
    std::string out = "find-file " + quote(f[2]) + " into " + f[1];
    if (*n & kFindNetworkOnly) out += " drives=network";
    if (*n & kFindFixedAndNetwork) out += " drives=all";
    if (*n >> kFindDepthShift) out += " depth=" + std::to_string(*n >> kFindDepthShift);
    if (*n & kFindDirectoryPart) out += " directory";
    out += " default=" + quote(f[3]);
    if (f.size() == 5) out += " wait=" + quote(f[4]);
    return out;
  }
  if (function == "f22" && callForm && (f.size() == 5 || f.size() == 6) && (f[0] == "0" || f[0] == "1") &&
      PlainVariableName(f[1]) && f[2].size() <= 255) {
    std::string out = "find-file " + quote(f[2]) + " into " + f[1] + " path";
    if (f[0] == "1") out += " directory";
    out += " default=" + quote(f[3]);
    if (!f[4].empty()) out += " list=" + quote(f[4]);
    if (f.size() == 6) out += " wait=" + quote(f[5]);
    return out;
  }
  if (function == "f23" && callForm && f.size() >= 3 && (f[0] == "0" || f[0] == "1") &&
      (f[1].empty() || PlainVariableName(f[1]))) {
    const std::size_t rest = f[0].size() + 1 + f[1].size() + 1;
    std::string out = "diskspace";
    if (!f[1].empty()) out += " result=" + f[1];
    if (f[0] == "1") out += " ignore-when-silent";
    return out + " description=" + quote(std::string_view(params).substr(rest));
  }
  return {};
}

std::vector<std::string> FieldsOf(const std::string& text) {
  std::vector<std::string> out(1);
  for (char ch : text) {
    if (ch == '\x7F') out.emplace_back();
    else out.back() += ch;
  }
  return out;
}

// A word of the script's lexer that reads back as itself: letters, digits, '_', '-', '.', starting
// with a letter or '_'.
bool PlainWord(std::string_view w) {
  if (w.empty() || !(std::isalpha(static_cast<unsigned char>(w[0])) || w[0] == '_')) return false;
  return std::all_of(w.begin(), w.end(), [](char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '.';
  });
}

// One ODBC pair: Key=value when both read back as words, else in quotes.
template <typename Quote>
std::string OdbcPair(const std::string& pair, const Quote& quote) {
  const std::size_t eq = pair.find('=');
  if (eq != std::string::npos && PlainWord(std::string_view(pair).substr(0, eq)) &&
      PlainWord(std::string_view(pair).substr(eq + 1)))
    return pair;
  return quote(pair);
}

// odbc-driver / odbc-source, when their flags are ones the short forms write.
template <typename Quote>
std::string OdbcShortForm(const format::Instruction& in, const Quote& quote) {
  namespace L = format::layout;
  if (in.fixed.size() < 2 || in.plain.size() < 2) return {};
  const std::uint8_t byte1 = in.fixed[1];
  std::string out;
  std::vector<std::string> fields;
  if (in.opcode == static_cast<std::uint8_t>(format::Op::InstallOdbcDriver)) {
    namespace odbc = L::install_odbc_driver;
    if (in.plain.size() != 3 || (byte1 != odbc::kLibraryOdbcinst && byte1 != odbc::kLibraryOdbccp32)) return {};
    if (!PlainVariableName(in.plain[0]) || !PlainVariableName(in.plain[1])) return {};
    out = std::string("odbc-driver ") + (byte1 ? "odbccp32" : "odbcinst") + " manager=" + in.plain[0] +
          " directory=" + in.plain[1];
    fields = FieldsOf(in.plain[2]);
  } else {
    namespace dsn = L::configure_odbc_data_source;
    if (in.plain.size() != 2 || (byte1 & ~(dsn::kShowDialogs | dsn::kOdbccp32 | dsn::kSystemSource))) return {};
    if ((byte1 & dsn::kSystemSource) && !(byte1 & dsn::kOdbccp32)) return {};
    if (in.plain[0].find('\x7F') != std::string::npos) return {};
    out = std::string("odbc-source ") + (byte1 & dsn::kOdbccp32 ? "odbccp32" : "odbcinst") +
          (byte1 & dsn::kSystemSource ? " system" : "") + (byte1 & dsn::kShowDialogs ? " show-dialogs" : "");
    fields = {in.plain[0]};
    if (!in.plain[1].empty()) {
      std::vector<std::string> more = FieldsOf(in.plain[1]);
      fields.insert(fields.end(), more.begin(), more.end());
    }
  }
  out += " " + quote(fields[0]);
  for (std::size_t i = 1; i < fields.size(); ++i) out += " " + OdbcPair(fields[i], quote);
  return out;
}

// font, directx, self-register, self-register-now: the built-ins f10, f30, f29 in the forms those
// statements write, the same in every language.
template <typename Quote>
std::string RegistrationShortForm(const format::Instruction& in, const Quote& quote) {
  if (in.plain.size() != 2 || !in.plain[0].empty() || in.language.empty()) return {};
  for (const auto& l : in.language)
    if (l.size() != 1 || l[0] != in.language[0][0]) return {};
  const std::string& function = in.plain[1];
  const std::vector<std::string> f = FieldsOf(in.language[0][0]);
  if (function == "f10" && f.size() == 2) return "font " + quote(f[0]) + " " + quote(f[1]);
  if (function == "f29" && f.size() == 2 && f[0] == "1") return "self-register " + quote(f[1]);
  if (function == "f29" && f[0] == "0" && f.size() <= 2)
    return "self-register-now" + (f.size() == 2 ? " " + quote(f[1]) : std::string());
  if (function == "f30" && f.size() == 3) {
    const std::string& flags = f[0];
    char* end = nullptr;
    const long long n = std::strtoll(flags.c_str(), &end, 10);
    if (flags.empty() || *end || n < 0 || n > 0x7FFFFFFF || std::to_string(n) != flags) return {};
    return "directx " + quote(f[1]) + " " + quote(f[2]) + " flags=" + flags;
  }
  return {};
}

// The short form of `in` (set, if/while with an operator, a plain end), when it compiles to the
// same bytes; empty otherwise. `loops` holds, per block open at this point as the compiler counts
// them, whether it is a loop: a plain `end` takes its loop field from there.
std::string ShortForm(const format::Instruction& in, const std::vector<bool>& loops, const CodePage& cp) {
  namespace L = format::layout;
  const auto quote = [&cp](std::string_view s) { return QuoteString(s, &cp); };
  const auto op = static_cast<format::Op>(in.opcode);
  if (op == format::Op::EndBlock) {
    const std::size_t at = L::end_block::kLoop.offset;
    if (at >= in.fixed.size() || !OnlyFlagsSet(in, at)) return {};
    return in.fixed[at] == (!loops.empty() && loops.back() ? 1 : 0) ? "end" : "";
  }
  if (op == format::Op::IfWhile) {
    const std::size_t at = L::if_while::kFlags.offset;
    if (at >= in.fixed.size() || !OnlyFlagsSet(in, at) || in.plain.size() != 2) return {};
    const std::uint8_t flags = in.fixed[at];
    const bool loop = flags & L::if_while::kWhile;
    const char* name = ConditionOperatorName(flags & L::if_while::kConditionMask);
    const std::uint8_t known = L::if_while::kConditionMask | L::if_while::kWhile | (loop ? L::if_while::kFirstPassUntested : 0);
    if (!name || (flags & ~known) || !PlainVariableName(in.plain[0])) return {};
    return std::string(loop ? "while " : "if ") + in.plain[0] + " " + name + " " + quote(in.plain[1]) +
           (flags & L::if_while::kFirstPassUntested ? " first-pass" : "");
  }
  if (op == format::Op::InstallOdbcDriver || op == format::Op::ConfigureOdbcDataSource) return OdbcShortForm(in, quote);
  if (op == format::Op::ProgramManagerCommand) {
    namespace pmc = L::program_manager_command;
    const std::size_t at = pmc::kFlags.offset;
    if (at >= in.fixed.size() || !OnlyFlagsSet(in, at) || in.language.empty()) return {};
    for (const auto& l : in.language)
      if (l.size() != 1 || l[0] != in.language[0][0]) return {};
    return ProgmanShortForm(in.language[0][0], in.fixed[at], quote);
  }
  if (op == format::Op::PlayMedia) {
    namespace pm = L::play_media;
    const std::size_t at = pm::kFlags.offset;
    if (in.fixed.size() < 6 || in.plain.size() != 1 || in.plain[0].size() >= pm::kFileLimit) return {};
    const std::uint8_t flags = in.fixed[at];
    if (flags & ~(pm::kLoop | pm::kVideo)) return {};
    const std::uint32_t x = pm::kX.get(in.fixed.data()), y = pm::kY.get(in.fixed.data());
    const std::string& file = in.plain[0];
    if (!(flags & pm::kVideo)) {
      if (x || y) return {};
      if (file.empty()) return flags ? "" : "sound stop";
      return "sound " + quote(file) + (flags & pm::kLoop ? " loop" : "");
    }
    if (file.empty()) return {};
    return "video " + quote(file) + " at " + std::to_string(x) + "," + std::to_string(y) + (flags & pm::kLoop ? " loop" : "");
  }
  if (op == format::Op::CallFunction) {
    const std::size_t at = L::call_function::kFlags.offset;
    if (at >= in.fixed.size() || !OnlyFlagsSet(in, at)) return {};
    // exit failed: the built-in f12 "42" in the form that abandons, the same in every language.
    if (in.fixed[at] == (L::call_function::kBuiltIn | L::call_function::kFormCallOrAbandon) && in.plain.size() == 2 &&
        in.plain[0].empty() && in.plain[1] == kExitFailedFunction && !in.language.empty() &&
        std::all_of(in.language.begin(), in.language.end(),
                    [](const auto& l) { return l.size() == 1 && l[0] == kExitFailedParameters; }))
      return "exit failed";
    // The text-file built-ins' short forms, the same in every language.
    const std::uint8_t callFlags = in.fixed[at];
    const std::uint8_t form = callFlags & L::call_function::kFormMask;
    if ((callFlags & ~L::call_function::kFormMask) == L::call_function::kBuiltIn && in.plain.size() == 2 &&
        in.plain[0].empty() && !in.language.empty() && !in.language[0].empty() &&
        std::all_of(in.language.begin(), in.language.end(),
                    [&](const auto& l) { return l.size() == 1 && l[0] == in.language[0][0]; }) &&
        (form == L::call_function::kFormCall || form == L::call_function::kFormCallOrAbandon ||
         form == L::call_function::kFormWhile)) {
      const std::string text = TextFileShortForm(
          in.plain[1], in.language[0][0], form == L::call_function::kFormCallOrAbandon,
          form == L::call_function::kFormWhile, quote, [](std::string_view n) { return PlainVariableName(n); });
      if (!text.empty()) return text;
    }
    if ((in.fixed[at] & L::call_function::kBuiltIn) && in.plain.size() == 2 && in.plain[0].empty() &&
        !in.language.empty() &&
        std::all_of(in.language.begin(), in.language.end(),
                    [&](const auto& l) { return l.size() == 1 && l[0] == in.language[0][0]; })) {
      std::string check = CheckShortForm(in.plain[1], in.fixed[at], in.language[0][0], quote);
      if (!check.empty()) return check;
    }
    if (in.fixed[at] != L::call_function::kBuiltIn) return {};
    if (std::string registration = RegistrationShortForm(in, quote); !registration.empty()) return registration;
    // set NAME = "value" / += : the built-in f16 with flags 0 or 1, the same in every language.
    if (in.plain.size() != 2 || !in.plain[0].empty() || in.plain[1] != "f16" || in.language.empty()) return {};
    for (const auto& l : in.language)
      if (l.empty() || l[0] != in.language[0][0]) return {};
    const std::string& params = in.language[0][0];
    const std::size_t a = params.find('\x7F');
    const std::size_t b = a == std::string::npos ? a : params.find('\x7F', a + 1);
    if (b == std::string::npos || params.find('\x7F', b + 1) != std::string::npos) return {};
    const std::string flag = params.substr(0, a), name = params.substr(a + 1, b - a - 1), value = params.substr(b + 1);
    if ((flag != "0" && flag != "1") || !PlainVariableName(name) || value.size() > kMaxVariableValue) return {};
    return "set " + name + (flag == "0" ? " = " : " += ") + quote(value);
  }
  return {};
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

// ---- listings ------------------------------------------------------------------------------
namespace inf = format::layout::install_file;

// Where the folders of `dest` are separated: its backslashes that are characters of their own,
// the text read as QuoteString reads it (in a double-byte code page the byte 0x5C can be the
// second byte of a character).
std::vector<std::size_t> Separators(std::string_view dest, const CodePage& cp) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < dest.size();) {
    char32_t ch = 0;
    std::size_t n = 0;
    if (static_cast<unsigned char>(dest[i]) >= 0x80 && (n = cp.decode(dest.substr(i), ch)) != 0 && IsVisible(ch)) {
      i += n;
      continue;
    }
    if (dest[i] == '\\') out.push_back(i);
    ++i;
  }
  return out;
}

// An Install File instruction that a listing row gives back exactly: one that passes the
// compiler's checks of a row.
bool FitsRow(const format::Instruction& in, std::uint32_t options) {
  if (in.opcode != static_cast<std::uint8_t>(format::Op::InstallFile) || in.fixed.size() != inf::kFixedBytes ||
      in.plain.size() != 2 || in.plain[0].size() >= inf::kPathLimit)
    return false;
  const std::uint8_t* p = in.fixed.data();
  if (!ValidDosDate(inf::kFileDate.get(p)) || !ValidDosTime(inf::kFileTime.get(p))) return false;
  return inf::kDataEnd.get(p) >= inf::kDataStart.get(p) ||
         !HasArchiveRange(inf::kFileFlags.get(p), inf::kSourceFlags.get(p), options);
}

// A run of Install File instructions that one listing can hold: the same flags, description and
// hook, and destinations below one directory. Kept until the run ends (at most kMaxListingRows).
class ListingRun {
 public:
  struct Entry {
    std::size_t pos, len;
    format::Instruction in;
  };

  // Takes the instruction into the run; false when it does not fit (the run is then to be
  // written, and a new one tried).
  bool add(std::size_t pos, std::size_t len, const format::Instruction& in, const CodePage& cp) {
    const std::string& dest = in.plain[0];
    if (entries_.empty()) {
      // The directories a listing may name: every separator but the last character, that leaves
      // the directory not ending in a separator (the compiler drops one there).
      const std::vector<std::size_t> seps = Separators(dest, cp);
      cuts_.clear();
      for (std::size_t i = 0; i < seps.size(); ++i) {
        const std::size_t at = seps[i];
        const bool endsInSeparator = at > 0 && (dest[at - 1] == '/' || (i > 0 && seps[i - 1] == at - 1));
        if (at + 1 < dest.size() && !endsInSeparator) cuts_.push_back(at);
      }
      if (cuts_.empty()) return false;
    } else {
      const format::Instruction& first = entries_[0].in;
      if (entries_.size() >= kMaxListingRows || in.fixed[1] != first.fixed[1] || in.fixed[2] != first.fixed[2] ||
          in.plain[1] != first.plain[1] || in.language != first.language)
        return false;
      std::size_t n = cuts_.size();
      const auto below = [&](std::size_t at) {
        return dest.size() > at + 1 && dest.compare(0, at + 1, first.plain[0], 0, at + 1) == 0;
      };
      while (n > 0 && !below(cuts_[n - 1])) --n;
      if (n == 0) return false;
      cuts_.resize(n);
    }
    entries_.push_back({pos, len, in});
    return true;
  }

  const std::vector<Entry>& entries() const { return entries_; }
  std::size_t cut() const { return cuts_.back(); }  // the directory is the text before it
  void clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
  std::vector<std::size_t> cuts_;  // the directories all destinations share, shortest first
};

// The listing of a run: a comment with its offsets, the header, one row per instruction, end.
void WriteListing(std::ostream& o, const ListingRun& run, const std::string& indent,
                  const std::vector<std::string>& ids, const CodePage& cp) {
  const auto& entries = run.entries();
  const format::InstructionDecl& d = *format::FindInstruction(static_cast<std::uint8_t>(format::Op::InstallFile));
  const format::Instruction& first = entries.front().in;
  const std::size_t cut = run.cut();
  const auto field = [&](const format::Instruction& in, const char* name) {
    return FindFieldDecl(d, name)->field.get(in.fixed.data());
  };
  o << indent << "# @" << entries.front().pos << " to " << entries.back().pos + entries.back().len << ", "
    << entries.size() << " install instructions\n";
  o << indent << "install-list to " << QuoteString(std::string_view(first.plain[0]).substr(0, cut), &cp);
  for (const char* name : {"fileFlags", "sourceFlags"})
    o << " " << name << "=" << FormatFlags(field(first, name), FindFieldDecl(d, name)->flags);
  o << StringArguments(first, d, ids, cp, "destination") << "\n";
  for (const auto& e : entries) {
    o << indent << "  " << QuoteString(std::string_view(e.in.plain[0]).substr(cut + 1), &cp);
    for (const char* name : kListingColumns) {
      const std::uint32_t v = field(e.in, name);
      char checksum[16];
      std::snprintf(checksum, sizeof checksum, "0x%08X", v);  // a CRC reads best in full hexadecimal
      o << " " << (std::string_view(name) == "checksum" && v ? checksum : FormatNumber(v, false));
    }
    const std::uint32_t high = field(e.in, "versionHigh"), low = field(e.in, "versionLow");
    if (high || low) o << " version=\"" << FormatFileVersion(high, low) << "\"";
    for (const auto& k : kListingVersionKeys)
      if (const std::uint32_t v = field(e.in, k.field)) o << " " << k.key << "=" << FormatNumber(v, v > 0xFFFF);
    o << "\n";
  }
  o << indent << "end\n";
}

}  // namespace

void Disassemble(std::span<const std::uint8_t> image, const DumpContext& ctx, std::ostream& o) {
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

  // Two walks over the instructions, neither of which keeps them (an image of 64 MiB holds tens of
  // millions): the first counts them and sees whether the blocks balance (which decides whether
  // the text needs allow-open-blocks) and where the handlers lie; the second writes them.
  const auto walk = [&](const auto& visit) -> std::string {
    format::Instruction in;
    for (std::size_t pos = layout.length; pos < image.size();) {
      const std::size_t len = format::InstructionLength(image.data(), image.size(), pos, langs);
      format::ByteReader r(image.data(), image.size(), pos);
      if (len == 0 || !format::DecodeInstruction(r, langs, in))
        return "undecodable instruction (opcode " + std::to_string(image[pos]) + ") at offset " + std::to_string(pos);
      visit(pos, len, in);
      pos += len;
    }
    return {};
  };
  std::size_t count = 0;
  bool unbalanced = false;
  std::vector<bool> sawElse;  // per open block
  bool exitAt = ctx.exitHandlerOffset == image.size(), abortAt = ctx.abortHandlerOffset == image.size();
  std::map<std::string, std::size_t> lastSet;  // where each variable is set for the last time
  const std::string failure = walk([&](std::size_t pos, std::size_t, const format::Instruction& in) {
    ++count;
    for (const std::string& v : VariablesSetBy(in)) lastSet[v] = pos;
    exitAt |= ctx.exitHandlerOffset == pos;
    abortAt |= ctx.abortHandlerOffset == pos;
    const auto op = static_cast<format::Op>(in.opcode);
    if (op == format::Op::EndBlock) {
      if (sawElse.empty()) unbalanced = true; else sawElse.pop_back();
    } else if (op == format::Op::Else) {
      if (sawElse.empty() || sawElse.back()) unbalanced = true;  // a second else needs it too
      if (!sawElse.empty()) sawElse.back() = true;
    } else if (format::OpensBlock(in) != format::BlockOpening::None) {
      sawElse.push_back(false);
    }
  });
  unbalanced |= !sawElse.empty();

  o << "# vaskdump of " << ctx.source << "\n";
  o << "# ScriptImage " << image.size() << " bytes; header " << layout.length << " bytes, " << count
    << " instructions\n";
  if (langs < 1) o << "# warning: the image declares " << langs << " languages; the script below has one\n";
  if (unbalanced) o << "allow-open-blocks\n";
  std::ostringstream head;
  Header(head, h, ids, ctx, *cp);
  o << head.str() << "\n";
  for (auto [name, off, at] : {std::tuple{"exit", ctx.exitHandlerOffset, exitAt},
                               std::tuple{"abort", ctx.abortHandlerOffset, abortAt}})
    if (off && !at) o << "# warning: the " << name << " handler offset " << off << " is not at an instruction\n";

  int depth = 0;
  std::vector<bool> loops;  // the blocks open, as the compiler counts them: whether each is a loop
  const int languages = static_cast<int>(ids.size());
  auto handlers = [&](std::size_t offset) {
    if (ctx.exitHandlerOffset && ctx.exitHandlerOffset == offset) o << "\nhandler exit\n";
    if (ctx.abortHandlerOffset && ctx.abortHandlerOffset == offset) o << "\nhandler abort\n";
  };
  const auto indentation = [&] { return std::string(static_cast<std::size_t>(2 * std::min(depth, kMaxIndentDepth)), ' '); };
  bool destinationShown = false;  // a second destination statement would not compile
  // One instruction in its short or generic form.
  const auto single = [&](std::size_t pos, std::size_t len, const format::Instruction& in) {
    const format::InstructionDecl& d = *format::FindInstruction(in.opcode);
    const auto op = static_cast<format::Op>(in.opcode);
    if ((op == format::Op::EndBlock || op == format::Op::Else) && depth > 0) --depth;
    // Deep nesting is shown to a point: the text stays about as large as the image.
    const std::string indent = indentation();
    o << indent << "# @" << pos << ", " << len << " bytes" << ItemComment(in, d, languages) << "\n";
    std::string shortForm = destinationShown ? std::string() : DestinationShortForm(in, *cp);
    destinationShown |= !shortForm.empty();
    if (shortForm.empty()) shortForm = ShortForm(in, loops, *cp);
    o << indent << (shortForm.empty() ? InstructionText(in, d, ids, languages, *cp) : shortForm) << "\n";
    const auto opening = format::OpensBlock(in);
    if (op == format::Op::EndBlock && !loops.empty()) loops.pop_back();
    if (opening != format::BlockOpening::None) loops.push_back(opening == format::BlockOpening::Loop);
    if (op == format::Op::Else || opening != format::BlockOpening::None) ++depth;
  };
  // Install File instructions wait in a run until it ends; a long enough run becomes a listing.
  ListingRun run;
  const std::uint32_t options = ctx.options.value_or(0);
  const auto flush = [&] {
    if (run.entries().size() >= kMinListingRun) {
      WriteListing(o, run, indentation(), ids, *cp);
    } else {
      for (const auto& e : run.entries()) single(e.pos, e.len, e.in);
    }
    run.clear();
  };
  const auto place = [&](std::size_t pos, std::size_t len, const format::Instruction& in) {
    if (FitsRow(in, options)) {
      if (run.add(pos, len, in, *cp)) return;
      flush();
      if (run.add(pos, len, in, *cp)) return;
    }
    flush();
    single(pos, len, in);
  };
  // The uninstall statement: the uninstaller's Install File and the entry's values after it wait
  // until they are complete; the first such group before any other file is the statement.
  struct Held {
    std::size_t pos, len;
    format::Instruction in;
  };
  std::vector<Held> held;
  bool sawFile = false, uninstallDone = false;
  const bool noLog = (h.flags & format::header_flags::kNoLog) != 0;
  const auto installsFile = [](const format::Instruction& in) {
    namespace F = format::layout::install_file;
    const auto op = static_cast<format::Op>(in.opcode);
    return (op == format::Op::InstallFile || op == format::Op::InstallFileFromSource) &&
           (F::kFileFlags.offset >= in.fixed.size() || !(F::kFileFlags.get(in.fixed.data()) & F::kSupport));
  };
  const auto release = [&] {
    std::vector<Held> group;
    group.swap(held);
    std::size_t used = 0;
    std::string text;
    if (!group.empty()) {
      std::vector<format::Instruction> ins;
      for (const auto& g : group) ins.push_back(g.in);
      const std::size_t end = group.back().pos;
      std::set<std::string> later;
      for (const auto& [v, at] : lastSet)
        if (at > end) later.insert(v);
      used = UninstallShortForm(ins, h.logFileName, noLog, later, *cp, &text);
      // A value of the group set later in the script would make the statement's directory change.
      if (used && used < group.size()) {
        later.clear();
        for (const auto& [v, at] : lastSet)
          if (at > group[used - 1].pos) later.insert(v);
        std::string again;
        if (UninstallShortForm(std::span(ins).first(used), h.logFileName, noLog, later, *cp, &again) != used) used = 0;
      }
    }
    uninstallDone = true;
    if (used) {
      flush();
      std::size_t bytes = 0;
      for (std::size_t i = 0; i < used; ++i) bytes += group[i].len;
      o << indentation() << "# @" << group[0].pos << ", " << bytes << " bytes, " << used << " instructions"
        << ItemComment(group[0].in, *format::FindInstruction(group[0].in.opcode), languages) << "\n";
      o << indentation() << text << "\n";
      sawFile = true;
    }
    for (std::size_t i = used; i < group.size(); ++i) {
      sawFile |= installsFile(group[i].in);
      place(group[i].pos, group[i].len, group[i].in);
    }
  };
  walk([&](std::size_t pos, std::size_t len, const format::Instruction& in) {
    const bool handler = (ctx.exitHandlerOffset && ctx.exitHandlerOffset == pos) ||
                         (ctx.abortHandlerOffset && ctx.abortHandlerOffset == pos);
    if (handler && !held.empty()) release();
    if (handler) flush();
    handlers(pos);
    if (!held.empty()) {
      held.push_back({pos, len, in});
      if (held.size() >= kMaxUninstallInstructions || in.opcode != static_cast<std::uint8_t>(format::Op::EditRegistry))
        release();
      return;
    }
    if (!uninstallDone && !sawFile && depth == 0 && StartsUninstall(in)) {
      held.push_back({pos, len, in});
      return;
    }
    sawFile |= installsFile(in);
    place(pos, len, in);
  });
  if (!held.empty()) release();
  flush();
  handlers(image.size());
  if (!failure.empty()) {
    o.flush();
    throw std::runtime_error(failure);
  }
}

std::string Disassemble(std::span<const std::uint8_t> image, const DumpContext& ctx, std::string* partial) {
  std::ostringstream o;
  try {
    Disassemble(image, ctx, o);
  } catch (const std::runtime_error&) {
    if (partial) *partial = o.str();
    throw;
  }
  return o.str();
}

namespace {

// Reads `size` bytes at `offset` of the installer file into `out`; false when the file has fewer.
using ReadAt = std::function<bool(std::uint64_t offset, std::size_t size, std::uint8_t* out)>;

// Only the PE headers, the trailer, the archive header and the script item are read, each after
// what leads to it has been checked: the payload is never touched.
InstallerScript ReadScriptFrom(std::uint64_t fileSize, const ReadAt& read, const std::string& source) {
  if (fileSize < format::kTrailerSize) throw std::runtime_error(source + ": too short for an installer");
  const auto bytes = [&](std::uint64_t offset, std::size_t size) {
    std::vector<std::uint8_t> out(size);
    if (!read(offset, size, out.data())) throw std::runtime_error(source + ": cannot read the file");
    return out;
  };
  std::string err;
  // Through the certificate table when the installer is signed.
  format::InstallerEnd where;
  format::ArchiveTrailer trailer;
  const auto head = bytes(0, static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, format::kPeHeadBytes)));
  bool found = format::FindInstallerEnd(head, fileSize, where, &err);
  if (found) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(where.end, format::kTrailerSearchBytes));
    found = format::ParseTrailerBefore(bytes(where.end - n, n), where, trailer, &err);
  }
  if (!found) throw std::runtime_error(source + ": " + err + " (for a bare ScriptImage use --raw)");
  // The header first: it bounds the script item before that is read.
  format::ArchiveHeader header;
  const auto headBytes =
      bytes(trailer.archiveOffset, std::min<std::size_t>(trailer.archiveLength, format::kMaxArchiveHeaderSize));
  if (!format::ParseArchiveHeader(headBytes, header, &err)) throw std::runtime_error(source + ": " + err);
  if (header.ScriptEnd() > trailer.archiveLength) throw std::runtime_error(source + ": archive ends inside the script");
  InstallerScript out;
  if (!format::ReadArchiveStart(bytes(trailer.archiveOffset, static_cast<std::size_t>(header.ScriptEnd())), header,
                                out.image, &err))
    throw std::runtime_error(source + ": " + err);
  out.context.source = source;
  out.context.options = header.options;
  std::copy_n(header.supportItemSizes, 8, out.context.supportItemSizes);
  out.context.exitHandlerOffset = header.exitHandlerOffset;
  out.context.abortHandlerOffset = header.abortHandlerOffset;
  // The host program's manifest holds the execution level; a host program is a few hundred KB,
  // and one past this bound is not ours: its level is then left unsaid.
  constexpr std::uint64_t kMaxHostProgram = 16u << 20;
  if (trailer.archiveOffset <= kMaxHostProgram)
    out.context.executionLevel =
        format::ReadExecutionLevel(bytes(0, static_cast<std::size_t>(trailer.archiveOffset)));
  return out;
}

}  // namespace

InstallerScript ReadInstallerScript(std::span<const std::uint8_t> file, const std::string& source) {
  return ReadScriptFrom(file.size(), [&](std::uint64_t offset, std::size_t size, std::uint8_t* out) {
    if (offset > file.size() || size > file.size() - offset) return false;
    std::copy_n(file.data() + offset, size, out);
    return true;
  }, source);
}

InstallerScript ReadInstallerScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open '" + path + "'");
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw std::runtime_error(path + ": cannot read the file");
  return ReadScriptFrom(static_cast<std::uint64_t>(size), [&](std::uint64_t offset, std::size_t n, std::uint8_t* out) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
    return static_cast<bool>(in);
  }, path);
}

std::vector<std::string> DumpLanguageIds(const format::ScriptHeader& h) { return LanguageIds(h); }

}  // namespace vask::tools
