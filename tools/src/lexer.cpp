#include "lexer.h"

#include <cctype>

namespace vask::tools {
namespace {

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

bool ParseNumber(std::string_view t, std::int64_t& out) {
  bool neg = false;
  if (!t.empty() && t[0] == '-') neg = true, t.remove_prefix(1);
  if (t.empty()) return false;
  int base = 10;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) base = 16, t.remove_prefix(2);
  std::uint64_t v = 0;
  for (char c : t) {
    int d = HexDigit(c);
    if (d < 0 || d >= base) return false;
    v = v * base + d;
    if (v > 0xFFFFFFFFull) return false;
  }
  out = neg ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  return true;
}

std::string QuoteString(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string q = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': q += "\\\""; break;
      case '\\': q += "\\\\"; break;
      case '\n': q += "\\n"; break;
      case '\r': q += "\\r"; break;
      case '\t': q += "\\t"; break;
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
  if (!defines_ || !defines_->count(name)) throw CompileError(at, "unknown define '" + name + "'");
  return name;
}

Token Lexer::substitute() {
  SourceLoc at = here();
  Token t = defines_->at(defineName());
  t.loc = at;
  return t;
}

Token Lexer::lexString(char quote) {
  Token t;
  t.kind = TokenKind::String;
  t.loc = here();
  ++pos_;
  for (;;) {
    if (pos_ >= text_.size() || text_[pos_] == '\n') throw CompileError(t.loc, "unterminated string");
    char c = text_[pos_];
    if (c == quote) { ++pos_; break; }
    if (quote == '\'') { t.text += c; ++pos_; continue; }
    if (c == '$' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '{') {
      t.text += defines_->at(defineName()).text;
      continue;
    }
    if (c != '\\') { t.text += c; ++pos_; continue; }
    SourceLoc escAt = here();
    if (pos_ + 1 >= text_.size()) throw CompileError(escAt, "unterminated string");
    char e = text_[pos_ + 1];
    pos_ += 2;
    switch (e) {
      case 'n': t.text += '\n'; break;
      case 'r': t.text += '\r'; break;
      case 't': t.text += '\t'; break;
      case '"': t.text += '"'; break;
      case '\'': t.text += '\''; break;
      case '\\': t.text += '\\'; break;
      case '$': t.text += '$'; break;
      case 'x': {
        int h = pos_ < text_.size() ? HexDigit(text_[pos_]) : -1;
        int l = pos_ + 1 < text_.size() ? HexDigit(text_[pos_ + 1]) : -1;
        if (h < 0 || l < 0) throw CompileError(escAt, "\\x needs two hexadecimal digits");
        pos_ += 2;
        t.text += static_cast<char>(h * 16 + l);
        break;
      }
      default:
        throw CompileError(escAt, std::string("unknown escape \\") + e +
                                      " (write \\\\ for a backslash, or use a 'raw string')");
    }
  }
  return t;
}

Token Lexer::lexNumber() {
  Token t;
  t.kind = TokenKind::Number;
  t.loc = here();
  std::size_t start = pos_;
  if (text_[pos_] == '-') ++pos_;
  while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) ++pos_;
  t.text = text_.substr(start, pos_ - start);
  if (!ParseNumber(t.text, t.number)) throw CompileError(t.loc, "bad number '" + t.text + "'");
  return t;
}

bool Lexer::next(std::vector<Token>& out) {
  out.clear();
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c == '\n') {
      ++pos_;
      newline();
      if (!out.empty()) return true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') { ++pos_; continue; }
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
      pos_ = p < text_.size() ? p + 1 : p;
      newline();
      continue;
    }
    if (c == '"' || c == '\'') { out.push_back(lexString(c)); continue; }
    if (c == '$' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '{') { out.push_back(substitute()); continue; }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '-' && pos_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
      out.push_back(lexNumber());
      continue;
    }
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
    static const char* ops[] = {"==i", "!=i", "==", "!=", ">=", "<=", "+=", "=", ">", "<", "[", "]", ":", "|", ",", "(", ")"};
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
    if (t.text.empty()) throw CompileError(t.loc, std::string("unexpected character '") + c + "'");
    pos_ += t.text.size();
    out.push_back(std::move(t));
  }
  return !out.empty();
}

}  // namespace vask::tools
