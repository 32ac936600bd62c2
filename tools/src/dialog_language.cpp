/*
 * Compiles the text form of a dialog set into the engine's stored bytes, and turns stored bytes
 * back into that text. ReadDialogSource splits a text into a head and body statements;
 * CompileDialogSet parses those into pages and controls, puts the first page in front, resolves
 * page names to indexes and builds the layouts, which the format library writes and checks.
 * PrintDialogSet goes the other way, then compiles its own text again and keeps it when the bytes
 * come out identical; otherwise it falls back to hexadecimal 'bytes' lines. Parser and printer
 * therefore have to change together: a key known to one side alone costs the readable form, not
 * the data.
 */
#include "dialog_language.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "metafile_form.h"
#include "package.h"
#include "token_cursor.h"
#include "vask/format/bytes.h"
#include "vask/format/dialog_set.h"
#include "vask/format/dialog_set_writer.h"

namespace vask::tools::dialogs {

namespace ds = format::dialog_set;
using format::dialog_set::ControlKind;

namespace {

// ---- Window styles the template items get ----
constexpr std::uint32_t kChild = 0x40000000, kVisible = 0x10000000, kGroup = 0x00020000, kTabStop = 0x00010000;
constexpr std::uint32_t kBorder = 0x00800000, kVScroll = 0x00200000;
constexpr std::uint32_t kPageStyle = 0x80C800C0;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
// Ordinals that Windows reserves in dialog templates for its predefined control classes; item()
// stores them as a number in place of a class name.
constexpr std::uint16_t kButtonClass = 0x80, kEditClass = 0x81, kStaticClass = 0x82, kListClass = 0x83,
                        kComboClass = 0x85;
// Button types are values, not independent bits: 3 and 9 contain bit 1 as well, so kDefPushButton
// can be tested on a push button but not on a check box or radio button.
constexpr std::uint32_t kDefPushButton = 1, kAutoCheckBox = 3, kAutoRadioButton = 9;
constexpr std::uint32_t kStaticRight = 2;
constexpr std::uint32_t kEditAutoHScroll = 0x80, kEditMultiline = 0x4, kEditAutoVScroll = 0x40, kEditReadOnly = 0x800;
constexpr std::uint32_t kListNotify = 0x1, kListSort = 0x2, kListMultiple = 0x8, kListOwnerDraw = 0x10,
                        kListHasStrings = 0x40, kListNoIntegral = 0x100;
constexpr std::uint32_t kComboDropDown = 2, kComboDropDownList = 3, kComboOwnerDraw = 0x10, kComboAutoHScroll = 0x40,
                        kComboHasStrings = 0x200;
// The size texts of a paired check group stand this wide to the right of their boxes.
constexpr std::int16_t kSizeTextWidth = 40;
// An edit without max= gets this length, and the printer leaves max= out when it finds it, so a
// change here alters what existing texts compile to.
constexpr std::uint16_t kDefaultMaxLength = 255;
constexpr int kMaxLetters = 26;
constexpr std::size_t kMaxItem = 255;
constexpr int kMaxPages = 128;  // a button's target is a signed byte

// The items of a list text: lines ending with CR; LF ignored; runs of CR and LF are one separator;
// text after the last CR is no item.
std::vector<std::string> SplitItems(std::string_view text) {
  std::vector<std::string> items;
  std::string cur;
  bool inSeparator = false;
  // inSeparator starts false, so a CR at the very start does yield an empty item, while a second
  // CR in a row does not. "One\r\nTwo\rrest" gives "One" and "Two": the LF leaves inSeparator set,
  // and "rest" stays in cur and is dropped. An LF between letters just disappears, so "a\nb\r" is
  // the single item "ab".
  for (char ch : text) {
    if (ch == '\r') {
      if (!inSeparator) items.push_back(cur);
      cur.clear();
      inSeparator = true;
    } else if (ch == '\n') {
    } else {
      inSeparator = false;
      cur.push_back(ch);
    }
  }
  return items;
}

// The statement cursor with the dialog language's numbers, coordinate pairs and names.
struct Cursor : TokenCursor {
  // Takes one number and refuses it outside lo to hi, both included. Callers cast the result to
  // narrower types without a check of their own, so the bounds they pass have to fit the type they
  // cast to.
  std::int64_t number(const char* what, std::int64_t lo, std::int64_t hi) {
    const Token& n = take(TokenKind::Number, what);
    if (n.number < lo || n.number > hi)
      throw CompileError(n.loc, std::string(what) + " " + n.text + " is out of range (" + std::to_string(lo) + " to " +
                                    std::to_string(hi) + ")");
    return n.number;
  }
  // "X,Y", after an optional '='.
  std::pair<std::int16_t, std::int16_t> pair(const char* what) {
    // The result is ignored, which makes the '=' optional: "size 100,50" and "size=100,50" read
    // alike.
    takeOp("=");
    const auto a = static_cast<std::int16_t>(number(what, -32768, 32767));
    // At the end of the statement there is no token t[i] to point at, so the error then uses
    // endLoc().
    if (!takeOp(",")) throw CompileError(done() ? endLoc() : t[i].loc, std::string("expected ',' in ") + what);
    const auto b = static_cast<std::int16_t>(number(what, -32768, 32767));
    return {a, b};
  }
  // A quoted string is accepted as well as a word, so that a variable whose name is no plain word
  // can still be written. Printer::name() quotes such names and relies on this.
  std::string name(const char* what) {
    if (!done() && t[i].kind == TokenKind::String) return t[i++].text;
    return take(TokenKind::Word, what).text;
  }
};

// Texts per language: a key without a suffix sets every language, key[L] one.
using PerLanguage = std::vector<std::optional<std::string>>;

// One parsed control statement. Compiler::control() fills it while the page is read, navigation()
// adds the target's index to layout, and build() works out item count, identifiers and stored
// strings, so layout is complete only after build().
struct Control {
  SourceLoc loc;
  std::string kindWord;
  ds::ControlLayout layout;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  bool placed = false;
  PerLanguage texts;
  bool textsAreItems = false;
  std::vector<std::optional<Token>> pictureFiles;  // per language
  std::vector<std::vector<std::uint8_t>> pictures;  // their PictureData
  std::string variable, total, freeSpace, file;
  // Raw overrides of the two stored strings: build() composes both from the other keys and then
  // lets field= and second= replace the result. They are optional so that an empty text given on
  // purpose differs from none given.
  std::optional<std::string> field, second;
  std::vector<std::string> components;
  std::optional<Token> target;  // a page name
  bool defaultButton = false, multiline = false, readOnly = false, setGiven = false;
  std::string setVariable, setValue;
  int itemCount = 0;
  int identifiers = 1;  // how many identifiers from firstId the control's template items use
};

// A page as read from the source. 'page' starts it in page_, 'end' moves it to pages_, and its
// index there, once the first page has been moved to the front, is the number that buttons store
// as their target.
struct Page {
  SourceLoc loc;
  std::string name;
  PerLanguage titles;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  bool sized = false;
  std::uint32_t style = kPageStyle, exStyle = 0;
  std::vector<std::array<std::uint8_t, ds::kLogFontSize>> fonts;
  std::vector<Control> controls;
};

// Where a numeric font key lives in the stored LOGFONT record: its byte offset and its width, 4 or
// 1. Compiler::font() and Printer::page() share the table, so a key added here is both read and
// printed.
struct LogFontField {
  const char* name;
  std::uint8_t offset, width;
};
constexpr LogFontField kLogFontFields[] = {
    {"height", 0, 4},          {"width", 4, 4},          {"escapement", 8, 4},  {"orientation", 12, 4},
    {"weight", 16, 4},         {"italic", 20, 1},        {"underline", 21, 1},  {"strikeout", 22, 1},
    {"charset", 23, 1},        {"out-precision", 24, 1}, {"clip-precision", 25, 1}, {"quality", 26, 1},
    {"pitch-family", 27, 1},
};
// The face name takes the 32 bytes behind the 28 bytes of numeric fields; one of the 32 is needed
// for the terminating zero.
constexpr std::size_t kFaceName = 28, kFaceNameSize = 32;

// Compiles one dialog set. It keeps references to the source and the context, so both have to
// outlive it, and it gathers pages in members that run() does not clear, so one object serves one
// run().
class Compiler {
 public:
  Compiler(const DialogSource& s, const DialogContext& c) : src_(s), ctx_(c) {}

