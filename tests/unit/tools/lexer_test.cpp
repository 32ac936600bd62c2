/*
 * Checks the lexer by flattening its result into one string. Tokens() calls next() until it
 * returns false and writes down kind, text, line and column of the tokens, with a bar after each
 * statement. The tables compare that string, or the message of the CompileError that lexing
 * throws. The last test runs the other way: it lexes what QuoteString wrote and expects the
 * original bytes back.
 */
#include "lexer.h"

#include <gtest/gtest.h>

namespace vask::tools {
namespace {

std::string Tokens(const std::string& text, const Defines* defines = nullptr) {
  Lexer lex("f", text, defines);
  std::vector<Token> st;
  std::string out;
  while (lex.next(st)) {
    for (const auto& t : st) {
      const char* k = t.kind == TokenKind::Word ? "w" : t.kind == TokenKind::String ? "s" : t.kind == TokenKind::Number ? "n" : "o";
      out += std::string(k) + ":" + t.text + "@" + std::to_string(t.loc.line) + "." + std::to_string(t.loc.column) + " ";
    }
    out += "| ";
  }
  return out;
}

TEST(Lexer, TokensAndPositions) {
  // Blank lines and comments make no statement of their own. A backslash at the end of a line
  // joins the next line to it: b then belongs to a's statement but keeps its own position, 2.3.
  struct Case { const char* text; const char* tokens; } cases[] = {
      {"title \"A\"", "w:title@1.1 s:A@1.7 | "},
      {"x=0x1F y=-3 # comment", "w:x@1.1 o:=@1.2 n:0x1F@1.3 w:y@1.8 o:=@1.9 n:-3@1.10 | "},
      {"a ; one\n\n  b", "w:a@1.1 | w:b@3.3 | "},
      {"if %X% ==i \"v\"", "w:if@1.1 w:%X%@1.4 o:==i@1.8 s:v@1.12 | "},
      {"if X !contains 'C:\\dir'", "w:if@1.1 w:X@1.4 w:!contains@1.6 s:C:\\dir@1.16 | "},
      {"s=\"a\\tb\\\\c\\x41\\\"\"", "w:s@1.1 o:=@1.2 s:a\tb\\cA\"@1.3 | "},
      {"k[de]=\"v\"", "w:k@1.1 o:[@1.2 w:de@1.3 o:]@1.5 o:=@1.6 s:v@1.7 | "},
      {"a \\\n  b\nc", "w:a@1.1 w:b@2.3 | w:c@3.1 | "},
      {"flags=a|b", "w:flags@1.1 o:=@1.6 w:a@1.7 o:|@1.8 w:b@1.9 | "},
      {"semi=\"; not a comment # either\"", "w:semi@1.1 o:=@1.5 s:; not a comment # either@1.6 | "},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(Lexer, Defines) {
  Defines d;
  Token v;
  v.kind = TokenKind::String;
  v.text = "My App";
  d["APP"] = v;
  EXPECT_EQ(Tokens("title ${APP}", &d), "w:title@1.1 s:My App@1.7 | ");
  EXPECT_EQ(Tokens("t \"${APP} Setup\"", &d), "w:t@1.1 s:My App Setup@1.3 | ");
  EXPECT_EQ(Tokens("t '${APP}'", &d), "w:t@1.1 s:${APP}@1.3 | ");  // raw strings are raw
  EXPECT_EQ(Tokens("t \"\\${APP}\"", &d), "w:t@1.1 s:${APP}@1.3 | ");
}

TEST(Lexer, Errors) {
  // An error inside a string can point at the bad escape instead of the opening quote: in `t
  // "a\qb"` that is column 5, not 3.
  struct Case { const char* text; const char* error; } cases[] = {
      {"t \"open", "f:1:3: unterminated string"},
      {"x=12abc", "f:1:3: bad number '12abc'"},
      {"x=0x", "f:1:3: bad number '0x'"},
      {"x=0x100000000", "f:1:3: number '0x100000000' is too large (at most 32 bits: 4294967295 or 0xFFFFFFFF)"},
      {"t \"a\\qb\"", "f:1:5: unknown escape \\q (write \\\\ for a backslash, or use a 'raw string')"},
      {"t \"\\x4\"", "f:1:4: \\x needs two hexadecimal digits"},
      {"t ${NOPE}", "f:1:3: unknown define 'NOPE'"},
      {"a @", "f:1:3: unexpected character '@'"},
      {"a \\ b", "f:1:3: unexpected backslash outside a string"},
  };
  Defines none;
  for (const auto& c : cases) {
    try {
      Tokens(c.text, &none);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const CompileError& e) {
      EXPECT_EQ(e.formatted(), c.error) << c.text;
    }
  }
}

TEST(Lexer, QuoteStringReadsBack) {
  const std::string samples[] = {"", "plain", "C:\\dir\\file", "tab\there\r\n", std::string("\x7F\x01\xff", 3), "q\"${X}"};
  for (const auto& s : samples) {
    // The word in front makes the quoted text st[1], and the empty sample must still yield that
    // token.
    Lexer lex("f", "x " + QuoteString(s), nullptr);
    std::vector<Token> st;
    ASSERT_TRUE(lex.next(st));
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[1].text, s);
  }
}

}  // namespace
}  // namespace vask::tools
