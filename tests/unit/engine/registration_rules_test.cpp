#include "sysconfig/registration_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace vask::engine {
namespace {

TEST(RegistrationRules, FontResourceNameAndKey) {
  const struct { const char* name; const char* resource; } cases[] = {
      {"ARIAL.TTF", "ARIAL.FOT"}, {"acme.ttf", "acme.FOT"}, {"A.TtF", "A.FOT"},
      {".TTF", ""},  // four characters: no name before the extension
      {"ACME.FON", ""}, {"ACMETTF", ""}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FontResourceName(c.name), c.resource) << c.name;
  EXPECT_EQ(FontsKey(true), "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts");
  EXPECT_EQ(FontsKey(false), "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts");
}

// The list and both its NULs stay inside the buffer, however long the text.
TEST(RegistrationRules, DoubleNulListsStayInTheBuffer) {
  const struct { std::string text; std::size_t size; std::string list; } cases[] = {
      {"Acme\x7F" "Driver=a.dll\x7F" "Setup=a.dll", 64, std::string("Acme\0Driver=a.dll\0Setup=a.dll\0\0", 31)},
      {"", 8, std::string("\0\0", 2)},
      {"abc", 5, std::string("abc\0\0", 5)},
      {"abcd", 5, std::string("abc\0\0", 5)},           // the text filled the buffer: its last character goes
      {std::string("abcde", 5), 5, std::string("abc\0\0", 5)},  // no NUL at all inside the buffer
      {"a\x7F", 8, std::string("a\0\0\0", 4)},
  };
  for (const auto& c : cases) {
    std::string buffer = c.text;
    buffer.resize(c.size + 4, '#');  // guard bytes past the buffer
    if (c.text.size() < c.size) buffer[c.text.size()] = 0;
    const std::size_t n = MakeDoubleNulList(buffer.data(), c.size);
    EXPECT_EQ(buffer.substr(0, c.list.size()), c.list) << c.text;
    EXPECT_EQ(n + 2, c.list.size()) << c.text;
    EXPECT_EQ(buffer.substr(c.size), "####") << c.text;
  }
}

TEST(RegistrationRules, DataSourceRequests) {
  EXPECT_EQ(DataSourceRequest(true, true), 4);
  EXPECT_EQ(DataSourceRequest(true, false), 1);
  EXPECT_EQ(DataSourceRequest(false, true), 1);  // ODBCINST.DLL has user data sources only
  EXPECT_EQ(DataSourceRequest(false, false), 1);
}

TEST(RegistrationRules, DirectXFlagsAndDirectory) {
  const struct { const char* field1; const char* field4; std::int32_t flags; bool wanted; } cases[] = {
      {"64", "", 512, true},
      {"72", "", 520, true},
      {"8", "0", 8, true},      // field 4 beginning with 0 leaves field 1's flags
      {"8", "016", 8, true},
      {"8", "-3", -3, true},
      {"8", "16", 16, true},
      {"128", "", 128, false},  // only the bits the test leaves out
      {"-1073741696", "", -1073741696, false},  // 0xC0000080
      {"0", "", 0, false},
      {"", "", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirectXFlags(c.field1, c.field4), c.flags) << c.field1 << " " << c.field4;
    EXPECT_EQ(DirectXWanted(DirectXFlags(c.field1, c.field4)), c.wanted) << c.field1 << " " << c.field4;
  }
  EXPECT_EQ(DirectXDirectory("C:\\App\\DX\\DSETUP.DLL"), "C:\\App\\DX");
  EXPECT_EQ(DirectXDirectory("C:\\DSETUP.DLL"), "C:\\");
  EXPECT_EQ(DirectXDirectory("DSETUP.DLL"), "");
  EXPECT_EQ(QueueEntryDirectory("\\\\server\\share\\A.OCX"), "\\\\server\\share");
}

TEST(RegistrationRules, RegistrationCommandLineQuotesBoth) {
  EXPECT_EQ(RegistrationCommandLine("C:\\TEMP\\NPJ1.TMP", "C:\\Program Files\\Acme\\A B.OCX"),
            "\"C:\\TEMP\\NPJ1.TMP\" \"C:\\Program Files\\Acme\\A B.OCX\"");
  EXPECT_EQ(RegistrationCommandLine("C:\\R.EXE", "C:\\A\"B.OCX"), "");
  EXPECT_EQ(RegistrationCommandLine("C:\\R\".EXE", "C:\\A.OCX"), "");
}

}  // namespace
}  // namespace vask::engine
