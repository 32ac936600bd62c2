#include "dump_deployment.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "lexer.h"
#include "syntax.h"
#include "variable_use.h"
#include "vask/format/deployment.h"
#include "vask/format/instruction_table.h"
#include "vask/format/parameter_string.h"

namespace vask::tools {

namespace {

namespace D = format::deployment;

bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > kMaxVariableName) return false;
  if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '.';
  });
}

bool EntryKeyName(std::string_view key) {
  return !key.empty() && key.size() <= kMaxVariableValue && std::all_of(key.begin(), key.end(), [](char ch) {
    const auto u = static_cast<unsigned char>(ch);
    return std::isalnum(u) || ch == '.' || ch == '_' || ch == '-' || ch == '{' || ch == '}' || ch == '+';
  });
}

bool CanonicalDecimal(std::string_view s) {
  if (s.empty() || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return false;
  if (!std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) return false;
  return std::stoull(std::string(s)) <= 0xFFFFFFFFull;
}

// One value of the entry: an Edit Registry that sets `name` under `key`.
struct Value {
  std::uint8_t root = 0, type = 0;
  std::string key, data, name;
};
std::optional<Value> ValueOf(const format::Instruction& in) {
  namespace R = format::layout::edit_registry;
  if (in.opcode != static_cast<std::uint8_t>(format::Op::EditRegistry) || in.fixed.size() != 3 || in.plain.size() != 3)
    return std::nullopt;
  return Value{static_cast<std::uint8_t>(R::kRoot.get(in.fixed.data())), static_cast<std::uint8_t>(R::kValueType.get(in.fixed.data())),
               in.plain[0], in.plain[1], in.plain[2]};
}

}  // namespace

std::string DestinationShortForm(const format::Instruction& in, const CodePage& cp) {
  namespace L = format::layout::call_function;
  if (in.opcode != static_cast<std::uint8_t>(format::Op::CallFunction) || in.fixed.size() <= L::kFlags.offset ||
      in.plain.size() != 2 || !in.plain[0].empty() || in.plain[1] != "f17" || in.language.empty())
    return {};
  for (std::size_t i = 1; i < in.fixed.size(); ++i)
    if (in.fixed[i] != (i == L::kFlags.offset ? L::kBuiltIn : 0)) return {};
  for (const auto& l : in.language)
    if (l.size() != 1 || l[0] != in.language[0][0]) return {};
  const auto fields = format::SplitFields(in.language[0][0]);
  if (fields.size() != 4 || fields[0] != "0" || fields[2] != D::kDestinationEnvironment || !PlainName(fields[1]) ||
      fields[3].size() > kMaxVariableValue)
    return {};
  return "destination " + std::string(fields[1]) + " " + QuoteString(fields[3], &cp);
}

