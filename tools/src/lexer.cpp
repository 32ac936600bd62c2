/*
 * Turns script text into tokens, one logical line per call to next(). The first call checks the
 * whole text for valid UTF-8, so the later steps can decode characters without checking again.
 * String tokens are built in two forms side by side: `text` holds the bytes for the installation's
 * code page, and `hostText` the UTF-8 for the build machine. Define references are replaced while
 * lexing, both inside double-quoted strings and as tokens of their own. Errors are thrown as
 * CompileError with a location, except that a character the code page lacks is recorded in its
 * token.
 */
#include "lexer.h"

#include <algorithm>
#include <cctype>

#include "suggest.h"

namespace vask::tools {
namespace {

// The cast matters: isalpha is undefined for negative values, which bytes from 0x80 up give where
// char is signed. A word may start with % so that %MAINDIR% is one word, while - and . are
// accepted only after the first character.
bool WordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '%'; }
bool WordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '%';
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Accepts an optional minus, then decimal or 0x digits, up to 0xFFFFFFFF in magnitude; `out` is
// set only on success. "-0x10" gives -16. A bare "0x" is too short for the prefix test, stays
// decimal and fails at the x.
bool ParseNumber(std::string_view t, std::int64_t& out) {
  bool neg = false;
  if (!t.empty() && t[0] == '-') neg = true, t.remove_prefix(1);
  if (t.empty()) return false;
  int base = 10;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) base = 16, t.remove_prefix(2);
  std::uint64_t v = 0;
  for (char c : t) {
    int d = HexDigit(c);
    // HexDigit serves both bases, so a letter in a decimal number is refused by the comparison
    // with `base`.
    if (d < 0 || d >= base) return false;
    v = v * base + d;
    // Tested after each digit, so `v` never comes near overflowing 64 bits however long the input
    // is.
    if (v > 0xFFFFFFFFull) return false;
  }
  out = neg ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  return true;
}

// The reverse of lexString for double-quoted strings. Bytes that `cp` decodes to a visible
// character are written as UTF-8, and other bytes outside printable ASCII as \xNN, so byte 0x07
// becomes \x07. Without `cp`, every byte from 0x80 up is written that way.
std::string QuoteString(std::string_view s, const CodePage* cp) {
  static const char* hex = "0123456789ABCDEF";
  std::string q = "\"";
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    char32_t ch = 0;
    std::size_t n = 0;
    if (c >= 0x80 && cp && (n = cp->decode(s.substr(i), ch)) != 0 && IsVisible(ch)) {
      AppendUtf8(q, ch);
      // The loop adds the last one itself.
      i += n - 1;
      continue;
    }
    switch (c) {
      case '"': q += "\\\""; break;
      case '\\': q += "\\\\"; break;
      case '\n': q += "\\n"; break;
      case '\r': q += "\\r"; break;
      case '\t': q += "\\t"; break;
      // Escaped so that a literal "${" is not read back as a define reference.
      case '$': q += "\\$"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          q += "\\x";
          q += hex[c >> 4];
          q += hex[c & 15];
        } else {
          q += static_cast<char>(c);
        }
    }
  }
  return q + "\"";
}

// Converts a define's UTF-8 value where it is used, so errors point at `at`. A value that needs no
// encoding is returned unchanged. Bad UTF-8 throws, but a character missing from the code page
// only sets encodeError, and the token keeps its UTF-8 form.
Token EncodeDefine(const Token& value, const std::string& name, const SourceLoc& at, TextEncoding& enc) {
  if (!value.needsEncoding) return value;
  Token t = value;
  t.needsEncoding = false;
  t.hostText = value.text;
  t.text.clear();
  if (FindInvalidUtf8(value.text) != std::string::npos)
    throw CompileError(at, "the value of define '" + name + "' is not UTF-8");
  char32_t bad = 0;
  if (!EncodeText(*enc.codePage, value.text, t.text, &bad))
    t.encodeError = CompileError(at, "character " + CodePointName(bad) + " of define '" + name +
                                         "' cannot be written in code page " + std::to_string(enc.codePage->number()));
  // Differing forms show that the value holds something outside ASCII; only the first such place
  // is kept.
  if (t.text != t.hostText && !enc.firstNonAscii) enc.firstNonAscii = at;
  return t;
}

Lexer::Lexer(std::string file, std::string text, const Defines* defines, TextEncoding* encoding, Warnings* warnings)
    : file_(std::move(file)),
      text_(std::move(text)),
      defines_(defines),
      encoding_(encoding ? encoding : &ownEncoding_),
      warnings_(warnings) {
  // A byte order mark is skipped and the line starts after it, so the first real character is
  // still column 1.
  if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = lineStart_ = 3;
}

