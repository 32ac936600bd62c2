// Reading a field or string that the running instruction does not declare is a fault of the
// reader. In the unit tests every such read fails the test that made it (the handler installed
// below); the cases here check that the view tells of it and reads nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vask/format/instruction_view.h"

namespace vask::format {
namespace {

void FailTheTest(const InstructionDecl& running, const char* name) {
  ADD_FAILURE() << "the instruction " << running.name << " read '" << name << "', which it does not declare";
}
const bool kInstalled = (SetUndeclaredReadHandler(&FailTheTest), true);

std::vector<std::string> g_told;
void Record(const InstructionDecl& running, const char* name) { g_told.push_back(std::string(running.name) + "." + name); }

std::vector<std::uint8_t> Encode(Op op, std::vector<std::string> plain, int languages) {
  Instruction in;
  in.opcode = static_cast<std::uint8_t>(op);
  in.plain = std::move(plain);
  ByteWriter w;
  EncodeInstruction(in, languages, w);
  return w.buffer();
}

TEST(UndeclaredRead, DeclaredFieldsAndStringsReadByName) {
  ASSERT_TRUE(kInstalled);
  std::vector<std::uint8_t> bytes = Encode(Op::InstallFileFromSource, {"C:\\app\\a.exe", "hook", "D:\\a.exe"}, 1);
  layout::install_file::kFileSize.set(bytes.data(), 4096);
  InstructionView v;
  ASSERT_TRUE(InstructionView::Read(bytes.data(), bytes.size(), 0, 1, 0, v));
  EXPECT_EQ(v.get(layout::install_file::kFileSize), 4096u);  // a row Install File shares
  EXPECT_STREQ(v.String("destination"), "C:\\app\\a.exe");
  EXPECT_STREQ(v.String("hook"), "hook");
  EXPECT_STREQ(v.String("source"), "D:\\a.exe");
  EXPECT_STREQ(v.String("description"), "");
}

TEST(UndeclaredRead, IsToldAndReadsNothing) {
  std::vector<std::uint8_t> bytes = Encode(Op::InstallFile, {"C:\\a.exe", "hook"}, 1);
  layout::install_file::kFileFlags.set(bytes.data(), 0x41);
  InstructionView v;
  ASSERT_TRUE(InstructionView::Read(bytes.data(), bytes.size(), 0, 1, 0, v));
  g_told.clear();
  const UndeclaredReadHandler before = SetUndeclaredReadHandler(&Record);
  // Execute Program's flags lie at the same offset as fileFlags, but are not Install File's.
  EXPECT_EQ(v.get(layout::execute_program::kFlags), 0u);
  v.set(layout::delete_file::kDeleteFlags, 0);
  EXPECT_STREQ(v.String("source"), "");  // only Install File From Source has one
  EXPECT_STREQ(v.String("Destination"), "");
  SetUndeclaredReadHandler(before);
  EXPECT_EQ(layout::install_file::kFileFlags.get(bytes.data()), 0x41u);
  EXPECT_EQ(g_told, (std::vector<std::string>{"install.flags", "install.deleteFlags", "install.source",
                                               "install.Destination"}));
}

}  // namespace
}  // namespace vask::format
