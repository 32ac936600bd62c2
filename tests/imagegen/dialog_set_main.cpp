// vask-dialogset: writes a dialog set for the Wine tests from a line-based description, through
// the format library's writer, until the compiler writes sets of its own.
//
//   languages 2                                   texts then repeat for every language
//   dialog title="Page" w=200 h=120               starts a dialog (ends at the next or the end)
//   font height=-20 weight=700 face="Arial"       a font of the dialog's extra (numbered from 1)
//   KIND key=value ...                            a control, KIND one of text, picture, edit,
//                                                 button, radio, check, combo, list
//
// Control keys: id, end (groups: one past the last identifier), x, y, w, h (of one item; group
// items stack downwards), text, var (the whole variable field), second, flags, action, target,
// help, min, max, options (a text's byte 3); a picture takes x, y, w, h and metafile (its bits, for
// every language). Quoted values take \r \n \t \\ \" and \xHH.
// Template items get the styles their kind needs; a check group with flags 0x0002 gets a static
// text after each box.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vask/format/dialog_set.h"
#include "vask/format/dialog_set_writer.h"

namespace ds = vask::format::dialog_set;

namespace {

[[noreturn]] void Fail(int line, const std::string& why) {
  std::fprintf(stderr, "line %d: %s\n", line, why.c_str());
  std::exit(1);
}

std::vector<std::string> Tokens(const std::string& text, int line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size() || text[i] == '#') break;
    std::string token;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
      if (text[i] != '"') {
        token += text[i++];
        continue;
      }
      ++i;
      while (i < text.size() && text[i] != '"') {
        char c = text[i++];
        if (c == '\\' && i < text.size()) {
          const char e = text[i++];
          switch (e) {
            case 'r': c = '\r'; break;
            case 'n': c = '\n'; break;
            case 't': c = '\t'; break;
            case 'x':
              if (i + 2 > text.size()) Fail(line, "a \\x without two digits");
              c = static_cast<char>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16));
              i += 2;
              break;
            default: c = e;
          }
        }
        token += c;
      }
      if (i >= text.size()) Fail(line, "an unterminated quote");
      ++i;
    }
    out.push_back(token);
  }
  return out;
}

std::u16string Wide(const std::string& s) {
  std::u16string w;
  for (const unsigned char c : s) w.push_back(c);
  return w;
}

ds::TemplateItem Item(int id, std::uint16_t cls, std::uint32_t style, int x, int y, int w, int h, const std::string& title) {
  ds::TemplateItem item;
  item.style = 0x50000000u | style;  // WS_CHILD | WS_VISIBLE
  item.x = static_cast<std::int16_t>(x), item.y = static_cast<std::int16_t>(y);
  item.cx = static_cast<std::int16_t>(w), item.cy = static_cast<std::int16_t>(h);
  item.id = static_cast<std::uint16_t>(id);
  item.windowClass = {true, cls, {}};
  item.title = {false, 0, Wide(title)};
  return item;
}