SourceLoc Lexer::here(std::size_t pos) const {
  // Columns count characters: every byte but UTF-8 continuation bytes.
  int column = 1;
  // Counts from lineStart_, so `pos` must lie on the current line. In a line starting with é
  // (bytes C3 A9) the next character is column 2, because A9 is not counted.
  for (std::size_t i = lineStart_; i < pos; ++i) column += (static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80;
  return {file_, line_, column};
}

void Lexer::checkUtf8() {
  checked_ = true;
  const std::size_t bad = FindInvalidUtf8(text_);
  if (bad == std::string::npos) return;
  // The position, line and line start are moved to the bad byte so that here() gives its location.
  // Lexing cannot go on from there, and the function throws.
  pos_ = bad;
  for (std::size_t i = lineStart_; i < bad; ++i)
    if (text_[i] == '\n') ++line_, lineStart_ = i + 1;
  static const char* hex = "0123456789ABCDEF";
  const auto b = static_cast<unsigned char>(text_[bad]);
  const std::string byte = std::string("0x") + hex[b >> 4] + hex[b & 15];
  throw CompileError(here(), "invalid UTF-8 (byte " + byte + "): save the file as UTF-8, or write the byte as \\x" +
                                 byte.substr(2));
}

// A character outside ASCII in a string: its UTF-8 for the build machine, its bytes in the code
// page for the installation.
void Lexer::appendCharacter(Token& t) {
  // Taken before DecodeUtf8 moves pos_ past the character.
  if (!encoding_->firstNonAscii) encoding_->firstNonAscii = here();
  const std::size_t start = pos_;
  const char32_t c = DecodeUtf8(text_, pos_);
  t.hostText.append(text_, start, pos_ - start);
  const std::string& bytes = encoding_->codePage->encode(c);
  if (!bytes.empty()) {
    t.text += bytes;
    return;
  }
  // The placeholder lets lexing go on. Only the string's first such character is recorded as its
  // error.
  t.text += '?';
  const SourceLoc at = here(start);
  if (!t.encodeError)
    t.encodeError = CompileError(at, "character " + CodePointName(c) + " cannot be written in code page " +
                                         std::to_string(encoding_->codePage->number()));
}

void Lexer::appendDefine(Token& t, const Token& value, const std::string& name, const SourceLoc& at) {
  if (name.empty()) return;  // an unknown define in a skipped branch
  // Checked before anything is appended, in both forms. Defines that insert each other twice
  // double in length at each level, so the size is stopped here rather than after the memory is
  // spent.
  if (t.text.size() + value.text.size() > kMaxStringBytes || t.hostText.size() + value.path().size() > kMaxStringBytes)
    throw CompileError(at, "the string grows past " + std::to_string(kMaxStringBytes) + " bytes where ${" + name +
                               "} is inserted (is a define built from itself several times over?)");
  const Token v = EncodeDefine(value, name, at, *encoding_);
  t.text += v.text;
  t.hostText += v.path();
  if (!t.encodeError && v.encodeError) t.encodeError = v.encodeError;
}

void Lexer::checkSize(const Token& t) const {
  if (t.text.size() > kMaxStringBytes)
    throw CompileError(t.loc, "the string is longer than " + std::to_string(kMaxStringBytes) + " bytes");
}

// Leaves pos_ after the closing brace. An unknown name throws, except in a skipped branch, where
// the empty result tells the caller to insert nothing.
std::string Lexer::defineName() {
  // At "${": reads NAME and the closing brace.
  SourceLoc at = here();
  pos_ += 2;
  std::size_t start = pos_;
  while (pos_ < text_.size() && WordChar(text_[pos_]) && text_[pos_] != '%') ++pos_;
  if (pos_ >= text_.size() || text_[pos_] != '}' || pos_ == start)
    throw CompileError(at, "malformed define reference (write ${NAME})");
  std::string name = text_.substr(start, pos_ - start);
  ++pos_;
  if (!defines_ || !defines_->count(name)) {
    if (skipping_) return {};
    std::vector<std::string> known;
    if (defines_)
      for (const auto& [k, v] : *defines_) known.push_back(k);
    throw CompileError(at, "unknown define '" + name + "'" + DidYouMean(name, known));
  }
  return name;
}

Token Lexer::substitute() {
  SourceLoc at = here();
  const std::string name = defineName();
  if (name.empty()) {
    Token t;
    t.loc = at;
    return t;
  }
  Token t = EncodeDefine(defines_->at(name), name, at, *encoding_);
  // Errors about this token should point at the reference, not at the place where the define was
  // set.
  t.loc = at;
  return t;
}

// Whether the escape whose backslash is at `bs` sits where a path separator would: after a drive
// letter's colon or a %VARIABLE%, or after a word in a string that already holds an escaped
// backslash, and before a letter or digit ("C:\temp", "%MAINDIR%\new").
bool Lexer::looksLikePath(std::size_t bs) const {
  // `after` is the character behind the escape letter: in "C:\temp" the backslash follows the
  // colon and `after` is e, so it looks like a path.
  const char after = bs + 2 < text_.size() ? text_[bs + 2] : '\0';
  if (bs == 0 || !std::isalnum(static_cast<unsigned char>(after))) return false;
  const char before = text_[bs - 1];
  if (before == ':' || before == '%') return true;
  // With a word before it, an earlier escaped backslash in the same string is needed.
  // "C:\\dir\new" qualifies, "one\two" does not; find then gives npos, which is not below `bs`.
  return std::isalnum(static_cast<unsigned char>(before)) &&
         text_.find("\\\\", stringStart_) < bs;
}

// The order of the tests in the loop carries the rules: the closing quote comes first, and
// single-quoted strings leave before defines and escapes are looked at, so both stay literal in
// them. Non-ASCII characters are converted in either kind.
Token Lexer::lexString(char quote) {
  Token t;
  t.kind = TokenKind::String;
  t.loc = here();
  stringStart_ = pos_;
  ++pos_;
  std::optional<SourceLoc> escapedQuote;  // a \" that may have been meant to end a path
  for (;;) {
    // A string cannot span lines. If a \" was seen, the message points to it, since a path ending
    // in a backslash swallows the closing quote.
    if (pos_ >= text_.size() || text_[pos_] == '\n') {
      if (!escapedQuote) throw CompileError(t.loc, "unterminated string");
      throw CompileError(t.loc, "unterminated string: the \\\" at column " + std::to_string(escapedQuote->column) +
                                    " is a quote inside the string (end a path with \\\\ before the closing quote)");
    }
    char c = text_[pos_];
    if (c == quote) { ++pos_; break; }
    if (t.text.size() > kMaxStringBytes) checkSize(t);
    if (static_cast<unsigned char>(c) >= 0x80) { appendCharacter(t); continue; }
    if (quote == '\'') { t.text += c, t.hostText += c; ++pos_; continue; }
    if (c == '$' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '{') {
      const SourceLoc at = here();
      const std::string name = defineName();
      if (!name.empty()) appendDefine(t, defines_->at(name), name, at);
      continue;
    }
    if (c != '\\') { t.text += c, t.hostText += c; ++pos_; continue; }
    SourceLoc escAt = here();
    if (pos_ + 1 >= text_.size()) throw CompileError(escAt, "unterminated string");
    char e = text_[pos_ + 1];
    pos_ += 2;
    // Marks where the escape's result begins, so the copy after the switch adds exactly those
    // bytes to hostText as well.
    const std::size_t before = t.text.size();
    if ((e == 'n' || e == 't' || e == 'r') && warnings_ && !skipping_ && looksLikePath(pos_ - 2))
      warnings_->add(warn::kEscapeInPath, escAt,
                     std::string("\\") + e + " in this string is a control character, not a backslash and '" + e +
                         "': write \\\\ for a path separator, or use a 'raw string'");
    switch (e) {
      case 'n': t.text += '\n'; break;
      case 'r': t.text += '\r'; break;
      case 't': t.text += '\t'; break;
      case '"': t.text += '"'; if (!escapedQuote) escapedQuote = escAt; break;
      case '\'': t.text += '\''; break;
      case '\\': t.text += '\\'; break;
      case '$': t.text += '$'; break;
      case 'x': {
        // -1 stands for a missing digit, at the end of the text as well as for a wrong character.
        int h = pos_ < text_.size() ? HexDigit(text_[pos_]) : -1;
        int l = pos_ + 1 < text_.size() ? HexDigit(text_[pos_ + 1]) : -1;
        if (h < 0 || l < 0) throw CompileError(escAt, "\\x needs two hexadecimal digits");
        pos_ += 2;
        t.text += static_cast<char>(h * 16 + l);  // the byte itself, in no code page
        break;
      }
      default: {
        // pos_ is already two past the backslash, so pos_ - 1 is the escaped character's first
        // byte. Decoding it keeps the message from cutting a multi-byte character in half.
        std::size_t end = pos_ - 1;  // the whole character after the backslash
        DecodeUtf8(text_, end);
        throw CompileError(escAt, "unknown escape \\" + text_.substr(pos_ - 1, end - (pos_ - 1)) +
                                      " (write \\\\ for a backslash, or use a 'raw string')");
      }
    }
    t.hostText.append(t.text, before, std::string::npos);
  }
  return t;
}

// Takes every following letter, digit and underscore, so "12ab" is one bad number and not a number
// followed by a word.
Token Lexer::lexNumber() {
  Token t;
  t.kind = TokenKind::Number;
  t.loc = here();
  std::size_t start = pos_;
  if (text_[pos_] == '-') ++pos_;
  while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) ++pos_;
  t.text = text_.substr(start, pos_ - start);
  if (!ParseNumber(t.text, t.number)) {
    // Well-formed digits that do not fit get their own message.
    std::string_view d = t.text;
    if (!d.empty() && d[0] == '-') d.remove_prefix(1);
    // Separates the two messages: "0x1FFFFFFFF" has only valid digits and is too large, while
    // "12ab" is a bad number.
    const bool hex = d.size() > 2 && d[0] == '0' && (d[1] == 'x' || d[1] == 'X');
    if (hex) d.remove_prefix(2);
    const bool digits = !d.empty() && std::all_of(d.begin(), d.end(), [hex](char ch) {
      return hex ? std::isxdigit(static_cast<unsigned char>(ch)) != 0 : std::isdigit(static_cast<unsigned char>(ch)) != 0;
    });
    if (digits)
      throw CompileError(t.loc, "number '" + t.text + "' is too large (at most 32 bits: 4294967295 or 0xFFFFFFFF)");
    throw CompileError(t.loc, "bad number '" + t.text + "'");
  }
  return t;
}

