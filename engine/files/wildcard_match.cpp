#include "files/wildcard_match.h"

#include <algorithm>
#include <vector>

#include "core/ascii_text.h"

namespace vask::engine {
namespace {

// Plain matching of '*' and '?' over the whole name, by the table of which name prefixes each
// pattern prefix can match (no backtracking, so no pattern takes long).
bool Matches(std::string_view name, std::string_view pattern) {
  const std::size_t n = name.size();
  // can[j]: the pattern so far matches the first j characters of the name.
  std::vector<char> can(n + 1, 0), next(n + 1, 0);
  can[0] = 1;
  for (char p : pattern) {
    std::fill(next.begin(), next.end(), 0);
    for (std::size_t j = 0; j <= n; ++j) {
      if (!can[j]) continue;
      if (p == '*') {
        for (std::size_t k = j; k <= n; ++k) next[k] = 1;
        break;
      }
      if (p == '?') {
        if (j == n || name[j] == '.') next[j] = 1;  // none at the end or before a dot
        if (j < n) next[j + 1] = 1;
      } else if (j < n && AsciiUpper(name[j]) == AsciiUpper(p)) {
        next[j + 1] = 1;
      }
    }
    can.swap(next);
  }
  return can[n] != 0;
}

}  // namespace

bool HasWildcards(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

bool NameMatches(std::string_view name, std::string_view pattern) {
  if (Matches(name, pattern)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
    return Matches(name, pattern.substr(0, pattern.size() - 2));
  if (!pattern.empty() && pattern.back() == '.' && name.find('.') == std::string_view::npos)
    return Matches(name, pattern.substr(0, pattern.size() - 1));
  return false;
}

}  // namespace vask::engine
