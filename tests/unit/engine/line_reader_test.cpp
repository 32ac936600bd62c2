/*
 * Feeds whole files to LineReader through a small refill buffer and compares the lines it returns.
 * CR LF, LF and a lone CR each come out as one '\n', and a last line without an end gets none.
 */
#include "sysconfig/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vask::engine {
namespace {

// Reads `file` through a buffer of `bufferSize` bytes and returns every line obtained.
std::vector<std::string> Lines(const std::string& file, std::size_t capacity, std::size_t bufferSize = 8) {
  std::size_t pos = 0;
  std::vector<char> buffer(bufferSize);
  // The reader pulls its input here. At the end of the file k is 0, which tells it that nothing is
  // left.
  LineReader reader(buffer.data(), buffer.size(), [&](char* into, std::size_t n) {
    const std::size_t k = std::min(n, file.size() - pos);
    file.copy(into, k, pos);
    pos += k;
    return k;
  });
  std::vector<std::string> lines;
  std::vector<char> text(capacity);
  while (reader.Read(text.data(), capacity)) lines.emplace_back(text.data());
  return lines;
}

TEST(LineReader, LinesEndAtCrLfLfOrCr) {
  using V = std::vector<std::string>;
  // The refill case relies on the default buffer of 8: seven digits and the CR fill it, so the LF
  // arrives with the next refill and must not count as a second line end. With capacity 6,
  // "abcdefghij" keeps 4 characters, leaving room for '\n' and the NUL; the rest is dropped, not
  // returned as another line.
  struct Case {
    const char* what;
    std::string file;
    std::size_t capacity;
    V lines;
  } cases[] = {
      {"CR LF lines", "a=1\r\nbb=2\r\n", 256, V{"a=1\n", "bb=2\n"}},
      {"last line without an end", "a\r\nlast", 256, V{"a\n", "last"}},
      {"LF lines, as written on Linux", "a\nb\nc", 256, V{"a\n", "b\n", "c"}},
      {"CR lines", "a\rb\rc", 256, V{"a\n", "b\n", "c"}},
      {"mixed ends", "a\r\nb\nc\rd", 256, V{"a\n", "b\n", "c\n", "d"}},
      {"CR LF split by a refill", "0123456\r\nx", 256, V{"0123456\n", "x"}},
      {"LF CR is two line ends", "a\n\rb", 256, V{"a\n", "\n", "b"}},
      {"empty LF lines", "\n\nx\n", 256, V{"\n", "\n", "x\n"}},
      {"a cut line still ends at its LF", "abcdefghij\nk", 6, V{"abcd\n", "k"}},
      {"empty lines", "\r\n\r\nx", 256, V{"\n", "\n", "x"}},
      {"long line keeps capacity - 2 characters", "abcdefghij\r\nk", 6, V{"abcd\n", "k"}},
      {"empty file", "", 256, V{}},
      {"a line across several refills", "0123456789012345678\r\n", 256, V{"0123456789012345678\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.file, c.capacity), c.lines) << c.what;
}

}  // namespace
}  // namespace vask::engine
