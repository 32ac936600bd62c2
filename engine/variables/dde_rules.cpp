#include "variables/dde_rules.h"

#include "core/ascii_text.h"
#include "core/variable_table.h"

namespace vask::engine {
namespace {

}  // namespace

DdeExecuteAction DecideDdeExecute(std::string_view topic) {
  if (EqualNoCase(topic, "CANCEL")) return DdeExecuteAction::Cancel;
  if (topic.empty() || topic.size() > static_cast<std::size_t>(kMaxVariableName)) return DdeExecuteAction::Refuse;
  if (EqualNoCase(topic, "RESTART")) return DdeExecuteAction::Refuse;
  return DdeExecuteAction::Set;
}

}  // namespace vask::engine