  // Works in two phases. The body loop parses statements in order with page_ as its state: empty
  // between pages, set from 'page' to 'end'. Then come steps whose order matters: the first page
  // moves to the front, navigation() resolves names against that final order, and build() copies
  // the target indexes that navigation() has stored. The written bytes are checked at the end, and
  // a failure there is reported as an internal error, not as a mistake in the source.
  CompiledSet run() {
    Cursor h{src_.head, 1};
    CompiledSet out;
    out.name = h.take(TokenKind::Word, "the name of the dialog set").text;
    while (!h.done()) {
      const Token& k = h.take(TokenKind::Word, "font= or point-size=");
      h.takeOp("=");
      if (k.text == "font") typeface_ = h.take(TokenKind::String, "a typeface name").text;
      else if (k.text == "point-size") pointSize_ = static_cast<std::uint16_t>(h.number("the point size", 1, 255));
      else throw CompileError(k.loc, "unknown key '" + k.text + "' of 'dialogs' (font, point-size)");
    }
    std::vector<std::uint8_t> bytes;
    bool rawBytes = false;
    for (const auto& st : src_.body) {
      Cursor c{st, 1};
      const Token& head = st[0];
      // Successive 'bytes' lines are appended to one buffer. They cannot be mixed with pages in
      // either order: the first check refuses bytes after a page, the one below refuses other
      // statements after bytes.
      if (head.isWord("bytes")) {
        if (!pages_.empty() || page_) throw CompileError(head.loc, "'bytes' lines cannot follow pages");
        rawBytes = true;
        hexBytes(c.take(TokenKind::String, "the bytes in hexadecimal"), bytes);
        continue;
      }
      if (rawBytes) throw CompileError(head.loc, "a set given as 'bytes' holds nothing else");
      if (head.isWord("page")) {
        if (page_) throw CompileError(head.loc, "'page' inside page '" + page_->name + "' (missing 'end')");
        page_ = Page{};
        pageHead(c, head);
      } else if (head.isWord("end")) {
        if (!page_) throw CompileError(head.loc, "'end' without 'page'");
        pages_.push_back(std::move(*page_));
        // After the move page_ would still hold an emptied Page. Without the reset the next 'page'
        // would be refused as nested, and the last page of the set would be reported as not
        // closed.
        page_.reset();
      } else if (!page_) {
        throw CompileError(head.loc, "'" + head.text + "' outside a page: a dialog set holds pages (page NAME ... end)");
      } else if (head.isWord("font")) {
        font(c);
      } else {
        control(c, head);
      }
    }
    if (page_) throw CompileError(page_->loc, "page '" + page_->name + "' is not closed (missing 'end')");
    // Raw bytes are passed on unchanged once they pass the check. This path returns early, so the
    // page names and variables that a set built from pages reports stay empty.
    if (rawBytes) {
      std::string error;
      if (!ds::CheckDialogSet(bytes, ctx_.languages, &error))
        throw CompileError(src_.head[0].loc, "dialog set '" + out.name + "' given as bytes is damaged: " + error);
      out.bytes = std::move(bytes);
      return out;
    }
    if (pages_.empty()) throw CompileError(src_.head[0].loc, "dialog set '" + out.name + "' has no page");
    // With more than kMaxPages pages, pages_[kMaxPages] exists and is the first one too many,
    // which is where the error points.
    if (pages_.size() > kMaxPages)
      throw CompileError(pages_[kMaxPages].loc, "a dialog set holds at most " + std::to_string(kMaxPages) + " pages");
    // Moves the requested page to index 0 and keeps the others in order: with A, B, C and first
    // page C, the rotated range ends just after C and gives C, A, B. This has to precede
    // navigation(), because targets are stored as indexes.
    if (!ctx_.firstPage.empty()) {
      auto it = std::find_if(pages_.begin(), pages_.end(), [&](const Page& p) { return p.name == ctx_.firstPage; });
      if (it == pages_.end()) throw CompileError(src_.head[0].loc, "no page '" + ctx_.firstPage + "' in dialog set '" + out.name + "'");
      std::rotate(pages_.begin(), it, it + 1);
    }
    navigation();
    std::vector<ds::DialogLayout> layouts;
    for (std::size_t n = 0; n < pages_.size(); ++n) layouts.push_back(build(pages_[n]));
    out.bytes = ds::WriteDialogSet(layouts);
    std::string error;
    if (!ds::CheckDialogSet(out.bytes, ctx_.languages, &error))
      throw CompileError(src_.head[0].loc, "internal error: dialog set '" + out.name + "' reads back damaged: " + error);
    for (const auto& p : pages_) out.pages.push_back(p.name);
    // Reports the variables that controls name: the field up to the first separator, or all of it
    // when there is none, as find() then gives npos. Texts are left out because their field can
    // hold a size expression. A variable used by two controls is listed twice.
    for (const auto& d : layouts)
      for (const auto& c : d.controls)
        if (c.kind != std::uint8_t(ControlKind::kText) && !c.variableField.empty())
          out.variables.emplace_back(c.variableField.substr(0, c.variableField.find(ds::kFieldSeparator)));
    return out;
  }

 private:
  // Appends the bytes of one string to out. nibble is -1 between bytes and holds the high digit
  // until the low one arrives, so "4D" gives 4 and then 4 << 4 | 13 = 0x4D. Blanks are skipped
  // even between the two digits of a byte, but a byte cannot run on into the next string: an odd
  // number of digits is an error.
  static void hexBytes(const Token& t, std::vector<std::uint8_t>& out) {
    int nibble = -1;
    for (char ch : t.text) {
      int v;
      if (ch >= '0' && ch <= '9') v = ch - '0';
      else if (ch >= 'a' && ch <= 'f') v = ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') v = ch - 'A' + 10;
      else if (ch == ' ') continue;
      else throw CompileError(t.loc, std::string("'") + ch + "' is no hexadecimal digit");
      if (nibble < 0) nibble = v;
      else out.push_back(static_cast<std::uint8_t>(nibble << 4 | v)), nibble = -1;
    }
    if (nibble >= 0) throw CompileError(t.loc, "an odd number of hexadecimal digits");
  }

  // Reads an optional [language] behind a key. Without a '[' it returns nullopt, which setText()
  // and pictureFile() take to mean all languages. Whatever token stands in the brackets is
  // accepted here; ctx_.languageIndex judges it when the value is stored.
  std::optional<Token> suffix(Cursor& c) {
    if (!c.takeOp("[")) return std::nullopt;
    if (c.done()) throw CompileError(c.endLoc(), "expected a language");
    Token lang = c.t[c.i++];
    if (!c.takeOp("]")) throw CompileError(c.done() ? c.endLoc() : c.peek()->loc, "expected ']'");
    return lang;
  }

  // The last assignment wins, so order matters: a plain text="A" followed by text[L]="B" gives B
  // for L and A elsewhere, while the reverse order leaves A everywhere. With a language given, the
  // other languages keep what they had, possibly nothing.
  void setText(PerLanguage& texts, const std::optional<Token>& lang, const std::string& v) {
    texts.resize(static_cast<std::size_t>(ctx_.languages));
    if (lang) texts[static_cast<std::size_t>(ctx_.languageIndex(*lang))] = v;
    else
      for (auto& t : texts) t = v;
  }

  // Gives exactly one string per language, empty where none was set. The bounds test is needed
  // because texts has no elements at all when its key did not occur.
  static std::vector<std::string> all(const PerLanguage& texts, int languages) {
    std::vector<std::string> out;
    for (int l = 0; l < languages; ++l)
      out.push_back(std::size_t(l) < texts.size() && texts[std::size_t(l)] ? *texts[std::size_t(l)] : std::string());
    return out;
  }

  // Fills page_ from the 'page' line: the name first, then keys in any order, with a bare string
  // as the title for all languages. page_ is not part of pages_ yet, so the duplicate test
  // compares it with the pages already closed and not with itself.
  void pageHead(Cursor& c, const Token& head) {
    Page& p = *page_;
    p.loc = head.loc;
    p.name = c.take(TokenKind::Word, "the page's name").text;
    for (const auto& o : pages_)
      if (o.name == p.name) throw CompileError(head.loc, "page '" + p.name + "' is defined twice");
    while (!c.done()) {
      if (c.peek()->kind == TokenKind::String) {
        setText(p.titles, std::nullopt, c.t[c.i++].text);
        continue;
      }
      const Token& k = c.take(TokenKind::Word, "a page key");
      auto lang = suffix(c);
      if (k.text == "title") {
        c.takeOp("=");
        setText(p.titles, lang, c.take(TokenKind::String, "the title").text);
      } else if (k.text == "size") {
        std::tie(p.cx, p.cy) = c.pair("the page's size");
        p.sized = true;
      } else if (k.text == "at") {
        std::tie(p.x, p.y) = c.pair("the page's place");
      } else if (k.text == "style" || k.text == "ex-style") {
        c.takeOp("=");
        (k.text == "style" ? p.style : p.exStyle) = static_cast<std::uint32_t>(c.number("the style", 0, 0xFFFFFFFF));
      } else {
        throw CompileError(k.loc, "unknown page key '" + k.text + "' (title, size, at, style, ex-style)");
      }
    }
    if (!p.sized) throw CompileError(head.loc, "page '" + p.name + "' needs its size (size W,H in dialog units)");
    // A Windows dialog template holds a point size and typeface only under DS_SETFONT, and build()
    // gives both to each page, so a custom style= has to keep that bit.
    if (!(p.style & ds::kSetFontStyle)) throw CompileError(head.loc, "a page's style must hold DS_SETFONT (0x40)");
  }

