// What is written outside the built-in and instruction tables agrees with them: engine.def leaves
// the built-ins to their definitions, docs/language.md's reference table is the one the rows give,
// and the docs keep no list of the instructions of their own. On a difference the test prints
// what the text should say.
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

// The docs keep no list of the instructions (`vaskc --instructions` is the list), so that a new
// instruction is its row and its handler alone: a paragraph that names most rows' keywords, or
// three or more as "`name` (opcode)", is such a list.
TEST(DerivedLists, DocsKeepNoListOfTheInstructions) {
  for (const char* path : {"README.md", "docs/architecture.md", "docs/language.md", "docs/testing.md"}) {
    std::ifstream in(std::string(VASK_SOURCE_DIR) + "/" + path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::string line, paragraph;
    auto check = [&]() {
      const std::string text = OneLine(paragraph);
      std::size_t keywords = 0, withOpcode = 0;
      for (const InstructionDecl& d : kInstructionTable) {
        const std::string quoted = "`" + std::string(d.name) + "`";
        keywords += text.find(quoted) != std::string::npos;
        withOpcode += text.find(quoted + " (" + std::to_string(d.opcode) + ")") != std::string::npos;
      }
      EXPECT_TRUE(keywords * 4 < kInstructionTable.size() * 3 && withOpcode < 3)
          << path << " lists the instructions by hand; point to vaskc --instructions instead:\n" << text;
      paragraph.clear();
    };
    while (std::getline(in, line)) {
      if (OneLine(line).empty()) check();
      else paragraph += line + "\n";
    }
    check();
  }
}

}  // namespace
}  // namespace vask::format