// Fills `out` with the tokens of the next line that has any, and gives false once the text is used
// up. Blank and comment lines are passed over.
bool Lexer::next(std::vector<Token>& out) {
  out.clear();
  if (!checked_) checkUtf8();
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c == '\n') {
      ++pos_;
      newline();
      if (!out.empty()) return true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') { ++pos_; continue; }
    // Stops before the line break, which the next round handles, so a trailing comment still ends
    // its line.
    if (c == '#' || c == ';') {
      while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      continue;
    }
    if (c == '\\') {
      // Continuation: only white space or a comment may follow on this line.
      SourceLoc at = here();
      std::size_t p = pos_ + 1;
      while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t' || text_[p] == '\r')) ++p;
      if (p < text_.size() && text_[p] != '\n' && text_[p] != '#' && text_[p] != ';')
        throw CompileError(at, "unexpected backslash outside a string");
      while (p < text_.size() && text_[p] != '\n') ++p;
      // The line break is consumed here without returning, so the tokens gathered so far are
      // joined by those of the next line. newline() is still called to keep locations right.
      pos_ = p < text_.size() ? p + 1 : p;
      newline();
      continue;
    }
    if (c == '"' || c == '\'') { out.push_back(lexString(c)); continue; }
    if (c == '$' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '{') { out.push_back(substitute()); continue; }
    // A minus belongs to a number only when a digit follows. There is no minus operator, so one
    // standing alone ends as an unexpected character.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '-' && pos_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
      out.push_back(lexNumber());
      continue;
    }
    // A ! starts a word only before a letter, which leaves != to the operators. The first
    // character is consumed unchecked because WordChar does not accept !.
    if (WordStart(c) || (c == '!' && pos_ + 1 < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_ + 1])))) {
      Token t;
      t.loc = here();
      std::size_t start = pos_++;
      while (pos_ < text_.size() && WordChar(text_[pos_])) ++pos_;
      t.text = text_.substr(start, pos_ - start);
      out.push_back(std::move(t));
      continue;
    }
    // Operators, longest first.
    static const char* ops[] = {"==i", "!=i", "==", "!=", ">=", "<=", "+=", "?=", "=", ">", "<", "[", "]", ":", "|", ",", "(", ")"};
    Token t;
    t.kind = TokenKind::Op;
    t.loc = here();
    for (const char* op : ops) {
      std::string_view o(op);
      if (text_.compare(pos_, o.size(), o) == 0) {
        // "==i" only when the i ends the operator (not "==id").
        if (o.size() == 3 && pos_ + 3 < text_.size() && WordChar(text_[pos_ + 3])) continue;
        t.text = o;
        break;
      }
    }
    if (t.text.empty()) {
      // Decodes the whole character so the message shows it intact.
      std::size_t end = pos_;
      DecodeUtf8(text_, end);
      throw CompileError(t.loc, "unexpected character '" + text_.substr(pos_, end - pos_) + "'");
    }
    pos_ += t.text.size();
    out.push_back(std::move(t));
  }
  // The last line may lack a line break; its tokens are still handed out.
  return !out.empty();
}

}  // namespace vask::tools
