// A cursor over one statement's tokens, shared by the script parser and the dialog language: what
// comes next, the expected token or a CompileError at its place (or after the statement's end).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"
#include "lexer.h"

namespace vask::tools {

inline const char* KindName(TokenKind k) {
  switch (k) {
    case TokenKind::Word: return "a name";
    case TokenKind::String: return "a string";
    case TokenKind::Number: return "a number";
    case TokenKind::Op: return "an operator";
  }
  return "";
}

struct TokenCursor {
  const std::vector<Token>& t;
  std::size_t i = 0;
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

}  // namespace vask::tools
