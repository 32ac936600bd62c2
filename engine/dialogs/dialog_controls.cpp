/*
 * Moves state between variables and the controls of a page. InitControls expands the texts and
 * sets selections from variable values; ReadControls goes the other way on a command and also
 * returns what the button checks need. UpdateSizeDisplay recomputes a single size text from the
 * variables and serves both directions. Controls are handled in dialog order, so a later one sees
 * what an earlier one stored. While a page is filled, one text buffer serves all its controls, so
 * each text must be copied or handed to its window before the next is expanded.
 */
#include "dialogs/dialog_controls.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/engine.h"
#include "dialogs/control_values.h"
#include "dialogs/directory_rules.h"
#include "dialogs/drive_list.h"
#include "dialogs/folder_browser.h"
#include "dialogs/scratch_text.h"
#include "dialogs/set_navigation.h"
#include "dialogs/size_expression.h"
#include "files/drives.h"
#include "sysconfig/progman.h"
#include "sysconfig/progman_rules.h"
#include "ui/shorten_path.h"
#include "variables/variables.h"
#include "vask/format/dialog_set.h"

namespace vask::engine {
namespace {

namespace ds = vask::format::dialog_set;
using Kind = ds::ControlKind;

// Texts expand into the work buffer, or a buffer of the page's own while it is held.
class TextBuffer : public ScratchText {
 public:
  TextBuffer() : ScratchText(g_engine.work, "custom dialog") {}
};

bool Is(const ds::Control& c, Kind kind) { return c.kind == static_cast<std::uint8_t>(kind); }
bool Has(const ds::Control& c, std::uint16_t flag) { return (c.flags & flag) != 0; }
bool IsBrowser(const ds::Control& c) { return Is(c, Kind::kListBox) && Has(c, ds::kListDirectoryBrowser); }
bool IsDriveList(const ds::Control& c) { return Is(c, Kind::kComboBox) && Has(c, ds::kComboDriveList); }

// A control without a text in the selected language counts as having an empty one.
std::string TextOf(const ds::Control& c) {
  const int language = g_engine.script.selectedLanguage;
  if (language < 0 || static_cast<std::size_t>(language) >= c.texts.size()) return {};
  return std::string(c.texts[static_cast<std::size_t>(language)]);
}

std::string VariableOf(std::string_view name) {
  if (name.empty()) return {};
  char value[kPathBuffer];
  // A string_view need not end in a NUL, so the name is copied before it is passed as a C string.
  GetVariable(std::string(name).c_str(), value);
  return value;
}

// Writes straight into the variable's slot, creating the variable if needed. The cut at 255
// characters leaves the last of the slot's 256 bytes for the NUL.
void StoreVariable(std::string_view name, const std::string& value) {
  char* slot = FindOrAddVariable(std::string(name).c_str());
  const std::size_t n = value.size() < kValueLimit ? value.size() : kValueLimit;
  std::memcpy(slot, value.data(), n);
  slot[n] = 0;
}

// Returns a copy, which leaves the shared buffer free for the next text.
std::string ExpandText(const std::string& text, const TextBuffer& buffer) {
  Expand(buffer.data(), text.c_str(), buffer.size());
  return buffer.data();
}

// The value of a variable an expression names; a missing one is created empty.
std::string ExpressionValue(std::string_view name) { return FindOrAddVariable(std::string(name).c_str()); }

// Asks for the length first, because the text message takes no buffer size. An error, an empty
// item or a text longer than announced gives an empty string.
std::string ItemText(HWND list, UINT lengthMessage, UINT textMessage, int index) {
  const LRESULT length = SendMessageA(list, lengthMessage, static_cast<WPARAM>(index), 0);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT got = SendMessageA(list, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got > 0 && got <= length ? static_cast<std::size_t>(got) : 0);
  return text;
}

// An edit's contents from the file its second string names: at most 30,719 bytes; none when the
// file cannot be opened or is empty.
bool FillFromFile(HWND edit, const std::string& fileName, const TextBuffer& buffer) {
  char path[kPathBuffer];
  Expand(path, fileName.c_str(), sizeof path);
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD got = 0;
  // A failed read counts as an empty file. The byte held back takes the NUL below.
  if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size() - 1), &got, nullptr)) got = 0;
  CloseHandle(file);
  buffer.data()[got] = 0;
  if (got > 0) SetWindowTextA(edit, buffer.data());
  return true;
}

