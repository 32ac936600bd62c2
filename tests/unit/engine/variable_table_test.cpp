/*
 * Checks the fixed-capacity table that holds script variables, where a name is stored between
 * percent signs and its value lies in the slot of the same index. The fixture allocates the table
 * before a test and frees it afterwards. The tests call the functions but also read and write
 * names, values and count directly, so they pin the memory layout as well as the results. Exact
 * lookup, find-or-add without case, slots filled by index and the repair after an extension call
 * all rely on that same count. The count rule for extension calls is tested on plain numbers,
 * without a table.
 */
#include "core/variable_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vask::engine {
namespace {

class VariableTableTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs on a table without
  // memory.
  void SetUp() override { ASSERT_TRUE(t.Allocate()); }
  void TearDown() override { t.Free(); }
  std::string Get(const char* name) {
    // The buffer starts uninitialised and spans a whole value slot, so GetVariable has to write a
    // NUL even when the name is unknown; the tests see that case as an empty string.
    char out[kVariableValueSlot];
    GetVariable(t, name, out);
    return out;
  }
  VariableTable t;
};

TEST_F(VariableTableTest, SetAndGetAreCaseSensitive) {
  EXPECT_TRUE(SetVariable(t, "WIN", "C:\\WINDOWS"));
  EXPECT_EQ(Get("WIN"), "C:\\WINDOWS");
  EXPECT_EQ(Get("win"), "");
  EXPECT_EQ(Get(""), "");
  EXPECT_STREQ(t.names[0], "%WIN%");
  // Setting a name that exists overwrites its value in place, so the count stays at 1.
  EXPECT_TRUE(SetVariable(t, "WIN", "D:\\W"));
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(Get("WIN"), "D:\\W");
}

TEST_F(VariableTableTest, NamesMatchWhole) {
  SetVariable(t, "NN", "two");
  SetVariable(t, "N", "one");
  std::strcpy(t.names[t.count++], "XM%");  // a slot an extension named without its first '%'
  const std::string longest(kMaxVariableName, 'L');
  SetVariable(t, longest, "longest");
  // The slots are NN at 0, N at 1, the hand-written XM% at 2 and the longest name at 3. Looking
  // for M must fail although slot 2 ends in "M%", so the first character of the slot has to be
  // compared too.
  EXPECT_EQ(FindVariable(t, "N"), 1);
  EXPECT_EQ(FindVariable(t, "NN"), 0);
  EXPECT_EQ(FindVariable(t, "NNN"), -1);
  EXPECT_EQ(FindVariable(t, "M"), -1);
  EXPECT_EQ(FindVariable(t, longest), 3);
  EXPECT_EQ(FindVariable(t, longest + "L"), -1);
  EXPECT_STREQ(ValueInPlace(t, "N"), "one");
  // The result points into the table's own slot and is not a copy, so writes through SetVariable
  // show there.
  EXPECT_EQ(ValueInPlace(t, "N"), t.values[1]);
  EXPECT_STREQ(ValueInPlace(t, "n"), "");
}

TEST_F(VariableTableTest, ValuesAreCutAndLongNamesRefused) {
  const std::string longValue(400, 'v');
  EXPECT_TRUE(SetVariable(t, "A", longValue));
  // A value is cut to 255 characters and the call still reports success, unlike an overlong name,
  // which is refused.
  EXPECT_EQ(Get("A"), std::string(255, 'v'));
  EXPECT_TRUE(SetVariable(t, "ABCDEFGHIJKLMN", "14"));  // 14 characters fit
  EXPECT_EQ(Get("ABCDEFGHIJKLMN"), "14");
  EXPECT_FALSE(SetVariable(t, "ABCDEFGHIJKLMNO", "15"));
  EXPECT_FALSE(SetVariable(t, "", "x"));
  // Only A and the 14-character name took slots; the two refused names must leave the count alone.
  EXPECT_EQ(t.count, 2);
}

TEST_F(VariableTableTest, FindOrAddIgnoresCaseAndTakesTheCallersSpelling) {
  SetVariable(t, "WIN", "C:\\WINDOWS");
  char* v = FindOrAddVariable(t, "win");
  EXPECT_STREQ(v, "C:\\WINDOWS");
  EXPECT_STREQ(t.names[0], "%win%");
  // Find-or-add renamed the slot to %win%, and GetVariable compares case, so the old spelling no
  // longer finds the value.
  EXPECT_EQ(Get("WIN"), "");
  EXPECT_EQ(FindOrAddVariable(t, "%WIN%"), v);  // the name may carry its percent signs
  char* fresh = FindOrAddVariable(t, "NEW");
  EXPECT_STREQ(fresh, "");
  EXPECT_EQ(t.count, 2);
  // The new slot is already counted when the pointer comes back, so the caller stores the value
  // simply by writing through it.
  std::strcpy(fresh, "1");
  EXPECT_EQ(Get("NEW"), "1");
}

