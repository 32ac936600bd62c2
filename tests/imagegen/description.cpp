#include "description.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "vask/format/bytes.h"
#include "vask/format/instruction.h"
#include "vask/format/instruction_table.h"
#include "vask/format/script_header.h"

namespace vask::imagegen {
namespace {

using namespace vask::format;

// One word of a statement: `word`, `"text"`, `key=value` or `key[i]=value`.
struct Token {
  std::string key;    // the word, or the part before '='
  // Stays -1 when no index was written; Tokenize rejects negative ones, so -1 cannot come from the
  // input.
  int index = -1;     // [i] after the key
  std::string value;  // after '=' (or the text of a quoted token)
  // Tells `key=` (an empty value) from a bare `key`, since value is empty in both.
  bool hasValue = false;
  bool quoted = false;  // the value (or the token) was quoted
};

struct LineError {
  std::string text;
};

// Unwinds out of whatever statement is being parsed; BuildImage catches the LineError and adds the
// line number, so the texts given here need none.
[[noreturn]] void Fail(const std::string& text) { throw LineError{text}; }

// Reads a quoted text starting after the opening quote; handles \" \\ \n \r \t \xHH.
std::string ReadQuoted(const std::string& line, std::size_t& i) {
  // The index is the caller's own: it enters just past the opening quote and leaves just past the
  // closing one, so that Tokenize can carry on from there.
  std::string out;
  while (i < line.size() && line[i] != '"') {
    char c = line[i++];
    if (c != '\\') { out += c; continue; }
    if (i >= line.size()) Fail("backslash at the end of the line");
    char e = line[i++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'x': {
        // Exactly two digits are taken, so \x414 is the byte 0x41 followed by the character 4. The
        // length is tested first, which keeps both reads inside the line.
        if (i + 2 > line.size() || !std::isxdigit(static_cast<unsigned char>(line[i])) ||
            !std::isxdigit(static_cast<unsigned char>(line[i + 1])))
          Fail("\\x needs two hex digits");
        out += static_cast<char>(std::strtoul(line.substr(i, 2).c_str(), nullptr, 16));
        i += 2;
        break;
      }
      default: Fail(std::string("unknown escape \\") + e);
    }
  }
  if (i >= line.size()) Fail("text without its closing quote");
  ++i;  // closing quote
  return out;
}

// Splits a line into tokens; a blank line or one holding only a comment gives an empty list, which
// Line skips.
std::vector<Token> Tokenize(const std::string& line) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // A # starts a comment only where a token could start; inside a word, a value or a quoted text
    // it is an ordinary character.
    if (i >= line.size() || line[i] == '#') break;
    Token t;
    if (line[i] == '"') {
      ++i;
      t.value = ReadQuoted(line, i);
      t.quoted = true;
      out.push_back(t);
      continue;
    }
    std::size_t start = i;
    // A quote ends the word too, so abc"def" becomes two tokens, the word abc and the quoted text
    // def.
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '=' && line[i] != '"')
      ++i;
    t.key = line.substr(start, i - start);
    // key[i]
    if (auto open = t.key.find('['); open != std::string::npos) {
      if (t.key.back() != ']') Fail("bad index in '" + t.key + "'");
      // For message[2] the bracket is at 7 and the length is 10, so one character from position 8
      // is taken: "2". The key is then cut back to "message".
      std::string idx = t.key.substr(open + 1, t.key.size() - open - 2);
      char* end = nullptr;
      long v = std::strtol(idx.c_str(), &end, 10);
      if (idx.empty() || *end || v < 0) Fail("bad index in '" + t.key + "'");
      t.index = static_cast<int>(v);
      t.key.resize(open);
    }
    if (i < line.size() && line[i] == '=') {
      ++i;
      t.hasValue = true;
      if (i < line.size() && line[i] == '"') {
        ++i;
        t.value = ReadQuoted(line, i);
        t.quoted = true;
      } else {
        // An unquoted value runs to the next white space, so it may itself contain =, | or #; a
        // value with spaces has to be quoted.
        std::size_t vs = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        t.value = line.substr(vs, i - vs);
      }
    }
    out.push_back(t);
  }
  return out;
}

