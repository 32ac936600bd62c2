// Helpers for the tools' tests: compile script text in memory, disassemble, compile again.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "disassembler.h"
#include "program.h"
#include "vask/format/instruction.h"
#include "vask/format/script_header.h"

namespace vask::tools::test {

// The tools' tests compile the whole language, the instructions and built-ins that this build's
// engine does not carry included (as --allow-unsupported does); the refusal has tests of its own.
inline ParseSettings WholeLanguage() {
  ParseSettings s;
  s.allowUnsupported = true;
  return s;
}

inline std::vector<std::uint8_t> CompileText(const std::string& text, const std::string& name = "t.vsk") {
  Program p = ParseProgramText(name, text, WholeLanguage());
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

// The instruction after the header of a compiled image.
inline format::Instruction FirstInstruction(const std::vector<std::uint8_t>& image) {
  format::ScriptHeader h;
  format::HeaderLayout layout;
  EXPECT_TRUE(format::ParseScriptHeader(image.data(), image.size(), h, &layout));
  format::ByteReader r(image.data(), image.size(), layout.length);
  format::Instruction in;
  EXPECT_TRUE(format::DecodeInstruction(r, h.languageCount, in));
  return in;
}

// Compiles `source`, checks that the dump holds `printed` (a short form, say) and that the dump
// compiles back to the same image.
inline void ExpectDumpedAs(const std::string& source, const std::string& printed) {
  std::vector<std::uint8_t> image;
  ASSERT_NO_THROW(image = CompileText(source)) << source;
  const std::string dump = Dump(image);
  EXPECT_NE(dump.find(printed), std::string::npos) << source << "\n" << dump;
  std::vector<std::uint8_t> again;
  ASSERT_NO_THROW(again = CompileText(dump)) << dump;
  EXPECT_EQ(again, image) << source;
}

}  // namespace vask::tools::test
