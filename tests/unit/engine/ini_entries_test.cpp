/*
 * Checks how NextIniEntry steps a cursor through zero-terminated text, filling one key and value
 * per call until it returns false. Walk collects these pairs, and the tests compare the list with
 * the expected one. A line ends at a CR, not at a bare LF, and the first = before that CR
 * separates key from value.
 */
#include "sysconfig/ini_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vask::engine {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Takes a copy, because the cursor is a writable pointer into the text.
Entries Walk(std::string text) {
  text.push_back(0);
  char* cursor = text.data();
  Entries out;
  IniEntry entry;
  while (NextIniEntry(cursor, entry)) {
    out.emplace_back(entry.key, entry.value);
    // Each real entry uses up at least one character, so more entries than characters means the
    // cursor is stuck.
    if (out.size() > text.size()) break;  // a walk that stops moving
  }
  EXPECT_EQ(*cursor, 0) << "the walk ends at the end of the text";
  return out;
}

TEST(IniEntries, Walk) {
  struct Case {
    const char* what;
    std::string text;
    Entries expected;
  };
  const Case cases[] = {
      {"empty text", "", {}},
      {"one entry", "A=1", {{"A", "1"}}},
      {"lines", "A=1\r\nB=2", {{"A", "1"}, {"B", "2"}}},
      {"blank lines skipped", "A=1\r\n\r\nB=2", {{"A", "1"}, {"B", "2"}}},
      {"CRs and LFs after a line skipped", "A=1\r\r\n\n\rB=2\r\n", {{"A", "1"}, {"B", "2"}}},
      {"key= and key delete", "Name=\r\nName", {{"Name", ""}, {"Name", ""}}},
      {"value holds =", "K=a=b==c", {{"K", "a=b==c"}}},
      {"nothing trimmed", " K = v \r\n", {{" K ", " v "}}},
      {"a bare LF stays in the value", "K=a\nB=2", {{"K", "a\nB=2"}}},
      {"a bare LF stays in the key", "K\nX=1", {{"K\nX", "1"}}},
      {"empty key", "=v", {{"", "v"}}},
      {"a leading CR gives an empty key", "\r\nA=1", {{"", ""}, {"A", "1"}}},
      {"key ends at CR before any =", "K\r\nV=1=2", {{"K", ""}, {"V", "1=2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Walk(c.text), c.expected);
  }
}

TEST(IniEntries, LongTextWalksEveryLine) {
  std::string text;
  Entries expected;
  // Lines of 47 to 49 characters give a little over six hundred entries.
  for (int i = 0; text.size() < 30000; ++i) {
    const std::string key = "Key" + std::to_string(i), value = std::string(40, 'v');
    text += key + "=" + value + "\r\n";
    expected.emplace_back(key, value);
  }
  EXPECT_EQ(Walk(text), expected);
}

}  // namespace
}  // namespace vask::engine