// Base 0 lets the prefix choose the base: 0x10 is 16, 010 is 8 and 10 is ten. Trailing characters
// are an error.
std::int64_t Number(const std::string& s) {
  if (s.empty()) Fail("missing number");
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 0);
  if (*end) Fail("bad number '" + s + "'");
  // The range joins signed and unsigned 32 bits, so both -1 and 0xFFFFFFFF are accepted. strtoll
  // clamps an overflow to its own limits, which lie outside this range, so that is refused as
  // well.
  if (v < -2147483648LL || v > 0xFFFFFFFFLL) Fail("number out of range '" + s + "'");
  return v;
}

// A field value: a number, or flag names of the field joined by '|' (numbers may be mixed in).
std::uint32_t FieldValue(const FieldDecl& f, const std::string& text) {
  // Parts are applied from left to right; an empty text has no parts and gives 0.
  std::uint32_t v = 0;
  std::stringstream parts(text);
  std::string part;
  while (std::getline(parts, part, '|')) {
    if (!part.empty() && (std::isdigit(static_cast<unsigned char>(part[0])) || part[0] == '-')) {
      v |= static_cast<std::uint32_t>(Number(part));
      continue;
    }
    bool found = false;
    // A flag clears its whole mask before setting its value, so of two flags sharing a mask the
    // later one wins, whereas numbers are simply ORed in.
    for (const auto& flag : f.flags)
      if (part == flag.name) { v = (v & ~flag.mask) | flag.value; found = true; break; }
    if (!found) Fail("field '" + std::string(f.name) + "' has no flag '" + part + "'");
  }
  // A narrow field accepts its signed and unsigned ranges together. For one byte that is -128 to
  // 255: -1 arrives as 0xFFFFFFFF, passes as a signed value and is masked to 0xFF, while 256 and
  // -129 fail.
  if (f.field.width < 4) {
    const std::int64_t lo = -(std::int64_t(1) << (8 * f.field.width - 1));
    const std::int64_t hi = (std::int64_t(1) << (8 * f.field.width)) - 1;
    const std::int64_t sv = static_cast<std::int32_t>(v);
    if ((sv < lo || sv > hi) && v > hi) Fail("value too wide for field '" + std::string(f.name) + "'");
    v &= (1u << (8 * f.field.width)) - 1;
  }
  return v;
}

// Holds the state of one image while its lines are read. Call Line for each line in order, then
// Finish once, which moves the buffer and the map out.
class Builder {
 public:
  void Line(const std::string& line) {
    auto tokens = Tokenize(line);
    if (tokens.empty()) return;
    const Token& head = tokens.front();
    if (head.quoted || head.hasValue) Fail("a statement starts with a keyword");
    std::vector<Token> args(tokens.begin() + 1, tokens.end());
    if (head.key == "header") Header(args);
    else if (head.key == "language") Language(args);
    else if (head.key == "message") Message(head, args);
    else if (head.key == "insn") Insn(args);
    else if (head.key == "raw") Raw(args);
    else if (head.key == "label") Label(args);
    else if (head.key == "truncate") Truncate(args);
    else Fail("unknown statement '" + head.key + "'");
  }

  void Finish(Image& out) {
    // A description without instructions has not caused the header to be written yet. This is also
    // the last step that can fail, so out is untouched on an error.
    WriteHeaderOnce();
    out.bytes = std::move(w_.buffer());
    out.headerLength = headerLength_;
    out.map = std::move(map_);
    // Applied to the finished bytes, wherever the statement stood. With 100 bytes, 30 keeps the
    // first 30, -30 keeps 70, and -200 keeps none; a count above the size changes nothing.
    // headerLength and map still describe the uncut image.
    if (truncate_) {
      std::int64_t n = *truncate_;
      std::size_t size = out.bytes.size();
      std::size_t keep = n >= 0 ? std::min<std::size_t>(size, static_cast<std::size_t>(n))
                                : (static_cast<std::size_t>(-n) >= size ? 0 : size - static_cast<std::size_t>(-n));
      out.bytes.resize(keep);
    }
  }

 private:
  void NeedHeaderOpen(const char* what) {
    // Once the header is in the buffer a later setting could no longer reach it, so it is refused
    // rather than silently lost. raw and label close the header as well.
    if (headerWritten_) Fail(std::string(what) + " must come before the first instruction");
  }

