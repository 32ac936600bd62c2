/*
 * Checks the stepping through raw script bytes, where a step yields a pointer into the caller's
 * own bytes, or null with a WalkFault that gives the reason. How far a step goes depends on the
 * opcode, the number of languages and the NULs that end the strings. The later tests cover the
 * helpers for strings, languages and skip runs. The last one covers DecodedInstructions, which
 * keeps views by position for one script at a time and still reads the live bytes.
 */
#include "stream/walk.h"

#include "stream/decoded.h"

#include <gtest/gtest.h>

#include "vask/format/instruction_table.h"

#include <vector>

namespace vask::engine {
namespace {

// The view holds only a pointer and a size, so the vector must outlive it and must not grow
// afterwards. The non-const reference also keeps temporaries from being passed.
ScriptView View(std::vector<std::uint8_t>& bytes, int languages = 1, int selected = 0) {
  return ScriptView{bytes.data(), bytes.size(), languages, selected};
}

TEST(Walk, StepsOverEachInstructionShape) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;  // one instruction followed by '?'
    int languages;
    std::size_t length;
  };
  // Display Message has two fixed bytes and then two strings per language. With one language that
  // is 2 + 2 + 2 = 6 bytes, with two it is 2 + 8 = 10, and with none just 2. The name in Delete
  // File is not repeated per language, so three languages still give 4.
  const Case cases[] = {
      {"Exit", {24, '?'}, 1, 1},
      {"Else", {13, '?'}, 2, 1},
      {"Display Message, one language", {3, 0, 'T', 0, 'x', 0, '?'}, 1, 6},
      {"Display Message, two languages", {3, 0, 'a', 0, 'b', 0, 'c', 0, 'd', 0, '?'}, 2, 10},
      {"Display Message, no languages", {3, 0, '?'}, 0, 2},
      {"Delete File", {11, 1, 'f', 0, '?'}, 3, 4},
  };
  // Copied because the cases are const and View needs a vector it can hand out for writing.
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    const ScriptView v = View(c.bytes, c.languages);
    // Left unset on purpose of the check below: a successful step has to write None itself.
    WalkFault fault;
    std::uint8_t* next = NextInstruction(v, c.bytes.data(), &fault);
    ASSERT_EQ(fault, WalkFault::None);
    EXPECT_EQ(next - c.bytes.data(), static_cast<std::ptrdiff_t>(c.length));
  }
}

TEST(Walk, BillboardGrowsByTwelveBytesPerFurtherLanguage) {
  std::vector<std::uint8_t> bytes(31, 0);
  bytes[0] = 6;
  // The mark makes 32 bytes in all, so the two-language form of 31 ends right before it.
  bytes.push_back('?');
  const ScriptView v = View(bytes, 2);
  EXPECT_EQ(NextInstruction(v, bytes.data()) - bytes.data(), 31);
  const ScriptView three = View(bytes, 3);  // 43 bytes do not fit in 32
  WalkFault fault;
  EXPECT_EQ(NextInstruction(three, bytes.data(), &fault), nullptr);
  EXPECT_EQ(fault, WalkFault::Truncated);
}

TEST(Walk, MalformedInstructionsAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    WalkFault fault;
  };
  // End Block takes two bytes, so {8, '?'} is long enough in itself, but its second byte would be
  // the final mark. A step has to leave that mark unread, which makes this Truncated.
  const Case cases[] = {
      {"opcode 32", {32, '?'}, WalkFault::UndefinedOpcode},
      {"opcode 0x90", {0x90, '?'}, WalkFault::UndefinedOpcode},
      {"end of script is never stepped over", {'?'}, WalkFault::UndefinedOpcode},
      {"fixed part past the end", {0, 1, 2}, WalkFault::Truncated},
      {"fixed part takes the final mark", {8, '?'}, WalkFault::Truncated},
      {"string without its NUL", {17, 'a', 'b', '?'}, WalkFault::Truncated},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    const ScriptView v = View(c.bytes);
    WalkFault fault = WalkFault::None;
    EXPECT_EQ(NextInstruction(v, c.bytes.data(), &fault), nullptr);
    EXPECT_EQ(fault, c.fault);
  }
  // Every row of the size table that the declarations leave empty.
  for (std::uint8_t op = 0; op < vask::format::kSizeTableRows; ++op) {
    if (vask::format::HasSize(op)) continue;
    SCOPED_TRACE(static_cast<int>(op));
    std::vector<std::uint8_t> row = {op, '?'};
    WalkFault fault = WalkFault::None;
    EXPECT_EQ(NextInstruction(View(row), row.data(), &fault), nullptr);
    EXPECT_EQ(fault, WalkFault::UndefinedOpcode);
  }
  std::vector<std::uint8_t> one = {24, '?'};
  // The pointer one past the last byte is already outside, and it must be refused before any byte
  // is read.
  EXPECT_EQ(CheckInstruction(View(one), one.data() + 2), WalkFault::OutsideImage);
  EXPECT_EQ(CheckInstruction(View(one), nullptr), WalkFault::OutsideImage);
}