  // Adds a font record to the open page. Controls refer to fonts by number, starting at 1, and
  // control() compares that number with the fonts read so far, so a font line has to stand before
  // the texts that use it.
  void font(Cursor& c) {
    Page& p = *page_;
    std::array<std::uint8_t, ds::kLogFontSize> f{};
    const Token& face = c.take(TokenKind::String, "the font's typeface");
    // The name has to be shorter than the field: the record starts zeroed, so the byte behind a
    // name of up to 31 characters is its terminator.
    if (face.text.size() >= kFaceNameSize)
      throw CompileError(face.loc, "a typeface name holds at most " + std::to_string(kFaceNameSize - 1) + " characters");
    std::copy(face.text.begin(), face.text.end(), f.begin() + kFaceName);
    while (!c.done()) {
      const Token& k = c.take(TokenKind::Word, "a font key");
      const LogFontField* field = nullptr;
      for (const auto& x : kLogFontFields)
        if (k.text == x.name) field = &x;
      if (!field) throw CompileError(k.loc, "unknown font key '" + k.text + "'");
      c.takeOp("=");
      // Four-byte fields are signed, so height=-13 is accepted and stored as 0xFFFFFFF3; one-byte
      // fields take 0 to 255.
      const std::int64_t v = field->width == 4 ? c.number(field->name, -0x80000000LL, 0x7FFFFFFF) : c.number(field->name, 0, 255);
      format::StoreLE(f.data() + field->offset, static_cast<std::uint32_t>(v), field->width);
    }
    p.fonts.push_back(f);
    // font= on a text accepts numbers up to 127, so a further font could not be named.
    if (p.fonts.size() > 127) throw CompileError(c.t[0].loc, "a page holds at most 127 fonts");
  }

  // Parses one control statement. The leading word picks the stored kind, the identifier follows
  // (a picture has none), and then come keys in any order. Requirements on the statement as a
  // whole, such as an action, a place or a picture's file, are checked after the loop. What
  // depends on item lists or on the page's other controls waits for build().
  void control(Cursor& c, const Token& head) {
    Page& p = *page_;
    Control ctl;
    ctl.loc = head.loc;
    ctl.kindWord = head.text;
    ds::ControlLayout& s = ctl.layout;
    const std::string& w = head.text;
    if (w == "text" || w == "picture") s.kind = std::uint8_t(ControlKind::kText);
    else if (w == "edit") s.kind = std::uint8_t(ControlKind::kEdit);
    else if (w == "button") s.kind = std::uint8_t(ControlKind::kButton);
    else if (w == "radio") s.kind = std::uint8_t(ControlKind::kRadioGroup);
    else if (w == "checks") s.kind = std::uint8_t(ControlKind::kCheckGroup);
    else if (w == "combo" || w == "drives") s.kind = std::uint8_t(ControlKind::kComboBox);
    else if (w == "list" || w == "browser") s.kind = std::uint8_t(ControlKind::kListBox);
    else
      throw CompileError(head.loc, "unknown control '" + w +
                                       "' (text, picture, edit, button, radio, checks, combo, drives, list, browser, font)");
    if (w == "picture") s.byte4 = ds::kFormPicture;
    // Some words share a stored kind and are told apart by a flag: 'drives' is a combo box and
    // 'browser' a list box. The identifiers counted here match the windows that items() creates
    // for them, two and four.
    if (w == "drives") s.flags |= ds::kComboDriveList, ctl.identifiers = 2;
    if (w == "browser") s.flags |= ds::kListDirectoryBrowser, ctl.identifiers = 4;
    if (w == "picture") ctl.identifiers = 0;
    if (w != "picture") {
      const Token& id = c.take(TokenKind::Number, "the control's identifier");
      if (id.number < 1 || id.number > 255)
        throw CompileError(id.loc, "identifier " + id.text + " is outside 1 to 255");
      s.firstId = static_cast<std::uint8_t>(id.number);
    }
    // min= and max= may come in either order, so both are gathered here and packed into one field
    // after the loop.
    std::uint16_t maxLength = kDefaultMaxLength, minLength = 0;
    bool actionGiven = false, fit = false;
    // Stores a button's action and refuses a second one. actionGiven is needed because action=0 is
    // accepted too, so a zero in byte4 does not show whether an action was given.
    auto action = [&](const Token& k, ds::ButtonAction a) {
      if (w != "button") throw CompileError(k.loc, "'" + k.text + "' is an action of buttons");
      if (actionGiven) throw CompileError(k.loc, "a button has one action");
      actionGiven = true;
      s.byte4 = std::uint8_t(a);
    };
    // Throws unless the control's own word is among kinds. It compares the word as written, not
    // the stored kind, so "combo" does not admit 'drives' although both are combo boxes.
    auto only = [&](const Token& k, std::initializer_list<const char*> kinds) {
      for (const char* x : kinds)
        if (w == x) return;
      std::string list;
      for (const char* x : kinds) list += (list.empty() ? "" : ", ") + std::string(x);
      throw CompileError(k.loc, "'" + k.text + "' belongs to " + list + ", not to " + w);
    };
    auto flag = [&](const Token& k, std::uint16_t bit, std::initializer_list<const char*> kinds) {
      only(k, kinds);
      s.flags |= bit;
    };
    while (!c.done()) {
      // A bare string is short for the file of a picture, or for the text of another control in
      // all languages. Unlike items=, this form gets no CR appended, so an item list given this
      // way has to end its last item itself.
      if (c.peek()->kind == TokenKind::String) {
        const Token& v = c.t[c.i++];
        if (w == "picture") ctl.file = v.path(), pictureFile(ctl, std::nullopt, v);
        else setText(ctl.texts, std::nullopt, v.text);
        continue;
      }
      const Token& k = c.take(TokenKind::Word, "a control key");
      auto lang = suffix(c);
      const std::string& key = k.text;
      // suffix() has already taken the [language] off the statement, so a key with one value for
      // all languages has to refuse it here; otherwise it would vanish without a word.
      if (lang && key != "text" && key != "items" && key != "file" && key != "default")
        throw CompileError(k.loc, "'" + key + "' is not per language");
      if (key == "at") {
        std::tie(ctl.x, ctl.y) = c.pair("the control's place");
        ctl.placed = true;
      } else if (key == "size") {
        std::tie(ctl.cx, ctl.cy) = c.pair("the control's size");
      } else if (key == "text" || key == "items" || key == "default") {
        c.takeOp("=");
        const Token& v = c.take(TokenKind::String, "a text");
        if (w == "picture") throw CompileError(k.loc, "a picture has no text (give its file)");
        if (key == "items") ctl.textsAreItems = true;
        std::string t = v.text;
        // SplitItems() drops what follows the last CR, so without this the last item would be
        // lost: "One\rTwo" becomes "One\rTwo\r", which is two items. The printer takes this CR off
        // again.
        if (key == "items" && (t.empty() || t.back() != '\r')) t += '\r';
        setText(ctl.texts, lang, t);
      } else if (key == "file") {
        c.takeOp("=");
        const Token& v = c.take(TokenKind::String, "a file name");
        if (w == "picture") pictureFile(ctl, lang, v);
        else if (w == "edit") ctl.second = v.text;
        else throw CompileError(k.loc, "'file' belongs to edits and pictures");
      } else if (key == "variable") {
        c.takeOp("=");
        ctl.variable = c.name("a variable name");
      } else if (key == "field" || key == "second") {
        c.takeOp("=");
        (key == "field" ? ctl.field : ctl.second) = c.take(TokenKind::String, "a text").text;
      } else if (key == "flags") {
        c.takeOp("=");
        // Added to the bits that named keys set. The printer falls back to this key for bits it
        // has no name for.
        s.flags |= static_cast<std::uint16_t>(c.number("the flags", 0, 0xFFFF));
      } else if (key == "shorten") {
        only(k, {"text"});
        s.byte3 |= ds::kShortenAsPath;
      } else if (key == "font") {
        only(k, {"text"});
        c.takeOp("=");
        // On a text the whole flags field is the font number, so this assigns where other keys add
        // bits, and it replaces what flags= gave earlier on the line. Zero passes the test below
        // and names no font; 1 is the page's first font line.
        s.flags = static_cast<std::uint16_t>(c.number("the font number", 0, 127));
        if (s.flags > p.fonts.size())
          throw CompileError(k.loc, "font " + std::to_string(s.flags) + " is not defined on this page (" +
                                        std::to_string(p.fonts.size()) + " fonts before it)");
      } else if (key == "total") {
        only(k, {"text"});
        c.takeOp("=");
        ctl.total = c.take(TokenKind::String, "a size expression").text;
      } else if (key == "free-space") {
        only(k, {"text"});
        c.takeOp("=");
        ctl.freeSpace = c.name("the path variable");
      } else if (key == "min" || key == "max") {
        only(k, {"edit"});
        c.takeOp("=");
        (key == "min" ? minLength : maxLength) = static_cast<std::uint16_t>(c.number("the length", 0, 0xFFFF));
      } else if (key == "multiline") {
        only(k, {"edit"});
        ctl.multiline = true;
      } else if (key == "readonly") {
        only(k, {"edit"});
        ctl.readOnly = true;
      } else if (key == "destination") {
        flag(k, ds::kDestinationDirectory, {"edit", "combo", "browser"});
      } else if (key == "existing") {
        flag(k, ds::kExistingDirectory, {"edit", "combo", "browser"});
      } else if (key == "keep-marks") {
        flag(k, ds::kKeepDisabledMarks, {"radio", "checks"});
      } else if (key == "sized") {
        flag(k, ds::kCheckPairedSizes, {"checks"});
      } else if (key == "component") {
        only(k, {"checks"});
        c.takeOp("=");
        ctl.components.push_back(c.take(TokenKind::String, "a size expression").text);
      } else if (key == "groups") {
        flag(k, ds::kComboProgramGroups, {"combo", "list"});
      } else if (key == "select-equal") {
        flag(k, ds::kComboSelectEqual, {"combo"});
      } else if (key == "letters") {
        flag(k, ds::kListLetters, {"list"});
      } else if (key == "multiple") {
        flag(k, ds::kListMultipleSelection, {"list"});
      } else if (key == "start-inside") {
        flag(k, ds::kBrowserStartInside, {"browser"});
      } else if (key == "last-component") {
        flag(k, ds::kBrowserLastComponent, {"browser"});
      } else if (key == "fit") {
        only(k, {"picture"});
        fit = true;
      } else if (key == "back") {
        action(k, ds::ButtonAction::kBack);
      } else if (key == "next") {
        action(k, ds::ButtonAction::kNext);
      } else if (key == "cancel") {
        action(k, ds::ButtonAction::kCancel);
      } else if (key == "again") {
        action(k, ds::ButtonAction{6});
      } else if (key == "goto" || key == "nested") {
        action(k, key == "goto" ? ds::ButtonAction::kGoTo : ds::ButtonAction::kNested);
        c.takeOp("=");
        ctl.target = c.take(TokenKind::Word, "the page it opens");
      } else if (key == "help") {
        action(k, ds::ButtonAction::kHelp);
        c.takeOp("=");
        s.helpContext = static_cast<std::uint32_t>(c.number("the help context", 0, 0xFFFFFFFF));
      } else if (key == "action") {
        only(k, {"button"});
        c.takeOp("=");
        if (actionGiven) throw CompileError(k.loc, "a button has one action");
        actionGiven = true;
        s.byte4 = static_cast<std::uint8_t>(c.number("the action", 0, 255));
      } else if (key == "set") {
        only(k, {"button"});
        ctl.setVariable = c.name("the variable the button sets");
        // Here the '=' is required, unlike behind the key names, where the result of takeOp() is
        // ignored.
        if (!c.takeOp("=")) throw CompileError(c.done() ? c.endLoc() : c.peek()->loc, "expected '=' after the variable");
        ctl.setValue = c.take(TokenKind::String, "the value it sets").text;
        ctl.setGiven = true;
      } else if (key == "no-checks") {
        flag(k, ds::kButtonNoChecks, {"button"});
      } else if (key == "default-button") {
        only(k, {"button"});
        ctl.defaultButton = true;
      } else {
        throw CompileError(k.loc, "unknown key '" + key + "' of " + w);
      }
    }
    if (w == "button" && !actionGiven)
      throw CompileError(head.loc, "a button needs its action (back, next, goto=PAGE, nested=PAGE, cancel, help=N, again)");
    if (!ctl.placed) throw CompileError(head.loc, "the control needs its place (at X,Y)");
    // For an edit this field holds the length limits instead of a help context: the minimum in the
    // low 16 bits, the maximum in the high 16. With min=1 and the default maximum of 255 that is 1
    // | 255 << 16 = 0x00FF0001.
    if (w == "edit") s.helpContext = minLength | std::uint32_t(maxLength) << 16;
    if (w == "picture") {
      if (ctl.pictureFiles.empty()) throw CompileError(head.loc, "the picture needs its file");
      // Pictures are read after the loop because their data depends on size and fit, which may
      // follow the file name on the line. pictureFiles has an entry per language, so one that no
      // file key covered is still empty here.
      for (std::size_t l = 0; l < ctl.pictureFiles.size(); ++l) {
        if (!ctl.pictureFiles[l]) throw CompileError(head.loc, "the picture lacks its file for language " + std::to_string(l));
        ctl.pictures.push_back(pictureData(*ctl.pictureFiles[l], ctl.cx, ctl.cy, fit));
      }
    }
    p.controls.push_back(std::move(ctl));
    if (p.controls.size() > 127) throw CompileError(head.loc, "a page holds at most 127 controls");
  }

