// Fuzzes the disassembler's reading path: an installer file's bytes (trailer, archive header,
// script item) or a bare ScriptImage, dumped to text. Every input gives either text or a clean
// error; text compiles back to the same image (and the same handlers and options).
//
// Input: one mode byte (bit 0: the rest is an installer file, else a bare ScriptImage), then the bytes.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "diagnostics.h"
#include "disassembler.h"
#include "program.h"

namespace {

using namespace vask::tools;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool installer = data[0] & 1;
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  InstallerScript s;
  std::string text;
  try {
    if (installer) {
      s = ReadInstallerScript(bytes, "fuzz");
    } else {
      s.image = bytes;
      s.context.source = "fuzz";
    }
    std::string partial;
    text = Disassemble(s.image, s.context, &partial);
  } catch (const CompileError&) {
    __builtin_trap();  // the reader has no business with the compiler's errors
  } catch (const std::runtime_error& e) {
    Check(e.what()[0] != 0);
    return 0;
  }

  // A language count below one has no directive of its own: the dump says so and carries one.
  if (text.find("# warning: the image declares") != std::string::npos) return 0;

  Program p;
  EncodedImage again;
  ParseSettings settings;
  settings.allowUnsupported = true;  // any image: also the instructions this engine does not carry
  try {
    p = ParseProgramText("dump.vsk", text, settings);
    again = EncodeProgram(p, {});
  } catch (const CompileError& e) {
    // Only a string longer than its buffer (a NUL overwritten in the image) may refuse to compile.
    Check(std::string(e.what()).find("characters long") != std::string::npos);
    return 0;
  }
  Check(again.bytes == s.image);
  if (s.context.options) Check(p.options == *s.context.options);
  for (auto [name, offset, compiled] : {std::tuple{"exit", s.context.exitHandlerOffset, again.exitHandlerOffset},
                                        std::tuple{"abort", s.context.abortHandlerOffset, again.abortHandlerOffset}}) {
    const bool warned = text.find(std::string("# warning: the ") + name + " handler") != std::string::npos;
    if (!warned) Check(compiled == offset);
  }
  return 0;
}