TEST(Walk, StringsAndLanguages) {
  std::vector<std::uint8_t> bytes = {'a', 0, 0, 'b', 'c', 0, 'd', 0, 'e'};
  const ScriptView v = View(bytes, 3, 2);
  EXPECT_EQ(NextString(v, bytes.data()) - bytes.data(), 2);
  EXPECT_EQ(NextString(v, bytes.data() + 2) - bytes.data(), 3);  // an empty string counts
  EXPECT_EQ(NextString(v, bytes.data() + 8), nullptr);            // no NUL before the end
  // The last argument is the number of strings per language. Language 2 with 2 strings each skips
  // 2 * 2 = 4 strings ("a", "", "bc", "d") and lands on index 8. With 3 each it would need 6
  // strings, and the bytes run out first.
  EXPECT_EQ(SkipToLanguage(v, bytes.data(), 2) - bytes.data(), 8);
  EXPECT_EQ(SkipToLanguage(v, bytes.data(), 3), nullptr);
  const ScriptView first = View(bytes, 3, 0);
  // The first language skips nothing, so even 46 strings per language cannot run past the end.
  EXPECT_EQ(SkipToLanguage(first, bytes.data() + 3, 46), bytes.data() + 3);
}

TEST(Walk, SkipRunStopsAtTheNextInstruction) {
  std::vector<std::uint8_t> bytes = {27, 27, 27, 27, 27, 24, '?'};
  EXPECT_EQ(PassSkipRun(View(bytes), bytes.data()) - bytes.data(), 5);
  // A run that reaches the end gives the position one past the last byte, not null, so a caller
  // has to check it before reading.
  std::vector<std::uint8_t> only = {27, 27};
  EXPECT_EQ(PassSkipRun(View(only), only.data()) - only.data(), 2);
}

TEST(DecodedInstructions, KeepsWhereThingsLieAndReadsTheBytesThatChange) {
  // If/While "N" < "9" (byte 1: type 8, While), End Block of a loop, the final mark.
  std::vector<std::uint8_t> bytes = {12, 0x18, 'N', 0, '9', 0, 8, 1, '?'};
  const ScriptView script = View(bytes);
  DecodedInstructions decoded;
  decoded.Use(script);
  std::uint8_t* head = bytes.data();
  EXPECT_EQ(decoded.Find(head), nullptr);  // nothing decoded yet
  // Preset to a fault so that the check below proves Decode writes None on success.
  WalkFault fault = WalkFault::Truncated;
  const vask::format::InstructionView* first = decoded.Decode(head, fault);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(fault, WalkFault::None);
  vask::format::InstructionView fresh;
  ASSERT_EQ(ViewInstruction(script, head, fresh), WalkFault::None);
  const vask::format::InstructionView* kept = decoded.Find(head);
  // Find hands back the very view that Decode made, not an equal one.
  ASSERT_EQ(kept, first);
  EXPECT_EQ(kept->length(), fresh.length());
  EXPECT_STREQ(kept->String("variable"), "N");
  EXPECT_STREQ(kept->String(vask::format::layout::if_while::kOperand), "9");

  // The run-time markers are read where they lie, not as they were when the view was made.
  namespace iw = vask::format::layout::if_while;
  bytes[1] = 0x18 | iw::kRunMarker;
  EXPECT_EQ(decoded.Find(head)->get(iw::kFlags), 0x18u | iw::kRunMarker);
  // Setting a field through a kept view writes into the script itself, even though the view is
  // const.
  kept->set(iw::kFlags, 0x18);
  EXPECT_EQ(bytes[1], 0x18);

  // Another opcode at a kept position is another instruction; another script drops every view.
  bytes[0] = 13;
  EXPECT_EQ(decoded.Find(head), nullptr);
  bytes[0] = 12;
  // The mismatch only hid the view; with the old opcode back, it is found again without a new
  // Decode.
  ASSERT_NE(decoded.Find(head), nullptr);
  std::vector<std::uint8_t> other = bytes;
  decoded.Use(View(other));
  EXPECT_EQ(decoded.Find(other.data()), nullptr);
  decoded.Use(View(other, 2));  // the same bytes read with two languages
  EXPECT_EQ(decoded.Find(other.data()), nullptr);

  // An instruction that cannot be read is not kept, and says why.
  std::vector<std::uint8_t> cut = {17, 'a', '?'};
  decoded.Use(View(cut));
  EXPECT_EQ(decoded.Decode(cut.data(), fault), nullptr);
  EXPECT_EQ(fault, WalkFault::Truncated);
  EXPECT_EQ(decoded.Find(cut.data()), nullptr);
}

}  // namespace
}  // namespace vask::engine
