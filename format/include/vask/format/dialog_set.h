// The stored dialog set that Custom Dialog (opcode 20) reads from the archive: ready-made dialog
// templates and, for each dialog, its fonts, its title per language and the description of every
// control. All numbers are little-endian; every offset is an unsigned 32-bit value.
//
//   DialogSet       dialog n's DialogEntry at 8 n (the number of dialogs is not stored)
//   DialogEntry     0 u32 templateOffset, 4 u32 extraOffset, both from the set's start; the
//                   template (a DLGTEMPLATE with its items, with DS_SETFONT) fills the bytes
//                   from templateOffset up to extraOffset
//   DialogExtra     at extraOffset: i8 font count, that many 60-byte LOGFONTA, one NUL-terminated
//                   title per language, then the ControlTable
//   ControlTable    i8 control count, then one u32 per control: its ControlRecord's offset from
//                   the table's first byte; a control's place in the table is its index
//   ControlRecord   the fields below; from byte 11 either a picture (kind text, byte 4 = 2) or
//                   the strings: a text per language, the variable field, the second string
//   PictureData     u8 flags; a metafile: u32 byte count n at 1 and its bits at 5; a bitmap: a
//                   StoredPicture (stored_picture.h) at 1
//
// A set is untrusted bytes. ReadDialog checks one dialog as the engine will use it (its entry,
// its template with every item, the fonts, titles, control records and pictures, and button
// targets against the index) and hands out views into the set; CheckDialogSet does so for every
// dialog of the index. A damaged set gives the reason of its first fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vask/format/instruction.h"
#include "vask/format/stored_picture.h"

