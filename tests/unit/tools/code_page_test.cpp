// UTF-8 scripts and the installation's code page: what bytes a text becomes, the errors with
// their positions, and dumps that print texts readably yet compile back byte for byte.
#include "code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <fstream>

#include "lexer.h"
#include "test_util.h"
#include "vask/format/instruction.h"
#include "vask/format/script_header.h"

namespace vask::tools {
namespace {

namespace fs = std::filesystem;

// The `path` string of the script's first instruction (a mkdir) as the image holds it.
std::string FirstString(const std::vector<std::uint8_t>& image) {
  // An image whose first instruction has no strings gives "", so the tests see a wrong value and
  // fail instead of indexing into an empty list.
  const format::Instruction in = test::FirstInstruction(image);
  return in.plain.empty() ? "" : in.plain[0];
}

// The code page is a parameter of its own, not taken from the script that made the image, so a
// test can also dump bytes under a page they were not written in.
std::string DumpIn(const std::vector<std::uint8_t>& image, int codePage) {
  DumpContext c;
  c.source = "test";
  c.codePage = codePage;
  return Disassemble(image, c);
}

TEST(CodePage, TextsBecomeCodePageBytes) {
  // Some expected strings are split, as in "Fran\xE7" "ais": a C++ hex escape takes in every hex
  // digit that follows, so the a of "ais" would become part of the number. The escape row ends in
  // \xC3\xA9, which is é in UTF-8; it must stay two bytes and not turn into \xE9. The last
  // character of the 932 row encodes as 0x95 0x5C, so its second byte must not be taken for a
  // backslash.
  struct Case { std::string script; std::string bytes; } cases[] = {
      {"mkdir path=\"Français\"", "Fran\xE7" "ais"},
      {"mkdir path=\"€ 5 – “ok” Œuvre Ÿ\"", "\x80 5 \x96 \x93ok\x94 \x8Cuvre \x9F"},
      {"mkdir path=\"äöüß ÀÿÁ\"", "\xE4\xF6\xFC\xDF \xC0\xFF\xC1"},
      {"mkdir path='C:\\Programme\\Größe'", "C:\\Programme\\Gr\xF6\xDF" "e"},  // raw strings too
      {"mkdir path=\"\\xE7\\x81\\x80\\xC3\\xA9\"", "\xE7\x81\x80\xC3\xA9"},    // escapes are the bytes
      {"\xEF\xBB\xBFmkdir path=\"é\"", "\xE9"},                                // byte-order mark
      {"define D \"ñ\"\nmkdir path=\"${D}!\"", "\xF1!"},
      {"codepage 1251\nmkdir path=\"Привет, Ёж\"", "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6"},
      {"codepage 1250\nmkdir path=\"Łódź\"", "\xA3\xF3\x64\x9F"},
      {"codepage 1253\nmkdir path=\"Ωμέγα\"", "\xD9\xEC\xDD\xE3\xE1"},
      {"codepage 932\nmkdir path=\"日本語の表\"", "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\x5C"},
      {"codepage 1251\ncodepage 1251\nmkdir path=\"Я\"", "\xDF"},  // the same code page again
      {"codepage 1252\nmkdir path=\"é\"", "\xE9"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> image;
    // The message compiles the script a second time to get the error text, which happens only when
    // the assertion fails.
    ASSERT_NO_THROW(image = test::CompileText(c.script)) << c.script << ": " << test::CompileErrorOf(c.script);
    EXPECT_EQ(FirstString(image), c.bytes) << c.script;
  }
}

// Defines arrive as tokens in the settings, outside the script, and are converted only when a text
// uses them. The same value can therefore be fine under one code page and an error under another.
TEST(CodePage, CommandLineDefinesAreUtf8) {
  ParseSettings s;
  Token v;
  v.kind = TokenKind::String;
  v.text = "Société";
  s.defines["CO"] = v;
  Program p = ParseProgramText("t.vsk", "codepage 1252\nmkdir path=\"${CO}\"\n", s);
  EXPECT_EQ(FirstString(EncodeProgram(p, {}).bytes), "Soci\xE9t\xE9");
  // The second script has no codepage line, so 1252 applies.
  s.defines["CO"].text = "株式";
  try {
    ParseProgramText("t.vsk", "mkdir path=\"a ${CO}\"\n", s);
    ADD_FAILURE() << "no error";
  } catch (const CompileError& e) {
    // U+682A is the first of the define's two characters. The script itself is plain ASCII, so the
    // position is that of the reference: in mkdir path="a ${CO}" the quote is column 12 and the
    // dollar sign column 15.
    EXPECT_EQ(e.formatted(), "t.vsk:1:15: character U+682A of define 'CO' cannot be written in code page 1252");
  }
}

TEST(CodePage, ErrorsNameThePlace) {
  // Columns count characters: in exit ü followed by 0xC3 the bad byte is at column 8, though it is
  // the ninth byte of its line. A broken sequence is reported at its first byte, whether it is
  // overlong (C0 AF), a surrogate (ED A0 80) or cut short (E2 82, the start of €). The second row
  // shows that codepage may follow an instruction as long as no text outside ASCII came before it.
  struct Case { std::string text; std::string error; } cases[] = {
      {"mkdir path=\"ab日本\"", "t.vsk:1:15: character U+65E5 cannot be written in code page 1252"},
      {"exit\ncodepage 1251\ntitle \"Ок\"\nmkdir path=\"Straße\"",
       "t.vsk:4:17: character U+00DF cannot be written in code page 1251"},
      {"mkdir path=\"caf\xE9\"", "t.vsk:1:16: invalid UTF-8 (byte 0xE9): save the file as UTF-8, or write the byte as \\xE9"},
      {"# äöü\nexit ü \xC3\x28", "t.vsk:2:8: invalid UTF-8 (byte 0xC3): save the file as UTF-8, or write the byte as \\xC3"},
      {"title \"\xC0\xAF\"", "t.vsk:1:8: invalid UTF-8 (byte 0xC0): save the file as UTF-8, or write the byte as \\xC0"},
      {"title \"\xED\xA0\x80\"", "t.vsk:1:8: invalid UTF-8 (byte 0xED): save the file as UTF-8, or write the byte as \\xED"},
      {"title \"\xE2\x82\"", "t.vsk:1:8: invalid UTF-8 (byte 0xE2): save the file as UTF-8, or write the byte as \\xE2"},
      {"mkdir path=\"é€\" zz", "t.vsk:1:17: 'mkdir' has no flag 'zz'"},  // columns count characters
      {"exit é", "t.vsk:1:6: unexpected character 'é'"},
      {"title \"\\é\"", "t.vsk:1:8: unknown escape \\é (write \\\\ for a backslash, or use a 'raw string')"},
      {"title \"é\"\ncodepage 1251", "t.vsk:2:10: 'codepage' must come before the first text outside ASCII (t.vsk:1:8)"},
      {"codepage 1251\ncodepage 1250", "t.vsk:2:10: the code page is already set to 1251"},
      {"codepage 65001", "t.vsk:1:10: code page 65001 is not available (iconv knows neither CP65001 nor WINDOWS-65001)"},
      {"codepage 500", "t.vsk:1:10: code page 500 is not an ANSI code page (its bytes 0 to 127 are not ASCII)"},
      {"codepage 0", "t.vsk:1:10: code page 0 is out of range (1 to 65535)"},
  };
  for (const auto& c : cases) EXPECT_EQ(test::CompileErrorOf(c.text), c.error) << c.text;
}

// A payload file's name on the build machine need not fit the code page; what the installation
// writes must.
TEST(CodePage, PayloadNamesStayUtf8) {
  const fs::path dir = fs::temp_directory_path() / ("vask-codepage-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // An earlier run that stopped midway may have left the directory behind, so it is cleared before
  // use.
  fs::remove_all(dir);
  fs::create_directories(dir / "p");
  std::ofstream(dir / "日本.txt") << "x";
  std::ofstream(dir / "p" / "Résumé.txt") << "y";
  // The script lies beside the payload files, which it names by relative paths. The stream is a
  // temporary that closes at the end of its statement, so the script is complete on disk before
  // ParseProgram reads it.
  auto compile = [&](const std::string& text) {
    std::ofstream(dir / "s.vsk") << text;
    Program p = ParseProgram((dir / "s.vsk").string(), {});
    return p.instructions.front().insn.plain[0];
  };
  // The source name has no form in code page 1252, yet this compiles, because only the destination
  // goes into the instruction.
  EXPECT_EQ(compile("install \"日本.txt\" to \"%MAINDIR%\\\\a.txt\"\n"), "%MAINDIR%\\a.txt");
  // Here the file's own name becomes the end of the destination, so it has to be converted: each é
  // turns into 0xE9.
  EXPECT_EQ(compile("install-dir \"p\" to \"%MAINDIR%\"\n"), "%MAINDIR%\\R\xE9sum\xE9.txt");
  try {
    compile("install \"日本.txt\" to \"%MAINDIR%\\\\日本.txt\"\n");
    ADD_FAILURE() << "no error";
  } catch (const CompileError& e) {
    // Column 33 is the 日 of the destination. The same character at column 10, in the source name,
    // is accepted.
    EXPECT_EQ(e.formatted(), (dir / "s.vsk").string() + ":1:33: character U+65E5 cannot be written in code page 1252");
  }
  try {
    compile("codepage 1251\ninstall-dir \"p\" to \"%MAINDIR%\"\n");
    ADD_FAILURE() << "no error";
  } catch (const CompileError& e) {
    // The name comes from the directory and not from the script, so the message names the file
    // instead of a place in the text.
    EXPECT_EQ(std::string(e.what()), "the name of payload file 'Résumé.txt' has character U+00E9, which cannot be written in code page 1251");
  }
  fs::remove_all(dir);
}

// The built-in Windows-1252 agrees with the system's for every byte.
TEST(CodePage, Builtin1252MatchesIconv) {
  // UTF-32LE fixes the byte order that the comparison below relies on, and puts no byte-order mark
  // before the character.
  iconv_t cd = iconv_open("UTF-32LE", "CP1252");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  auto cp = CodePage::Open(1252, nullptr);
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    char out[8];
    char* ip = &in;
    char* op = out;
    std::size_t il = 1, ol = sizeof out;
    // A call without buffers resets the converter, so a byte it rejected cannot affect the next
    // one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A byte counts as known only if it gives exactly one four-byte character. Bytes such as 0x81,
    // which have none, must make decode return 0.
    const bool known = iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && op - out == 4;
    char32_t c = 0;
    const std::size_t n = cp->decode(std::string(1, in), c);
    EXPECT_EQ(n != 0, known) << "byte " << b;
    if (known && n) {
      // Three bytes are enough, as Unicode ends at 0x10FFFF. For byte 0x80 the output is AC 20 00
      // 00, which gives 0x20AC. Without the unsigned casts, 0xAC could be negative and set all the
      // higher bits.
      EXPECT_EQ(c, static_cast<char32_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8 |
                                         static_cast<unsigned char>(out[2]) << 16))
          << "byte " << b;
      EXPECT_EQ(cp->encode(c), std::string(1, in)) << "byte " << b;
    }
  }
  iconv_close(cd);
}

// Every byte, and for the double-byte code pages every byte pair, dumps to text that compiles back
// to the same bytes.
TEST(CodePage, DumpsOfAnyBytesCompileBack) {
  for (int number : {1252, 1250, 1251, 1253, 1254, 1255, 1257, 1258, 874, 932, 936, 949, 950}) {
    std::vector<std::string> texts;
    std::string all;
    // Zero is left out because a string with a NUL byte does not compile. The 255 bytes that
    // remain are just the longest string that fits.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    texts.push_back(all);
    // Of the numbers listed, this range picks 932, 936, 949 and 950; 874 and the 125x pages have
    // single bytes only.
    if (number >= 932 && number <= 950) {
      std::string pairs;
      for (int lead = 0x81; lead < 0xFF; ++lead) {
        // The ranges take in pairs that are no character in some page, so the dump also has to get
        // past those without losing a byte.
        for (int trail = 0x40; trail < 0xFF; ++trail) {
          pairs += static_cast<char>(lead);
          pairs += static_cast<char>(trail);
          // Two bytes are added at a time, so a text is cut at exactly 250 bytes, or 125 pairs,
          // which stays below the limit of 255 and never splits a pair.
          if (pairs.size() >= 250) texts.push_back(pairs), pairs.clear();
        }
      }
      texts.push_back(pairs + "\x81");  // a lead byte at the end of a text
    }
    std::string script = "codepage " + std::to_string(number) + "\n";
    for (const auto& t : texts) script += "mkdir path=" + QuoteString(t) + "\n";
    std::vector<std::uint8_t> image;
    ASSERT_NO_THROW(image = test::CompileText(script)) << number;
    const std::string dumped = DumpIn(image, number);
    std::vector<std::uint8_t> again;
    ASSERT_NO_THROW(again = test::CompileText(dumped, "dump.vsk")) << number << ": " << test::CompileErrorOf(dumped, "dump.vsk");
    // The whole images are compared, so the dump has to bring back everything in them and not just
    // the strings.
    EXPECT_EQ(again, image) << number;
    // A dump in the default code page needs no codepage line. For the others the line breaks on
    // both sides make sure that it is a statement on its own line.
    if (number == kDefaultCodePage) EXPECT_EQ(dumped.find("codepage"), std::string::npos);
    else EXPECT_NE(dumped.find("\ncodepage " + std::to_string(number) + "\n"), std::string::npos) << number;
  }
}

TEST(CodePage, DumpsAreReadable) {
  // Bytes without a character (0x81 and 0x8D in 1252, 0x98 in 1251, a lone lead byte in 932) stay
  // escapes. So do 0xA0 and 0xAD, a no-break space and a soft hyphen, which a reader could not
  // tell from a blank or might not see. In the last row Ж is byte 0xC6 in 1251, and 1252 shows
  // that byte as Æ.
  struct Case { int codePage; std::string script; std::string shown; } cases[] = {
      {1252, "mkdir path=\"Français € \\x81\\x8D\\xA0\\xAD é\"", "path=\"Français € \\x81\\x8D\\xA0\\xAD é\""},
      {1251, "codepage 1251\nmkdir path=\"Привет\\x98\"", "path=\"Привет\\x98\""},
      {932, "codepage 932\nmkdir path=\"表示\\x81\"", "path=\"表示\\x81\""},
      {1252, "codepage 1251\nmkdir path=\"Ж\"", "path=\"Æ\""},  // the wrong code page still reads back
  };
  for (const auto& c : cases) {
    const std::string dumped = DumpIn(test::CompileText(c.script), c.codePage);
    EXPECT_NE(dumped.find(c.shown), std::string::npos) << c.script << "\n" << dumped;
  }
}

}  // namespace
}  // namespace vask::tools
