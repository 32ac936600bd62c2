#include "variables/variable_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vask::engine {
namespace {

class VariableTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(t.Allocate()); }
  void TearDown() override { t.Free(); }
  std::string Get(const char* name) {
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
  EXPECT_TRUE(SetVariable(t, "WIN", "D:\\W"));
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(Get("WIN"), "D:\\W");
}

TEST_F(VariableTableTest, ValuesAreCutAndLongNamesRefused) {
  const std::string longValue(400, 'v');
  EXPECT_TRUE(SetVariable(t, "A", longValue));
  EXPECT_EQ(Get("A"), std::string(255, 'v'));
  EXPECT_TRUE(SetVariable(t, "ABCDEFGHIJKLMN", "14"));  // 14 characters fit
  EXPECT_EQ(Get("ABCDEFGHIJKLMN"), "14");
  EXPECT_FALSE(SetVariable(t, "ABCDEFGHIJKLMNO", "15"));
  EXPECT_FALSE(SetVariable(t, "", "x"));
  EXPECT_EQ(t.count, 2);
}

TEST_F(VariableTableTest, FindOrAddIgnoresCaseAndTakesTheCallersSpelling) {
  SetVariable(t, "WIN", "C:\\WINDOWS");
  char* v = FindOrAddVariable(t, "win");
  EXPECT_STREQ(v, "C:\\WINDOWS");
  EXPECT_STREQ(t.names[0], "%win%");
  EXPECT_EQ(Get("WIN"), "");
  EXPECT_EQ(FindOrAddVariable(t, "%WIN%"), v);  // the name may carry its percent signs
  char* fresh = FindOrAddVariable(t, "NEW");
  EXPECT_STREQ(fresh, "");
  EXPECT_EQ(t.count, 2);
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
  EXPECT_STREQ(FindOrAddVariable(t, "ABCDEFGHIJKLMNOP"), "");
}

TEST_F(VariableTableTest, ReservedSlots) {
  ASSERT_TRUE(NameVariableSlot(t, kCmdLineSlot, "CMDLINE"));
  ASSERT_TRUE(SetVariableByIndex(t, kCmdLineSlot, "/T"));
  ASSERT_TRUE(NameVariableSlot(t, kLangSlot, "LANG"));
  EXPECT_EQ(t.count, 2);
  EXPECT_TRUE(SetVariableByIndex(t, kLangSlot, "English"));
  EXPECT_FALSE(SetVariableByIndex(t, 2, "unused slot"));
  EXPECT_EQ(Get("CMDLINE"), "/T");
  EXPECT_EQ(Get("LANG"), "English");
  EXPECT_STREQ(t.names[1], "%LANG%");
}

}  // namespace
}  // namespace vask::engine
