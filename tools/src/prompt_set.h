// The built-in disk-prompt set: the page the engine shows when a volume of the installation is not
// in its source directory. Written in the dialog language (prompt_set.cpp) and compiled for the
// languages of each script, so that every installer carries it as its prompt item unless the
// script names its own (`prompt-dialog`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code_page.h"

namespace vask::tools {

struct PromptLanguage {
  std::string code;  // the language's code, which may select a stock translation
};

// The set in the dialog language for `languages` (the first is the default of every text): the
// buttons and the title in the stock translation of a language where it exists and the code
// page holds it, English otherwise.
std::string BuiltInPromptSource(const std::vector<PromptLanguage>& languages, const CodePage& codePage);

// The compiled set, dialog 0 the prompt: the disk number from DISK_NUMBER, an edit bound to INST,
// OK and Cancel (a cancel button). The edit names neither a destination nor a directory to ask
// about: the source directory is neither made nor questioned.
std::vector<std::uint8_t> BuiltInPromptSet(const std::vector<PromptLanguage>& languages, int codePage);

}  // namespace vask::tools