  void Header(const std::vector<Token>& args) {
    NeedHeaderOpen("header");
    for (const auto& a : args) {
      if (!a.hasValue) Fail("header takes key=value settings");
      const std::string& k = a.key;
      const std::string& v = a.value;
      auto num = [&] { return Number(v); };
      if (k == "languages") {
        auto n = num();
        if (n < -128 || n > 127) Fail("languages must fit a signed byte");
        h_.languageCount = static_cast<std::int8_t>(n);
      } else if (k == "declared-languages") {
        auto n = num();
        if (n < -128 || n > 255) Fail("declared-languages must fit a byte");
        // Kept apart from languageCount: this number only replaces the count byte after writing,
        // while the blocks and instructions follow the real count. Both signed and unsigned byte
        // notations are accepted.
        declaredCount_ = static_cast<int>(n);
      } else if (k == "flags") h_.flags = static_cast<std::uint8_t>(num());
      else if (k == "unused") h_.unused1 = static_cast<std::uint32_t>(num());
      else if (k == "total-bytes") h_.totalBytes = static_cast<std::uint32_t>(num());
      else if (k == "volume-size") h_.volumeSize = static_cast<std::int32_t>(num());
      else if (k == "package-id") h_.packageId = static_cast<std::uint32_t>(num());
      else if (k == "unused-string") h_.unusedString = v;
      else if (k == "package") h_.packageBaseName = v;
      else if (k == "log") h_.logFileName = v;
      else if (k == "font") h_.fontFace = v;
      else if (k == "font-size") h_.fontSize = static_cast<std::uint8_t>(num());
      else if (k == "charset") h_.fontCharset = static_cast<std::uint8_t>(num());
      else if (k == "first-volume-offset") h_.firstVolumeOffset = static_cast<std::uint32_t>(num());
      else if (k == "dialog-title") h_.languageDialogTitle = v;
      else if (k == "dialog-prompt") h_.languageDialogPrompt = v;
      else if (k == "title") title_ = v;
      else if (k == "status-file") h_.status[kStatusFileName] = v;
      else if (k == "status-template") h_.status[kStatusTemplate] = v;
      else if (k == "manufacturer") h_.status[kStatusManufacturer] = v;
      else if (k == "product") h_.status[kStatusProduct] = v;
      else if (k == "version") h_.status[kStatusVersion] = v;
      else if (k == "serial") h_.status[kStatusSerial] = v;
      else if (k == "mif") h_.status[kStatusMifName] = v;
      else Fail("unknown header setting '" + k + "'");
    }
  }

  void Language(const std::vector<Token>& args) {
    NeedHeaderOpen("language");
    Lang l;
    for (const auto& a : args) {
      if (!a.hasValue) Fail("language takes name=, code= and title=");
      if (a.key == "name") l.name = a.value;
      else if (a.key == "code") l.code = a.value;
      else if (a.key == "title") l.title = a.value;
      else Fail("unknown language setting '" + a.key + "'");
    }
    // The order of the statements gives the language its number: the first is block 0, the one
    // message[0] refers to.
    langs_.push_back(l);
  }

  void Message(const Token& head, const std::vector<Token>& args) {
    NeedHeaderOpen("message");
    if (args.size() != 2 || args[0].quoted || args[0].hasValue || !args[1].quoted)
      Fail("usage: message[LANG] N \"text\"");
    auto n = Number(args[0].key);
    if (n < 0 || n >= kMessageCount) Fail("message number must be 0 to 44");
    // The language number is not checked here, because a header line further down may still change
    // how many there are; WriteHeaderOnce checks it. A message without an index carries -1.
    messages_.push_back({head.index, static_cast<int>(n), args[1].value});
  }

