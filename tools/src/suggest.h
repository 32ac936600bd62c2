// "Did you mean" for unknown names: the nearest candidate by edit distance, when near enough.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vask::tools {

// The candidate closest to `word` (case ignored; a swap of two neighbours counts as one edit), or
// "" when none is within a third of the word's length (at least one edit).
std::string Nearest(std::string_view word, const std::vector<std::string>& candidates);
// " (did you mean 'x'?)" for the nearest candidate, or "".
std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates);

}  // namespace vask::tools
