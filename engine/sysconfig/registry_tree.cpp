/*
 * Deletes a key tree by recursion, asking the access interface for the first subkey again after
 * each deletion instead of counting through a list that shrinks.
 */
#include "sysconfig/registry_tree.h"

namespace vask::engine {
namespace {

void DeleteBelow(RegistryTreeAccess& access, const std::string& path, int depth) {
  if (depth < kDeleteTreeDepth) {
    std::string name, last;
    for (int pass = 0; pass < kDeletePassesPerKey; ++pass) {
      if (!access.FirstSubkey(path, name)) break;
      if (pass > 0 && name == last) break;  // the subkey tried last pass is still there
      DeleteBelow(access, path + '\\' + name, depth + 1);
      last = name;
    }
  }
  // Reached even when subkeys remain; the access object decides what then happens and reports
  // nothing back.
  access.DeleteKey(path);
}

}  // namespace

bool DeleteRegistryTree(RegistryTreeAccess& access, std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  if (path.find_first_not_of('\\') == std::string_view::npos) return false;
  DeleteBelow(access, std::string(path), 0);
  return true;
}

}  // namespace vask::engine
