// Whether a file's long name is one a wildcard pattern names. The platform's search also matches
// the generated short (8.3) names, so "*.HTM" finds PAGE.HTML through its alias PAGE~1.HTM: the
// walker keeps only the entries whose long name matches. Portable.
#pragma once

#include <string_view>

namespace vask::engine {

bool HasWildcards(std::string_view pattern);

// Without regard to case (ASCII letters). '*' matches any run of characters, dots included; '?'
// one character, or none at the end of the name or before a dot; a pattern ending in ".*" also
// matches without it ("*.*" names every file, "A.*" names A too); a pattern ending in "." names
// only names without a dot ("*." is the files without an extension).
bool NameMatches(std::string_view name, std::string_view pattern);

}  // namespace vask::engine
