// The browser's letter case and sort order by the running system's ANSI code page: what a name in
// capitals only is, how it is lower-cased, and the order a sorted list box gives its items.
#pragma once

#include <string>

#include "dialogs/folder_list_rules.h"

namespace vask::engine {

LetterCase AnsiLetterCase();
bool AnsiNameBefore(const std::string& a, const std::string& b);

}  // namespace vask::engine