bool StartsUninstall(const format::Instruction& in) {
  if (in.opcode != static_cast<std::uint8_t>(format::Op::InstallFile) || in.plain.empty()) return false;
  const std::string suffix = "\\" + std::string(D::kUninstallerName);
  const std::string& dest = in.plain[0];
  return dest.size() > suffix.size() && dest.compare(dest.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::size_t UninstallShortForm(std::span<const format::Instruction> group, std::string_view headerLog, bool noLog,
                               const std::set<std::string>& setLater, const CodePage& cp, std::string* text) {
  namespace F = format::layout::install_file;
  namespace R = format::layout::edit_registry;
  if (group.empty() || !StartsUninstall(group[0]) || noLog) return 0;
  const format::Instruction& file = group[0];
  const format::InstructionDecl& fileDecl = *format::FindInstruction(file.opcode);
  if (file.fixed.size() != F::kFixedBytes || F::kFileFlags.get(file.fixed.data()) != 0 ||
      F::kSourceFlags.get(file.fixed.data()) != 0 || file.plain.size() != 2 || !file.plain[1].empty())
    return 0;
  for (const auto& l : file.language)
    if (l.size() != 1 || !l[0].empty()) return 0;
  const std::string uninstaller = file.plain[0];
  const std::string dir = uninstaller.substr(0, uninstaller.size() - D::kUninstallerName.size() - 1);
  if (dir.empty() || dir.back() == '\\' || dir.size() + 1 + D::kLogName.size() > kMaxVariableValue ||
      headerLog != dir + "\\" + std::string(D::kLogName))
    return 0;
  for (const std::string& v : VariablesReadIn(dir))
    if (setLater.count(v)) return 0;

  std::vector<Value> values;
  for (std::size_t i = 1; i < group.size(); ++i) {
    auto v = ValueOf(group[i]);
    if (!v) break;
    values.push_back(std::move(*v));
  }
  if (values.empty()) return 0;
  const std::uint8_t root = values[0].root;
  if (root != R::kRootLocalMachine && root != R::kRootCurrentUser) return 0;
  const std::string prefix(D::kUninstallKeyPrefix);
  if (values[0].key.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string key = values[0].key.substr(prefix.size());
  if (!EntryKeyName(key)) return 0;
  const std::string command = "\"" + uninstaller + "\" ";

  std::size_t at = 0;
  const auto take = [&](std::string_view name, std::uint8_t type) -> const std::string* {
    if (at >= values.size()) return nullptr;
    const Value& v = values[at];
    if (v.root != root || v.key != values[0].key || v.type != type || v.name != name || v.data.size() > kMaxVariableValue)
      return nullptr;
    ++at;
    return &v.data;
  };
  const std::string* name = take(D::kDisplayName, R::kTypeString);
  if (!name || name->empty()) return 0;
  const std::string* version = take(D::kDisplayVersion, R::kTypeString);
  const std::string* publisher = take(D::kPublisher, R::kTypeString);
  const std::string* location = take(D::kInstallLocation, R::kTypeString);
  if (!location || *location != dir) return 0;
  const std::string* plain = take(D::kUninstallString, R::kTypeString);
  if (!plain || *plain != command + std::string(D::kKeySwitch) + key) return 0;
  const std::string* quiet = take(D::kQuietUninstallString, R::kTypeString);
  if (!quiet || *quiet != command + std::string(D::kSilentSwitch) + " " + std::string(D::kKeySwitch) + key) return 0;
  const std::string* size = take(D::kEstimatedSize, R::kTypeNumber);
  if (!size || !CanonicalDecimal(*size)) return 0;
  const std::string* noModify = take(D::kNoModify, R::kTypeNumber);
  const std::string* noRepair = noModify && *noModify == "1" ? take(D::kNoRepair, R::kTypeNumber) : nullptr;
  if (!noRepair || *noRepair != "1") return 0;
  const std::string* icon = take(D::kDisplayIcon, R::kTypeString);
  if (icon && icon->empty()) {
    icon = nullptr;
    --at;
  }

  const auto quote = [&cp](std::string_view s) { return QuoteString(s, &cp); };
  std::string s = "uninstall key=" + quote(key) + " name=" + quote(*name);
  if (version) s += " version=" + quote(*version);
  if (publisher) s += " publisher=" + quote(*publisher);
  s += " dir=" + quote(dir);
  if (icon) s += " icon=" + quote(*icon);
  if (root == R::kRootCurrentUser) s += " scope=user";
  s += " size-kb=" + *size;
  // The uninstaller's item, as it lies in the archive: every field, so that the statement names
  // no payload when compiled back.
  for (const auto& f : fileDecl.fields) {
    const std::string_view n = f.name;
    if (n == "fileFlags" || n == "sourceFlags") continue;
    const std::uint32_t v = format::LoadLE(file.fixed.data() + f.field.offset, f.field.width);
    const bool versionField = n.substr(0, 7) == "version";
    if (versionField && v == 0) continue;
    s += " " + std::string(n) + "=" + std::to_string(v);
  }
  *text = s;
  return 1 + at;
}

}  // namespace vask::tools