  // Notes the file for one language or for all, by the same rule as setText(). The whole token is
  // kept and not just its path, so that errors found when the file is read can point at the place
  // where it was named.
  void pictureFile(Control& ctl, const std::optional<Token>& lang, const Token& file) {
    ctl.pictureFiles.resize(static_cast<std::size_t>(ctx_.languages));
    if (lang) ctl.pictureFiles[static_cast<std::size_t>(ctx_.languageIndex(*lang))] = file;
    else
      for (auto& f : ctl.pictureFiles) f = file;
  }

  // A picture file as the PictureData of a control of cx x cy dialog units: a bitmap as the
  // engine's StoredPicture (refused when the engine could not draw it), a metafile with the window
  // extent that makes it fill the control.
  std::vector<std::uint8_t> pictureData(const Token& file, int cx, int cy, bool fit) {
    const std::vector<std::uint8_t> bytes = ctx_.readPictureFile(file);
    const std::string name = "picture '" + file.path() + "'";
    std::string error;
    if (LooksLikeMetafile(bytes)) {
      // substr(8) cuts "picture " off name and leaves the quoted path.
      if (fit) throw CompileError(file.loc, "'fit' is for bitmaps; the metafile " + name.substr(8) + " fills its control");
      const auto bits = MetafileForControl(bytes, cx, cy, &error);
      if (bits.empty()) throw CompileError(file.loc, name + ": " + error);
      return ds::MetafilePictureData(0, bits);
    }
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
      throw CompileError(file.loc, name + " is not a BMP file nor a Windows metafile");
    const auto stored = BitmapToStoredPicture(bytes, &error);
    if (!error.empty()) throw CompileError(file.loc, name + ": " + error);
    if (!format::stored_picture::CheckStoredPicture(stored, &error))
      throw CompileError(file.loc, name + " cannot be shown: " + error);
    return ds::BitmapPictureData(fit ? ds::kPictureFit : 0, stored);
  }