  void WriteHeaderOnce() {
    if (headerWritten_) return;
    // From here on header, language and message statements are refused.
    headerWritten_ = true;
    const int count = h_.languageCount;
    const int blocks = LanguageBlockCount(count);
    h_.languages.clear();
    for (int i = 0; i < blocks; ++i) {
      LanguageChoice c;
      if (i < static_cast<int>(langs_.size())) {
        c.name = langs_[i].name;
        c.code = langs_[i].code;
      } else {
        c.name = i == 0 ? "English" : "Language " + std::to_string(i);
        c.code = i == 0 ? "ENU" : "L" + std::to_string(i);
      }
      h_.languages.push_back(c);
    }
    h_.blocks.assign(static_cast<std::size_t>(blocks), {});
    for (int b = 0; b < blocks; ++b) {
      auto& block = h_.blocks[static_cast<std::size_t>(b)];
      std::string suffix = b == 0 ? "" : " (language " + std::to_string(b) + ")";
      block.windowTitle = b < static_cast<int>(langs_.size()) && !langs_[b].title.empty() ? langs_[b].title
                                                                                          : title_ + suffix;
      // Every message gets a distinct default naming its number and language, so a text in the
      // image can be traced back to its slot.
      for (int m = 0; m < kMessageCount; ++m) block.messages[m] = "message " + std::to_string(m) + suffix;
    }
    // Applied in the order written, so the last one wins: a message without an index overwrites an
    // earlier one for a single language.
    for (const auto& m : messages_) {
      if (m.language >= blocks) Fail("message for language " + std::to_string(m.language) + " of " + std::to_string(blocks));
      for (int b = 0; b < blocks; ++b)
        if (m.language < 0 || m.language == b) h_.blocks[b].messages[m.number] = m.text;
    }
    WriteScriptHeader(h_, w_);
    headerLength_ = w_.size();
    if (declaredCount_) {
      // The count byte directly precedes the first status string.
      HeaderLayout layout;
      // Measured before the patch, while the count byte still agrees with the blocks that follow
      // it.
      if (!MeasureScriptHeader(w_.buffer().data(), w_.size(), layout)) Fail("internal: header does not measure");
      w_.patch(layout.statusOffsets[0] - 1, static_cast<std::uint32_t>(*declaredCount_), 1);
    }
  }

  void AddMapEntry(const std::string& what) {
    // Must run before the bytes are written, as the current size is taken as the entry's offset.
    // The waiting label goes to this entry alone.
    map_.push_back({w_.size(), what, pendingLabel_});
    pendingLabel_.clear();
  }

  void Insn(const std::vector<Token>& args) {
    if (args.empty() || args[0].hasValue || args[0].quoted) Fail("usage: insn NAME field=value string=\"text\" ...");
    const InstructionDecl* d = nullptr;
    const std::string& name = args[0].key;
    // A name starting with a digit is read as an opcode, so 0x10 and 16 select the same
    // instruction. Numbers above 255 leave d null and end in the error below.
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
      auto op = Number(name);
      if (op >= 0 && op < 256) d = FindInstruction(static_cast<std::uint8_t>(op));
    } else {
      d = FindInstruction(std::string_view(name));
    }
    if (!d) Fail("no instruction named '" + name + "' (use raw for undefined opcodes)");
    WriteHeaderOnce();
    const int count = h_.languageCount;
    const int langs = InstructionLanguages(count);
    Instruction insn;
    insn.opcode = d->opcode;
    // Sized from the opcode and the language count and zeroed, so fields that are not mentioned
    // stay 0. Byte 0 holds the opcode.
    insn.fixed.assign(static_cast<std::size_t>(FixedLength(d->opcode, count)), 0);
    insn.fixed[0] = d->opcode;
    std::size_t plainCount = 0, langCount = 0;
    // Plain strings are stored once and language strings once per language, so the two kinds are
    // counted, and later indexed, separately.
    for (const auto& s : d->strings) (s.kind == StringKind::Plain ? plainCount : langCount)++;
    insn.plain.assign(plainCount, {});
    insn.language.assign(static_cast<std::size_t>(langs), std::vector<std::string>(langCount));

