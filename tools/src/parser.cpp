// The script language's statements: header directives, the generic instruction form driven by the
// instruction table, and the short forms that compile to the same instructions.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "default_messages.h"
#include "program.h"
#include "syntax.h"
#include "vask/format/archive.h"
#include "vask/format/blocks.h"
#include "vask/format/layouts.h"
#include "vask/format/instruction_table.h"
#include "vask/format/opcodes.h"
#include "vask/format/parameter_string.h"

namespace vask::tools {

namespace fs = std::filesystem;
using format::FieldDecl;
using format::InstructionDecl;
using format::StringDecl;
using format::StringKind;

namespace {

constexpr std::size_t kMaxHeaderString = 255;
constexpr std::size_t kMaxMessage = 1023;
constexpr int kMaxLanguages = 127;
constexpr int kMaxIncludeDepth = 32;
// The engine keeps a variable's name as "%NAME%" in a 17-byte slot and its value in 256 bytes.
constexpr std::size_t kMaxVariableName = 14;
constexpr std::size_t kMaxVariableValue = 255;
// The engine's built-in functions f0 to f34; the other numbers are not exported.
constexpr bool IsBuiltInNumber(int n) {
  return n >= 0 && n <= 34 && n != 4 && n != 5 && n != 6 && n != 7 && n != 14 && n != 18 && n != 24 && n != 26 &&
         n != 32;
}
constexpr const char* kBuiltInList = "f0-f3, f8-f13, f15-f17, f19-f23, f25, f27-f31, f33, f34";

std::string ReadTextFile(const std::string& path, const SourceLoc& from) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CompileError(from, "cannot open '" + path + "'");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* KindName(TokenKind k) {
  switch (k) {
    case TokenKind::Word: return "a name";
    case TokenKind::String: return "a string";
    case TokenKind::Number: return "a number";
    case TokenKind::Op: return "an operator";
  }
  return "";
}

// A header text given for all languages or for one, kept until the languages are known.
struct PendingText {
  SourceLoc loc;
  std::optional<Token> language;
  std::string text;
};

struct OpenBlock {
  SourceLoc loc;
  bool loop = false;
  bool sawElse = false;
};

class Parser {
 public:
  Parser(const ParseSettings& settings) : settings_(settings), defines_(settings.defines) {
    // Texts from the command line are UTF-8, converted where the script uses them.
    for (auto& [name, value] : defines_)
      if (value.kind == TokenKind::String) value.needsEncoding = true;
  }

  Program run(const std::string& name, std::string text) {
    parseFile(name, std::move(text), 0);
    finish();
    return std::move(prog_);
  }

 private:
  // ---- token helpers ----------------------------------------------------------------------
  struct Cursor {
    const std::vector<Token>& t;
    std::size_t i;
    bool done() const { return i >= t.size(); }
    const Token* peek(std::size_t ahead = 0) const { return i + ahead < t.size() ? &t[i + ahead] : nullptr; }
    SourceLoc endLoc() const {
      SourceLoc l = t.back().loc;
      l.column += static_cast<int>(t.back().text.size()) + 1;
      return l;
    }
    const Token& take(TokenKind kind, const char* what) {
      if (done()) throw CompileError(endLoc(), std::string("expected ") + what);
      const Token& x = t[i];
      if (x.kind != kind)
        throw CompileError(x.loc, std::string("expected ") + what + ", found " + KindName(x.kind) + " '" + x.text + "'");
      ++i;
      return x;
    }
    void expectEnd() const {
      if (!done()) throw CompileError(t[i].loc, "unexpected '" + t[i].text + "' at the end of the statement");
    }
    bool takeOp(std::string_view op) {
      if (!done() && t[i].isOp(op)) return ++i, true;
      return false;
    }
  };

  static std::int64_t numberIn(const Token& t, std::int64_t lo, std::int64_t hi, const char* what) {
    if (t.kind != TokenKind::Number) throw CompileError(t.loc, std::string("expected a number for ") + what);
    if (t.number < lo || t.number > hi)
      throw CompileError(t.loc, std::string(what) + " " + t.text + " is out of range (" + std::to_string(lo) +
                                    " to " + std::to_string(hi) + ")");
    return t.number;
  }

  static void checkLength(const Token& t, const std::string& s, std::size_t max, const std::string& what) {
    if (s.size() > max)
      throw CompileError(t.loc, what + " is " + std::to_string(s.size()) + " characters long; at most " +
                                    std::to_string(max) + " fit");
    if (s.find('\0') != std::string::npos) throw CompileError(t.loc, what + " contains a NUL byte");
  }

  // ---- files --------------------------------------------------------------------------------
  void parseFile(const std::string& name, std::string text, int depth) {
    Lexer lex(name, std::move(text), &defines_, &encoding_);
    std::vector<Token> st;
    dirStack_.push_back(fs::path(name).parent_path().string());
    while (lex.next(st)) statement(st, depth);
    dirStack_.pop_back();
  }

  std::string resolve(const std::string& p) const {
    fs::path path(p);
    if (path.is_absolute()) return p;
    fs::path base = dirStack_.empty() ? fs::path() : fs::path(dirStack_.back());
    return (base / path).lexically_normal().string();
  }

  void include(const Token& file, int depth) {
    if (depth >= kMaxIncludeDepth) throw CompileError(file.loc, "includes nested too deeply (a cycle?)");
    std::string path = resolve(file.path());
    if (!fs::exists(path)) {
      for (const auto& dir : settings_.includeDirs) {
        fs::path p = fs::path(dir) / file.path();
        if (fs::exists(p)) { path = p.string(); break; }
      }
    }
    parseFile(path, ReadTextFile(path, file.loc), depth + 1);
  }

