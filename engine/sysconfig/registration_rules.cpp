/*
 * Works out the texts, lists and numbers that registrations need, without calling the system. The
 * functions share no state: each result follows from the arguments alone, and only the list
 * builder changes its argument, in place. Where a string is returned, empty stands for refused
 * input or a path without a directory, so a caller tests for it before use.
 */
#include "sysconfig/registration_rules.h"

#include <cstdlib>
#include <cstring>

namespace vask::engine {
namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only ASCII letters are folded, so the answer does not change with the locale.
bool EndsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i)
    if (Fold(text[text.size() - end.size() + i]) != Fold(end[i])) return false;
  return true;
}

// Up to the last backslash; a drive root ("C:\") or the first backslash keeps it, so that the
// directory still names the root.
std::string UpToLastBackslash(std::string_view path) {
  const std::size_t cut = path.rfind('\\');
  if (cut == std::string_view::npos) return {};
  // "C:\a.dll" has its last backslash at index 2 and gives "C:\"; "C:\x\a.dll" has it at 4 and
  // gives "C:\x".
  if (cut == 0 || (cut == 2 && path[1] == ':')) return std::string(path.substr(0, cut + 1));
  return std::string(path.substr(0, cut));
}

}  // namespace

std::string FontResourceName(std::string_view name) {
  // "ARIAL.TTF" gives "ARIAL.FOT"; a bare ".TTF" has nothing before its suffix and is refused.
  if (name.size() <= 4 || !EndsWithNoCase(name, ".TTF")) return {};
  return std::string(name.substr(0, name.size() - 4)) + ".FOT";
}

std::string FontsKey(bool windows95Family) {
  return std::string("Software\\Microsoft\\Windows") + (windows95Family ? "" : " NT") + "\\CurrentVersion\\Fonts";
}

std::size_t MakeDoubleNulList(char* buffer, std::size_t size) {
  if (size < 2) {
    if (size == 1) buffer[0] = 0;
    return 0;
  }
  // Bounded by `size`, so text without a NUL is not read past the buffer. Eight characters in
  // eight bytes give n = 8, cut to 6, with the NULs at 6 and 7.
  std::size_t n = strnlen(buffer, size);
  // The text and both NULs must lie inside the buffer.
  if (n > size - 2) n = size - 2;
  for (std::size_t i = 0; i < n; ++i)
    if (buffer[i] == 0x7F) buffer[i] = 0;
  buffer[n] = 0;
  buffer[n + 1] = 0;
  return n;
}

std::uint16_t DataSourceRequest(bool odbccp32, bool systemSource) { return (odbccp32 && systemSource) ? 4 : 1; }

std::int32_t DirectXFlags(std::string_view field1, std::string_view field4) {
  if (!field4.empty() && field4[0] != '0') return static_cast<std::int32_t>(std::strtol(std::string(field4).c_str(), nullptr, 10));
  auto flags = static_cast<std::uint32_t>(std::strtol(std::string(field1).c_str(), nullptr, 10));
  // "65" is 64 + 1 and becomes 512 + 1 = 513. Field 4, when it is used, returns above without this
  // move.
  if (flags & 64u) flags = (flags & ~64u) | 512u;
  return static_cast<std::int32_t>(flags);
}

std::string DirectXDirectory(std::string_view library) { return UpToLastBackslash(library); }

std::string RegistrationCommandLine(std::string_view program, std::string_view component) {
  // CreateProcessA takes at most 32,767 characters; the paths here are at most 255 each.
  constexpr std::size_t kLimit = 32767;
  // A quote inside a path would end its argument early and split the line differently.
  if (program.find('"') != std::string_view::npos || component.find('"') != std::string_view::npos) return {};
  std::string line;
  line.reserve(program.size() + component.size() + 5);
  line += '"';
  line += program;
  line += "\" \"";
  line += component;
  line += '"';
  // The limit counts the closing NUL, so the longest line returned has 32,766 characters.
  if (line.size() >= kLimit) return {};
  return line;
}

std::string QueueEntryDirectory(std::string_view path) { return UpToLastBackslash(path); }

}  // namespace vask::engine