// Fills a control that has a single text. An edit with a second string takes its contents from the
// file named there, any other control from its expanded text in the selected language.
void InitText(HWND dialog, const ds::Control& c, const std::vector<HFONT>& fonts, const TextBuffer& buffer) {
  HWND item = GetDlgItem(dialog, c.firstId);
  if (c.isPicture()) return;  // painted, not filled
  if (Is(c, Kind::kEdit) && !c.secondString.empty()) {
    FillFromFile(item, std::string(c.secondString), buffer);
  } else {
    Expand(buffer.data(), TextOf(c).c_str(), buffer.size());
    if (Is(c, Kind::kText) && (c.byte3 & ds::kShortenAsPath)) ShortenPath(item, buffer.data(), buffer.size());
    SetWindowTextA(item, buffer.data());
  }
  // For a text control, `flags` is a font number counted from 1: 2 selects fonts[1], while 0 keeps
  // the template's font. A number past the list, or a font that could not be created, is passed
  // over.
  if (Is(c, Kind::kText) && c.flags != 0 && c.flags <= fonts.size() && fonts[c.flags - 1u])
    SendMessageA(item, WM_SETFONT, reinterpret_cast<WPARAM>(fonts[c.flags - 1u]), FALSE);
  // A button is disabled when its variable holds exactly "!".
  if (Is(c, Kind::kButton) && !c.variableName().empty() && VariableOf(c.variableName()) == "!")
    EnableWindow(item, FALSE);
}

// The boxes of a check group: first + i, or first + 2i with size texts between.
int BoxId(const ds::Control& c, int i) { return c.firstId + (Has(c, ds::kCheckPairedSizes) ? 2 * i : i); }
// endId is one past the last control. Ids 100 to 106 in pairs give (6 + 1) / 2 = 3 boxes; rounding
// up still counts a last box that has no size text, as with a span of 5.
int BoxCount(const ds::Control& c) {
  const int span = c.endId > c.firstId ? c.endId - c.firstId : 0;
  return Has(c, ds::kCheckPairedSizes) ? (span + 1) / 2 : span;
}

