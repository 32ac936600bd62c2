#include "variable_use.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "suggest.h"
#include "syntax.h"
#include "vask/format/builtin_fields.h"
#include "vask/format/instruction_table.h"

namespace vask::tools {
namespace {

// Set by the engine before the first instruction, by instructions for the script to test, or
// read by the engine and empty when the script leaves them alone; "1" to "7" are set for the
// status file's template.
constexpr const char* kPredefined[] = {"CMDLINE", "LANG",      "WIN",     "SYS",      "SYS32", "TEMP",
                                       "INST",    "FONTS",     "DISK_NUMBER", "INSTALL_RESULT", "RESTART",
                                       "BACKUPDIR", "HELPFILE", "V32INST_PATH_", "1", "2", "3", "4", "5", "6", "7"};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A variable name as an instruction stores it: bare, or written as a reference.
std::string BareName(const std::string& s) {
  if (s.size() > 2 && s.front() == '%' && s.back() == '%') return s.substr(1, s.size() - 2);
  return s;
}

bool PlausibleName(const std::string& name) {
  return !name.empty() && name.size() <= kMaxVariableName && std::all_of(name.begin(), name.end(), [](char ch) {
           return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '.';
         });
}

struct Use {
  std::map<std::string, std::string> setNames;  // upper case -> as written
  struct Read {
    std::string name;
    SourceLoc loc;
  };
  std::vector<Read> reads;

  void set(const std::string& name) {
    const std::string bare = BareName(name);
    if (bare.find('%') == std::string::npos && !bare.empty()) setNames.emplace(Upper(bare), bare);
  }
  // Every %NAME% of a text the engine expands.
  void readsIn(const std::string& text, const SourceLoc& loc) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '%') continue;
      if (i + 1 < text.size() && text[i + 1] == '%') {
        ++i;
        continue;
      }
      const std::size_t close = text.find('%', i + 1);
      if (close == std::string::npos) return;
      const std::string name = text.substr(i + 1, close - i - 1);
      if (PlausibleName(name)) reads.push_back({name, loc});
      i = close;
    }
  }
};

// Notes the variables `in` sets. True when its first plain string is the name of the variable it
// sets (nothing to expand there).
bool NoteVariablesSet(const format::Instruction& in, Use& use) {
  namespace cf = format::layout::call_function;
  const auto op = static_cast<format::Op>(in.opcode);
  if ((op == format::Op::GetSystemInformation || op == format::Op::GetTempFileName) && !in.plain.empty()) {
    use.set(in.plain[0]);
    return true;
  }
  if (op == format::Op::CallFunction && in.fixed.size() > cf::kFlags.offset &&
      (in.fixed[cf::kFlags.offset] & cf::kBuiltIn) && in.plain.size() > 1 && !in.language.empty() &&
      !in.language[0].empty()) {
    // The fields in which the built-in names a variable it sets (its row in builtin_table.h).
    if (const format::BuiltInDecl* b = format::FindBuiltIn(std::string_view(in.plain[1]))) {
      const format::BuiltInFields fields(*b, in.language[0][0]);
      for (std::size_t f = 0; f < b->fields.size(); ++f)
        if (b->fields[f].setsVariable) use.set(std::string(fields.at(f)));
    }
  }
  return false;
}

}  // namespace

void CheckVariableUse(Program& program) {
  Use use;
  for (const char* name : kPredefined) use.set(name);
  for (const std::string& name : program.externalVariables) use.set(name);
  const SourceLoc noPlace{};
  use.readsIn(program.header.logFileName, noPlace);
  for (const std::string& s : program.header.status) use.readsIn(s, noPlace);

  for (const ProgramInstruction& pi : program.instructions) {
    const format::Instruction& in = pi.insn;
    const auto op = static_cast<format::Op>(in.opcode);
    std::size_t firstExpanded = 0;  // plain strings before it name variables
    if (op == format::Op::IfWhile && !in.plain.empty()) {
      if (PlausibleName(BareName(in.plain[0]))) use.reads.push_back({BareName(in.plain[0]), pi.loc});
      firstExpanded = 1;
    } else if (NoteVariablesSet(in, use)) {
      firstExpanded = 1;
    }
    for (std::size_t i = firstExpanded; i < in.plain.size(); ++i) use.readsIn(in.plain[i], pi.loc);
    for (const auto& strings : in.language)
      for (const std::string& s : strings) use.readsIn(s, pi.loc);
  }

  std::vector<std::string> known;
  for (const auto& [upper, name] : use.setNames)
    if (!std::isdigit(static_cast<unsigned char>(name[0]))) known.push_back(name);  // not the status file's 1 to 7
  std::set<std::string> warned;
  for (const Use::Read& r : use.reads) {
    const std::string upper = Upper(r.name);
    if (use.setNames.count(upper) || !warned.insert(upper).second) continue;
    program.warnings.add(warn::kUnsetVariable, r.loc,
                         "variable '" + r.name + "' is read but nothing in the script sets it, so it is empty" +
                             DidYouMean(r.name, known) + "; declare 'external " + r.name +
                             "' when an extension library, a DDE client or the answer file sets it");
  }
}

std::set<std::string> VariablesSetBy(const format::Instruction& in) {
  Use use;
  NoteVariablesSet(in, use);
  std::set<std::string> out;
  for (const auto& [upper, name] : use.setNames) out.insert(upper);
  return out;
}

std::set<std::string> VariablesReadIn(const std::string& text) {
  Use use;
  use.readsIn(text, SourceLoc{});
  std::set<std::string> out;
  for (const auto& r : use.reads) out.insert(Upper(r.name));
  return out;
}

std::set<std::string> VariablesSet(const Program& program) {
  Use use;
  for (const char* name : kPredefined) use.set(name);
  for (const std::string& name : program.externalVariables) use.set(name);
  std::set<std::string> out;
  for (const auto& [upper, name] : use.setNames) out.insert(upper);
  for (const ProgramInstruction& pi : program.instructions) out.merge(VariablesSetBy(pi.insn));
  return out;
}

}  // namespace vask::tools
