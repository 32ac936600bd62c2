// The errors of the usual mistakes: each names the place and says what is wrong.
#include <gtest/gtest.h>

#include "test_util.h"
#include "vask/format/builtin_table.h"
#include "vask/format/instruction_table.h"

namespace vask::tools {
namespace {

// Each text holds one mistake and the whole message is compared, so rewording a message or
// shifting its column means changing its row here.
TEST(CompileErrors, UsualMistakes) {
  // One character over the limit of 255, so the rows that use it fail by the smallest possible
  // margin.
  const std::string longText(256, 'x');
  const std::string ops = "== != contains !contains ==i !=i > >= < <= contains-any contains-other length-is";
  // The list as the messages print it: runs of three or more names are joined with a dash, while
  // the pair f33, f34 is written out. f4 falls into a gap of this list and f35 lies past its end.
  const std::string builtIns = "f0-f3, f8-f13, f15-f17, f19-f23, f25, f27-f31, f33, f34";
  // Where a text breaks two limits, the row also fixes which one is reported: a value of 1100
  // characters exceeds both the 255 for a value and the 1023 for the parameter string, and the
  // latter is named, with 1104 because the other fields take 4 characters. The row for the missing
  // include also holds the system's own wording for a file that does not exist.
  struct Case { std::string text; std::string error; } cases[] = {
      {"frobnicate path=\"x\"", "t.vsk:1:1: unknown instruction 'frobnicate'"},
      {"if X == \"1\"\n  exit\n", "t.vsk:1:1: block is not closed (missing 'end')"},
      {"while X != \"\"\nexit\n", "t.vsk:1:1: block is not closed (missing 'end')"},
      {"end", "t.vsk:1:1: 'end' without an open block"},
      {"else", "t.vsk:1:1: 'else' without an open block"},
      {"if X == \"\"\nelse\nelse\nend", "t.vsk:3:1: second 'else' in one block"},
      {"log mode=12x", "t.vsk:1:10: bad number '12x'"},
      {"log mode=256", "t.vsk:1:5: value 256 does not fit the 1-byte field 'mode'"},
      {"install \"no-such-file.bin\" to \"%MAINDIR%\\\\a\"", "t.vsk:1:9: payload file 'no-such-file.bin' not found"},
      {"install-dir \"no-such-dir\" to \"%MAINDIR%\"", "t.vsk:1:13: payload directory 'no-such-dir' not found"},
      {"mkdir path=\"" + longText + "\"", "t.vsk:1:12: string 'path' is 256 characters long; at most 255 fit"},
      {"title \"" + longText + "\"", "t.vsk:1:7: the title is 256 characters long; at most 255 fit"},
      {"set X = \"" + std::string(1100, 'v') + "\"", "t.vsk:1:9: the parameter string is 1104 characters long; at most 1023 fit"},
      {"mkdir paht=\"x\"", "t.vsk:1:7: 'mkdir' has no field or string 'paht' (did you mean 'path'?)"},
      {"execute wiat", "t.vsk:1:9: 'execute' has no flag 'wiat' (did you mean 'wait'?)"},
      {"execute flags=wiat", "t.vsk:1:15: 'wiat' is not a flag of 'flags' (did you mean 'wait'?)"},
      {"message title[fr]=\"x\"", "t.vsk:1:15: unknown language 'fr'"},
      {"mkdir path[en]=\"x\"", "t.vsk:1:12: 'path' is not a per-language string"},
      {"mkdir path=\"a\\0b\"", "t.vsk:1:14: unknown escape \\0 (write \\\\ for a backslash, or use a 'raw string')"},
      {"mkdir path=\"a\\x00b\"", "t.vsk:1:12: string 'path' contains a NUL byte"},
      {"exit\nlanguage de \"Deutsch\"", "t.vsk:2:1: languages must be declared before the first instruction and before they are used"},
      {"message-text 45 \"x\"", "t.vsk:1:14: a message number 45 is out of range (0 to 44)"},
      {"handler retry", "t.vsk:1:9: unknown handler 'retry' (exit or abort)"},
      {"handler exit\nhandler exit", "t.vsk:2:9: the exit handler is already set"},
      {"include \"missing.vsh\"", "t.vsk:1:9: cannot open include file 'missing.vsh': No such file or directory"},
      {"if X == 3", "t.vsk:1:9: expected the operand (a string), found a number '3'"},
      {"mkdir path=\"x\" extra", "t.vsk:1:16: 'mkdir' has no flag 'extra'"},
      {"fixed", "t.vsk:1:1: unknown instruction 'fixed'"},
      {"exit fixed[1]=3", "t.vsk:1:12: fixed byte 1 is outside the instruction's fixed part"},
      {"options no-such-option", "t.vsk:1:9: unknown option 'no-such-option'"},
      {"\"text\"", "t.vsk:1:1: a statement starts with a name, found a string"},
      // Conditions written the way other languages write them.
      {"if X = \"1\"\nend", "t.vsk:1:6: '=' is not a condition operator: write == to compare"},
      {"if X eq \"1\"\nend", "t.vsk:1:6: unknown condition operator 'eq' (" + ops + ")"},
      {"while X\nend", "t.vsk:1:9: expected a condition operator after 'X' (" + ops + ")"},
      {"while\nend", "t.vsk:1:7: expected a condition: while VARIABLE OPERATOR \"value\""},
      // Variables: the engine keeps names of at most 14 and values of at most 255 characters.
      {"set ABCDEFGHIJKLMNO = \"1\"", "t.vsk:1:5: variable name 'ABCDEFGHIJKLMNO' is 15 characters long; at most 14 fit"},
      {"if %ABCDEFGHIJKLMNO% == \"\"\nend", "t.vsk:1:4: variable name 'ABCDEFGHIJKLMNO' is 15 characters long; at most 14 fit"},
      {"set X = \"" + longText + "\"", "t.vsk:1:9: the value is 256 characters long; at most 255 fit"},
      // Built-in functions exist only under their exported names.
      {"call f4 \"x\"", "t.vsk:1:6: no built-in function 'f4' (built-ins: " + builtIns + ")"},
      {"if call f35\nend", "t.vsk:1:9: no built-in function 'f35' (built-ins: " + builtIns + ")"},
      {"call F16 \"0\"", "t.vsk:1:6: expected a library path in quotes or a built-in function (" + builtIns +
                              ") after 'call', found 'F16': call \"lib.dll\" Function \"field\" ... or call f16 \"field\" ..."},
      // A Windows path whose last backslash escapes the closing quote.
      {"mkdir path=\"C:\\\\App\\\"", "t.vsk:1:12: unterminated string: the \\\" at column 20 is a quote inside the string "
                                      "(end a path with \\\\ before the closing quote)"},
      {"dialog-position 16", "t.vsk:1:17: the position code 16 is out of range (0 to 15)"},
  };
  for (const auto& c : cases) EXPECT_EQ(test::CompileErrorOf(c.text), c.error) << c.text;
}

// What this build's engine would stop at as not supported is an error at its place, unless the
// settings allow it (--allow-unsupported); extension functions that share a built-in's name are not
// built-ins.
TEST(CompileErrors, RefusesWhatTheEngineDoesNotCarryUnlessAllowed) {
  // The common end of the refusal, appended to each expected message for a built-in that is not
  // carried.
  const std::string stops = ": the installation would stop there (--allow-unsupported compiles it anyway)";
  // Calls that must pass even with default settings: a carried built-in, a function of an
  // extension library that happens to be called f10, and a name taken from a variable, which has
  // no fixed name to look up in the table.
  const struct { std::string text; std::string error; } cases[] = {
      {"call f16 \"0\" \"X\" \"1\"", ""},
      {"call \"ext.dll\" f10 \"4\"", ""},
      {"call flags=built-in function=\"%NAME%\"", ""},
  };
  ParseSettings allow;
  allow.allowUnsupported = true;
  for (const auto& c : cases) {
    std::string error;
    try {
      // Parsed directly instead of through CompileErrorOf, because the settings are what this test
      // varies; the error text stays empty when nothing is thrown.
      ParseProgramText("t.vsk", c.text, {});
    } catch (const CompileError& e) {
      error = e.formatted();
    }
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_NO_THROW(ParseProgramText("t.vsk", c.text, allow)) << c.text;
  }
  // Every built-in the table marks not carried is refused by name, and only those.
  for (const format::BuiltInDecl& b : format::kBuiltInTable) {
    // The generic form with just the flag and the name, so no built-in needs parameters of its own
    // here.
    const std::string text = "call flags=built-in function=\"" + std::string(b.name) + "\"";
    std::string error;
    try {
      ParseProgramText("t.vsk", text, {});
    } catch (const CompileError& e) {
      error = e.formatted();
    }
    // Checks both directions from the table: a carried built-in must give no error at all, and one
    // that is not carried exactly this message. Changing a `carried` mark therefore needs no edit
    // in this test.
    EXPECT_EQ(error, b.carried ? "" : "t.vsk:1:1: the engine of this build does not carry the built-in function " +
                                          std::string(b.name) + stops)
        << b.name;
    EXPECT_NO_THROW(ParseProgramText("t.vsk", text, allow)) << b.name;
  }
  // Every instruction the table marks not carried, in its bare generic form.
  for (const format::InstructionDecl& d : format::AllInstructions()) {
    // The option comes first because a bare block instruction such as `end` would otherwise be
    // refused for the missing block before its support could be judged.
    const std::string text = "allow-open-blocks\n" + std::string(d.name);
    std::string error;
    try {
      ParseProgramText("t.vsk", text, {});
    } catch (const CompileError& e) {
      error = e.formatted();
    }
    // A bare instruction may fail for other reasons, such as a field it lacks, so only the phrase
    // about support is looked for. It must be there exactly when the table marks the instruction
    // as not carried.
    EXPECT_EQ(error.find("does not carry") != std::string::npos, !d.carried) << d.name << ": " << error;
  }
}

TEST(CompileErrors, AllowOpenBlocksAcceptsUnbalancedStreams) {
  // An `end` without a block, and an `if` and its `else` left open: without the option these are
  // errors, as UsualMistakes shows.
  EXPECT_EQ(test::CompileErrorOf("allow-open-blocks\nend\nif X == \"\"\nelse"), "");
}

}  // namespace
}  // namespace vask::tools
