// The disassembler: a ScriptImage (and what the archive header adds) back to the script language.
// The output compiles back to the same ScriptImage bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "code_page.h"
#include "vask/format/manifest.h"
#include "vask/format/script_header.h"

namespace vask::tools {

struct DumpContext {
  std::string source;                          // named in the opening comment
  std::optional<std::uint32_t> options;        // the host's option bits, when dumping an installer
  std::optional<format::ExecutionLevel> executionLevel;  // the host program's manifest, likewise
  std::uint32_t supportItemSizes[8] = {};      // stored sizes of support items 3 to 10 (installer)
  std::uint32_t exitHandlerOffset = 0;
  std::uint32_t abortHandlerOffset = 0;
  // The installation's code page (the image does not record it): texts are printed in UTF-8 as
  // far as it gives them, and a code page other than 1252 is written as a `codepage` line.
  int codePage = kDefaultCodePage;
};

// Writes the script text to `out` as it is made (the text of a large image is large); throws
// std::runtime_error for an image that cannot be read, after writing the text up to that point.
void Disassemble(std::span<const std::uint8_t> image, const DumpContext& context, std::ostream& out);
// The same into a string (the text written so far is in `partial`, when non-null, on a throw).
std::string Disassemble(std::span<const std::uint8_t> image, const DumpContext& context,
                        std::string* partial = nullptr);

// The names a dump gives the languages in [..] suffixes.
std::vector<std::string> DumpLanguageIds(const format::ScriptHeader& h);

// Blocks nested deeper than this are indented as this deep.
inline constexpr int kMaxIndentDepth = 20;

// Reads an installer file's ScriptImage and the archive header's settings, and nothing of the
// payload (the headers and the script item only, each bounded by what leads to it). Throws
// std::runtime_error with a readable message.
struct InstallerScript {
  std::vector<std::uint8_t> image;
  DumpContext context;
};
InstallerScript ReadInstallerScript(const std::string& path);
// The same from the installer file's bytes; `source` names it in messages and the dump.
InstallerScript ReadInstallerScript(std::span<const std::uint8_t> file, const std::string& source);

}  // namespace vask::tools