namespace vask::format::dialog_set {

// ---- Dialog index ----
inline constexpr std::size_t kEntrySize = 8;
inline constexpr Field kTemplateOffset{0, 4};  // within a DialogEntry
inline constexpr Field kExtraOffset{4, 4};
// A dialog's style (the template's first 32 bits) as a page of the wizard frame gets it:
// WS_CHILD | WS_VISIBLE | DS_SETFONT.
inline constexpr std::uint32_t kWizardPageStyle = 0x50000040;

// ---- DialogExtra ----
inline constexpr Field kFontCount{0, 1, true};  // from extraOffset
inline constexpr std::size_t kFontsStart = 1;
inline constexpr std::size_t kLogFontSize = 60;  // LOGFONTA

// ---- ControlTable ----
inline constexpr Field kControlCount{0, 1, true};
inline constexpr std::size_t kControlOffsetsStart = 1;
inline constexpr std::size_t kControlOffsetSize = 4;

// ---- ControlRecord (offsets from the record's first byte) ----
enum class ControlKind : std::uint8_t {
  kText = 0,  // a static text, or a picture (kForm = kFormPicture)
  kEdit = 1,
  kButton = 2,
  kRadioGroup = 3,
  kCheckGroup = 4,
  kComboBox = 5,
  kListBox = 6,
};
inline constexpr Field kKind{0, 1};
inline constexpr Field kFirstId{1, 1};       // the template item's identifier
inline constexpr Field kEndId{2, 1};         // radio and check groups: one past the last identifier
inline constexpr Field kTarget{3, 1, true};  // button: the dialog it leads to
inline constexpr Field kTextOptions{3, 1};   // text
inline constexpr Field kAction{4, 1};        // button: a ButtonAction
inline constexpr Field kForm{4, 1};          // text: kFormText or kFormPicture
inline constexpr Field kHelpContext{5, 4};   // button
inline constexpr Field kMinLength{5, 2};     // edit
inline constexpr Field kMaxLength{7, 2};     // edit
inline constexpr Field kFlags{9, 2};         // per kind, below
inline constexpr Field kFontNumber{9, 2};    // text: 0 the dialog's font, n the extra's font n (from 1)
inline constexpr std::size_t kStringsStart = 11;
// A picture control: its place and size in dialog units, then one u32 per language, the offset
// of its PictureData from the ControlTable's first byte.
inline constexpr Field kPictureX{11, 2};
inline constexpr Field kPictureY{13, 2};
inline constexpr Field kPictureWidth{15, 2};
inline constexpr Field kPictureHeight{17, 2};
inline constexpr std::size_t kPictureDataOffsets = 19;
inline constexpr std::size_t kPictureDataOffsetSize = 4;

// byte 3 and byte 4 of a text
inline constexpr std::uint8_t kShortenAsPath = 0x02;
inline constexpr std::uint8_t kFormText = 0;
inline constexpr std::uint8_t kFormPicture = 2;

// ButtonAction, byte 4 of a button; any other value shows the same dialog again.
enum class ButtonAction : std::uint8_t {
  kBack = 0,
  kNext = 1,
  kGoTo = 2,
  kCancel = 3,
  kHelp = 4,
  kNested = 5,
};

// Flags (byte 9), by kind.
inline constexpr std::uint16_t kButtonNoChecks = 0x0001;       // leave the page without its checks
inline constexpr std::uint16_t kCheckPairedSizes = 0x0002;     // boxes at first, first + 2, ... with size texts
inline constexpr std::uint16_t kKeepDisabledMarks = 0x0004;    // radio and check groups
inline constexpr std::uint16_t kComboProgramGroups = 0x0001;
inline constexpr std::uint16_t kComboDriveList = 0x0002;
inline constexpr std::uint16_t kComboSelectEqual = 0x0004;
inline constexpr std::uint16_t kListProgramGroups = 0x0001;
inline constexpr std::uint16_t kListDirectoryBrowser = 0x0002;
inline constexpr std::uint16_t kListLetters = 0x0004;
inline constexpr std::uint16_t kBrowserStartInside = 0x0008;  // start in the default directory, not its parent
inline constexpr std::uint16_t kListMultipleSelection = 0x0010;
inline constexpr std::uint16_t kBrowserLastComponent = 0x0020;  // at a root, add the default's last part only
inline constexpr std::uint16_t kDestinationDirectory = 0x0400;  // edit, combo box, browser
inline constexpr std::uint16_t kExistingDirectory = 0x0800;     // edit, combo box, browser

// The variable field: the bound variable's name, for some kinds followed by DEL and more data.
inline constexpr char kFieldSeparator = 0x7F;

// ---- PictureData ----
inline constexpr Field kPictureFlags{0, 1};
inline constexpr std::uint8_t kPictureMetafile = 0x01;
inline constexpr std::uint8_t kPictureFit = 0x02;  // bitmaps only
inline constexpr Field kMetafileByteCount{1, 4};
inline constexpr std::size_t kMetafileBits = 5;
inline constexpr std::size_t kPictureBitmap = 1;  // the StoredPicture

// ---- Results of a shown dialog, and the navigation's bounds ----
inline constexpr int kResultCancel = 0x400;
inline constexpr int kResultFinish = 0x800;
inline constexpr int kMaxControlIndex = 127;
inline constexpr int kNestingLevels = 8;
inline constexpr std::size_t kHistoryDepth = 256;

// Dialog n's template and the start of its DialogExtra, inside the set.
struct DialogEntry {
  std::span<const std::uint8_t> dialogTemplate;  // templateOffset up to extraOffset
  std::uint32_t extraOffset = 0;
};

// ---- The template (a DLGTEMPLATE with DS_SETFONT, and its DLGITEMTEMPLATE items) ----
inline constexpr std::uint32_t kSetFontStyle = 0x40;  // DS_SETFONT
inline constexpr std::size_t kTemplateHeaderSize = 18;
inline constexpr std::size_t kTemplateItemHeaderSize = 18;

// A menu, class or item title of a template: none, a number (0xFFFF then the number) or a
// UTF-16 text.
struct NameOrNumber {
  bool isNumber = false;
  std::uint16_t number = 0;
  std::u16string text;  // empty with isNumber false: none
  friend bool operator==(const NameOrNumber&, const NameOrNumber&) = default;
};

struct TemplateItem {
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::uint16_t id = 0;
  NameOrNumber windowClass;  // numbers: 0x80 button, 0x81 edit, 0x82 static, 0x83 list, 0x85 combo
  NameOrNumber title;
  std::vector<std::uint8_t> creationData;  // after its byte-count word
  friend bool operator==(const TemplateItem&, const TemplateItem&) = default;
};

struct DialogTemplate {
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrNumber menu;
  NameOrNumber windowClass;
  std::u16string title;
  std::uint16_t pointSize = 0;
  std::u16string typeface;
  std::vector<TemplateItem> items;
  friend bool operator==(const DialogTemplate&, const DialogTemplate&) = default;
};

// Reads a template as the dialog manager will: DS_SETFONT is required (a page of the wizard frame
// gets a style with it, which makes the font fields be read), every item, aligned to four bytes
// from the template's start, must lie inside it.
bool ReadTemplate(std::span<const std::uint8_t> bytes, DialogTemplate& out, std::string* error = nullptr);

// ---- A dialog as read ----
struct Picture {
  std::uint8_t flags = 0;                      // kPictureMetafile, kPictureFit
  std::span<const std::uint8_t> data;          // the whole PictureData, from its flags byte
  std::span<const std::uint8_t> metafile;      // a metafile's n bits
  stored_picture::StoredPictureView bitmap;    // a bitmap (checked by CheckStoredPicture)
  bool isMetafile() const { return (flags & kPictureMetafile) != 0; }
};

struct Control {
  std::uint32_t offset = 0;  // of its record, from the ControlTable's first byte
  std::uint8_t kind = 0;     // a ControlKind
  std::uint8_t firstId = 0;
  std::uint8_t endId = 0;
  std::uint8_t byte3 = 0;    // button: target (signed); text: options
  std::uint8_t byte4 = 0;    // button: action; text: form
  std::uint32_t helpContext = 0;  // bytes 5 to 8; an edit's minimum and maximum lengths
  std::uint16_t flags = 0;   // a text's font number
  // A picture control (kind text, form picture):
  std::uint16_t x = 0, y = 0, width = 0, height = 0;
  std::vector<Picture> pictures;  // one per language
  // Every other control:
  std::vector<std::string_view> texts;  // one per language
  std::string_view variableField;
  std::string_view secondString;