  // ---- languages ----------------------------------------------------------------------------
  void freezeLanguages(const SourceLoc&) {
    if (frozen_) return;
    frozen_ = true;
    if (prog_.languages.empty()) prog_.languages.push_back({"en", "English", ""});
  }

  int languageIndex(const Token& t) {
    freezeLanguages(t.loc);
    if (t.kind == TokenKind::Number) {
      if (t.number < 0 || t.number >= static_cast<std::int64_t>(prog_.languages.size()))
        throw CompileError(t.loc, "no language number " + t.text);
      return static_cast<int>(t.number);
    }
    for (std::size_t i = 0; i < prog_.languages.size(); ++i)
      if (prog_.languages[i].id == t.text) return static_cast<int>(i);
    throw CompileError(t.loc, "unknown language '" + t.text + "'");
  }

  // "[lang]" after a key, if present.
  std::optional<Token> languageSuffix(Cursor& c) {
    if (!c.takeOp("[")) return std::nullopt;
    if (c.done()) throw CompileError(c.endLoc(), "expected a language");
    Token lang = *c.peek();
    if (lang.kind != TokenKind::Word && lang.kind != TokenKind::Number)
      throw CompileError(lang.loc, "expected a language name or number");
    ++c.i;
    if (!c.takeOp("]")) throw CompileError(c.done() ? c.endLoc() : c.peek()->loc, "expected ']'");
    return lang;
  }

  // ---- statements ---------------------------------------------------------------------------
  // A string the code page cannot hold is an error unless it only named a file of the build
  // machine; a define's value is checked where it is used.
  void checkEncoded(const std::vector<Token>& st) const {
    for (const auto& t : st)
      if (t.encodeError && !hostPaths_.count(&t)) throw *t.encodeError;
  }

  void statement(const std::vector<Token>& st, int depth) {
    hostPaths_.clear();
    statementBody(st, depth);
    if (!st[0].isWord("define") && !st[0].isWord("include")) checkEncoded(st);
  }

  void statementBody(const std::vector<Token>& st, int depth) {
    Cursor c{st, 0};
    const Token& head = st[0];
    if (head.kind != TokenKind::Word)
      throw CompileError(head.loc, "a statement starts with a name, found " + std::string(KindName(head.kind)));
    const std::string& w = head.text;
    ++c.i;
    if (w == "include") {
      const Token& f = c.take(TokenKind::String, "a file name");
      c.expectEnd();
      include(f, depth);
    } else if (w == "define") {
      const Token& n = c.take(TokenKind::Word, "a define name");
      if (c.done()) throw CompileError(c.endLoc(), "expected the define's value");
      Token v = *c.peek();
      if (v.kind == TokenKind::Op) throw CompileError(v.loc, "a define's value is a string, number or name");
      ++c.i;
      c.expectEnd();
      defines_[n.text] = v;
    } else if (headerStatement(w, c)) {
    } else if (w == "handler") {
      const Token& which = c.take(TokenKind::Word, "'exit' or 'abort'");
      c.takeOp(":");
      c.expectEnd();
      auto& slot = which.text == "exit" ? prog_.exitHandler : which.text == "abort" ? prog_.abortHandler
                                                                                     : throw CompileError(which.loc, "unknown handler '" + which.text + "' (exit or abort)");
      if (slot) throw CompileError(which.loc, "the " + which.text + " handler is already set");
      freezeLanguages(head.loc);
      slot = prog_.instructions.size();
    } else if (w == "allow-open-blocks") {
      c.expectEnd();
      allowOpenBlocks_ = true;
    } else {
      freezeLanguages(head.loc);
      instructionStatement(head, c);
    }
  }

