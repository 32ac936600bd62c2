#include "install/install_rules.h"

#include "core/ascii_text.h"

namespace vask::engine {
namespace {

char Base36(std::uint32_t digit) { return static_cast<char>(digit < 10 ? '0' + digit : 'a' + (digit - 10)); }

std::optional<std::string> WithinLimit(std::string s) {
  if (s.size() > kPathLimit) return std::nullopt;
  return s;
}

}  // namespace

std::string PackageName(std::string_view base, std::uint32_t number) {
  std::string name(base);
  // 1296 is 36 * 36: 16383, the largest 14-bit number, gives 12, 23 and 3, hence "cn3".
  name += Base36((number / 1296) % 36);
  name += Base36((number / 36) % 36);
  name += Base36(number % 36);
  return name;
}

bool IsDownloadAddress(std::string_view source) {
  return StartsWithNoCase(source, "ftp://") || StartsWithNoCase(source, "http://");
}

bool IsFullDestination(std::string_view path) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 3 && letter(path[0]) && path[1] == ':' && path[2] == '\\') return true;
  return path.size() >= 3 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\';
}

std::string StatusText(std::string_view caption, std::string_view description, std::string_view suffix,
                       std::string_view destination) {
  std::string text(caption);
  text += description.empty() ? suffix : description;
  text += ":\n";
  text += destination;
  return text;
}

std::size_t PatternBaseLength(std::string_view pattern) {
  const std::size_t at = pattern.rfind('\\');
  return at == std::string_view::npos ? 0 : at;
}

std::string EscapePercent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

std::optional<std::string> PatternFileDestination(std::string_view destinationTemplate, std::string_view entryPath,
                                                  std::size_t baseLength) {
  // The second test also keeps substr below from throwing; a base equal to the size just appends
  // nothing.
  if (entryPath.size() > kPathLimit || baseLength > entryPath.size()) return std::nullopt;
  // The template's references may expand to more or less: the caller checks the expanded length.
  std::string s(destinationTemplate);
  // With base 6 from C:\SRC\*.TXT, the entry C:\SRC\SUB\A.TXT adds \SUB\A.TXT.
  s += EscapePercent(entryPath.substr(baseLength));
  return s;
}

std::optional<std::string> SubdirectoryPattern(std::string_view directoryPath, std::string_view pattern) {
  const std::size_t at = pattern.rfind('\\');
  std::string s(directoryPath);
  // A pattern without a backslash gets one here, or its name would fuse with the directory's.
  s += at == std::string_view::npos ? std::string("\\").append(pattern) : std::string(pattern.substr(at));
  return WithinLimit(std::move(s));
}

std::optional<std::string> PatternEntryPath(std::string_view pattern, std::string_view name) {
  const std::size_t at = pattern.rfind('\\');
  std::string s(at == std::string_view::npos ? std::string_view() : pattern.substr(0, at + 1));
  s += name;
  return WithinLimit(std::move(s));
}

}  // namespace vask::engine