    for (std::size_t i = 1; i < args.size(); ++i) {
      const Token& a = args[i];
      if (!a.hasValue) Fail("instruction settings are key=value");
      bool done = false;
      // Fields are searched before strings, so a field wins if both have the same name.
      for (const auto& f : d->fields) {
        if (a.key != f.name) continue;
        if (a.index >= 0) Fail("field '" + a.key + "' takes no index");
        f.field.set(insn.fixed.data(), FieldValue(f, a.value));
        done = true;
        break;
      }
      if (done) continue;
      // Each index counts only strings of its own kind. If the table lists plain, language,
      // language, the third string is found with plainIdx 1 and langIdx 1, which is its place in
      // each language's list.
      std::size_t plainIdx = 0, langIdx = 0;
      for (const auto& s : d->strings) {
        if (a.key == s.name) {
          if (s.kind == StringKind::Plain) {
            if (a.index >= 0) Fail("string '" + a.key + "' exists once; it takes no language index");
            insn.plain[plainIdx] = a.value;
          } else if (a.index >= 0) {
            if (a.index >= langs) Fail("language index " + std::to_string(a.index) + " out of range");
            insn.language[a.index][langIdx] = a.value;
          } else {
            // Without an index the text goes to every language; a later name[1]=... can then
            // replace it for one of them.
            for (auto& l : insn.language) l[langIdx] = a.value;
          }
          done = true;
          break;
        }
        (s.kind == StringKind::Plain ? plainIdx : langIdx)++;
      }
      if (!done) Fail("instruction '" + std::string(d->name) + "' has no field or string '" + a.key + "'");
    }
    AddMapEntry(d->name);
    EncodeInstruction(insn, count, w_);
  }

  void Raw(const std::vector<Token>& args) {
    WriteHeaderOnce();
    // One entry covers the whole statement, however many bytes it adds.
    AddMapEntry("raw");
    for (const auto& a : args) {
      if (a.quoted && !a.hasValue) {
        w_.bytes(a.value.data(), a.value.size());
        continue;
      }
      // Hex digits may be run together, but each word must hold whole bytes: 01ff gives two bytes,
      // 01f is an error.
      if (a.hasValue || a.key.size() % 2 != 0) Fail("raw takes hex bytes and quoted texts");
      for (std::size_t i = 0; i < a.key.size(); i += 2) {
        std::string two = a.key.substr(i, 2);
        if (!std::isxdigit(static_cast<unsigned char>(two[0])) || !std::isxdigit(static_cast<unsigned char>(two[1])))
          Fail("bad hex byte '" + two + "'");
        w_.u8(static_cast<std::uint32_t>(std::strtoul(two.c_str(), nullptr, 16)));
      }
    }
  }

  void Label(const std::vector<Token>& args) {
    if (args.size() != 1 || args[0].hasValue || args[0].quoted) Fail("usage: label NAME");
    WriteHeaderOnce();
    // Waits for the next insn or raw. A second label before that replaces the first, and one at
    // the end of the description appears nowhere in the map.
    pendingLabel_ = args[0].key;
  }

  void Truncate(const std::vector<Token>& args) {
    if (args.size() != 1 || args[0].hasValue || args[0].quoted) Fail("usage: truncate N (negative: drop N bytes from the end)");
    // Only remembered for Finish; if given more than once, the last one counts.
    truncate_ = Number(args[0].key);
  }

  struct Lang {
    std::string name, code, title;
  };
  struct Msg {
    int language;  // -1 = every language
    int number;
    std::string text;
  };

  ScriptHeader h_;
  std::string title_ = "Setup";
  std::vector<Lang> langs_;
  std::vector<Msg> messages_;
  // Unset means that the count byte keeps the value the header writer gave it.
  std::optional<int> declaredCount_;
  std::optional<std::int64_t> truncate_;
  bool headerWritten_ = false;
  std::size_t headerLength_ = 0;
  ByteWriter w_;
  std::vector<MapEntry> map_;
  std::string pendingLabel_;
};

}  // namespace

bool BuildImage(std::istream& in, Image& out, std::string& error) {
  Builder b;
  std::string line;
  int number = 0;
  try {
    while (std::getline(in, line)) {
      ++number;
      // getline removes only the line feed, so the carriage return of a CRLF file is dropped here.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      b.Line(line);
    }
    // Errors raised in Finish belong to no single line; 0 makes the handler leave out the "line N:
    // " prefix.
    number = 0;
    b.Finish(out);
  } catch (const LineError& e) {
    error = number ? "line " + std::to_string(number) + ": " + e.text : e.text;
    return false;
  }
  return true;
}

}  // namespace vask::imagegen
