#include "dialogs/ansi_case.h"

#include <windows.h>

#include <cstdint>

namespace vask::engine {

LetterCase AnsiLetterCase() {
  return {[](char c) { return IsCharLowerA(c) != FALSE; },
          [](char c) {
            // A character in the low word (high word zero) is converted and returned in place.
            const auto converted = reinterpret_cast<std::uintptr_t>(
                CharLowerA(reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(static_cast<unsigned char>(c)))));
            return static_cast<char>(converted & 0xFF);
          }};
}

// A sorted list box orders its strings as this comparison does (locale-aware, without case).
bool AnsiNameBefore(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) < 0; }

}  // namespace vask::engine
