// Shortening a path to a width, measured here in characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/shorten_path_rules.h"

namespace vask::engine {
namespace {

TEST(ShortenPath, StepsAsTheControlNarrows) {
  struct Case {
    const char* text;
    std::size_t width;  // a text of this many characters or more is too wide
    const char* shortened;
  } cases[] = {
      {"C:\\Program Files\\Company\\Product", 40, "C:\\Program Files\\Company\\Product"},
      {"C:\\Program Files\\Company\\Product", 32, "C:\\...\\Company\\Product"},
      {"C:\\Program Files\\Company\\Product", 22, "C:\\...\\Product"},
      {"C:\\Program Files\\Company\\Product", 14, "C:\\...\\Pro..."},
      {"C:\\ABC\\Product", 13, "C:\\ABC\\Pr..."},  // a directory of three characters stays
      {"NoBackslashAtAll", 11, "NoBacks..."},
      {"C:\\Program Files\\Company\\Product", 1, "..."},  // too narrow for anything: stops
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ShortenPathText(text, [&c](const std::string& t) { return t.size() >= c.width; });
    EXPECT_EQ(text, c.shortened) << c.text << " in " << c.width;
  }
}

}  // namespace
}  // namespace vask::engine