TEST_F(VariableTableTest, FullTableStoresNothing) {
  for (int i = 0; i < kVariableSlots; ++i) ASSERT_TRUE(SetVariable(t, "V" + std::to_string(i), "x"));
  EXPECT_FALSE(SetVariable(t, "EXTRA", "y"));
  EXPECT_EQ(t.count, kVariableSlots);
  EXPECT_EQ(Get("EXTRA"), "");
  // Callers still get writable memory that belongs to no variable.
  char* scratch = FindOrAddVariable(t, "EXTRA");
  ASSERT_NE(scratch, nullptr);
  std::strcpy(scratch, "lost");
  EXPECT_EQ(FindVariable(t, "EXTRA"), -1);
  // Sixteen letters exceed the name limit. The memory handed back must read as empty even though
  // "lost" was written to spare memory just before.
  EXPECT_STREQ(FindOrAddVariable(t, "ABCDEFGHIJKLMNOP"), "");
}

TEST_F(VariableTableTest, ReservedSlots) {
  ASSERT_TRUE(NameVariableSlot(t, kCmdLineSlot, "CMDLINE"));
  ASSERT_TRUE(SetVariableByIndex(t, kCmdLineSlot, "/T"));
  ASSERT_TRUE(NameVariableSlot(t, kLangSlot, "LANG"));
  EXPECT_EQ(t.count, 2);
  EXPECT_TRUE(SetVariableByIndex(t, kLangSlot, "English"));
  // Naming the two reserved slots raised the count to 2, so index 2 is the first one not in use
  // and cannot be set.
  EXPECT_FALSE(SetVariableByIndex(t, 2, "unused slot"));
  EXPECT_EQ(Get("CMDLINE"), "/T");
  EXPECT_EQ(Get("LANG"), "English");
  EXPECT_STREQ(t.names[1], "%LANG%");
}

// If the table's own count did not grow during the call, the count read back wins, even when
// lower. If it grew, the larger of the two wins: 8 before, 10 now and 9 read back give 10, so no
// slot in use is lost.
TEST(CountAfterExtension, KeepsWhatADdeClientMadeDuringTheCall) {
  struct Case {
    const char* what;
    std::uint16_t before, tableNow;
    // The count read back is 32 bits wide, so an impossible value passes through unchanged for
    // RepairAfterExtension to clamp.
    std::uint32_t readBack, count;
  };
  const Case cases[] = {
      {"nothing made", 8, 8, 8, 8},
      {"the function appended", 8, 8, 9, 9},
      {"the function lowered its count", 8, 8, 5, 5},
      {"a DDE client made two", 8, 10, 8, 10},
      {"both made some: every slot used stays", 8, 10, 9, 10},
      {"the function made more", 8, 9, 11, 11},
      {"an impossible count is still the repair's to clamp", 8, 9, 0xFFFFFFFFu, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) EXPECT_EQ(CountAfterExtension(c.before, c.tableNow, c.readBack), c.count) << c.what;
}

TEST_F(VariableTableTest, RepairAfterExtensionClampsTheCountAndTerminatesSlots) {
  struct Case {
    const char* what;
    std::uint32_t countReadBack;
    bool breakLastSlot;  // the last slot in use without its NULs
    bool sound;
    int count;
  };
  const Case cases[] = {
      {"as handed out", 3, false, true, 3},
      {"one appended", 4, false, true, 4},
      {"a lower count is taken", 1, false, true, 1},
      {"the full table", 250, false, true, 250},
      {"past the capacity", 251, false, false, 250},
      {"far past the capacity", 0xFFFFFFFFu, false, false, 250},
      {"an appended slot without NULs", 4, true, false, 4},
      {"the last slot without NULs", 250, true, false, 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(t.Allocate());
    SetVariable(t, "A", "1");
    SetVariable(t, "B", "2");
    SetVariable(t, "C", "3");
    // Index of the last slot in use once the count is clamped: 4 gives 3, while 0xFFFFFFFF gives
    // 249.
    const int last = c.countReadBack > 0 && c.countReadBack <= 250 ? static_cast<int>(c.countReadBack) - 1 : 249;
    if (c.breakLastSlot) {
      std::memset(t.names[last], 'N', kVariableNameSlot);
      t.names[last][0] = '%';
      std::memset(t.values[last], 'v', kVariableValueSlot);
    }
    // The result is false when the count was clamped or a slot had to be terminated; a lower count
    // alone is still sound.
    EXPECT_EQ(RepairAfterExtension(t, c.countReadBack), c.sound);
    EXPECT_EQ(t.count, c.count);
    for (int i = 0; i < t.count; ++i) {
      EXPECT_LT(SlotLength(t.names[i], kVariableNameSlot), static_cast<std::size_t>(kVariableNameSlot));
      EXPECT_LT(SlotLength(t.values[i], kVariableValueSlot), static_cast<std::size_t>(kVariableValueSlot));
    }
    if (c.breakLastSlot) {
      EXPECT_EQ(Get(t.names[last] + 1), "");  // no closing '%': not a name GetVariable can form
      // The terminator takes the last byte of the slot, so 255 of the filling characters survive.
      EXPECT_EQ(std::string(t.values[last]), std::string(255, 'v'));
    }
    // A is already in the table, so this needs no free slot and works even with all 250 in use.
    EXPECT_TRUE(SetVariable(t, "A", "again"));  // the table works on
  }
}

}  // namespace
}  // namespace vask::engine
