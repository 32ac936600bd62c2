// What the VaskInst DDE service does with an execute, decided without the OS. Portable.
#pragma once

#include <string_view>

namespace vask::engine {

enum class DdeExecuteAction {
  Cancel,  // topic CANCEL (any case): the installation is cancelled
  Set,     // the command text becomes the value of the variable the topic names
  Refuse,  // answered as not processed, nothing changes
};

// An execute on `topic`: CANCEL in any case cancels. A topic that can name no variable (empty,
// more than 14 characters) is refused, and so is RESTART in any case: it chooses the command the
// host runs after the installation, which no other program may decide.
DdeExecuteAction DecideDdeExecute(std::string_view topic);

}  // namespace vask::engine