  // Turns a parsed page into the layout that the format library writes. For each control it
  // completes the texts, counts items, claims identifiers, composes the two stored strings, and
  // adds the template items and the control record. The count has to come before the identifiers,
  // since a group's range follows from it, and before items(), which makes a window per item.
  ds::DialogLayout build(Page& p) {
    ds::DialogLayout d;
    d.layout.style = p.style;
    d.layout.exStyle = p.exStyle;
    d.layout.x = p.x, d.layout.y = p.y, d.layout.cx = p.cx, d.layout.cy = p.cy;
    d.layout.pointSize = pointSize_;
    d.layout.typeface = std::u16string(typeface_.begin(), typeface_.end());
    d.fonts = p.fonts;
    d.titles = all(p.titles, ctx_.languages);
    std::map<int, std::size_t> owner;  // identifier -> control
    for (std::size_t i = 0; i < p.controls.size(); ++i) {
      Control& c = p.controls[i];
      ds::ControlLayout& s = c.layout;
      const bool picture = c.kindWord == "picture";
      if (!picture) s.texts = all(c.texts, ctx_.languages);
      for (const auto& t : s.texts)
        if (t.size() > 30719) throw CompileError(c.loc, "the control's text passes 30,719 characters");
      const bool group = s.kind == std::uint8_t(ControlKind::kRadioGroup) || s.kind == std::uint8_t(ControlKind::kCheckGroup);
      const bool lists = group || s.kind == std::uint8_t(ControlKind::kComboBox) || s.kind == std::uint8_t(ControlKind::kListBox);
      if (lists && c.kindWord != "browser" && c.kindWord != "drives") {
        for (std::size_t l = 0; l < s.texts.size(); ++l) {
          const auto items = SplitItems(s.texts[l]);
          for (const auto& it : items)
            if (it.size() > kMaxItem)
              throw CompileError(c.loc, "an item of " + std::to_string(it.size()) + " characters; at most 255 fit");
          // Language 0 sets the count. A group needs the same count in the other languages,
          // because its windows and identifiers are laid out once for all of them; plain lists and
          // combos may differ.
          if (l == 0) c.itemCount = static_cast<int>(items.size());
          else if (group && static_cast<int>(items.size()) != c.itemCount)
            throw CompileError(c.loc, "the group has " + std::to_string(c.itemCount) + " items in language 0 and " +
                                          std::to_string(items.size()) + " in language " + std::to_string(l));
        }
        // A group is held to the limit of 26 in any case, a list only when its letters flag is
        // set, and a combo not at all.
        const bool letters = group || (s.kind == std::uint8_t(ControlKind::kListBox) && (s.flags & ds::kListLetters));
        if (letters && c.itemCount > kMaxLetters)
          throw CompileError(c.loc, "a value of letters names at most 26 items; this one has " + std::to_string(c.itemCount));
      }
      if (group) {
        if (c.itemCount == 0) throw CompileError(c.loc, "the group has no items (items=\"...\")");
        // A sized check group uses two identifiers per item, one for the box and one for its size
        // text: three items from 10 on take 10 to 15, and endId becomes 16.
        c.identifiers = c.itemCount * ((s.flags & ds::kCheckPairedSizes) ? 2 : 1);
      }
      if (!picture) {
        // The sum is an int and can pass 255 without wrapping. A browser at 252 takes 252 to 255
        // and is accepted; at 253 it would need 256.
        if (s.firstId + c.identifiers - 1 > 255)
          throw CompileError(c.loc, "the " + c.kindWord + " needs identifiers " + std::to_string(s.firstId) + " to " +
                                        std::to_string(s.firstId + c.identifiers - 1) + ", past 255" +
                                        (c.kindWord == "browser" ? " (a browser takes four consecutive identifiers)" : ""));
        // Claims each identifier for control i. emplace() leaves an existing entry alone and
        // returns it with fresh false, so the message can name the control that got there first.
        for (int id = s.firstId; id < s.firstId + c.identifiers; ++id) {
          auto [it, fresh] = owner.emplace(id, i);
          if (!fresh) {
            const Control& o = p.controls[it->second];
            throw CompileError(c.loc, "identifier " + std::to_string(id) + " of this " + c.kindWord +
                                          " is taken by the " + o.kindWord + " at line " + std::to_string(o.loc.line) +
                                          (c.identifiers > 1 || o.identifiers > 1 ? " (groups and browsers may not overlap)" : ""));
          }
        }
        // Only groups store an end identifier, one past their last, in a byte.
        if (group && s.firstId + c.identifiers > 255)
          throw CompileError(c.loc, "a group's last identifier is at most 254 (its end, one past it, is stored in a byte)");
        if (group) s.endId = static_cast<std::uint8_t>(s.firstId + c.identifiers);
      }
      // The variable field and the second string.
      std::string field = c.variable, second;
      // The size keys of a text share the two stored strings: total= fills the variable field,
      // with free-space= behind a separator, while free-space= alone goes into the second string.
      // Printer::control() recognises these same arrangements.
      if (s.kind == std::uint8_t(ControlKind::kText) && !picture) {
        if (!c.variable.empty()) throw CompileError(c.loc, "a text has no variable (total= and free-space= show sizes)");
        if (!c.total.empty()) {
          field = c.total;
          if (!c.freeSpace.empty()) field += ds::kFieldSeparator + c.freeSpace;
        } else {
          second = c.freeSpace;
        }
      }
      if (s.kind == std::uint8_t(ControlKind::kCheckGroup)) {
        if (!c.components.empty() && !(s.flags & ds::kCheckPairedSizes))
          throw CompileError(c.loc, "component= sizes belong to a sized check group");
        // The sizes follow the variable in the order written, so two of them give variable,
        // separator, size, separator, size.
        for (const auto& e : c.components) field += ds::kFieldSeparator + e;
      }
      // This branch comes before the wizard's: a Back or Next button with a set of its own keeps
      // it and does not get the direction variable.
      if (s.kind == std::uint8_t(ControlKind::kButton) && c.setGiven) {
        if (!c.variable.empty()) throw CompileError(c.loc, "a button's variable is the one it sets (set VAR=\"value\")");
        field = c.setVariable;
        second = c.setValue;
      } else if (s.kind == std::uint8_t(ControlKind::kButton) && !ctx_.directionVariable.empty() && c.variable.empty() &&
                 (s.byte4 == std::uint8_t(ds::ButtonAction::kBack) || s.byte4 == std::uint8_t(ds::ButtonAction::kNext))) {
        // In a wizard, Back and Next say the direction the wizard function steps in next.
        field = ctx_.directionVariable;
        second = s.byte4 == std::uint8_t(ds::ButtonAction::kBack) ? "B" : "N";
      }
      if (s.kind == std::uint8_t(ControlKind::kEdit) && c.second) second = *c.second;
      // field= and second= have the last word over what was composed above, even when they are
      // empty. The printer uses them for combinations that no other key expresses.
      s.variableField = c.field ? *c.field : field;
      s.secondString = c.second ? *c.second : second;
      // The low 16 bits of helpContext are the edit's minimum length, as packed in control().
      if (s.kind == std::uint8_t(ControlKind::kEdit) && (s.flags & ds::kDestinationDirectory) && (s.helpContext & 0xFFFF) == 0 &&
          ctx_.warnings)
        ctx_.warnings->add(warn::kDialogDestinationLength, c.loc,
                           "a destination edit without a minimum length (min=N) lets the user leave it empty, which "
                           "the engine takes as the current drive's root");
      // items() makes no template item for a picture, so its place and size have to go into the
      // control record; the other kinds carry theirs in the template.
      if (picture) {
        s.x = static_cast<std::uint16_t>(c.x), s.y = static_cast<std::uint16_t>(c.y);
        s.width = static_cast<std::uint16_t>(c.cx), s.height = static_cast<std::uint16_t>(c.cy);
        s.pictureData = c.pictures;
      }
      items(c, d.layout.items);
      d.controls.push_back(s);
    }
    return d;
  }

  // Makes one template item. The leading true marks the window class as a number, and the class
  // name stays empty.
  static ds::TemplateItem item(std::uint16_t cls, std::uint32_t style, std::int16_t x, std::int16_t y, std::int16_t cx,
                               std::int16_t cy, int id) {
    ds::TemplateItem t;
    t.style = style;
    t.x = x, t.y = y, t.cx = cx, t.cy = cy;
    t.id = static_cast<std::uint16_t>(id);
    t.windowClass = {true, cls, {}};
    return t;
  }

  // The template items of a control: the styles its kind needs, in identifier order.
  static void items(const Control& c, std::vector<ds::TemplateItem>& out) {
    const ds::ControlLayout& s = c.layout;
    const int id = s.firstId;
    // WS_GROUP on the next control is also what ends a radio or check group, because Windows lets
    // a group run up to the next control with that style.
    const std::uint32_t base = kChild | kVisible | kGroup;
    const std::string& w = c.kindWord;
    if (w == "picture") return;
    if (w == "text") out.push_back(item(kStaticClass, base, c.x, c.y, c.cx, c.cy, id));
    if (w == "edit") {
      std::uint32_t style = base | kTabStop | kBorder;
      style |= c.multiline ? kEditMultiline | kEditAutoVScroll | kVScroll : kEditAutoHScroll;
      if (c.readOnly) style |= kEditReadOnly;
      out.push_back(item(kEditClass, style, c.x, c.y, c.cx, c.cy, id));
    }
    if (w == "button") out.push_back(item(kButtonClass, base | kTabStop | (c.defaultButton ? kDefPushButton : 0), c.x, c.y, c.cx, c.cy, id));
    if (w == "radio" || w == "checks") {
      const bool sized = w == "checks" && (s.flags & ds::kCheckPairedSizes);
      // Boxes are stacked by the control's height, so y=20 and a height of 12 put them at 20, 32
      // and 44. The first one opens the group. Later radio buttons get no tab stop, since the
      // arrow keys move within a group, while each check box is a stop of its own. A sized group
      // interleaves its identifiers: from 10 on, boxes get 10, 12, 14 and size texts 11, 13, 15.
      for (int i = 0; i < c.itemCount; ++i) {
        const auto y = static_cast<std::int16_t>(c.y + i * c.cy);
        std::uint32_t style = kChild | kVisible | (w == "radio" ? kAutoRadioButton : kAutoCheckBox);
        if (i == 0) style |= kGroup | kTabStop;
        else if (w == "checks") style |= kTabStop;
        out.push_back(item(kButtonClass, style, c.x, y, c.cx, c.cy, id + (sized ? 2 * i : i)));
        if (sized)
          out.push_back(item(kStaticClass, kChild | kVisible | kStaticRight, static_cast<std::int16_t>(c.x + c.cx), y,
                             kSizeTextWidth, c.cy, id + 2 * i + 1));
      }
    }
    if (w == "combo")
      out.push_back(item(kComboClass, base | kTabStop | kVScroll | kComboDropDown | kComboAutoHScroll, c.x, c.y, c.cx, c.cy, id));
    if (w == "drives") {
      out.push_back(item(kComboClass, base | kTabStop | kVScroll | kComboDropDownList | kComboOwnerDraw | kComboHasStrings,
                         c.x, c.y, c.cx, c.cy, id));
      // A list that stays hidden: it lacks WS_VISIBLE and has no extent. It takes the second
      // identifier reserved for 'drives'.
      out.push_back(item(kListClass, kChild | kListSort | kListHasStrings, c.x, c.y, 0, 0, id + 1));
    }
    if (w == "list")
      out.push_back(item(kListClass, base | kTabStop | kBorder | kVScroll | kListNotify | kListNoIntegral |
                                         ((s.flags & ds::kListMultipleSelection) ? kListMultiple : 0),
                         c.x, c.y, c.cx, c.cy, id));
    // With y=10 and a height of 130, the path field spans 10 to 22, the folder list 24 to 124, and
    // the drive list starts at 128; its 80 units include the part that drops down.
    // Printer::control() adds the 30 back to the folder list's height to recover the size, so the
    // two have to change together.
    if (w == "browser") {
      // The path field on top, the folder list below it, the drive list at the bottom.
      out.push_back(item(kEditClass, base | kTabStop | kBorder | kEditAutoHScroll, c.x, c.y, c.cx, 12, id));
      out.push_back(item(kListClass, base | kTabStop | kBorder | kVScroll | kListNotify | kListOwnerDraw | kListHasStrings | kListNoIntegral,
                         c.x, static_cast<std::int16_t>(c.y + 14), c.cx, static_cast<std::int16_t>(c.cy - 30), id + 1));
      out.push_back(item(kComboClass, base | kTabStop | kVScroll | kComboDropDownList | kComboOwnerDraw | kComboHasStrings,
                         c.x, static_cast<std::int16_t>(c.y + c.cy - 12), c.cx, 80, id + 2));
      // Hidden like the list of 'drives', here on the fourth identifier.
      out.push_back(item(kListClass, kChild | kListSort | kListHasStrings, c.x, c.y, 0, 0, id + 3));
    }
  }

