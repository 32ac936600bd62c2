/*
 * Judges a path by its text alone and returns the first reason to refuse it, or an empty string.
 * PathRefusal goes from the drive prefix to single characters, then components, and last to the
 * directories of the context, so the later checks can rely on a well-formed path.
 */
#include "path_guard.h"

#include <algorithm>

#include "pattern.h"

namespace vask::undo {
namespace {

// Only the part before the first dot counts, without trailing blanks, so "nul .txt" becomes "NUL"
// and is a device name.
bool IsDeviceName(std::string_view component) {
  std::string base = UpperAscii(component.substr(0, component.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static constexpr std::string_view kNames[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
  for (std::string_view n : kNames)
    if (base == n) return true;
  if (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' && base[3] <= '9')
    return true;
  return false;
}

// Stops at three characters so that a drive root keeps its backslash: "C:\Apps\" becomes
// "C:\Apps", but "C:\" stays.
std::string Trimmed(std::string_view dir) {
  std::string d(dir);
  while (d.size() > 3 && d.back() == '\\') d.pop_back();
  return d;
}

}  // namespace

bool IsSameOrBelow(std::string_view path, std::string_view dir) {
  const std::string d = Trimmed(dir);
  if (d.empty() || path.size() < d.size() || !EqualNoCase(path.substr(0, d.size()), d)) return false;
  // The prefix must end at a component boundary: "C:\Apps" is not below "C:\App", because the
  // character after the prefix is "s". A drive root already ends in its backslash.
  return path.size() == d.size() || path[d.size()] == '\\' || d.back() == '\\';
}

std::string PathRefusal(std::string_view path, PathUse use, const GuardContext& context) {
  const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && path[2] == '\\';
  if (!drive) return "not a full path on a drive";
  if (path.size() == 3) return "a drive root";
  std::string_view rest = path.substr(3);
  for (char c : rest) {
    if (c == ':') return "names a stream";
    if (c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return "holds a wildcard or reserved character";
    if (static_cast<unsigned char>(c) < 0x20) return "holds a control character";
    if (c == '/') return "holds a forward slash";
  }
  // The loop also runs with start equal to the size, which is how a trailing backslash shows:
  // "Apps\" gives "Apps" and then an empty last component.
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t end = std::min(rest.find('\\', start), rest.size());
    const std::string_view comp = rest.substr(start, end - start);
    if (comp.empty()) return end == rest.size() ? "ends in a backslash" : "has an empty component";
    if (comp == "." || comp == "..") return "has a . or .. component";
    if (comp.back() == '.' || comp.back() == ' ') return "has a component ending in a dot or blank";
    if (IsDeviceName(comp)) return "names a device";
    start = end + 1;
  }
  if (use == PathUse::Directory) {
    // The arguments are turned round on purpose: the system directory is looked for below the
    // path. A directory inside the Windows directory passes unless the system directory lies in
    // it.
    for (const std::string& system : {context.windowsDir, context.systemDir})
      if (!system.empty() && IsSameOrBelow(system, path)) return "the Windows or system directory, or one above it";
  }
  if (!context.onlyBelow.empty()) {
    bool inside = false;
    // An empty entry matches nothing, so a list of only empty entries refuses every path.
    for (const std::string& dir : context.onlyBelow) inside = inside || (!dir.empty() && IsSameOrBelow(path, dir));
    if (!inside) return "outside the user's profile and the installation's directory";
  }
  return {};
}

}  // namespace vask::undo
