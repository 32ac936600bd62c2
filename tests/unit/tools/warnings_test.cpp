// The compiler's warnings: each arises where the mistake is, says what is wrong, and stays away
// from the correct forms next to it.
#include <gtest/gtest.h>

#include "program.h"

namespace vask::tools {
namespace {

// The warnings of a script, one "line:column: warning N: text" per line ("" when none). Built-ins
// that the engine does not carry yet are compiled too, as --allow-unsupported does.
std::string WarningsOf(const std::string& text, ParseSettings settings = {}) {
  settings.allowUnsupported = true;
  Program p = ParseProgramText("t.vsk", text, settings);
  std::string out;
  for (const auto& w : p.warnings.list()) out += w.formatted() + "\n";
  return out;
}

TEST(Warnings, EachMistakeAndItsCorrectForm) {
  const std::string two = "language en \"English\" code=\"ENU\"\nlanguage de \"Deutsch\" code=\"DEU\"\n";
  struct Case { std::string text; std::string warnings; } cases[] = {
      // 1: a per-language text left empty
      {two + "message title=\"t\" text[en]=\"Go on?\"",
       "t.vsk:3:1: warning 1: 'text' is empty for de but given for en\n"},
      {two + "message title=\"t\" text[en]=\"Go on?\" text[de]=\"Weiter?\"", ""},
      {two + "title[de] \"\"", "t.vsk:3:1: warning 1: the title for language 'de' is empty\n"},
      // 2: a per-language text replaced by a later general one; the other order is the right one
      {two + "message-text[de] 17 \"Fehler\"\nmessage-text 17 \"Error\"",
       "t.vsk:4:1: warning 2: message 17 for all languages replaces the one for 'de' given at t.vsk:3:1 "
       "(give the text for all languages first)\n"},
      {two + "message-text 17 \"Error\"\nmessage-text[de] 17 \"Fehler\"", ""},
      // 6: destinations Windows refuses; a drive letter's colon and %VARIABLES% are fine
      {"install destination=\"%MAINDIR%\\\\a<b.txt\"",
       "t.vsk:1:1: warning 6: destination '%MAINDIR%\\a<b.txt' has '<', which Windows does not allow in a file name\n"},
      {"install destination=\"C:\\\\App\\\\aux.log\"",
       "t.vsk:1:1: warning 6: destination 'C:\\App\\aux.log' uses the reserved device name AUX, which Windows does "
       "not allow as a file name\n"},
      {"install destination=\"C:\\\\App\\\\auxiliary.log\"", ""},
      // 7: an escape where a path separator was meant; line breaks in messages are fine
      {"mkdir path=\"C:\\temp\"",
       "t.vsk:1:15: warning 7: \\t in this string is a control character, not a backslash and 't': write \\\\ for a "
       "path separator, or use a 'raw string'\n"},
      {"mkdir path=\"%MAINDIR%\\new\"",
       "t.vsk:1:22: warning 7: \\n in this string is a control character, not a backslash and 'n': write \\\\ for a "
       "path separator, or use a 'raw string'\n"},
      {"message title=\"t\" text=\"First line.\\nSecond line.\\r\\n\"", ""},
      // 8: percent signs the engine misreads; %% and %NAME% are fine
      {"message title=\"t\" text=\"100% done\"",
       "t.vsk:1:1: warning 8: the % in 'text' has no closing %: the engine drops it and the rest of the text "
       "(write %% for a percent sign)\n"},
      {"set X = \"5% or 10%\"",
       "t.vsk:1:1: warning 8: '% or 10%' in 'parameters' is read as a variable reference and removed (write %% for "
       "a percent sign)\n"},
      {"message title=\"t\" text=\"100%% done in %MAINDIR%\"", ""},
      // 9: an argument given twice
      {"mkdir path=\"a\" path=\"b\"", "t.vsk:1:16: warning 9: 'path' is given twice; the last one counts\n"},
      // 10, 11: language codes
      {"language en \"English\" code=\"EN\"\nexit",
       "t.vsk:1:28: warning 10: 'EN' is not a language code of the system, so language 'en' is never chosen by "
       "itself (did you mean 'ENU'?)\n"},
      {"language a \"A\" code=\"DEU\"\nlanguage b \"B\" code=\"deu\"\nexit",
       "t.vsk:2:21: warning 11: languages 'a' and 'b' have the same code 'deu'; the later one is chosen\n"},
      // 14: built-ins with the wrong number of parameters
      {"call f16 \"0\" \"X\"",
       "t.vsk:1:1: warning 14: f16 takes 3 parameters (flags, variable, value); this call gives 2\n"},
      {"call f12 \"32\" \"Windows NT\" \"Setup\" \"extra\"",
       "t.vsk:1:1: warning 14: f12 takes 1 to 3 parameters (test number, message text, message caption); this call "
       "gives 4\n"},
      {"call f28\ncall f12 \"32\"\ncall f9 \"4\" \"V\" 'Software\\X' \"\" \"Path\"", ""},
      // 15: a script define of a name given with -D; ?= is the default form
      {"define APP \"script\"", "t.vsk:1:8: warning 15: 'APP' is given with -D: the command line's value is used "
                                "(write 'define APP ?= ...' for a default)\n"},
      {"define APP ?= \"script\"", ""},
      // 16: a stock translation the code page cannot write
      {"codepage 1252\nlanguage ru \"Russian\" code=\"RUS\"\nexit",
       "t.vsk:2:1: warning 16: the stock Russian messages for language 'ru' need code page 1251 (code page 1252 has "
       "no U+041D): the English messages are used\n"},
      {"codepage 1251\nlanguage ru \"Russian\" code=\"RUS\"\nexit", ""},
  };
  for (const auto& c : cases) {
    ParseSettings s;
    Token app;
    app.kind = TokenKind::String;
    app.text = "cmd";
    s.defines["APP"] = app;
    s.silencedWarnings = {18};  // the cases read variables they never set; warning 18 has its own test
    EXPECT_EQ(WarningsOf(c.text, s), c.warnings) << c.text;
  }
}

TEST(Warnings, TwoFilesOnOneDestinationUnlessTheyAreAlternatives) {
  // Only files from the archive take part: a real payload file.
  const std::string file = __FILE__;
  const std::string inst = "install \"" + file + "\" to \"%MAINDIR%\\\\a.txt\"\n";
  const std::string instUpper = "install \"" + file + "\" to \"%MAINDIR%\\\\A.txt\"\n";
  struct Real { std::string text; std::string warning; } real[] = {
      {inst + inst, "warning 4: '%MAINDIR%\\a.txt' is installed again (also at t.vsk:1:1)"},
      {inst + instUpper, "warning 5: '%MAINDIR%\\A.txt' and '%MAINDIR%\\a.txt' (at t.vsk:1:1) differ only in case"},
      {"if X == \"1\"\n" + inst + "else\n" + inst + "end", ""},
      {"if X == \"1\"\n" + inst + "end\nif Y == \"1\"\n" + inst + "end", "warning 4:"},
  };
  ParseSettings quiet;
  quiet.silencedWarnings = {18};  // MAINDIR, X and Y are never set here
  for (const auto& c : real) {
    const std::string w = WarningsOf(c.text, quiet);
    if (c.warning.empty()) EXPECT_EQ(w, "") << c.text;
    else EXPECT_NE(w.find(c.warning), std::string::npos) << c.text << "\n" << w;
  }
}

TEST(Warnings, SilencedByNumber) {
  ParseSettings s;
  s.silencedWarnings = {14};
  EXPECT_EQ(WarningsOf("call f16 \"0\"", s), "");
}

}  // namespace
}  // namespace vask::tools
