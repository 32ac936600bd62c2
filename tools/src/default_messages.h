// The English texts of the engine's 45 messages that a script gets unless it overrides them: the
// format library's message catalogue, as the compiler indexes it.
#pragma once

#include <array>

#include "vask/format/messages.h"

namespace vask::tools {

extern const std::array<const char*, format::kMessageCount> kDefaultMessages;
// Title of the language dialog and its prompt, used when a script has several languages.
extern const char* const kDefaultLanguageDialogTitle;
extern const char* const kDefaultLanguageDialogPrompt;

}  // namespace vask::tools
