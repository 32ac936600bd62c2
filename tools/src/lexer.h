// The script language's lexer: one statement per line, tokens with their source position.
//
// Words are identifiers in the wide sense (letters, digits, '_', '-', '.', '%', starting with a
// letter, '_' or '%'); numbers are decimal or 0x hexadecimal, optionally negative; strings are
// "double quoted" with escapes or 'single quoted' raw (no escapes, no substitution). A trailing
// backslash outside a string continues the statement on the next line. `#` and `;` start
// comments. ${NAME} is replaced by a define, inside double-quoted strings by its text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace vask::tools {

enum class TokenKind { Word, String, Number, Op };

struct Token {
  TokenKind kind = TokenKind::Word;
  std::string text;    // word, unescaped string, operator, or number as written
  std::int64_t number = 0;
  SourceLoc loc;

  bool is(TokenKind k, std::string_view t) const { return kind == k && text == t; }
  bool isOp(std::string_view t) const { return is(TokenKind::Op, t); }
  bool isWord(std::string_view t) const { return is(TokenKind::Word, t); }
};

using Defines = std::map<std::string, Token>;

class Lexer {
 public:
  Lexer(std::string file, std::string text, const Defines* defines)
      : file_(std::move(file)), text_(std::move(text)), defines_(defines) {}

  // Reads the next non-empty statement; false at the end of the file.
  bool next(std::vector<Token>& out);
  const std::string& file() const { return file_; }

 private:
  SourceLoc here() const { return {file_, line_, static_cast<int>(pos_ - lineStart_) + 1}; }
  void newline() { ++line_; lineStart_ = pos_; }
  Token lexString(char quote);
  Token lexNumber();
  Token substitute();
  std::string defineName();

  std::string file_;
  std::string text_;
  const Defines* defines_;
  std::size_t pos_ = 0;
  std::size_t lineStart_ = 0;
  int line_ = 1;
};

// Parses a number token's text (decimal or 0x hexadecimal, optional '-'); false when malformed.
bool ParseNumber(std::string_view text, std::int64_t& out);

// A string literal that reads back as `s`: printable bytes stay, others become escapes.
std::string QuoteString(std::string_view s);

}  // namespace vask::tools