  // Targets by page name; nested pages at most 8 levels deep; go-to circles warned.
  void navigation() {
    // Positions in pages_ are the numbers that buttons store, so this map is valid only while the
    // order of pages_ stays as it is.
    std::map<std::string, int> index;
    for (std::size_t n = 0; n < pages_.size(); ++n) index[pages_[n].name] = static_cast<int>(n);
    // Two separate graphs: nested is checked for depth, which is an error, and go for circles,
    // which only warn.
    std::vector<std::vector<int>> nested(pages_.size()), go(pages_.size());
    std::vector<std::vector<const Control*>> goBy(pages_.size());
    for (std::size_t n = 0; n < pages_.size(); ++n)
      for (Control& c : pages_[n].controls) {
        if (!c.target) continue;
        auto it = index.find(c.target->text);
        if (it == index.end()) {
          std::vector<std::string> names;
          for (const auto& p : pages_) names.push_back(p.name);
          throw CompileError(c.target->loc, "no page '" + c.target->text + "' in this dialog set");
        }
        // The index fits the byte because run() has already refused sets of more than 128 pages.
        c.layout.byte3 = static_cast<std::uint8_t>(it->second);
        (c.layout.byte4 == std::uint8_t(ds::ButtonAction::kNested) ? nested : go)[n].push_back(it->second);
        if (c.layout.byte4 == std::uint8_t(ds::ButtonAction::kGoTo)) goBy[n].push_back(&c);
      }
    // A chain of nested pages may begin at any page, so each is tried as a start and counts as
    // level 1.
    for (std::size_t n = 0; n < pages_.size(); ++n) depth(static_cast<int>(n), nested, 1, {});
    // 0 is not visited, 1 is on the current path, 2 is finished without having led into a circle.
    std::vector<int> state(pages_.size(), 0);
    std::vector<int> path;
    // Searches depth first along go-to targets; true means that a circle was found. A target in
    // state 1 lies on the current path, so the circle runs from its place there to n: if p0 goes
    // to p1 and p1 to p0, the path is p0, p1 and the message reads p0 -> p1 -> p0. On true neither
    // path nor state is unwound, so the search cannot be continued afterwards.
    std::function<bool(int)> cycle = [&](int n) {
      state[std::size_t(n)] = 1;
      path.push_back(n);
      for (int t : go[std::size_t(n)]) {
        if (state[std::size_t(t)] == 1) {
          std::string names;
          auto from = std::find(path.begin(), path.end(), t);
          for (auto p = from; p != path.end(); ++p) names += pages_[std::size_t(*p)].name + " -> ";
          names += pages_[std::size_t(t)].name;
          if (ctx_.warnings)
            ctx_.warnings->add(warn::kDialogGoToCycle, pages_[std::size_t(n)].loc,
                               "go-to buttons lead round in a circle (" + names +
                                   "): every pass adds an entry to the engine's history of 256 pages, and Back "
                                   "retraces the whole circle");
          return true;
        }
        if (state[std::size_t(t)] == 0 && cycle(t)) return true;
      }
      path.pop_back();
      state[std::size_t(n)] = 2;
      return false;
    };
    // Stops at the first circle, so a set gets at most one such warning.
    for (std::size_t n = 0; n < pages_.size(); ++n)
      if (state[n] == 0 && cycle(static_cast<int>(n))) break;
  }

  // Follows nested targets from n and throws once a chain passes the engine's limit. Pages that
  // nest each other in a circle need no test of their own, because their chain grows until it hits
  // the limit. chain is taken by value so that the branches of a page do not see each other's
  // entries.
  void depth(int n, const std::vector<std::vector<int>>& nested, int level, std::vector<int> chain) {
    chain.push_back(n);
    if (level > ds::kNestingLevels) {
      std::string names;
      for (int p : chain) names += (names.empty() ? "" : " -> ") + pages_[std::size_t(p)].name;
      throw CompileError(pages_[std::size_t(chain.front())].loc,
                         "nested pages open " + std::to_string(level) + " levels deep (" + names +
                             "); the engine holds at most " + std::to_string(ds::kNestingLevels));
    }
    for (int t : nested[std::size_t(n)]) depth(t, nested, level + 1, chain);
  }

  const DialogSource& src_;
  const DialogContext& ctx_;
  std::string typeface_ = "MS Sans Serif";
  std::uint16_t pointSize_ = 8;
  std::vector<Page> pages_;
  std::optional<Page> page_;
};

}  // namespace

CompiledSet CompileDialogSet(const DialogSource& source, const DialogContext& context) {
  return Compiler(source, context).run();
}

// ---- The printer ---------------------------------------------------------------------------

namespace {

// The longest result, "0xFFFFFFFF" with its terminator, takes 11 of the 16 bytes.
std::string Hex(std::uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%X", v);
  return b;
}

// Thrown when a set holds something the language has no key for. PrintDialogSet() catches it and
// prints bytes instead, so it needs no message.
struct NotPrintable {};

// Writes a stored set in the dialog language. It refuses what it knows to be inexpressible but
// does not have to notice each deviation, such as an unusual control style, because
// PrintDialogSet() compiles the text again and compares the bytes. The set and the language ids
// are held by reference and have to outlive it; without pictures_, a set that contains pictures is
// refused.
class Printer {
 public:
  Printer(std::span<const std::uint8_t> set, const std::vector<std::string>& ids, const CodePage* cp,
          PictureFiles* pictures)
      : set_(set), ids_(ids), cp_(cp), pictures_(pictures) {}

  // The pages are all read before any text is written. The language has one typeface and one point
  // size per set, so the first page supplies them for the head line and page() refuses pages that
  // differ.
  std::string run(const std::string& name) {
    const int languages = static_cast<int>(ids_.size());
    const std::uint32_t count = ds::CountDialogs(set_);
    std::vector<ds::Dialog> dialogs(count);
    for (std::uint32_t n = 0; n < count; ++n)
      if (!ds::ReadDialog(set_, n, languages, dialogs[n])) throw NotPrintable{};
    if (count == 0 || count > kMaxPages) throw NotPrintable{};
    const auto& t0 = dialogs[0].layout;
    std::ostringstream o;
    name_ = name;
    o << "dialogs " << name;
    // Defaults are left out, so the typeface and the size tested here have to match the initial
    // typeface_ and pointSize_ of Compiler.
    if (t0.typeface != u"MS Sans Serif") o << " font=" << q(narrow(t0.typeface));
    if (t0.pointSize != 8) o << " point-size=" << t0.pointSize;
    o << "\n";
    for (std::uint32_t n = 0; n < count; ++n) page(o, dialogs[n], n, t0);
    o << "end\n";
    return o.str();
  }

