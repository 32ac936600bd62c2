// The lists written by hand outside the built-in and instruction tables agree with them: the
// exports of engine.def, the reference table and the list of carried built-ins in
// docs/language.md, the README's list, and the instructions that docs/language.md says vaskc
// refuses.
// On a difference the test prints what the text should say.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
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

std::set<std::string> CarriedNames() {
  std::set<std::string> names;
  for (const BuiltInDecl& d : kBuiltInTable)
    if (d.carried) names.insert(d.name);
  return names;
}

// "`f8`, `f9`, ... and `f28`" as the docs write a list of names.
std::string NameList(const char* last) {
  std::string out;
  const std::set<std::string> names = CarriedNames();
  std::size_t i = 0;
  for (const BuiltInDecl& d : kBuiltInTable) {
    if (!d.carried) continue;
    if (i > 0) out += i + 1 == names.size() ? last : ", ";
    out += "`" + std::string(d.name) + "`";
    ++i;
  }
  return out;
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

// The text with every run of white space (line ends included) as one blank.
std::string OneLine(const std::string& text) { return std::regex_replace(text, std::regex(R"(\s+)"), " "); }

TEST(DerivedLists, EngineDefExportsTheCarriedBuiltIns) {
  const std::string def = ReadSource("engine/engine.def");
  std::set<std::string> exported;
  const std::regex line(R"(^\s*(f[0-9]+) = (f[0-9]+)@4\s*$)", std::regex::multiline);
  for (auto it = std::sregex_iterator(def.begin(), def.end(), line); it != std::sregex_iterator(); ++it) {
    EXPECT_EQ((*it)[1], (*it)[2]) << "an export names another function: " << it->str();
    exported.insert((*it)[1]);
  }
  std::string want;
  for (const std::string& n : CarriedNames()) want += "  " + n + " = " + n + "@4\n";
  EXPECT_EQ(exported, CarriedNames()) << "engine.def should export exactly:\n" << want;
}

TEST(DerivedLists, LanguageReferenceFollowsTheTable) {
  const std::string doc = ReadSource("docs/language.md");
  const std::string table = ReferenceTable();
  EXPECT_NE(doc.find("\n\n" + table + "\n"), std::string::npos)
      << "docs/language.md's table of built-in functions should read:\n" << table;
  const std::string runs = "- **Built-in functions that this build runs**: " + NameList(" and ") + ".";
  EXPECT_NE(OneLine(doc).find(runs), std::string::npos) << "docs/language.md should say:\n" << runs;
  const std::string built = "the built-ins " + NameList(", ") + ".";
  EXPECT_NE(OneLine(ReadSource("README.md")).find(built), std::string::npos) << "README.md should say:\n" << built;
}

TEST(DerivedLists, LanguageNamesTheInstructionsNotCarried) {
  std::string names;
  for (const InstructionDecl& d : kInstructionTable)
    if (!d.carried) names += std::string(names.empty() ? "" : ", ") + "`" + d.name + "`";
  const std::string text = "the instructions the instruction table marks not built (" + names + ";";
  EXPECT_NE(OneLine(ReadSource("docs/language.md")).find(text), std::string::npos)
      << "docs/language.md should say:\n" << text;
}

}  // namespace
}  // namespace vask::format
