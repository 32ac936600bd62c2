// Texts of the script with their variables as wildcards: whether a logged text is one that an
// instruction could have written. Portable.
//
// A reference %NAME% (1 to 14 letters, digits or underscores) stands for any text, backslashes
// included (a directory variable holds a whole path), unless the caller binds the name to the
// value it must have on this machine (the Windows and system directories). Everything else is
// compared as it stands, without case (the file system and the registry ignore it).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vask::undo {

// Names bound to fixed values; a name is given without its percent signs, in any case.
using Bindings = std::vector<std::pair<std::string, std::string>>;

// Whether `text` is one expansion of `pattern`.
bool PatternMatches(std::string_view pattern, std::string_view text, const Bindings& bound = {});

bool EqualNoCase(std::string_view a, std::string_view b);
std::string UpperAscii(std::string_view text);

}  // namespace vask::undo