  // ---- header -------------------------------------------------------------------------------
  bool headerStatement(const std::string& w, Cursor& c) {
    auto& h = prog_.header;
    const Token& head = c.t[0];
    auto text = [&](const char* what, std::size_t max) -> std::string {
      const Token& s = c.take(TokenKind::String, what);
      checkLength(s, s.text, max, what);
      return s.text;
    };
    auto number = [&](const char* what, std::int64_t lo, std::int64_t hi) {
      if (c.done()) throw CompileError(c.endLoc(), std::string("expected ") + what);
      return numberIn(c.t[c.i++], lo, hi, what);
    };
    if (w == "codepage") {
      if (c.done()) throw CompileError(c.endLoc(), "expected a code page number");
      const Token& n = c.t[c.i];
      const int number = static_cast<int>(numberIn(c.t[c.i++], 1, 65535, "code page"));
      const int current = encoding_.codePage->number();
      if (encoding_.chosen && number != current)
        throw CompileError(n.loc, "the code page is already set to " + std::to_string(current));
      if (number != current && encoding_.firstNonAscii) {
        const SourceLoc& f = *encoding_.firstNonAscii;
        throw CompileError(n.loc, "'codepage' must come before the first text outside ASCII (" + f.file + ":" +
                                      std::to_string(f.line) + ":" + std::to_string(f.column) + ")");
      }
      std::string err;
      if (number != current) {
        auto cp = CodePage::Open(number, &err);
        if (!cp) throw CompileError(n.loc, err);
        encoding_.codePage = std::move(cp);
      }
      encoding_.chosen = true;
    } else if (w == "title" || w == "message-text") {
      int msg = -1;
      std::optional<Token> lang = languageSuffix(c);
      if (w == "message-text") msg = static_cast<int>(number("a message number", 0, format::kMessageCount - 1));
      if (!lang) lang = languageSuffix(c);
      PendingText p{head.loc, lang, text(w == "title" ? "the title" : "the message", w == "title" ? kMaxHeaderString : kMaxMessage)};
      (msg < 0 ? titles_ : messages_[msg]).push_back(std::move(p));
    } else if (w == "language") {
      if (frozen_)
        throw CompileError(head.loc, "languages must be declared before the first instruction and before they are used");
      LanguageDef l;
      l.id = c.take(TokenKind::Word, "a language id").text;
      for (const auto& o : prog_.languages)
        if (o.id == l.id) throw CompileError(c.t[1].loc, "language '" + l.id + "' is declared twice");
      l.name = text("the language name", kMaxHeaderString);
      if (!c.done()) {
        const Token& k = c.take(TokenKind::Word, "code=");
        if (k.text != "code" || !c.takeOp("=")) throw CompileError(k.loc, "expected code=\"...\"");
        l.code = text("the language code", kMaxHeaderString);
      }
      if (prog_.languages.size() >= kMaxLanguages) throw CompileError(head.loc, "too many languages (at most 127)");
      prog_.languages.push_back(std::move(l));
    } else if (w == "language-dialog") {
      keyValues(c, [&](const Token& k, Cursor& cc) {
        const Token& v = cc.take(TokenKind::String, "a string");
        checkLength(v, v.text, kMaxHeaderString, k.text);
        if (k.text == "title") dialogTitle_ = v.text;
        else if (k.text == "prompt") dialogPrompt_ = v.text;
        else throw CompileError(k.loc, "unknown language-dialog key '" + k.text + "' (title, prompt)");
      });
    } else if (w == "log-file") {
      h.logFileName = text("the log file name", kMaxHeaderString);
    } else if (w == "font") {
      h.fontFace = text("the font face name", kMaxHeaderString);
      keyValues(c, [&](const Token& k, Cursor& cc) {
        if (cc.done()) throw CompileError(cc.endLoc(), "expected a number");
        const Token& v = cc.t[cc.i++];
        if (k.text == "size") h.fontSize = static_cast<std::uint8_t>(numberIn(v, 0, 255, "font size"));
        else if (k.text == "charset") h.fontCharset = static_cast<std::uint8_t>(numberIn(v, 0, 255, "character set"));
        else throw CompileError(k.loc, "unknown font key '" + k.text + "' (size, charset)");
      });
    } else if (w == "dialog-position") {
      dialogPosition_ = static_cast<int>(number("the position code", 0, 15));
    } else if (w == "no-log") {
      noLog_ = true;
    } else if (w == "display-pacing") {
      const Token& v = c.take(TokenKind::Word, "on or off");
      if (v.text != "on" && v.text != "off") throw CompileError(v.loc, "expected on or off");
      pacing_ = v.text == "on";
    } else if (w == "header-flags") {
      headerFlags_ = static_cast<std::uint8_t>(number("the header flags", 0, 255));
    } else if (w == "status") {
      static const char* keys[] = {"file", "template", "manufacturer", "product", "version", "serial", "mif"};
      keyValues(c, [&](const Token& k, Cursor& cc) {
        for (int i = 0; i < format::kStatusFieldCount; ++i) {
          if (k.text != keys[i]) continue;
          const Token& v = cc.take(TokenKind::String, "a string");
          checkLength(v, v.text, kMaxHeaderString, k.text);
          h.status[static_cast<std::size_t>(i)] = v.text;
          return;
        }
        throw CompileError(k.loc, "unknown status key '" + k.text +
                                      "' (file, template, manufacturer, product, version, serial, mif)");
      });
    } else if (w == "volume-size") {
      // The header field is signed; 0 or less means one volume, and a dumped image keeps its value.
      h.volumeSize = static_cast<std::int32_t>(number("the volume size", INT32_MIN, INT32_MAX));
    } else if (w == "first-volume-offset") {
      h.firstVolumeOffset = static_cast<std::uint32_t>(number("the first-volume offset", 0, 0xFFFFFFFF));
      firstVolumeOffsetExplicit_ = true;
    } else if (w == "total-bytes") {
      h.totalBytes = static_cast<std::uint32_t>(number("the total byte count", 0, 0xFFFFFFFF));
      prog_.totalBytesExplicit = true;
    } else if (w == "package") {
      keyValues(c, [&](const Token& k, Cursor& cc) {
        if (k.text == "base-name") {
          const Token& v = cc.take(TokenKind::String, "a string");
          checkLength(v, v.text, kMaxHeaderString, "the package base name");
          h.packageBaseName = v.text;
        } else if (k.text == "id") {
          if (cc.done()) throw CompileError(cc.endLoc(), "expected a number");
          h.packageId = static_cast<std::uint32_t>(numberIn(cc.t[cc.i++], -0x80000000ll, 0xFFFFFFFF, "package id"));
        } else {
          throw CompileError(k.loc, "unknown package key '" + k.text + "' (base-name, id)");
        }
      });
    } else if (w == "header-unused") {
      h.unused1 = static_cast<std::uint32_t>(number("a number", -0x80000000ll, 0xFFFFFFFF));
    } else if (w == "header-unused-string") {
      h.unusedString = text("a string", kMaxHeaderString);
    } else if (w == "execution-level") {
      // The rights the setup program asks for on Windows Vista and later (its manifest).
      const Token& v = c.take(TokenKind::Word, "admin, highest or user");
      if (v.text == "admin") prog_.executionLevel = format::ExecutionLevel::kRequireAdministrator;
      else if (v.text == "highest") prog_.executionLevel = format::ExecutionLevel::kHighestAvailable;
      else if (v.text == "user") prog_.executionLevel = format::ExecutionLevel::kAsInvoker;
      else throw CompileError(v.loc, "unknown execution level '" + v.text + "' (admin, highest, user)");
    } else if (w == "options") {
      while (!c.done()) {
        const Token& t = c.t[c.i++];
        if (t.kind == TokenKind::Number) {
          prog_.options |= static_cast<std::uint32_t>(numberIn(t, 0, 0xFFFFFFFF, "option bits"));
          continue;
        }
        if (t.isOp("|")) continue;
        bool found = false;
        for (const auto& o : HostOptionNames())
          if (t.text == o.name) prog_.options |= o.value, found = true;
        if (!found) throw CompileError(t.loc, "unknown option '" + t.text + "'");
      }
      return true;
    } else {
      return false;
    }
    c.expectEnd();
    return true;
  }

