#include "variables/dde_rules.h"

#include "core/variable_table.h"

namespace vask::engine {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

DdeExecuteAction DecideDdeExecute(std::string_view topic) {
  if (EqualsIgnoringCase(topic, "CANCEL")) return DdeExecuteAction::Cancel;
  if (topic.empty() || topic.size() > static_cast<std::size_t>(kMaxVariableName)) return DdeExecuteAction::Refuse;
  if (EqualsIgnoringCase(topic, "RESTART")) return DdeExecuteAction::Refuse;
  return DdeExecuteAction::Set;
}

}  // namespace vask::engine
