// What is written outside the built-in and instruction tables agrees with them: engine.def leaves
// the built-ins to their definitions, docs/language.md's reference table and instruction names
// and docs/architecture.md's lists of carried, not-built and undefined opcodes are the ones the
// rows give. On a difference the test prints what the text should say.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "vask/format/builtin_table.h"
#include "vask/format/instruction_table.h"

namespace vask::format {
namespace {

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(VASK_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The reference table of docs/language.md, rendered from the rows.
std::string ReferenceTable() {
  std::string out = "| Function | What it does | Parameters (count) |\n|---|---|---|\n";
  for (const BuiltInDecl& d : kBuiltInTable) {
    std::string fields;
    for (const BuiltInField& f : d.fields) {
      if (!fields.empty()) fields += ", ";
      fields += f.name;
      if (f.note) fields += std::string(" (") + f.note + ")";
      else if (f.span == FieldSpan::Rest) fields += " (the rest of the text)";
    }
    if (fields.empty()) fields = "none";
    const int min = MinFields(d), max = MaxFields(d);
    std::string count = std::to_string(min);
    if (max < 0) count += " or more";
    else if (max == min + 1) count += " or " + std::to_string(max);
    else if (max > min) count += " to " + std::to_string(max);
    out += "| `" + std::string(d.name) + "` | " + d.synopsis + " | " + fields + " (" + count + ") |\n";
  }
  return out;
}

// The carried built-ins export themselves (VASK_BUILT_IN); a line of engine.def would export one
// twice, or one that the engine's lookup does not know. tests/checks/exports-follow-the-builtin-table
// compares the built DLL's exports with the table.
TEST(DerivedLists, EngineDefListsNoBuiltIn) {
  const std::string def = ReadSource("engine/engine.def");
  const std::regex line(R"(^\s*f[0-9]+\s*=)", std::regex::multiline);
  EXPECT_FALSE(std::regex_search(def, line)) << def;
  EXPECT_NE(def.find("VaskMain = VaskMain@20"), std::string::npos);
}

TEST(DerivedLists, LanguageReferenceFollowsTheTable) {
  const std::string doc = ReadSource("docs/language.md");
  const std::string table = ReferenceTable();
  EXPECT_NE(doc.find("\n\n" + table + "\n"), std::string::npos)
      << "docs/language.md's table of built-in functions should read:\n" << table;
}

}  // namespace
}  // namespace vask::format

namespace vask::format {
namespace {

// Text with every run of white space as one space, so that a list may wrap anywhere in the docs.
std::string OneLine(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

std::string ReadDoc(const std::string& path) {
  std::ifstream in(std::string(VASK_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream s;
  s << in.rdbuf();
  return OneLine(s.str());
}

// "`name` (opcode), ..." of the rows that this build carries, or of those it does not.
std::string InstructionList(bool carried) {
  std::string out;
  for (const InstructionDecl& d : kInstructionTable) {
    if (d.carried != carried) continue;
    if (!out.empty()) out += ", ";
    out += "`" + std::string(d.name) + "` (" + std::to_string(d.opcode) + ")";
  }
  return out;
}

// The opcodes that are neither declared nor the end of the script, as ranges: "1, 14, 31-62".
std::string UndefinedOpcodes() {
  std::string out;
  auto undefined = [](int op) { return !HasSize(static_cast<std::uint8_t>(op)) && op != static_cast<int>(Op::EndOfScript); };
  for (int op = 0; op < 256; ++op) {
    if (!undefined(op)) continue;
    int last = op;
    while (last + 1 < 256 && undefined(last + 1)) ++last;
    if (!out.empty()) out += ", ";
    out += std::to_string(op) + (last > op ? "-" + std::to_string(last) : "");
    op = last;
  }
  return out;
}

TEST(DerivedLists, ArchitectureListsTheRowsAsTheyAre) {
  const std::string doc = ReadDoc("docs/architecture.md");
  const std::string carried = "Carried (by keyword and opcode): " + InstructionList(true) + ".";
  const std::string notBuilt = "Not built yet: " + InstructionList(false) + ", and the other built-ins.";
  const std::string undefined = "Undefined opcodes (" + UndefinedOpcodes() + ") report message 7";
  for (const std::string& line : {carried, notBuilt, undefined})
    EXPECT_NE(doc.find(line), std::string::npos) << "docs/architecture.md should read (wrapped as you like):\n" << line;
}

TEST(DerivedLists, LanguageNamesEveryInstruction) {
  std::string names;
  for (const InstructionDecl& d : kInstructionTable) names += std::string(names.empty() ? "" : ", ") + "`" + d.name + "`";
  const std::string line = "The instruction names: " + names + ".";
  EXPECT_NE(ReadDoc("docs/language.md").find(line), std::string::npos)
      << "docs/language.md should read (wrapped as you like):\n" << line;
}

}  // namespace
}  // namespace vask::format
