// ASCII case folding and comparison without regard to case, over A-Z alone: variable names,
// switches, device names and the file layer's path rules compare so whatever the system's code
// page (the platform's own comparisons, where a rule wants them, are called by name). Portable.
#pragma once

#include <cstddef>
#include <string_view>

namespace vask::engine {

constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The same characters, A-Z and a-z taken as one.
constexpr bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// Orders two texts as strcmp does over their bytes (unsigned), with A-Z taken as a-z.
inline int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int d = static_cast<unsigned char>(AsciiLower(*a)) - static_cast<unsigned char>(AsciiLower(*b));
    if (d != 0 || *a == 0) return d;
  }
}

}  // namespace vask::engine
