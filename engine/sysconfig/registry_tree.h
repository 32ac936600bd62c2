// Deleting a registry key with everything below it, over an access interface so that the walk is
// portable and tested without a registry.
#pragma once

#include <string>
#include <string_view>

namespace vask::engine {

class RegistryTreeAccess {
 public:
  virtual ~RegistryTreeAccess() = default;
  // The name of the first subkey of `path` (below the root); false when the key cannot be opened
  // or has no subkey that can be named.
  virtual bool FirstSubkey(const std::string& path, std::string& name) = 0;
  // Deletes the key `path`; errors are ignored.
  virtual void DeleteKey(const std::string& path) = 0;
};

// Passes over one key's subkeys: each pass removes the first remaining subkey.
inline constexpr int kDeletePassesPerKey = 2048;
// Keys deeper than this below the deleted key are left to the deletion of their parents (the
// registry nests no deeper than 512 levels).
inline constexpr int kDeleteTreeDepth = 512;

// Deletes `path` below its root: the subkeys first, deepest first, then the key itself. The passes
// over a key stop when it has no subkey left, after kDeletePassesPerKey, or as soon as a subkey
// survives its own deletion (it would be found first again on every further pass). Trailing
// backslashes are ignored. A path that names no key (empty, or backslashes only) is refused, so
// that nothing below a root key is ever deleted by mistake: false, nothing touched.
bool DeleteRegistryTree(RegistryTreeAccess& access, std::string_view path);

}  // namespace vask::engine