// Fills groups and lists from Program Manager's group names or from the control's own text, then
// lets the variable's value decide what is checked, selected or disabled. Directory browsers and
// drive lists have their own filling code and leave early.
void InitGroupOrList(HWND dialog, const ds::Dialog& d, const ds::Control& c, const TextBuffer& buffer) {
  const std::string value = VariableOf(c.variableName());
  if (IsBrowser(c)) return InitBrowser(dialog, d, c);
  if (IsDriveList(c)) return InitDriveList(dialog, c, value);  // a drop-down list: no edit part to set
  const bool groupList = (Is(c, Kind::kComboBox) && Has(c, ds::kComboProgramGroups)) ||
                         (Is(c, Kind::kListBox) && Has(c, ds::kListProgramGroups));
  std::vector<std::string> items;
  if (groupList) {
    ReadProgmanGroups(buffer.data(), buffer.size());
    // Copied out of the buffer, which is expanded into again further down; the cut lets a chosen
    // name fit a variable's value.
    for (std::string& name : GroupListNames(buffer.data())) items.push_back(name.substr(0, kValueLimit));
  } else {
    items = SplitItems(ExpandText(TextOf(c), buffer));
  }
  HWND first = GetDlgItem(dialog, c.firstId);
  const bool multiple = Has(c, ds::kListMultipleSelection);
  // CheckRadioButton wants the last id itself, while endId is one past it: 100 to 104 gives 103.
  const int last = c.endId > c.firstId ? c.endId - 1 : c.firstId;
  bool chosen = false;
  // Paired sizes: the variable field's DEL-separated expressions, one per box.
  std::size_t sizeAt = c.variableField.find(ds::kFieldSeparator);
  for (std::size_t n = 0; n < items.size(); ++n) {
    const int i = static_cast<int>(n);
    const std::string& item = items[n];
    if (Is(c, Kind::kRadioGroup)) {
      // Items beyond the group's last button are dropped, so that ids of other controls are not
      // touched.
      if (c.firstId + i >= c.endId) break;
      HWND button = GetDlgItem(dialog, c.firstId + i);
      SetWindowTextA(button, item.c_str());
      // Each call clears the group's other buttons, so a value of "AC" leaves the third button
      // checked.
      if (ValueSelects(value, i)) {
        CheckRadioButton(dialog, c.firstId, last, c.firstId + i);
        chosen = true;
      }
      if (ValueDisables(value, i)) EnableWindow(button, FALSE);
    } else if (Is(c, Kind::kCheckGroup)) {
      if (i >= BoxCount(c)) break;
      const int id = BoxId(c, i);
      HWND box = GetDlgItem(dialog, id);
      SetWindowTextA(box, item.c_str());
      if (Has(c, ds::kCheckPairedSizes)) {
        std::int64_t kilobytes = 0;  // an expression the field lacks counts 0
        if (sizeAt != std::string_view::npos && sizeAt + 1 <= c.variableField.size()) {
          const std::string_view rest = c.variableField.substr(sizeAt + 1);
          const SizeTotal sizes = EvaluateSizeExpression(rest, ExpressionValue);
          kilobytes = sizes.total;
          // sizes.end lies just past the separator, counted from `rest`, which starts at sizeAt +
          // 1; their sum without the 1 is the separator itself. With | for DEL, "V|10|20" starts
          // with sizeAt 1 and rest "10|20", where end is 3, so the next sizeAt is 4. After the
          // last expression, npos makes further boxes show 0.
          sizeAt = sizes.endedAtSeparator ? sizeAt + sizes.end : std::string_view::npos;
        }
        SetDlgItemTextA(dialog, id + 1, KilobytesText(kilobytes).c_str());
      }
      if (ValueSelects(value, i)) CheckDlgButton(dialog, id, BST_CHECKED);
      if (ValueDisables(value, i)) EnableWindow(box, FALSE);
    } else if (Is(c, Kind::kComboBox)) {
      SendMessageA(first, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    } else if (Is(c, Kind::kListBox)) {
      // The answer, not i, is the item's index in the box, since a sorted list places its items
      // itself; a negative answer is an error.
      const LRESULT at = SendMessageA(first, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      // Without letters, the whole value must equal the item's text, regardless of case.
      const bool selected = Has(c, ds::kListLetters) ? ValueSelects(value, i) : lstrcmpiA(value.c_str(), item.c_str()) == 0;
      if (selected && at >= 0) {
        if (multiple)
          SendMessageA(first, LB_SETSEL, TRUE, at);
        else
          SendMessageA(first, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        chosen = true;
      }
    }
  }
  // A radio group or single-selection list that the value gives no choice starts with its first
  // entry; a multiple-selection list may start with none.
  if (!chosen && Is(c, Kind::kRadioGroup)) CheckRadioButton(dialog, c.firstId, last, c.firstId);
  if (!chosen && Is(c, Kind::kListBox) && !multiple) SendMessageA(first, LB_SETCURSEL, 0, 0);
  if (Is(c, Kind::kComboBox)) {
    if (Has(c, ds::kComboProgramGroups)) {
      // The list holds the group names here, so the control's own text supplies the edit part, up
      // to its first carriage return: "Tools\rGames" shows "Tools". Without a carriage return the
      // whole text is taken.
      const std::string full = ExpandText(TextOf(c), buffer);
      SetWindowTextA(first, full.substr(0, full.find('\r')).c_str());
    } else if (Has(c, ds::kComboSelectEqual)) {
      // Searches the whole list for an item equal to the value, regardless of case; without one
      // nothing is selected.
      const LRESULT at = SendMessageA(first, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
      if (at != CB_ERR) SendMessageA(first, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    } else {
      SetWindowTextA(first, value.c_str());
    }
  }
}

// Returns the offset from firstId that ItemLetter turns into a letter, or -1, which
// RadioGroupValue takes as no choice.
int CheckedRadio(HWND dialog, const ds::Control& c) {
  for (int id = c.firstId; id < c.endId; ++id)
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id - c.firstId;
  return -1;
}

// Gathers the selected indexes for either kind of list, then stores them as letters or as joined
// texts. No selection gives an empty value.
std::string ListValue(HWND list, const ds::Control& c) {
  std::vector<int> selected;
  if (Has(c, ds::kListMultipleSelection)) {
    const LRESULT count = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
    if (count > 0) {
      std::vector<int> indexes(static_cast<std::size_t>(count));
      const LRESULT got = SendMessageA(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(indexes.data()));
      // The number actually delivered sets the length, never more than was asked for; an error
      // empties the list, so that the zeros it was created with are not taken for item 0.
      if (got > 0) indexes.resize(static_cast<std::size_t>(got) < indexes.size() ? static_cast<std::size_t>(got) : indexes.size());
      else indexes.clear();
      selected = indexes;
    }
  } else {
    const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (at != LB_ERR) selected.push_back(static_cast<int>(at));
  }
  if (Has(c, ds::kListLetters)) return ListLettersValue(selected);
  std::vector<std::string> texts;
  for (const int index : selected) texts.push_back(ItemText(list, LB_GETTEXTLEN, LB_GETTEXT, index));
  return ListTextsValue(texts);
}

}  // namespace

void InitControls(HWND dialog, const ds::Dialog& d) {
  // Kept for the whole loop, so every control expands into the same memory.
  const TextBuffer buffer;
  if (!buffer.data()) return;  // no memory for the texts: the page shows its template as it is
  const DialogSetState& s = g_engine.ui.dialogs;
  static const std::vector<HFONT> kNoFonts;
  const std::vector<HFONT>* fonts = &kNoFonts;
  // The level is recognised by the dialog's address. A dialog found at no level gets the empty
  // list, and its texts keep the template's font.
  for (int level = 0; level < kNestingLevels; ++level)
    if (s.levels[level].dialog == &d) fonts = &s.levels[level].fonts;
  for (const ds::Control& c : d.controls) {
    // Relies on the order of ControlKind: kinds up to kButton have a single text, those after it
    // up to kListBox are groups and lists, and higher ones are left alone.
    if (c.kind <= static_cast<std::uint8_t>(Kind::kButton))
      InitText(dialog, c, *fonts, buffer);
    else if (c.kind <= static_cast<std::uint8_t>(Kind::kListBox))
      InitGroupOrList(dialog, d, c, buffer);
    // Limits what the user can type; text that is already in the edit is not cut.
    if (Is(c, Kind::kEdit)) SendDlgItemMessageA(dialog, c.firstId, EM_LIMITTEXT, c.maxLength(), 0);
    UpdateSizeDisplay(dialog, c);
  }
}

// Stores the controls that have a variable, whichever of them sent the command, and collects the
// findings that OnCommand checks before a button may act. Check groups are the exception: they are
// read only when the command comes from an id of their own.
PageFindings ReadControls(HWND dialog, const ds::Dialog& d, int id, int code) {
  PageFindings found;
  for (const ds::Control& c : d.controls) {
    // A command the browser deals with itself ends the reading, so controls after it are not
    // stored this time.
    if (IsBrowser(c) && BrowserCommand(dialog, d, c, id, code)) return found;
    const std::string_view name = c.variableName();
    if (name.empty()) continue;
    if (Is(c, Kind::kCheckGroup) && id >= c.firstId && id < c.endId) {
      std::vector<int> checked;
      for (int i = 0; i < BoxCount(c); ++i)
        if (IsDlgButtonChecked(dialog, BoxId(c, i)) != BST_UNCHECKED) checked.push_back(i);
      // The old value is passed in because its lower-case marks may have to survive.
      StoreVariable(name, CheckGroupValue(VariableOf(name), Has(c, ds::kKeepDisabledMarks), checked));
    } else if (Is(c, Kind::kEdit) || Is(c, Kind::kComboBox) || IsBrowser(c)) {
      char text[kPathBuffer] = {};
      GetDlgItemTextA(dialog, c.firstId, text, sizeof text);
      std::string value = text;
      if (IsDriveList(c)) {
        // Keeps the drive alone, with a capital letter: an entry that starts with "c:" is stored
        // as "C:".
        value = value.substr(0, 2);
        if (!value.empty() && value[0] >= 'a' && value[0] <= 'z') value[0] = static_cast<char>(value[0] - 'a' + 'A');
      }
      // The first such field in dialog order wins, as it is the one that gets the focus.
      if (Is(c, Kind::kEdit) && found.incompleteId < 0 && value.size() < c.minLength()) found.incompleteId = c.firstId;
      if (Is(c, Kind::kComboBox) && Has(c, ds::kComboProgramGroups) && found.incompleteId < 0 && value.empty())
        found.incompleteId = c.firstId;
      if (Has(c, ds::kDestinationDirectory)) {
        char current[kPathBuffer] = {};
        char windows[kPathBuffer] = {};
        GetCurrentDirectoryA(sizeof current, current);
        GetVariable("WIN", windows);
        // Normalised before it is stored, so that the variable and the later check see the same
        // directory. A page with several destination controls normalises each, but only the first
        // is reported for the check.
        value = NormaliseDirectory(value, DefaultDriveLetter(current, windows));
        if (!found.hasDestination) {
          found.hasDestination = true;
          found.destination = value;
        }
      }
      if (Has(c, ds::kExistingDirectory) && !found.hasExisting) {
        found.hasExisting = true;
        found.existing = value;
      }
      StoreVariable(name, value);
    } else if (Is(c, Kind::kListBox)) {
      StoreVariable(name, ListValue(GetDlgItem(dialog, c.firstId), c));
    } else if (Is(c, Kind::kRadioGroup)) {
      StoreVariable(name, RadioGroupValue(VariableOf(name), Has(c, ds::kKeepDisabledMarks), CheckedRadio(dialog, c)));
    }
  }
  return found;
}

// Works on a text control of the size form only. Its field gives an expression, and a path
// variable gives a drive's free space; ShownKilobytes decides from both what is displayed, if
// anything.
void UpdateSizeDisplay(HWND dialog, const ds::Control& c) {
  if (!Is(c, Kind::kText) || c.byte4 != ds::kFormText) return;
  const std::string_view field = c.variableField;
  SizeTotal sizes;
  std::string_view pathName = c.secondString;
  if (!field.empty()) {
    sizes = EvaluateSizeExpression(field, ExpressionValue);
    if (sizes.endedAtSeparator) {
      // A name behind the expression replaces the second string. With | for DEL, "10|P|x" has end
      // 3, leaving "P|x", of which "P" is the variable holding the path.
      pathName = field.substr(sizes.end);
      pathName = pathName.substr(0, pathName.find(ds::kFieldSeparator));
    }
  }
  std::optional<std::uint64_t> freeKilobytes;
  // Without a path name the free space stays unset, which is distinct from a drive with 0
  // kilobytes free.
  if (!pathName.empty()) freeKilobytes = FreeKilobytes64(VariableOf(pathName).c_str(), 0);
  const std::optional<std::int64_t> shown = ShownKilobytes(field.empty(), sizes, freeKilobytes);
  if (!shown) return;
  const std::string text = KilobytesText(*shown);
  char present[64] = {};
  GetDlgItemTextA(dialog, c.firstId, present, sizeof present);
  if (text != present) SetDlgItemTextA(dialog, c.firstId, text.c_str());  // no flicker
}

}  // namespace vask::engine
