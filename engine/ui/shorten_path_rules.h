// Shortening a path to fit a text control: middle directories become "...", then the end is cut.
// Portable: the caller measures (the control's font on Windows, a character count in tests).
#pragma once

#include <functional>
#include <string>

namespace vask::engine {

// True while `text` is as wide as the control or wider.
using TooWide = std::function<bool(const std::string& text)>;

// C:\Program Files\Company\Product becomes C:\...\Company\Product, then C:\...\Product, then
// C:\...\Prod... and so on while it is too wide. Stops when nothing is left to shorten.
void ShortenPathText(std::string& text, const TooWide& tooWide);

}  // namespace vask::engine