  // key=value pairs; `fn` reads the value after the '='.
  template <typename Fn>
  void keyValues(Cursor& c, Fn fn) {
    while (!c.done()) {
      const Token& k = c.take(TokenKind::Word, "key=value");
      if (!c.takeOp("=")) throw CompileError(k.loc, "expected '=' after '" + k.text + "'");
      fn(k, c);
    }
  }

  // ---- instructions -------------------------------------------------------------------------
  ProgramInstruction start(const InstructionDecl& d, const SourceLoc& loc) {
    ProgramInstruction pi;
    pi.loc = loc;
    pi.insn.opcode = d.opcode;
    pi.insn.fixed.assign(static_cast<std::size_t>(format::FixedLength(d.opcode, languageCount())), 0);
    pi.insn.fixed[0] = d.opcode;
    std::size_t plain = 0, lang = 0;
    for (const auto& s : d.strings) (s.kind == StringKind::Plain ? plain : lang)++;
    pi.insn.plain.assign(plain, {});
    pi.insn.language.assign(prog_.languages.size(), std::vector<std::string>(lang));
    return pi;
  }

  int languageCount() const { return static_cast<int>(prog_.languages.size()); }

  // Index of a string among its kind (plain or per-language) in the instruction's lists.
  static std::size_t stringSlot(const InstructionDecl& d, const StringDecl* s) {
    std::size_t n = 0;
    for (const auto& x : d.strings) {
      if (&x == s) return n;
      if (x.kind == s->kind) ++n;
    }
    return n;
  }

  static const StringDecl* findString(const InstructionDecl& d, std::string_view name) {
    for (const auto& s : d.strings)
      if (name == s.name) return &s;
    return nullptr;
  }

  void setField(ProgramInstruction& pi, const FieldDecl& f, int language, std::int64_t v, const Token& at) {
    const unsigned bits = 8u * f.field.width;
    const std::int64_t hi = (std::int64_t(1) << bits) - 1;
    const std::int64_t lo = -(std::int64_t(1) << (bits - 1));
    if (v < lo || v > hi)
      throw CompileError(at.loc, "value " + std::to_string(v) + " does not fit the " + std::to_string(f.field.width) +
                                     "-byte field '" + f.name + "'");
    FieldAt(*format::FindInstruction(pi.insn.opcode), f, language).set(pi.insn.fixed.data(), static_cast<std::uint32_t>(v));
    pi.explicitFields.insert(std::string(f.name) + (language ? "[" + std::to_string(language) + "]" : ""));
  }

  std::uint32_t getField(const ProgramInstruction& pi, const FieldDecl& f) const {
    return format::LoadLE(pi.insn.fixed.data() + f.field.offset, f.field.width);
  }

  // A field value: numbers and flag names of the field joined by '|'.
  std::int64_t fieldValue(Cursor& c, const FieldDecl& f) {
    std::int64_t v = 0;
    bool any = false;
    do {
      if (c.done()) throw CompileError(c.endLoc(), std::string("expected a value for '") + f.name + "'");
      const Token& t = c.t[c.i++];
      if (t.kind == TokenKind::Number) {
        v = any ? (v | (t.number & 0xFFFFFFFF)) : t.number;
      } else if (t.kind == TokenKind::Word) {
        const format::FlagName* fl = FindFlag(f.flags, t.text);
        if (!fl) throw CompileError(t.loc, "'" + t.text + "' is not a flag of '" + f.name + "'" + flagHint(f));
        v = (v & ~static_cast<std::int64_t>(fl->mask)) | fl->value;
      } else {
        throw CompileError(t.loc, std::string("expected a number or flag name for '") + f.name + "'");
      }
      any = true;
    } while (c.takeOp("|"));
    return v;
  }

  static std::string flagHint(const FieldDecl& f) {
    if (f.flags.empty()) return " (it takes a number)";
    std::string s = " (";
    for (std::size_t i = 0; i < f.flags.size(); ++i) s += (i ? ", " : "") + std::string(f.flags[i].name);
    return s + ")";
  }

  void setString(ProgramInstruction& pi, const InstructionDecl& d, const StringDecl& s,
                 const std::optional<Token>& lang, const Token& value) {
    const std::size_t max = s.limit ? s.limit - 1u : kMaxHeaderString;
    checkLength(value, value.text, max, std::string("string '") + s.name + "'");
    const std::size_t slot = stringSlot(d, &s);
    if (s.kind == StringKind::Plain) {
      if (lang) throw CompileError(lang->loc, std::string("'") + s.name + "' is not a per-language string");
      pi.insn.plain[slot] = value.text;
    } else if (lang) {
      pi.insn.language[static_cast<std::size_t>(languageIndex(*lang))][slot] = value.text;
    } else {
      for (auto& l : pi.insn.language) l[slot] = value.text;
    }
  }

  void addItem(ProgramInstruction& pi, const ItemSlot& slot, const Token& file, int language) {
    hostPaths_.insert(&file);
    std::string path = resolve(file.path());
    std::error_code ec;
    if (fs::is_directory(path, ec))
      throw CompileError(file.loc, "payload file '" + file.path() + "' is a directory (install-dir installs a directory)");
    if (!fs::is_regular_file(path, ec)) throw CompileError(file.loc, "payload file '" + file.path() + "' not found");
    pi.items.push_back({payloadIndex(path, slot.kind, file.loc), language});
  }

