// The script language's lexer: one statement per line, tokens with their source position.
//
// Words are identifiers in the wide sense (letters, digits, '_', '-', '.', '%', starting with a
// letter, '_' or '%'); numbers are decimal or 0x hexadecimal, optionally negative; strings are
// "double quoted" with escapes or 'single quoted' raw (no escapes, no substitution). A trailing
// backslash outside a string continues the statement on the next line. `#` and `;` start
// comments. ${NAME} is replaced by a define, inside double-quoted strings by its text.
//
// Source files are UTF-8 (a leading byte-order mark is skipped); columns count characters. The
// text of a string is converted to the installation's code page as it is read, except for \xNN
// escapes, which stand for the byte itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code_page.h"
#include "diagnostics.h"
#include "warnings.h"

namespace vask::tools {

enum class TokenKind { Word, String, Number, Op };

struct Token {
  TokenKind kind = TokenKind::Word;
  std::string text;    // word, unescaped string (in the code page), operator, or number as written
  std::int64_t number = 0;
  SourceLoc loc;
  // A string as the build machine reads it (UTF-8), for names of files the compiler opens.
  std::string hostText;
  // A character of the string the code page lacks: an error wherever the text is used for the
  // installation, none where the string only names a file of the build machine.
  std::optional<CompileError> encodeError;
  // The text is still UTF-8 (a define from the command line); converted where it is used.
  bool needsEncoding = false;

  const std::string& path() const { return hostText.empty() ? text : hostText; }

  bool is(TokenKind k, std::string_view t) const { return kind == k && text == t; }
  bool isOp(std::string_view t) const { return is(TokenKind::Op, t); }
  bool isWord(std::string_view t) const { return is(TokenKind::Word, t); }
};

using Defines = std::map<std::string, Token>;

// The code page strings are converted to, shared by a script and the files it includes.
struct TextEncoding {
  TextEncoding() : codePage(CodePage::Open(kDefaultCodePage, nullptr)) {}
  std::unique_ptr<CodePage> codePage;
  bool chosen = false;                     // set by the script's `codepage`
  std::optional<SourceLoc> firstNonAscii;  // where a character outside ASCII was first converted
};

// The longest string a statement may build, defines included: far above every limit of the
// engine (its largest buffer holds 30,720 bytes), and small enough that a chain of doubling
// defines stops at once instead of exhausting memory.
constexpr std::size_t kMaxStringBytes = 65536;

class Lexer {
 public:
  // Without `encoding`, strings are converted to Windows-1252. `warnings` receives the lexical
  // warnings (a backslash escape inside what looks like a path).
  Lexer(std::string file, std::string text, const Defines* defines, TextEncoding* encoding = nullptr,
        Warnings* warnings = nullptr);

  // Reads the next non-empty statement; false at the end of the file.
  bool next(std::vector<Token>& out);
  const std::string& file() const { return file_; }
  // In a branch that is not compiled: unknown defines read as empty, no warnings.
  void setSkipping(bool skipping) { skipping_ = skipping; }

 private:
  SourceLoc here() const { return here(pos_); }
  SourceLoc here(std::size_t pos) const;
  void newline() { ++line_; lineStart_ = pos_; }
  void checkUtf8();
  void appendCharacter(Token& t);
  void appendDefine(Token& t, const Token& value, const std::string& name, const SourceLoc& at);
  void checkSize(const Token& t) const;
  bool looksLikePath(std::size_t backslash) const;
  Token lexString(char quote);
  Token lexNumber();
  Token substitute();
  std::string defineName();

  std::string file_;
  std::string text_;
  const Defines* defines_;
  TextEncoding ownEncoding_;
  TextEncoding* encoding_;
  Warnings* warnings_;
  bool skipping_ = false;
  std::size_t stringStart_ = 0;
  bool checked_ = false;
  std::size_t pos_ = 0;
  std::size_t lineStart_ = 0;
  int line_ = 1;
};

// Parses a number token's text (decimal or 0x hexadecimal, optional '-'); false when malformed.
bool ParseNumber(std::string_view text, std::int64_t& out);

// A string literal that reads back as the bytes `s`: printable ASCII stays, others become
// escapes. With a code page, bytes that stand for a visible character of it (and that the
// character gives back) are written as that character, in UTF-8.
std::string QuoteString(std::string_view s, const CodePage* codePage = nullptr);

// Converts a define's UTF-8 value (from the command line) where `${name}` uses it at `at`.
Token EncodeDefine(const Token& value, const std::string& name, const SourceLoc& at, TextEncoding& encoding);

}  // namespace vask::tools
