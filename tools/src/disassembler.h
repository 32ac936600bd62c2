// The disassembler: a ScriptImage (and what the archive header adds) back to the script language.
// The output compiles back to the same ScriptImage bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "code_page.h"

namespace vask::tools {

struct DumpContext {
  std::string source;                          // named in the opening comment
  std::optional<std::uint32_t> options;        // the host's option bits, when dumping an installer
  std::uint32_t exitHandlerOffset = 0;
  std::uint32_t abortHandlerOffset = 0;
  // The installation's code page (the image does not record it): texts are printed in UTF-8 as
  // far as it gives them, and a code page other than 1252 is written as a `codepage` line.
  int codePage = kDefaultCodePage;
};

// Returns the script text; throws std::runtime_error for an image that cannot be read (the text
// printed so far is in the message's companion `partial` when non-null).
std::string Disassemble(std::span<const std::uint8_t> image, const DumpContext& context,
                        std::string* partial = nullptr);

// Reads an installer file: the ScriptImage and the archive header's settings. Throws
// std::runtime_error with a readable message.
struct InstallerScript {
  std::vector<std::uint8_t> image;
  DumpContext context;
};
InstallerScript ReadInstallerScript(const std::string& path);
// The same from the installer file's bytes; `source` names it in messages and the dump.
InstallerScript ReadInstallerScript(std::span<const std::uint8_t> file, const std::string& source);

}  // namespace vask::tools
