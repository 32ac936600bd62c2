/*
 * Matches a logged text against a script text whose variables act as wildcards. Tokens turns the
 * pattern into numbers, putting in the values of bound names, and WholeMatch walks them against
 * the text. Both sides are folded by Up, which changes ASCII letters only.
 */
#include "pattern.h"

#include <cstddef>

namespace vask::undo {
namespace {

char Up(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool NameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A pattern as tokens: a character to compare, or (-1) a wildcard.
std::vector<int> Tokens(std::string_view pattern, const Bindings& bound) {
  std::vector<int> out;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '%') {
      std::size_t j = i + 1;
      while (j < pattern.size() && j - i - 1 <= 14 && NameChar(pattern[j])) ++j;
      // Without a closing percent sign after 1 to 14 name characters the sign is an ordinary
      // character, so "100%" matches only itself.
      if (j < pattern.size() && pattern[j] == '%' && j - i - 1 >= 1 && j - i - 1 <= 14) {
        const std::string_view name = pattern.substr(i + 1, j - i - 1);
        const std::string* value = nullptr;
        for (const auto& [n, v] : bound)
          if (EqualNoCase(n, name)) value = &v;
        if (value) {
          for (char c : *value) out.push_back(static_cast<unsigned char>(Up(c)));
        } else if (out.empty() || out.back() != -1) {
          out.push_back(-1);
        }
        i = j + 1;
        continue;
      }
    }
    // The cast to unsigned char keeps each character in 0 to 255, so none can be taken for the
    // wildcard's -1.
    out.push_back(static_cast<unsigned char>(Up(pattern[i])));
    ++i;
  }
  return out;
}

// The whole text against the whole pattern: the usual wildcard walk that goes back to the last
// wildcard on a mismatch (linear memory; data texts can be long).
bool WholeMatch(const std::vector<int>& tokens, std::string_view text) {
  std::size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < tokens.size() && tokens[p] == -1) {
      starP = p++;
      starT = t;
    } else if (p < tokens.size() && tokens[p] == static_cast<unsigned char>(Up(text[t]))) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      // The last wildcard takes one more character and matching resumes behind it. For "%D%\a"
      // against "x\b\a" it first takes "x", fails at "b", and grows until it holds "x\b".
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < tokens.size() && tokens[p] == -1) ++p;
  return p == tokens.size();
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Up(a[i]) != Up(b[i])) return false;
  return true;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Up(c);
  return out;
}

bool PatternMatches(std::string_view pattern, std::string_view text, const Bindings& bound) {
  return WholeMatch(Tokens(pattern, bound), text);
}

}  // namespace vask::undo
