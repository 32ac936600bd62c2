// Helpers for the tools' tests: compile script text in memory, disassemble, compile again.
#pragma once

#include <string>
#include <vector>

#include "disassembler.h"
#include "program.h"

namespace vask::tools::test {

inline std::vector<std::uint8_t> CompileText(const std::string& text, const std::string& name = "t.vsk") {
  Program p = ParseProgramText(name, text, {});
  return EncodeProgram(p, {}).bytes;
}

// "file:line:column: message" of the error the text gives, or "" when it compiles.
inline std::string CompileErrorOf(const std::string& text, const std::string& name = "t.vsk") {
  try {
    CompileText(text, name);
  } catch (const CompileError& e) {
    return e.formatted();
  }
  return "";
}

inline std::string Dump(const std::vector<std::uint8_t>& image) {
  DumpContext c;
  c.source = "test";
  return Disassemble(image, c);
}

}  // namespace vask::tools::test
