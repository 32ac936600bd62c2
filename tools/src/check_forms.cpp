/*
 * Maps check names to test numbers and back by scanning the header's tables, and writes the disk
 * space description. That is built in one pass over the components: names get their index at first
 * use, sizes go to the base line or to a selection line, and the name list is put in front once it
 * is complete.
 */
#include "check_forms.h"

#include <algorithm>

namespace vask::tools {
namespace {

template <std::size_t N>
const char* NameOf(const CheckName (&table)[N], std::uint32_t test) {
  for (const CheckName& c : table)
    if (c.test == test) return c.name;
  return nullptr;
}

template <std::size_t N>
std::optional<std::uint32_t> TestOf(const CheckName (&table)[N], std::string_view name) {
  for (const CheckName& c : table)
    if (name == c.name) return c.test;
  return std::nullopt;
}

// Destinations and selectors share this list. It is appended to and not reordered, so indexes
// already written stay right.
std::size_t IndexOf(std::vector<std::string>& names, const std::string& name) {
  auto it = std::find(names.begin(), names.end(), name);
  if (it != names.end()) return static_cast<std::size_t>(it - names.begin());
  names.push_back(name);
  return names.size() - 1;
}

std::string SizeToken(const std::vector<ComponentFile>& files) {
  std::uint64_t bytes = 0;
  for (const ComponentFile& f : files) bytes += f.bytes;
  std::string out = std::to_string(bytes);
  // One file of 1500 bytes gives "1500,2,2,4,8,16,32,64".
  for (int cls = 1; cls <= 7; ++cls) out += "," + std::to_string(KilobytesAtClass(files, cls));
  return out;
}

}  // namespace

const char* SystemCheckName(std::uint32_t test) { return NameOf(kSystemChecks, test); }
const char* FileCheckName(std::uint32_t test) { return NameOf(kFileChecks, test); }
std::optional<std::uint32_t> SystemCheckTest(std::string_view name) { return TestOf(kSystemChecks, name); }
std::optional<std::uint32_t> FileCheckTest(std::string_view name) { return TestOf(kFileChecks, name); }

std::uint64_t KilobytesAtClass(const std::vector<ComponentFile>& files, int cls) {
  // Needs a class of at least 1; class 0 would shift by a negative count.
  const std::uint64_t cluster = 1024ull << (cls - 1);
  std::uint64_t total = 0;
  // Rounded per file: two files of one byte take two clusters, an empty file none.
  for (const ComponentFile& f : files) total += (f.bytes + cluster - 1) / cluster * cluster;
  return total / 1024;
}

std::string DiskSpaceDescription(const std::vector<ComponentSizes>& components) {
  std::vector<std::string> names;
  std::string base, lines;
  for (const ComponentSizes& c : components) {
    const std::size_t destination = IndexOf(names, c.destination);
    const std::string pair = std::to_string(destination) + " " + SizeToken(c.files);
    if (c.selector.empty()) {
      base += (base.empty() ? "" : " ") + pair;
    } else {
      const std::size_t selector = IndexOf(names, c.selector);
      lines += "\n" + std::to_string(selector) + " " + c.letters + " " + pair;
    }
  }
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : " ") + n;
  return list + "\t " + base + lines;
}

}  // namespace vask::tools
