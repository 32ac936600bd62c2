// The stock translations: chosen by the language code, complete, and usable by the engine as
// the English texts are (same placeholders in the same order, distinct accelerators per box,
// every character in the code page they are written for).
#include "stock_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "code_page.h"
#include "default_messages.h"
#include "program.h"
#include "lexer.h"
#include "test_util.h"

namespace vask::tools {
namespace {

// The printf conversions of a text, in order ("%s%ld%c"); "%%" is none.
std::string Conversions(const std::string& t) {
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '%') continue;
    if (i + 1 < t.size() && t[i + 1] == '%') { ++i; continue; }
    std::size_t j = i + 1;
    while (j < t.size() && !std::isalpha(static_cast<unsigned char>(t[j]))) ++j;
    while (j < t.size() && t[j] == 'l') ++j;
    out += t.substr(i, j + 1 - i);
    i = j;
  }
  return out;
}

// The accelerator letter of a caption ("&Oui" -> 'O'; "はい(&Y)" -> 'Y'), upper-cased as UTF-8.
std::string Accelerator(const std::string& caption) {
  const std::size_t amp = caption.find('&');
  if (amp == std::string::npos || amp + 1 >= caption.size()) return {};
  std::size_t end = amp + 1;
  DecodeUtf8(caption, end);
  std::string a = caption.substr(amp + 1, end - amp - 1);
  if (a.size() == 1) a[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(a[0])));
  return a;
}

TEST(StockMessages, AsUsableAsTheEnglishTexts) {
  for (const auto& s : AllStockMessages()) {
    auto cp = CodePage::Open(s.codePage, nullptr);
    ASSERT_TRUE(cp) << s.language;
    for (int m = 0; m < format::kMessageCount; ++m) {
      const std::string english = kDefaultMessages[static_cast<std::size_t>(m)];
      const std::string text = s.texts[static_cast<std::size_t>(m)];
      EXPECT_EQ(Conversions(text), Conversions(english)) << s.language << " message " << m;
      EXPECT_EQ(english.empty(), text.empty() && m != 8) << s.language << " message " << m;
      std::string bytes;
      EXPECT_TRUE(EncodeText(*cp, text, bytes)) << s.language << " message " << m << " in code page " << s.codePage;
      EXPECT_LE(bytes.size(), 1023u);
    }
    for (const auto& box : {std::vector<int>{35, 36}, std::vector<int>{38, 39, 40}}) {
      std::set<std::string> keys;
      for (int m : box) {
        const std::string a = Accelerator(s.texts[static_cast<std::size_t>(m)]);
        EXPECT_FALSE(a.empty()) << s.language << " message " << m;
        EXPECT_TRUE(keys.insert(a).second) << s.language << " message " << m << " repeats accelerator " << a;
      }
    }
  }
}

TEST(StockMessages, ChosenByTheLanguageCode) {
  struct Case { const char* code; const char* language; } cases[] = {
      {"DEU", "German"}, {"des", "German"}, {"FRA", "French"}, {"FRC", "French"}, {"ESP", "Spanish"},
      {"ESN", "Spanish"}, {"ITA", "Italian"}, {"NLD", "Dutch"}, {"PTG", "Portuguese"},
      {"PTB", "Brazilian Portuguese"}, {"PLK", "Polish"}, {"RUS", "Russian"}, {"JPN", "Japanese"},
      {"ENU", nullptr}, {"", nullptr}, {"DE", nullptr},
  };
  for (const auto& c : cases) {
    const StockMessages* s = FindStockMessages(c.code);
    EXPECT_EQ(s ? std::string(s->language) : "", c.language ? c.language : "") << c.code;
  }
}

TEST(StockMessages, ScriptTextsStillWin) {
  const std::string script = "language en \"English\" code=\"ENU\"\nlanguage fr \"Français\" code=\"FRA\"\n"
                             "message-text[fr] 17 \"Erreur\"\nexit\n";
  Program p = ParseProgramText("t.vsk", script, {});
  EXPECT_EQ(p.header.blocks[0].messages[35], "&Yes");
  EXPECT_EQ(p.header.blocks[1].messages[35], "&Oui");
  EXPECT_EQ(p.header.blocks[1].messages[17], "Erreur");
  EXPECT_EQ(p.header.blocks[1].messages[0], "Impossible de cr\xE9" "er le fichier %s.");
}

// A dump must compile back to the same bytes whether a language kept its stock texts, replaced
// them, or holds the English ones (as an installer made before the translations does).
TEST(StockMessages, DumpsCompileBackTheSame) {
  const std::string two = "language en \"English\" code=\"ENU\"\nlanguage fr \"Fran\\xE7ais\" code=\"FRA\"\n";
  std::string english = two;
  for (int m = 0; m < format::kMessageCount; ++m)
    english += "message-text[fr] " + std::to_string(m) + " " + QuoteString(kDefaultMessages[static_cast<std::size_t>(m)]) + "\n";
  for (const std::string& script : {two + "exit\n", two + "message-text[fr] 35 \"&Yes\"\nexit\n", english + "exit\n",
                                    std::string("language fr \"Fr\" code=\"FRA\"\nexit\n")}) {
    const auto image = test::CompileText(script);
    const std::string dumped = test::Dump(image);
    EXPECT_EQ(test::CompileText(dumped, "dump.vsk"), image) << script << "\n---- dump:\n" << dumped;
  }
}

}  // namespace
}  // namespace vask::tools
