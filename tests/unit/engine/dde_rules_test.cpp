/*
 * Checks that a DDE execute is decided by its topic alone: to cancel, to set a variable, or to
 * refuse.
 */
#include "variables/dde_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace vask::engine {
namespace {

TEST(DdeRules, ExecuteByTopic) {
  // Both reserved words match in any case but only as the whole topic, so "CANCELX" is an ordinary
  // name. Fourteen characters are accepted and fifteen refused.
  struct Case {
    std::string topic;
    DdeExecuteAction action;
  } cases[] = {
      {"CANCEL", DdeExecuteAction::Cancel},
      {"cancel", DdeExecuteAction::Cancel},
      {"CaNcEl", DdeExecuteAction::Cancel},
      {"APPDIR", DdeExecuteAction::Set},
      {"WIN", DdeExecuteAction::Set},
      {std::string(14, 'N'), DdeExecuteAction::Set},
      {std::string(15, 'N'), DdeExecuteAction::Refuse},
      {"", DdeExecuteAction::Refuse},
      {"RESTART", DdeExecuteAction::Refuse},
      {"restart", DdeExecuteAction::Refuse},
      {"RESTARTX", DdeExecuteAction::Set},
      {"CANCELX", DdeExecuteAction::Set},
  };
  for (const Case& c : cases) EXPECT_EQ(DecideDdeExecute(c.topic), c.action) << c.topic;
}

}  // namespace
}  // namespace vask::engine
