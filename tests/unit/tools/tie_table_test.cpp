// The tie table of a compiled script: every instruction that writes log records, with its texts
// as the script holds them; the one that installs the table itself left out.
#include "vask/format/tie_table.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace vask::tools {
namespace {

TEST(TieTableOf, TheInstructionsThatWriteRecords) {
  const std::string script =
      "language en \"English\"\nlanguage fr \"French\"\n"
      "install destination=\"%MAINDIR%\\\\app.exe\" fileFlags=shared\n"
      "install-from destination=\"%MAINDIR%\\\\docs\" source=\"C:\\\\src\\\\*.*\" fileFlags=from-source sourceFlags=wildcard|recurse\n"
      "install destination=\"%MAINDIR%\\\\0123ABCD.VST\"\n"
      "registry root=local-machine valueType=number key='Software\\Acme' valueName=\"Runs\" data=\"0\"\n"
      "registry root=current-user|delete key='Software\\Old'\n"
      "ini file=\"acme.ini\" section=\"Main\" entries=\"Dir=%MAINDIR%\"\n"
      "progman command=\"[CreateGroup(Acme)]\" command[fr]=\"[CreateGroup(Acme FR)]\"\n"
      "mkdir path=\"%MAINDIR%\\\\data\\\\x\"\n"
      "message title=\"t\" text=\"not a record\"\n";
  std::vector<std::uint8_t> image;
  ASSERT_NO_THROW(image = test::CompileText(script)) << test::CompileErrorOf(script);
  const auto table = format::TieTableOf(image.data(), image.size());
  ASSERT_TRUE(table);
  using E = format::TieEntry;
  EXPECT_EQ(table->entries, (std::vector<E>{
                                E{0, 0x02, 0, {"%MAINDIR%\\app.exe"}},
                                E{18, 0x40, 0x81, {"%MAINDIR%\\docs"}},
                                E{10, 2, 3, {"Software\\Acme", "0", "Runs"}},
                                E{10, 0x81, 0, {"Software\\Old", "", ""}},
                                E{5, 0, 0, {"acme.ini", "Main", "Dir=%MAINDIR%"}},
                                E{4, 0, 0, {"[CreateGroup(Acme)]", "[CreateGroup(Acme FR)]"}},
                                E{17, 0, 0, {"%MAINDIR%\\data\\x"}},
                            }));
  image.resize(image.size() / 2);
  EXPECT_FALSE(format::TieTableOf(image.data(), image.size()));  // cut inside an instruction or the header
}

}  // namespace
}  // namespace vask::tools