  std::size_t payloadIndex(const std::string& path, PayloadKind kind, const SourceLoc& loc) {
    auto key = std::make_pair(path, kind);
    auto it = payloadByPath_.find(key);
    if (it != payloadByPath_.end()) return it->second;
    prog_.payloads.push_back({path, kind, loc});
    payloadByPath_[key] = prog_.payloads.size() - 1;
    return prog_.payloads.size() - 1;
  }

  // The generic form's arguments: field=value, string="text", string[lang]="text", bare flag
  // names, fixed[N]=byte and the payload key of instructions that carry archive items.
  void arguments(ProgramInstruction& pi, const InstructionDecl& d, Cursor& c) {
    const ItemSlot* item = FindItemSlot(d.opcode);
    while (!c.done()) {
      const Token& k = *c.peek();
      if (k.kind != TokenKind::Word)
        throw CompileError(k.loc, "expected name=value or a flag name, found " + std::string(KindName(k.kind)) + " '" + k.text + "'");
      ++c.i;
      std::optional<Token> lang = languageSuffix(c);
      if (!c.takeOp("=")) {
        if (lang) throw CompileError(k.loc, "expected '=' after '" + k.text + "[...]'");
        bareFlag(pi, d, k);
        while (c.takeOp("|")) bareFlag(pi, d, c.take(TokenKind::Word, "a flag name"));
        continue;
      }
      if (k.text == "fixed") {
        if (!lang || lang->kind != TokenKind::Number) throw CompileError(k.loc, "write fixed[N]=value with a byte number N");
        const std::int64_t n = lang->number;
        if (n < 1 || n >= static_cast<std::int64_t>(pi.insn.fixed.size()))
          throw CompileError(lang->loc, "fixed byte " + lang->text + " is outside the instruction's fixed part");
        if (c.done()) throw CompileError(c.endLoc(), "expected a number");
        pi.insn.fixed[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(numberIn(c.t[c.i++], -128, 255, "a fixed byte"));
        continue;
      }
      if (item && k.text == item->key) {
        const Token& file = c.take(TokenKind::String, "a payload file name");
        int l = 0;
        if (lang) {
          if (!IsPerLanguageItem(d.opcode)) throw CompileError(lang->loc, std::string("'") + item->key + "' is not per language");
          l = languageIndex(*lang);
          addItem(pi, *item, file, l);
        } else if (IsPerLanguageItem(d.opcode)) {
          for (l = 0; l < languageCount(); ++l) addItem(pi, *item, file, l);
        } else {
          addItem(pi, *item, file, 0);
        }
        continue;
      }
      if (const FieldDecl* f = FindFieldDecl(d, k.text)) {
        int l = 0;
        if (lang) {
          if (!IsPerLanguageField(d, *f))
            throw CompileError(lang->loc, std::string("field '") + f->name + "' is not per language");
          l = languageIndex(*lang);
        }
        setField(pi, *f, l, fieldValue(c, *f), k);
        continue;
      }
      if (const StringDecl* s = findString(d, k.text)) {
        const Token& v = c.take(TokenKind::String, "a string");
        setString(pi, d, *s, lang, v);
        continue;
      }
      throw CompileError(k.loc, "'" + std::string(d.name) + "' has no field or string '" + k.text + "'" + keysHint(d));
    }
  }

  static bool IsPerLanguageItem(std::uint8_t opcode) {
    return opcode == static_cast<std::uint8_t>(format::Op::DisplayBillboard);
  }

  static std::string keysHint(const InstructionDecl& d) {
    std::string s;
    for (const auto& f : d.fields) s += (s.empty() ? "" : ", ") + std::string(f.name);
    for (const auto& x : d.strings) s += (s.empty() ? "" : ", ") + std::string(x.name);
    if (const ItemSlot* it = FindItemSlot(d.opcode)) s += (s.empty() ? "" : ", ") + std::string(it->key);
    return s.empty() ? " (it takes none)" : " (" + s + ")";
  }

  void bareFlag(ProgramInstruction& pi, const InstructionDecl& d, const Token& k) {
    const FieldDecl* owner = nullptr;
    const format::FlagName* flag = nullptr;
    for (const auto& f : d.fields) {
      if (const format::FlagName* fl = FindFlag(f.flags, k.text)) {
        if (owner) throw CompileError(k.loc, "flag '" + k.text + "' is ambiguous; write field=" + k.text);
        owner = &f, flag = fl;
      }
    }
    if (!flag) {
      std::string hint;
      for (const auto& f : d.fields)
        for (const auto& fl : f.flags) hint += (hint.empty() ? "" : ", ") + std::string(fl.name);
      throw CompileError(k.loc, "'" + std::string(d.name) + "' has no flag '" + k.text + "'" +
                                    (hint.empty() ? std::string() : " (flags: " + hint + ")"));
    }
    std::uint32_t v = (getField(pi, *owner) & ~flag->mask) | flag->value;
    setField(pi, *owner, 0, v, k);
  }

  // ---- blocks ----------------------------------------------------------------------------
  void emit(ProgramInstruction pi) {
    namespace L = format::layout;
    const auto op = static_cast<format::Op>(pi.insn.opcode);
    if (op == format::Op::Else) {
      if (blocks_.empty()) {
        if (!allowOpenBlocks_) throw CompileError(pi.loc, "'else' without an open block");
      } else {
        if (blocks_.back().sawElse && !allowOpenBlocks_) throw CompileError(pi.loc, "second 'else' in one block");
        blocks_.back().sawElse = true;
      }
    } else if (op == format::Op::EndBlock) {
      if (blocks_.empty()) {
        if (!allowOpenBlocks_) throw CompileError(pi.loc, "'end' without an open block");
      } else {
        if (!pi.explicitFields.count("loop"))
          L::end_block::kLoop.set(pi.insn.fixed.data(), blocks_.back().loop ? 1 : 0);
        blocks_.pop_back();
      }
    } else if (const auto opening = format::OpensBlock(pi.insn); opening != format::BlockOpening::None) {
      blocks_.push_back({pi.loc, opening == format::BlockOpening::Loop, false});
    }
    prog_.instructions.push_back(std::move(pi));
  }

  void instructionStatement(const Token& head, Cursor& c) {
    const std::string& w = head.text;
    if (w == "set") return shortSet(head, c);
    if ((w == "if" || w == "while") && isShortCondition(c)) return shortCondition(head, c);
    if ((w == "if" || w == "while") && c.peek() && c.peek()->isWord("call")) {
      ++c.i;
      return shortCall(head, c, w == "if" ? format::layout::call_function::kFormIf : format::layout::call_function::kFormWhile);
    }
    if (w == "while" || (w == "if" && !startsGenericForm(decl(format::Op::IfWhile), c))) conditionError(head, c);
    if (w == "call" && c.peek() && (c.peek()->kind == TokenKind::String || isBuiltInName(*c.peek())))
      return shortCall(head, c, format::layout::call_function::kFormCall);
    if (w == "call" && !startsGenericForm(decl(format::Op::CallFunction), c))
      throw CompileError(c.peek()->loc, "expected a library path in quotes or a built-in function (" +
                                            std::string(kBuiltInList) + ") after 'call', found '" + c.peek()->text +
                                            "': call \"lib.dll\" Function \"field\" ... or call f16 \"field\" ...");
    if (w == "install" && c.peek() && c.peek()->kind == TokenKind::String) return shortInstall(head, c);
    if (w == "install-dir") return installDir(head, c);
    const InstructionDecl* d = format::FindInstruction(std::string_view(w));
    if (!d) throw CompileError(head.loc, "unknown instruction '" + w + "'");
    ProgramInstruction pi = start(*d, head.loc);
    arguments(pi, *d, c);
    emit(std::move(pi));
  }

  // Whether the statement's arguments begin like the generic form (a field, string or flag name
  // of the instruction), so that a malformed short form can be told apart and explained.
  static bool startsGenericForm(const InstructionDecl& d, const Cursor& c) {
    const Token* k = c.peek();
    if (!k) return true;
    if (k->kind != TokenKind::Word) return false;
    if (k->text == "fixed" || FindFieldDecl(d, k->text) || findString(d, k->text)) return true;
    if (const ItemSlot* it = FindItemSlot(d.opcode); it && k->text == it->key) return true;
    for (const auto& f : d.fields)
      if (FindFlag(f.flags, k->text)) return true;
    return false;
  }

  // `if`/`while` that is neither a condition of the short form nor the generic form.
  [[noreturn]] static void conditionError(const Token& head, const Cursor& c) {
    std::string ops;
    for (const auto& o : ConditionOperators()) ops += (ops.empty() ? "" : " ") + std::string(o.name);
    const std::string form = "expected a condition: " + head.text + " VARIABLE OPERATOR \"value\"";
    const Token* var = c.peek();
    const Token* op = c.peek(1);
    if (!var) throw CompileError(c.endLoc(), form);
    if (var->kind != TokenKind::Word && var->kind != TokenKind::String) throw CompileError(var->loc, form);
    if (!op) throw CompileError(c.endLoc(), "expected a condition operator after '" + var->text + "' (" + ops + ")");
    if (op->isOp("=")) throw CompileError(op->loc, "'=' is not a condition operator: write == to compare");
    throw CompileError(op->loc, "unknown condition operator '" + op->text + "' (" + ops + ")");
  }

  static void checkVariableName(const Token& at, const std::string& name) {
    if (name.empty()) throw CompileError(at.loc, "the variable name is empty");
    if (name.size() > kMaxVariableName)
      throw CompileError(at.loc, "variable name '" + name + "' is " + std::to_string(name.size()) +
                                     " characters long; at most " + std::to_string(kMaxVariableName) + " fit");
  }

  static bool isBuiltInName(const Token& t) {
    if (t.kind != TokenKind::Word || t.text.size() < 2 || t.text[0] != 'f') return false;
    return std::all_of(t.text.begin() + 1, t.text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  }

  // `if NAME OP "operand"`: a variable (name or string), then a condition operator.
  bool isShortCondition(const Cursor& c) const {
    const Token* v = c.peek();
    const Token* op = c.peek(1);
    if (!v || !op || (v->kind != TokenKind::Word && v->kind != TokenKind::String)) return false;
    if (v->kind == TokenKind::Word && v->text == "call") return false;
    return (op->kind == TokenKind::Op || op->kind == TokenKind::Word) && FindConditionOperator(op->text).has_value();
  }

  const InstructionDecl& decl(format::Op op) {
    const InstructionDecl* d = format::FindInstruction(static_cast<std::uint8_t>(op));
    return *d;
  }

  void shortCondition(const Token& head, Cursor& c) {
    namespace L = format::layout;
    const InstructionDecl& d = decl(format::Op::IfWhile);
    ProgramInstruction pi = start(d, head.loc);
    const Token& var = c.t[c.i++];
    const Token& op = c.t[c.i++];
    const Token& operand = c.take(TokenKind::String, "the operand (a string)");
    std::string name = var.text;
    if (name.size() > 2 && name.front() == '%' && name.back() == '%') name = name.substr(1, name.size() - 2);
    checkLength(var, name, kMaxHeaderString, "the variable name");
    checkVariableName(var, name);
    pi.insn.plain[0] = name;
    checkLength(operand, operand.text, L::if_while::kOperandLimit - 1u, "the operand");
    pi.insn.plain[1] = operand.text;
    std::uint32_t flags = *FindConditionOperator(op.text);
    if (head.text == "while") flags |= L::if_while::kWhile;
    pi.insn.fixed[L::if_while::kFlags.offset] = static_cast<std::uint8_t>(flags);
    arguments(pi, d, c);  // e.g. first-pass
    emit(std::move(pi));
  }

  // call "lib.dll" "Function" "field" ... [or-abandon] [close-progress]   /   call f16 "field" ...
  void shortCall(const Token& head, Cursor& c, std::uint8_t form) {
    namespace L = format::layout;
    const InstructionDecl& d = decl(format::Op::CallFunction);
    ProgramInstruction pi = start(d, head.loc);
    std::uint8_t flags = form;
    if (c.done()) throw CompileError(c.endLoc(), "expected a library or a built-in function name");
    const Token& first = c.t[c.i];
    if (isBuiltInName(first)) {
      if (first.text.size() > 3 || !IsBuiltInNumber(std::stoi(first.text.substr(1))))
        throw CompileError(first.loc, "no built-in function '" + first.text + "' (built-ins: " + kBuiltInList + ")");
      ++c.i;
      flags |= L::call_function::kBuiltIn;
      pi.insn.plain[1] = first.text;
    } else {
      const Token& lib = c.take(TokenKind::String, "the library path");
      checkLength(lib, lib.text, 255, "the library path");
      pi.insn.plain[0] = lib.text;
      if (c.done()) throw CompileError(c.endLoc(), "expected the function name");
      const Token& fn = c.t[c.i++];
      if (fn.kind != TokenKind::String && fn.kind != TokenKind::Word) throw CompileError(fn.loc, "expected the function name");
      checkLength(fn, fn.text, 255, "the function name");
      pi.insn.plain[1] = fn.text;
    }
    std::vector<std::string> fields;
    while (!c.done()) {
      const Token& t = c.t[c.i++];
      if (t.kind == TokenKind::String || t.kind == TokenKind::Number) {
        if (format::ContainsSeparator(t.text)) throw CompileError(t.loc, "a parameter field cannot hold the separator byte 0x7F");
        fields.push_back(t.kind == TokenKind::Number ? std::to_string(t.number) : t.text);
      } else if (t.isWord("or-abandon") && form == L::call_function::kFormCall) {
        flags = (flags & ~L::call_function::kFormMask) | L::call_function::kFormCallOrAbandon;
      } else if (t.isWord("close-progress")) {
        flags |= L::call_function::kCloseProgress;
      } else if (t.isWord("first-pass") && form == L::call_function::kFormWhile) {
        flags |= L::call_function::kFirstPassUncalled;
      } else {
        throw CompileError(t.loc, "unexpected '" + t.text + "' (parameters are strings or numbers; modifiers: or-abandon, close-progress, first-pass)");
      }
    }
    std::string params = format::JoinFields(fields);
    checkLength(c.t[0], params, L::call_function::kParameterLimit - 1u, "the parameter string");
    for (auto& l : pi.insn.language) l[0] = params;
    pi.insn.fixed[L::call_function::kFlags.offset] = flags;
    emit(std::move(pi));
  }

  // set NAME = "value"  /  set NAME += "value": the built-in f16 with flags 0 or 1 (append).
  void shortSet(const Token& head, Cursor& c) {
    namespace L = format::layout;
    const Token& var = c.take(TokenKind::Word, "a variable name");
    std::string flags;
    if (c.takeOp("=")) flags = "0";
    else if (c.takeOp("+=")) flags = "1";
    else throw CompileError(c.done() ? c.endLoc() : c.peek()->loc, "expected '=' or '+='");
    const Token& value = c.take(TokenKind::String, "the value (a string)");
    c.expectEnd();
    std::string name = var.text;
    if (name.size() > 2 && name.front() == '%' && name.back() == '%') name = name.substr(1, name.size() - 2);
    if (format::ContainsSeparator(value.text)) throw CompileError(value.loc, "the value cannot hold the separator byte 0x7F");
    const InstructionDecl& d = decl(format::Op::CallFunction);
    ProgramInstruction pi = start(d, head.loc);
    pi.insn.plain[1] = "f16";
    checkVariableName(var, name);
    std::string params = format::JoinFields({flags, name, value.text});
    checkLength(value, params, L::call_function::kParameterLimit - 1u, "the parameter string");
    checkLength(value, value.text, kMaxVariableValue, "the value");
    for (auto& l : pi.insn.language) l[0] = params;
    pi.insn.fixed[L::call_function::kFlags.offset] = L::call_function::kBuiltIn;
    emit(std::move(pi));
  }

  // The `"source" to "destination"` that both install short forms start with.
  struct SourceTo {
    const Token& source;
    const Token& destination;
  };
  SourceTo takeSourceTo(Cursor& c, const char* sourceWhat, const char* destinationWhat) {
    const Token& src = c.take(TokenKind::String, sourceWhat);
    const Token& to = c.take(TokenKind::Word, "'to'");
    if (to.text != "to") throw CompileError(to.loc, "expected 'to'");
    return {src, c.take(TokenKind::String, destinationWhat)};
  }

  // install "payload/file" to "%MAINDIR%\file" [more arguments]
  void shortInstall(const Token& head, Cursor& c) {
    const InstructionDecl& d = decl(format::Op::InstallFile);
    const auto [src, dest] = takeSourceTo(c, "the payload file", "the destination path");
    ProgramInstruction pi = start(d, head.loc);
    setString(pi, d, d.strings[0], std::nullopt, dest);
    addItem(pi, *FindItemSlot(d.opcode), src, 0);
    arguments(pi, d, c);
    emit(std::move(pi));
  }

  // install-dir "payload/dir" to "%MAINDIR%" [more arguments]: one Install File per regular file
  // below the directory, in byte order of their relative paths.
  void installDir(const Token& head, Cursor& c) {
    const InstructionDecl& d = decl(format::Op::InstallFile);
    const auto [src, dest] = takeSourceTo(c, "the payload directory", "the destination directory");
    ProgramInstruction proto = start(d, head.loc);
    arguments(proto, d, c);
    hostPaths_.insert(&src);
    const std::string dir = resolve(src.path());
    std::error_code ec;
    if (fs::is_regular_file(dir, ec))
      throw CompileError(src.loc, "payload directory '" + src.path() + "' is a file (install installs one file)");
    if (!fs::is_directory(dir, ec)) throw CompileError(src.loc, "payload directory '" + src.path() + "' not found");
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file()) files.push_back(fs::relative(it->path(), dir).generic_string());
    if (ec) throw CompileError(src.loc, "cannot read payload directory '" + src.path() + "': " + ec.message());
    std::sort(files.begin(), files.end());
    std::string base = dest.text;
    while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
    for (const auto& rel : files) {
      ProgramInstruction pi = proto;
      std::string winRel = installedName(rel, src);
      std::replace(winRel.begin(), winRel.end(), '/', '\\');
      Token t = dest;
      t.text = base + "\\" + winRel;
      setString(pi, d, d.strings[0], std::nullopt, t);
      pi.explicitFields.erase(d.strings[0].name);
      pi.items.push_back({payloadIndex((fs::path(dir) / rel).string(), PayloadKind::File, src.loc), 0});
      emit(std::move(pi));
    }
  }

  // A payload file's name (UTF-8 on the build machine) as the installation writes it.
  std::string installedName(const std::string& rel, const Token& at) const {
    if (FindInvalidUtf8(rel) != std::string::npos)
      throw CompileError(at.loc, "the name of payload file '" + rel + "' is not UTF-8");
    std::string out;
    char32_t bad = 0;
    if (!EncodeText(*encoding_.codePage, rel, out, &bad))
      throw CompileError(at.loc, "the name of payload file '" + rel + "' has character " + CodePointName(bad) +
                                     ", which cannot be written in code page " + std::to_string(encoding_.codePage->number()));
    return out;
  }

  // ---- end of the sources -------------------------------------------------------------------
  void finish() {
    freezeLanguages({});
    if (!blocks_.empty() && !allowOpenBlocks_)
      throw CompileError(blocks_.back().loc, "block is not closed (missing 'end')");
    auto& h = prog_.header;
    const int n = languageCount();
    h.languageCount = static_cast<std::int8_t>(n);
    h.languages.clear();
    for (const auto& l : prog_.languages) h.languages.push_back({l.name, l.code});
    if (n > 1) {
      h.languageDialogTitle = dialogTitle_.value_or(kDefaultLanguageDialogTitle);
      h.languageDialogPrompt = dialogPrompt_.value_or(kDefaultLanguageDialogPrompt);
    }
    h.blocks.assign(static_cast<std::size_t>(format::LanguageBlockCount(n)), format::LanguageBlock{});
    for (auto& b : h.blocks) {
      b.windowTitle = "Setup";
      for (int m = 0; m < format::kMessageCount; ++m) b.messages[static_cast<std::size_t>(m)] = kDefaultMessages[static_cast<std::size_t>(m)];
    }
    auto apply = [&](const std::vector<PendingText>& list, auto field) {
      for (const auto& p : list) {
        if (p.language) field(h.blocks[static_cast<std::size_t>(languageIndex(*p.language))]) = p.text;
        else for (auto& b : h.blocks) field(b) = p.text;
      }
    };
    apply(titles_, [](format::LanguageBlock& b) -> std::string& { return b.windowTitle; });
    for (auto& [m, list] : messages_)
      apply(list, [m = m](format::LanguageBlock& b) -> std::string& { return b.messages[static_cast<std::size_t>(m)]; });
    // With volumes, an offset of 16 (the trailer's size) makes every volume file exactly the
    // volume size long.
    if (h.volumeSize > 0 && !firstVolumeOffsetExplicit_) h.firstVolumeOffset = format::kTrailerSize;
    if (headerFlags_) {
      h.flags = *headerFlags_;
    } else {
      namespace F = format::header_flags;
      h.flags = pacing_ ? F::kDisplayPacing : 0;
      if (noLog_) h.flags |= F::kNoLog;
      if (dialogPosition_) h.flags |= static_cast<std::uint8_t>(*dialogPosition_) | F::kPositionDialogs;
    }
  }

  const ParseSettings& settings_;
  Defines defines_;
  TextEncoding encoding_;
  std::set<const Token*> hostPaths_;  // strings of the current statement that name build-machine files
  Program prog_;
  std::vector<std::string> dirStack_;
  std::vector<OpenBlock> blocks_;
  std::map<std::pair<std::string, PayloadKind>, std::size_t> payloadByPath_;
  std::vector<PendingText> titles_;
  std::map<int, std::vector<PendingText>> messages_;
  std::optional<std::string> dialogTitle_, dialogPrompt_;
  std::optional<int> dialogPosition_;
  std::optional<std::uint8_t> headerFlags_;
  bool firstVolumeOffsetExplicit_ = false;
  bool noLog_ = false;
  bool pacing_ = true;
  bool frozen_ = false;
  bool allowOpenBlocks_ = false;
};

}  // namespace

Program ParseProgram(const std::string& path, const ParseSettings& settings) {
  return ParseProgramText(path, ReadTextFile(path, SourceLoc{}), settings);
}

Program ParseProgramText(const std::string& name, std::string text, const ParseSettings& settings) {
  Parser p(settings);
  return p.run(name, std::move(text));
}

}  // namespace vask::tools
