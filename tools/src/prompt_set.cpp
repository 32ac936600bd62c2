#include "prompt_set.h"

#include <cctype>
#include <stdexcept>
#include <string_view>

#include "dialog_language.h"
#include "diagnostics.h"
#include "lexer.h"
#include "stock_messages.h"
#include "vask/format/messages.h"

namespace vask::tools {

namespace {

// The page. %DISK_NUMBER% is expanded when the page shows; the edit shows and sets INST, the
// directory the volume is looked for in. The placeholders in braces are filled per language.
constexpr std::string_view kPage = R"(dialogs diskprompt font="MS Sans Serif" point-size=8
  page prompt {TITLE} size 230,84
    text 10 at 10,8 size 210,26 {ASK}
    edit 11 at 10,38 size 210,12 variable=INST max=255
    button 1 at 110,62 size 50,14 {OK} next default-button
    button 2 at 170,62 size 50,14 {CANCEL} cancel
  end
end
)";

constexpr const char* kEnglishAsk = "Please insert disk %DISK_NUMBER%, or type the directory that holds its file:";

// The request in the languages of the stock translations (written for this project), by the
// stock set's English name.
struct Ask {
  const char* language;
  const char* text;  // UTF-8
};
constexpr Ask kAsks[] = {
    {"German", "Bitte legen Sie Diskette %DISK_NUMBER% ein, oder geben Sie das Verzeichnis an, in dem ihre Datei liegt:"},
    {"French", "Insérez la disquette %DISK_NUMBER%, ou indiquez le répertoire qui contient son fichier :"},
    {"Spanish", "Inserte el disco %DISK_NUMBER%, o escriba el directorio que contiene su archivo:"},
    {"Italian", "Inserire il disco %DISK_NUMBER%, o indicare la directory che contiene il suo file:"},
    {"Dutch", "Plaats schijf %DISK_NUMBER%, of typ de map waarin het bestand staat:"},
};

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The text for every language: the first language's as the default, then one text[id]= per
// language that differs from it, the language by its number (the script's names need not be
// words of the dialog language).
std::string Texts(const std::string& key, const std::vector<std::string>& perLanguage) {
  std::string out = Quoted(perLanguage.front());
  for (std::size_t i = 1; i < perLanguage.size(); ++i)
    if (perLanguage[i] != perLanguage.front()) out += " " + key + "[" + std::to_string(i) + "]=" + Quoted(perLanguage[i]);
  return out;
}

// A stock text when the code page holds it, else the English one.
std::string Encodable(const CodePage& codePage, const char* text, const char* english) {
  std::string ignored;
  return text && *text && EncodeText(codePage, text, ignored) ? std::string(text) : std::string(english);
}

void Fill(std::string& page, std::string_view slot, const std::string& with) {
  const std::size_t at = page.find(slot);
  page.replace(at, slot.size(), with);
}

}  // namespace

std::string BuiltInPromptSource(const std::vector<PromptLanguage>& languages, const CodePage& codePage) {
  using format::MessageId;
  std::vector<std::string> titles, asks, oks, cancels;
  for (const PromptLanguage& l : languages) {
    const StockMessages* stock = l.code.empty() ? nullptr : FindStockMessages(l.code);
    const auto message = [&](MessageId id) {
      const char* english = format::CatalogueEntry(id).english;
      return Encodable(codePage, stock ? stock->texts[std::size_t(id)] : nullptr, english);
    };
    titles.push_back(message(MessageId::QuestionTitle));
    oks.push_back(message(MessageId::OkLabel));
    cancels.push_back(message(MessageId::CancelLabel));
    const char* ask = nullptr;
    if (stock)
      for (const Ask& a : kAsks)
        if (std::string_view(a.language) == stock->language) ask = a.text;
    asks.push_back(Encodable(codePage, ask, kEnglishAsk));
  }
  if (languages.empty()) {
    titles = {format::CatalogueEntry(MessageId::QuestionTitle).english};
    asks = {kEnglishAsk};
    oks = {format::CatalogueEntry(MessageId::OkLabel).english};
    cancels = {format::CatalogueEntry(MessageId::CancelLabel).english};
  }
  std::string page(kPage);
  Fill(page, "{TITLE}", Texts("title", titles));
  Fill(page, "{ASK}", Texts("text", asks));
  Fill(page, "{OK}", Texts("text", oks));
  Fill(page, "{CANCEL}", Texts("text", cancels));
  return page;
}

std::vector<std::uint8_t> BuiltInPromptSet(const std::vector<PromptLanguage>& languages, int codePageNumber) {
  TextEncoding encoding;
  if (auto cp = CodePage::Open(codePageNumber, nullptr)) encoding.codePage = std::move(cp);
  const std::string text = BuiltInPromptSource(languages, *encoding.codePage);
  const dialogs::DialogSource source = dialogs::ReadDialogSource("(the built-in disk prompt)", text, &encoding);
  dialogs::DialogContext ctx;
  ctx.languages = languages.empty() ? 1 : static_cast<int>(languages.size());
  ctx.languageIndex = [&ctx](const Token& t) {
    if (t.kind != TokenKind::Number || t.number < 0 || t.number >= ctx.languages)
      throw CompileError(t.loc, "no language '" + t.text + "'");
    return static_cast<int>(t.number);
  };
  ctx.readPictureFile = [](const Token& t) -> std::vector<std::uint8_t> {
    throw CompileError(t.loc, "the built-in disk prompt has no pictures");
  };
  return dialogs::CompileDialogSet(source, ctx).bytes;
}

}  // namespace vask::tools
