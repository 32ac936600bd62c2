#include "sysconfig/registry_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vask::engine {
namespace {

// A registry of key paths below one root (sorted, as the system enumerates them); keys in
// `stuck` cannot be deleted.
class FakeRegistry final : public RegistryTreeAccess {
 public:
  FakeRegistry(std::vector<std::string> keys, std::set<std::string> stuck = {})
      : keys_(keys.begin(), keys.end()), stuck_(std::move(stuck)) {}
  bool FirstSubkey(const std::string& path, std::string& name) override {
    ++lookups;
    const auto it = FirstBelow(path);
    if (it == keys_.end()) return false;
    name = it->substr(path.size() + 1, it->find('\\', path.size() + 1) - path.size() - 1);
    return true;
  }
  void DeleteKey(const std::string& path) override {
    deleted.push_back(path);
    longest = std::max(longest, path.size());
    // Like NT: a key with subkeys stays.
    if (!stuck_.count(path) && FirstBelow(path) == keys_.end()) keys_.erase(path);
  }
  std::vector<std::string> Keys() const { return {keys_.begin(), keys_.end()}; }

  int lookups = 0;
  std::size_t longest = 0;
  std::vector<std::string> deleted;

 private:
  std::set<std::string>::const_iterator FirstBelow(const std::string& path) const {
    const std::string prefix = path + '\\';
    const auto it = keys_.lower_bound(prefix);
    return it != keys_.end() && it->compare(0, prefix.size(), prefix) == 0 ? it : keys_.end();
  }
  std::set<std::string> keys_;
  std::set<std::string> stuck_;
};

TEST(RegistryTree, DeletesDeepestFirst) {
  FakeRegistry r({"S", "S\\A", "S\\A\\B", "S\\A\\B\\C", "S\\A\\B2", "S\\Z", "Other", "Other\\X"});
  EXPECT_TRUE(DeleteRegistryTree(r, "S"));
  EXPECT_EQ(r.Keys(), (std::vector<std::string>{"Other", "Other\\X"}));
  EXPECT_EQ(r.deleted, (std::vector<std::string>{"S\\A\\B\\C", "S\\A\\B", "S\\A\\B2", "S\\A", "S\\Z", "S"}));
}

TEST(RegistryTree, PathsThatNameNoKeyAreRefused) {
  for (const char* path : {"", "\\", "\\\\\\"}) {
    SCOPED_TRACE(path);
    FakeRegistry r({"", "\\A", "A", "A\\B"});
    EXPECT_FALSE(DeleteRegistryTree(r, path));
    EXPECT_TRUE(r.deleted.empty());
    EXPECT_EQ(r.lookups, 0);
  }
  FakeRegistry r({"S", "S\\A"});
  EXPECT_TRUE(DeleteRegistryTree(r, "S\\\\")) << "trailing backslashes are ignored";
  EXPECT_TRUE(r.Keys().empty());
}

TEST(RegistryTree, AKeyThatCannotBeDeletedEndsThePassesAtOnce) {
  // Without the check every level would take 2048 passes: 2048^3 lookups for this tree.
  FakeRegistry r({"S", "S\\A", "S\\A\\B", "S\\A\\B\\C", "S\\D"}, {"S\\A\\B\\C"});
  EXPECT_TRUE(DeleteRegistryTree(r, "S"));
  EXPECT_LT(r.lookups, 20);
  EXPECT_EQ(r.Keys(), (std::vector<std::string>{"S", "S\\A", "S\\A\\B", "S\\A\\B\\C", "S\\D"}));
}

TEST(RegistryTree, DeepTreesAndLongPaths) {
  // Paths grow far past any fixed buffer; a tree deeper than the registry allows is walked no
  // deeper than kDeleteTreeDepth (its keys then stay, as their children do) and never overruns.
  struct Case {
    int levels;
    std::size_t left;
  };
  for (const Case c : {Case{400, 0}, Case{600, 601}}) {
    SCOPED_TRACE(c.levels);
    std::vector<std::string> keys{"S"};
    for (int i = 0; i < c.levels; ++i)
      keys.push_back(keys.back() + '\\' + std::string(10, static_cast<char>('a' + i % 26)));
    FakeRegistry r(keys);
    EXPECT_TRUE(DeleteRegistryTree(r, "S"));
    EXPECT_EQ(r.Keys().size(), c.left);
    EXPECT_GT(r.longest, 4000u);
    EXPECT_LE(r.lookups, 2 * c.levels + 2);
  }
}

}  // namespace
}  // namespace vask::engine
