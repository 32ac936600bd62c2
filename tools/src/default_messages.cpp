/*
 * Copies the English text pointers from the message catalogue into an array with the same indices.
 */
#include "default_messages.h"

#include <utility>

namespace vask::tools {
namespace {

template <std::size_t... I>
constexpr std::array<const char*, format::kMessageCount> EnglishTexts(std::index_sequence<I...>) {
  return {{format::kMessageCatalogue[I].english...}};
}

}  // namespace

// The sequence runs from 0 to kMessageCount - 1, one index per slot; a shorter one would leave
// null pointers at the end.
const std::array<const char*, format::kMessageCount> kDefaultMessages =
    EnglishTexts(std::make_index_sequence<format::kMessageCount>{});

const char* const kDefaultLanguageDialogTitle = "Language";
const char* const kDefaultLanguageDialogPrompt = "Choose the language of the installation:";

}  // namespace vask::tools
