/*
 * Scores each candidate with an edit-distance table and keeps the lowest score within a limit that
 * grows with the word's length.
 */
#include "suggest.h"

#include <algorithm>
#include <cctype>

namespace vask::tools {

namespace {

// d[i][j] holds the fewest edits that turn the first i characters of `a` into the first j of `b`.
std::size_t Distance(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // For "ab" and "ba" this gives d[0][0] + 1 = 1, where the line above gives 2.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[n][m];
}

}  // namespace

std::string Nearest(std::string_view word, const std::vector<std::string>& candidates) {
  if (word.size() > 64) return {};
  const std::size_t limit = std::max<std::size_t>(1, word.size() / 3);
  std::string best;
  // Starting one past the limit lets the strict comparison below accept a distance equal to it; on
  // ties the earlier candidate stays.
  std::size_t bestDistance = limit + 1;
  for (const auto& c : candidates) {
    // The equality test is case-sensitive, so a candidate differing only in case is still offered,
    // at distance 0.
    if (c == word || c.size() > 64) continue;
    const std::size_t d = Distance(word, c);
    if (d < bestDistance) bestDistance = d, best = c;
  }
  return best;
}

std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates) {
  const std::string n = Nearest(word, candidates);
  return n.empty() ? std::string() : " (did you mean '" + n + "'?)";
}

}  // namespace vask::tools