 private:
  // build() widens the typeface one char at a time, so plain ASCII is what this lets through; a
  // zero or anything past 0x7F sends the set to the bytes form.
  static std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
      if (c == 0 || c > 0x7F) throw NotPrintable{};
      out.push_back(static_cast<char>(c));
    }
    return out;
  }
  std::string q(std::string_view s) const { return QuoteString(s, cp_); }
  // A variable's name as a word when it is one, else quoted.
  std::string name(std::string_view s) const {
    bool word = !s.empty() && (std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_');
    for (char ch : s) word &= std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
    return word ? std::string(s) : q(s);
  }

  // key="text" once when every language has it, else key[id]="..." for each.
  std::string perLanguage(const char* key, const std::vector<std::string_view>& texts) const {
    bool same = true;
    for (auto t : texts) same &= t == texts[0];
    // Nothing is printed when the text is empty in all languages, because the compiler fills in
    // empty strings for a missing key anyway.
    if (texts.empty() || (same && texts[0].empty())) return {};
    if (same) return std::string(" ") + key + "=" + q(texts[0]);
    std::string out;
    for (std::size_t l = 0; l < texts.size(); ++l) out += std::string(" ") + key + "[" + ids_[l] + "]=" + q(texts[l]);
    return out;
  }

  void page(std::ostringstream& o, const ds::Dialog& d, std::uint32_t n, const ds::DialogTemplate& t0) {
    const auto& t = d.layout;
    // A font that differs from the first page's, a menu, a window class or a title in the template
    // itself has no key; title= is about the per-language titles in d.titles.
    if (t.typeface != t0.typeface || t.pointSize != t0.pointSize || !(t.menu == ds::NameOrNumber{}) ||
        !(t.windowClass == ds::NameOrNumber{}) || !t.title.empty())
      throw NotPrintable{};
    // Each page is named after its index. control() prints button targets as p and the index too,
    // so the names resolve when the text is compiled.
    o << "  page p" << n << perLanguage("title", d.titles) << " size " << t.cx << "," << t.cy;
    if (t.x || t.y) o << " at " << t.x << "," << t.y;
    if (t.style != kPageStyle) o << " style=" << Hex(t.style);
    if (t.exStyle) o << " ex-style=" << Hex(t.exStyle);
    o << "\n";
    for (const auto& f : d.fonts) {
      const std::uint8_t* p = f.data();
      std::size_t len = 0;
      while (len < kFaceNameSize && p[kFaceName + len]) ++len;
      // font() copies at most 31 characters into a zeroed record, so a name without a terminator,
      // or with other bytes behind it, could not be reproduced.
      if (len == kFaceNameSize) throw NotPrintable{};
      for (std::size_t i = len; i < kFaceNameSize; ++i)
        if (p[kFaceName + i]) throw NotPrintable{};
      o << "    font " << q(std::string_view(reinterpret_cast<const char*>(p + kFaceName), len));
      for (const auto& x : kLogFontFields) {
        const std::uint32_t v = format::LoadLE(p + x.offset, x.width);
        // A field whose key is missing is zero, so zeros need no key. Four-byte values are printed
        // as signed numbers, the way font() reads them: 0xFFFFFFF3 comes out as -13.
        if (!v) continue;
        o << " " << x.name << "=" << (x.width == 4 ? std::to_string(static_cast<std::int32_t>(v)) : std::to_string(v));
      }
      o << "\n";
    }
    page_ = n;
    for (const auto& c : d.controls) control(o, d, c);
    o << "  end\n";
  }

  // A stored picture as the file that compiles to it again; the same bytes share one file.
  std::string pictureFile(const ds::Control& c, const ds::Picture& p) {
    std::vector<std::uint8_t> file;
    const char* extension = ".bmp";
    if (p.isMetafile()) {
      const auto area = ControlMetafileArea(p.metafile, c.width, c.height);
      if (!area) throw NotPrintable{};
      file = MetafileFileOfControl(p.metafile, area->first, area->second);
      extension = ".wmf";
    } else {
      // A BMP file: its 14-byte header, then the packed bitmap the StoredPicture holds.
      const auto stored = p.data.subspan(ds::kPictureBitmap);
      const std::size_t dib = stored.size() - format::stored_picture::kBitmapStart;
      format::ByteWriter w;
      w.u8('B');
      w.u8('M');
      // The file size counts the 14 header bytes, and the offset of the bits is measured from the
      // start of the file, while bitsOffset counts from the start of the bitmap: a bitmap of 1,000
      // bytes with its bits at 40 gives 1,014 and 54.
      w.u32(static_cast<std::uint32_t>(14 + dib));
      w.u32(0);
      w.u32(14 + p.bitmap.bitsOffset);
      w.bytes(stored.data() + format::stored_picture::kBitmapStart, dib);
      file = std::move(w.buffer());
    }
    // The extension has to match as well as the bytes. The length test comes first so that
    // compare() does not start before the beginning of a short name.
    for (const auto& f : pictures_->files)
      if (f.bytes == file && f.name.size() >= 4 && f.name.compare(f.name.size() - 4, 4, extension) == 0) return f.name;
    // The last number counts files over the whole set, not per page, so names made here differ
    // from each other: the first file of set "main", met on page 2, ends in main-p2-1.bmp.
    const std::string name = pictures_->prefix + name_ + "-p" + std::to_string(page_) + "-" +
                             std::to_string(pictures_->files.size() + 1) + extension;
    pictures_->files.push_back({name, std::move(file)});
    return name;
  }

  // picture at X,Y size W,H "file" (file[lang]= per language) [fit] [flags=N]
  void picture(std::ostringstream& o, const ds::Control& c) {
    // 'picture' has no key for an identifier, an end identifier, byte3 or a help context, so a
    // stored picture with one of them filled in cannot be written in this form.
    if (!pictures_ || c.pictures.empty() || c.firstId || c.endId || c.byte3 || c.helpContext) throw NotPrintable{};
    // fit is one key for every language; a metafile takes none.
    const std::uint8_t fit = c.pictures[0].flags & ds::kPictureFit;
    std::vector<std::string> files;
    for (const auto& p : c.pictures) {
      if ((p.flags & ds::kPictureFit) != fit || (p.flags & ~(ds::kPictureMetafile | ds::kPictureFit)) != 0) throw NotPrintable{};
      if (p.isMetafile() && fit) throw NotPrintable{};
      files.push_back(pictureFile(c, p));
    }
    bool same = true;
    for (const auto& f : files) same &= f == files[0];
    o << "    picture at " << c.x << "," << c.y << " size " << c.width << "," << c.height;
    if (same) {
      o << " " << q(files[0]);
    } else {
      for (std::size_t l = 0; l < files.size(); ++l) o << " file[" << ids_[l] << "]=" << q(files[l]);
    }
    if (fit) o << " fit";
    if (c.flags) o << " flags=" << Hex(c.flags);
    o << "\n";
  }

  static const ds::TemplateItem* itemOf(const ds::Dialog& d, int id) {
    for (const auto& i : d.layout.items)
      if (i.id == id) return &i;
    return nullptr;
  }

  // Prints one control by undoing what the compiler's control(), build() and items() do. Place,
  // size and a few styles come from the template item with the control's first identifier, the
  // rest from the control record. The parts gather in strings and keys, and the line is written in
  // one go at the end, so a refusal midway leaves no half line.
  void control(std::ostringstream& o, const ds::Dialog& d, const ds::Control& c) {
    using K = ControlKind;
    const K kind = static_cast<K>(c.kind);
    std::uint16_t flags = c.flags;
    std::string word;
    std::string keys;
    // Prints the key for a bit and clears the bit. Whatever is left at the end comes out as
    // flags=, so a bit without a name is kept.
    auto named = [&](std::uint16_t bit, const char* name) {
      if (flags & bit) keys += std::string(" ") + name, flags = static_cast<std::uint16_t>(flags & ~bit);
    };
    if (c.isPicture()) return picture(o, c);
    if (kind == K::kText && c.byte4 != ds::kFormText) throw NotPrintable{};
    // These fields have a meaning for some kinds only, such as a button's target or an edit's
    // lengths. On the other kinds there is no key that could set them again.
    if (kind != K::kButton && kind != K::kText && c.byte3) throw NotPrintable{};
    if (kind != K::kButton && c.byte4) throw NotPrintable{};
    if (kind != K::kButton && kind != K::kEdit && c.helpContext) throw NotPrintable{};
    switch (kind) {
      case K::kText:
        word = "text";
        if (c.byte3 & ~ds::kShortenAsPath) throw NotPrintable{};
        if (c.byte3) keys += " shorten";
        // A text's flags are its font number. It becomes font= only when the page has that font,
        // because the compiler refuses other numbers; otherwise the value stays in flags and is
        // printed as flags=.
        if (flags && flags <= d.fonts.size()) keys += " font=" + std::to_string(flags), flags = 0;
        break;
      case K::kEdit:
        word = "edit";
        if (c.minLength()) keys += " min=" + std::to_string(c.minLength());
        if (c.maxLength() != kDefaultMaxLength) keys += " max=" + std::to_string(c.maxLength());
        named(ds::kDestinationDirectory, "destination");
        named(ds::kExistingDirectory, "existing");
        break;
      case K::kButton: {
        word = "button";
        const auto a = c.byte4;
        const bool targeted = a == std::uint8_t(ds::ButtonAction::kGoTo) || a == std::uint8_t(ds::ButtonAction::kNested);
        if (!targeted && c.byte3) throw NotPrintable{};
        if (a != std::uint8_t(ds::ButtonAction::kHelp) && c.helpContext) throw NotPrintable{};
        static const char* const actions[] = {"back", "next", "goto", "cancel", "help", "nested", "again"};
        // Codes 0 to 6 index the table of words above; higher ones are written as a number, which
        // action= takes back.
        if (a == 6 || a < 6) keys += std::string(" ") + actions[a];
        else keys += " action=" + std::to_string(a);
        if (targeted) keys += "=p" + std::to_string(c.target());
        if (a == std::uint8_t(ds::ButtonAction::kHelp)) keys += "=" + std::to_string(c.helpContext);
        named(ds::kButtonNoChecks, "no-checks");
        break;
      }
      case K::kRadioGroup:
        word = "radio";
        named(ds::kKeepDisabledMarks, "keep-marks");
        break;
      case K::kCheckGroup:
        word = "checks";
        named(ds::kCheckPairedSizes, "sized");
        named(ds::kKeepDisabledMarks, "keep-marks");
        break;
      case K::kComboBox:
        word = (flags & ds::kComboDriveList) ? "drives" : "combo";
        flags = static_cast<std::uint16_t>(flags & ~ds::kComboDriveList);
        named(ds::kComboProgramGroups, "groups");
        named(ds::kComboSelectEqual, "select-equal");
        named(ds::kDestinationDirectory, "destination");
        named(ds::kExistingDirectory, "existing");
        break;
      case K::kListBox:
        word = (flags & ds::kListDirectoryBrowser) ? "browser" : "list";
        flags = static_cast<std::uint16_t>(flags & ~ds::kListDirectoryBrowser);
        if (word == "browser") {
          named(ds::kBrowserStartInside, "start-inside");
          named(ds::kBrowserLastComponent, "last-component");
        } else {
          named(ds::kListProgramGroups, "groups");
          named(ds::kListLetters, "letters");
          named(ds::kListMultipleSelection, "multiple");
        }
        named(ds::kDestinationDirectory, "destination");
        named(ds::kExistingDirectory, "existing");
        break;
    }
    if (flags) keys += " flags=" + Hex(flags);
    const ds::TemplateItem* first = itemOf(d, c.firstId);
    if (!first) throw NotPrintable{};
    std::int16_t cy = first->cy;
    if (word == "browser") {
      const ds::TemplateItem* folders = itemOf(d, c.firstId + 1);
      if (!folders) throw NotPrintable{};
      // Undoes the subtraction in items(): a folder list 100 high belongs to a browser of height
      // 130.
      cy = static_cast<std::int16_t>(folders->cy + 30);
    }
    if (word == "edit") {
      if (first->style & kEditMultiline) keys += " multiline";
      if (first->style & kEditReadOnly) keys += " readonly";
    }
    if (word == "button" && (first->style & kDefPushButton)) keys += " default-button";
    // Texts: item lists where every language's text is one, else the text as it is.
    std::vector<std::string_view> texts = c.texts;
    bool items = kind == K::kRadioGroup || kind == K::kCheckGroup || word == "combo" || word == "list";
    // A text qualifies when it ends with exactly one CR. That CR is removed below and put back by
    // items=, which adds none to a text that still ends with one, so two at the end would not
    // survive. One language that fails turns the key into text= for all of them.
    for (auto t : texts) items &= t.size() >= 1 && t.back() == '\r' && (t.size() < 2 || t[t.size() - 2] != '\r');
    if (items)
      for (auto& t : texts) t.remove_suffix(1);
    std::string strings = perLanguage(items ? "items" : "text", texts);
    const std::string_view f = c.variableField;
    const std::size_t del = f.find(ds::kFieldSeparator);
    bool second = !c.secondString.empty();
    if (f.empty()) {
    } else if (kind == K::kButton) {
      // set carries both stored strings, so second is cleared to keep the value from being printed
      // again as second=.
      strings += " set " + name(f) + "=" + q(c.secondString);
      second = false;
    } else if (kind == K::kText) {
      // With total= the compiler puts free-space= behind the separator and leaves the second
      // string empty. When both are filled, the raw field= together with second= below is needed.
      if (del != std::string_view::npos && second) {
        strings += " field=" + q(f);
      } else {
        strings += " total=" + q(f.substr(0, del));
        if (del != std::string_view::npos) strings += " free-space=" + name(f.substr(del + 1));
      }
    } else if (kind == K::kCheckGroup && (c.flags & ds::kCheckPairedSizes) && del != std::string_view::npos) {
      strings += " variable=" + name(f.substr(0, del));
      // Takes one size per round. The last part has no separator behind it, so find() gives npos,
      // substr() takes all that is left, and the loop ends.
      for (std::string_view rest = f.substr(del + 1);;) {
        const std::size_t next = rest.find(ds::kFieldSeparator);
        strings += " component=" + q(rest.substr(0, next));
        if (next == std::string_view::npos) break;
        rest = rest.substr(next + 1);
      }
    } else if (del == std::string_view::npos) {
      strings += " variable=" + name(f);
    } else {
      strings += " field=" + q(f);
    }
    // A second string without a field is what free-space= alone produces, so it is printed that
    // way and not as second=.
    if (kind == K::kText && f.empty() && second) strings += " free-space=" + name(c.secondString), second = false;
    if (second) strings += " second=" + q(c.secondString);
    o << "    " << word << " " << int(c.firstId) << " at " << first->x << "," << first->y << " size " << first->cx << ","
      << cy << strings << keys << "\n";
  }

  std::span<const std::uint8_t> set_;
  const std::vector<std::string>& ids_;
  const CodePage* cp_;
  PictureFiles* pictures_;
  std::string name_;
  std::uint32_t page_ = 0;
};

// The fallback that can express any bytes, 48 of them or 96 digits to a line. Compiler::run()
// accepts these lines and passes the bytes on unchanged if they form a valid set.
std::string BytesForm(std::span<const std::uint8_t> set, const std::string& name) {
  std::string out = "dialogs " + name + "\n";
  static const char* digits = "0123456789ABCDEF";
  for (std::size_t i = 0; i < set.size(); i += 48) {
    out += "  bytes \"";
    for (std::size_t j = i; j < std::min(set.size(), i + 48); ++j) {
      out += digits[set[j] >> 4];
      out += digits[set[j] & 15];
    }
    out += "\"\n";
  }
  return out + "end\n";
}

}  // namespace

