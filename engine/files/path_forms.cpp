#include "files/path_forms.h"

#include <cstring>

#include "core/ascii_text.h"

namespace vask::engine {
namespace {

// Length of the root that is never looked up: "X:\" for a drive path, "\\server\share\" for UNC.
std::size_t RootLength(const std::string& p) {
  if (p.size() >= 2 && p[1] == ':') return p.size() >= 3 && p[2] == '\\' ? 3 : 2;
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    std::size_t at = p.find('\\', 2);            // after the server
    if (at == std::string::npos) return p.size();
    at = p.find('\\', at + 1);                   // after the share
    return at == std::string::npos ? p.size() : at + 1;
  }
  return 0;
}

}  // namespace

void ConvertPathForm(char* path, std::size_t size, PathForm form, const std::string& currentDirectory,
                     const EntryLookup& lookup) {
  if (size == 0) return;
  std::string p(path, strnlen(path, size - 1));
  if (p.size() == 2 && p[1] == ':') return;
  if (p.find('\\') == std::string::npos) {
    std::string base = currentDirectory;
    if (base.empty() || base.back() != '\\') base += '\\';
    p = base + p;
  }
  if (p.size() >= 2 && p[1] == ':') p[0] = AsciiUpper(p[0]);

  std::string out = p.substr(0, RootLength(p));
  std::size_t at = out.size();
  while (at < p.size()) {
    std::size_t end = p.find('\\', at);
    if (end == std::string::npos) end = p.size();
    std::string component = p.substr(at, end - at);
    FoundEntry entry;
    if (!component.empty() && lookup(p.substr(0, end), entry)) {
      const std::string& name = form == PathForm::Short && !entry.shortName.empty() ? entry.shortName : entry.longName;
      if (!name.empty()) component = name;
    }
    out += component;
    if (end < p.size()) out += '\\';
    at = end + 1;
  }
  const std::size_t n = out.size() < size ? out.size() : size - 1;
  std::memcpy(path, out.data(), n);
  path[n] = 0;
}

}  // namespace vask::engine
