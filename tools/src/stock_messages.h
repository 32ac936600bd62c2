// The engine's 45 messages in the languages installers ship most, chosen by a language's code
// (the three-letter code the language dialog compares with the system's setting).
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vask/format/script_header.h"

namespace vask::tools {

struct StockMessages {
  const char* language;                         // English name, for messages
  std::span<const char* const> codes;           // language codes that select it
  int codePage;                                 // the Windows code page its texts are written for
  std::array<const char*, format::kMessageCount> texts;  // UTF-8; "" where English has none
};

// The stock messages selected by a language code (case ignored), or null.
const StockMessages* FindStockMessages(std::string_view code);
std::span<const StockMessages> AllStockMessages();

// The three-letter language codes Windows reports for its languages (upper case), which a
// language's code= is compared with.
const std::vector<std::string>& KnownLanguageCodes();

}  // namespace vask::tools