// Splits a text that holds one dialog set into statements; their meaning is left to
// CompileDialogSet(). inPage tells the two uses of 'end' apart: the one that closes a page stays
// in the body, where the compiler needs it, and the one outside a page closes the set and returns.
// What follows that 'end' is not read.
DialogSource ReadDialogSource(const std::string& file, const std::string& text, TextEncoding* encoding) {
  Defines none;
  Lexer lex(file, text, &none, encoding);
  DialogSource src;
  std::vector<Token> st;
  bool inPage = false;
  while (lex.next(st)) {
    if (src.head.empty()) {
      if (!st[0].isWord("dialogs")) throw CompileError(st[0].loc, "expected 'dialogs'");
      src.head = st;
      continue;
    }
    if (st[0].isWord("end") && st.size() == 1 && !inPage) return src;
    if (st[0].isWord("page")) inPage = true;
    if (st[0].isWord("end")) inPage = false;
    src.body.push_back(st);
  }
  throw CompileError({file, 1, 1}, "'dialogs' is not closed (missing 'end')");
}

// Prints the set, then tests the text by compiling it with a context made from languageIds and the
// pictures just extracted. Pictures gather in a local PictureFiles, which takes over the caller's
// prefix and reaches the caller only with the language form; when the bytes form is returned,
// pictures->files is as it was before.
std::string PrintDialogSet(std::span<const std::uint8_t> set, const std::string& name,
                           const std::vector<std::string>& languageIds, int codePage, PictureFiles* pictures) {
  TextEncoding encoding;
  // When the code page cannot be opened, encoding keeps its default and printing goes on.
  if (auto cp = CodePage::Open(codePage, nullptr)) encoding.codePage = std::move(cp);
  std::string text;
  PictureFiles files;
  if (pictures) files.prefix = pictures->prefix;
  try {
    text = Printer(set, languageIds, encoding.codePage.get(), pictures ? &files : nullptr).run(name);
  } catch (const NotPrintable&) {
    return BytesForm(set, name);
  }
  // The language form only when it gives the same bytes again.
  try {
    DialogContext ctx;
    ctx.languages = static_cast<int>(languageIds.size());
    ctx.languageIndex = [&](const Token& t) {
      for (std::size_t i = 0; i < languageIds.size(); ++i)
        if (languageIds[i] == t.text) return static_cast<int>(i);
      throw CompileError(t.loc, "no language '" + t.text + "'");
    };
    // Serves the extracted pictures from memory, so the test needs none of them on disk.
    ctx.readPictureFile = [&](const Token& t) -> std::vector<std::uint8_t> {
      for (const auto& f : files.files)
        if (f.name == t.path()) return f.bytes;
      throw CompileError(t.loc, "no picture '" + t.path() + "'");
    };
    const CompiledSet again = CompileDialogSet(ReadDialogSource("dump", text, &encoding), ctx);
    // The sizes have to be compared first: this form of std::equal reads as many bytes from set as
    // again.bytes holds and would run past the end of a shorter set.
    if (again.bytes.size() == set.size() && std::equal(again.bytes.begin(), again.bytes.end(), set.begin())) {
      if (pictures) pictures->files = std::move(files.files);
      return text;
    }
  } catch (const CompileError&) {
  }
  return BytesForm(set, name);
}

}  // namespace vask::tools::dialogs