constexpr std::uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kList = 0x83, kCombo = 0x85;
constexpr std::uint32_t kTabStop = 0x00010000, kGroup = 0x00020000, kBorder = 0x00800000, kVScroll = 0x00200000;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vask-dialogset DESCRIPTION OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) Fail(0, std::string("cannot read ") + argv[1]);
  int languages = 1;
  std::vector<ds::DialogLayout> dialogs;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    const std::vector<std::string> tokens = Tokens(text, line);
    if (tokens.empty()) continue;
    std::map<std::string, std::string> keys;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      const std::size_t eq = tokens[i].find('=');
      if (eq == std::string::npos) Fail(line, "expected key=value: " + tokens[i]);
      keys[tokens[i].substr(0, eq)] = tokens[i].substr(eq + 1);
    }
    const auto num = [&keys](const char* key, long fallback) {
      const auto it = keys.find(key);
      return it == keys.end() ? fallback : std::strtol(it->second.c_str(), nullptr, 0);
    };
    const auto str = [&keys](const char* key) {
      const auto it = keys.find(key);
      return it == keys.end() ? std::string() : it->second;
    };
    const std::string& kind = tokens[0];
    if (kind == "languages") {
      languages = std::atoi(tokens.size() > 1 ? tokens[1].c_str() : "1");
      continue;
    }
    if (kind == "dialog") {
      ds::DialogLayout d;
      d.layout.style = 0x80C800C0;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
      d.layout.cx = static_cast<std::int16_t>(num("w", 200));
      d.layout.cy = static_cast<std::int16_t>(num("h", 120));
      d.layout.pointSize = 8;
      d.layout.typeface = u"MS Sans Serif";
      d.titles.assign(static_cast<std::size_t>(languages), str("title"));
      dialogs.push_back(d);
      continue;
    }
    if (dialogs.empty()) Fail(line, "a control before the first dialog");
    ds::DialogLayout& d = dialogs.back();
    if (kind == "font") {
      std::array<std::uint8_t, ds::kLogFontSize> font{};
      const auto put32 = [&font](std::size_t at, long v) {
        for (int b = 0; b < 4; ++b) font[at + b] = static_cast<std::uint8_t>(static_cast<unsigned long>(v) >> (8 * b));
      };
      put32(0, num("height", -12));
      put32(16, num("weight", 400));
      const std::string face = str("face");
      for (std::size_t i = 0; i < face.size() && i < 31; ++i) font[28 + i] = static_cast<std::uint8_t>(face[i]);
      d.fonts.push_back(font);
      continue;
    }
    ds::ControlLayout c;
    const int id = static_cast<int>(num("id", 0));
    const int end = static_cast<int>(num("end", id + 1));
    const int x = static_cast<int>(num("x", 5)), y = static_cast<int>(num("y", 5));
    const int w = static_cast<int>(num("w", 60)), h = static_cast<int>(num("h", 12));
    c.firstId = static_cast<std::uint8_t>(id);
    c.endId = static_cast<std::uint8_t>(kind == "radio" || kind == "check" ? end : id);
    c.flags = static_cast<std::uint16_t>(num("flags", 0));
    c.texts.assign(static_cast<std::size_t>(languages), str("text"));
    c.variableField = str("var");
    c.secondString = str("second");
    auto& items = d.layout.items;
    if (kind == "text") {
      c.kind = std::uint8_t(ds::ControlKind::kText);
      c.byte3 = static_cast<std::uint8_t>(num("options", 0));
      c.flags = static_cast<std::uint16_t>(num("font", 0));
      items.push_back(Item(id, kStatic, 0, x, y, w, h, ""));
    } else if (kind == "edit") {
      c.kind = std::uint8_t(ds::ControlKind::kEdit);
      c.helpContext = static_cast<std::uint32_t>(num("min", 0)) | (static_cast<std::uint32_t>(num("max", 255)) << 16);
      items.push_back(Item(id, kEdit, kBorder | kTabStop | 0x80 /* ES_AUTOHSCROLL */, x, y, w, h, ""));
    } else if (kind == "button") {
      c.kind = std::uint8_t(ds::ControlKind::kButton);
      c.byte4 = static_cast<std::uint8_t>(num("action", 1));
      c.byte3 = static_cast<std::uint8_t>(num("target", 0));
      c.helpContext = static_cast<std::uint32_t>(num("help", 0));
      c.secondString = str("value");
      items.push_back(Item(id, kButton, kTabStop, x, y, w, h, ""));
    } else if (kind == "radio" || kind == "check") {
      const bool radio = kind == "radio";
      c.kind = std::uint8_t(radio ? ds::ControlKind::kRadioGroup : ds::ControlKind::kCheckGroup);
      const bool paired = !radio && (c.flags & ds::kCheckPairedSizes);
      for (int i = id, row = 0; i < end; ++row) {
        const std::uint32_t style = radio ? 0x9 /* BS_AUTORADIOBUTTON */ : 0x3 /* BS_AUTOCHECKBOX */;
        items.push_back(Item(i, kButton, style | kTabStop | (i == id ? kGroup : 0), x, y + row * h, w, h, ""));
        if (paired && i + 1 < end) items.push_back(Item(i + 1, kStatic, 0, x + w + 2, y + row * h, 40, h, ""));
        i += paired ? 2 : 1;
      }
    } else if (kind == "combo") {
      c.kind = std::uint8_t(ds::ControlKind::kComboBox);
      items.push_back(Item(id, kCombo, 0x2 /* CBS_DROPDOWN */ | kVScroll | kTabStop, x, y, w, h * 6, ""));
    } else if (kind == "list") {
      c.kind = std::uint8_t(ds::ControlKind::kListBox);
      const std::uint32_t multiple = (c.flags & ds::kListMultipleSelection) ? 0x8 /* LBS_MULTIPLESEL */ : 0;
      items.push_back(Item(id, kList, 0x1 /* LBS_NOTIFY */ | multiple | kVScroll | kBorder | kTabStop, x, y, w, h, ""));
    } else if (kind == "picture") {
      c.kind = std::uint8_t(ds::ControlKind::kText);
      c.byte4 = ds::kFormPicture;
      c.firstId = c.endId = 0;
      c.x = static_cast<std::uint16_t>(x), c.y = static_cast<std::uint16_t>(y);
      c.width = static_cast<std::uint16_t>(w), c.height = static_cast<std::uint16_t>(h);
      const std::string bits = str("metafile");
      c.pictureData.assign(static_cast<std::size_t>(languages),
                           ds::MetafilePictureData(0, std::vector<std::uint8_t>(bits.begin(), bits.end())));
    } else {
      Fail(line, "unknown statement " + kind);
    }
    d.controls.push_back(c);
  }
  const std::vector<std::uint8_t> set = ds::WriteDialogSet(dialogs);
  std::string error;
  if (!ds::CheckDialogSet(set, languages, &error)) Fail(line, "the set does not read back: " + error);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(set.data()), static_cast<std::streamsize>(set.size()));
  return out ? 0 : 1;
}
