#include "core/messages.h"

#include "core/engine.h"

namespace vask::engine {

namespace fmt = vask::format;

bool MessagesLoaded() { return g_engine.script.messageTable != nullptr; }

const char* Message(fmt::MessageId id) {
  const int n = fmt::MessageNumber(id);
  char** table = g_engine.script.messageTable;
  return table && n >= 0 && n < fmt::kMessageCount && table[n] ? table[n] : "";
}

}  // namespace vask::engine