  bool isPicture() const { return kind == std::uint8_t(ControlKind::kText) && byte4 == kFormPicture; }
  std::int8_t target() const { return static_cast<std::int8_t>(byte3); }
  std::uint16_t minLength() const { return static_cast<std::uint16_t>(helpContext); }
  std::uint16_t maxLength() const { return static_cast<std::uint16_t>(helpContext >> 16); }
  // The bound variable's name: the variable field up to its first DEL.
  std::string_view variableName() const { return variableField.substr(0, variableField.find(kFieldSeparator)); }
};

struct Dialog {
  std::uint32_t templateOffset = 0;
  std::uint32_t extraOffset = 0;
  std::span<const std::uint8_t> templateBytes;  // templateOffset up to extraOffset
  DialogTemplate layout;
  std::vector<std::span<const std::uint8_t>> fonts;  // kLogFontSize bytes each
  std::vector<std::string_view> titles;               // one per language
  std::uint32_t controlTableOffset = 0;               // from the set's start
  std::vector<Control> controls;
  // The control of a dialog's result; null for an index past the table.
  const Control* control(int index) const {
    return index >= 0 && std::size_t(index) < controls.size() ? &controls[std::size_t(index)] : nullptr;
  }
};

// The number of dialogs in the index: the entries that lie before the first byte that an entry
// before them points at (the index ends where the first template or extra begins).
std::uint32_t CountDialogs(std::span<const std::uint8_t> set);

// Reads dialog n of a set of `languages` languages. False with the first fault in `error` when n
// is past the index or anything the dialog's use reads lies outside the set or contradicts its
// layout: the views of `out` then are not to be used.
bool ReadDialog(std::span<const std::uint8_t> set, std::uint32_t n, int languages, Dialog& out,
                std::string* error = nullptr);

// Reads every dialog of the index; false with the first fault ("dialog N: ...").
bool CheckDialogSet(std::span<const std::uint8_t> set, int languages, std::string* error = nullptr);

// Dialog n's entry; none when its index entry, its template or the start of its extra lies
// outside the set, or the template would end before it begins.
std::optional<DialogEntry> ViewDialogEntry(std::span<const std::uint8_t> set, std::uint32_t n);

}  // namespace vask::format::dialog_set
