// The rules of the directory browser that need no window: which items the folder list shows for a
// current directory and the names found in it (indented tree, capitals, sort order), what the
// path field reads, which directory a double-click enters, where the browser starts, the drive
// list's item texts, and the path handed to the directory change. Portable: letter case and the
// sort order come from the caller (the ANSI code page's rules on Windows, ASCII in the tests).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/path_forms.h"

namespace vask::format::dialog_set {
struct Control;
}  // namespace vask::format::dialog_set

namespace vask::engine {

// Item types of the folder list (the high word of an item's data; they are also the numbers of
// the folder bitmaps).
inline constexpr std::uint16_t kSubfolderItem = 10;      // below the current folder
inline constexpr std::uint16_t kAncestorItem = 11;       // the root and the folders above the current one
inline constexpr std::uint16_t kCurrentFolderItem = 12;  // the current folder

// Longest path the browser writes (a variable's value, a path field, a joined path).
inline constexpr std::size_t kBrowserPathLimit = 255;

struct FolderItem {
  std::string text;
  std::uint16_t type = 0;
  std::uint16_t depth = 0;  // path items: their position; subfolders: the number of path items
  std::uint32_t data() const { return (static_cast<std::uint32_t>(type) << 16) | depth; }
  bool operator==(const FolderItem&) const = default;
};

// Letter case of the running system's character set. The defaults know ASCII letters only.
struct LetterCase {
  std::function<bool(char)> isLower;
  std::function<char(char)> toLower;
};
LetterCase AsciiLetterCase();

// Whether `a` sorts before `b` in a sorted list box (without regard to case).
using NameOrder = std::function<bool(const std::string& a, const std::string& b)>;
bool AsciiNameBefore(const std::string& a, const std::string& b);

// A name in capitals only (no lower-case letter) is shown in lower case; any other keeps its case.
std::string ListedName(std::string_view name, const LetterCase& letters);

// The folder list for `current` (the current directory in its long form, true case; a final
// backslash is ignored) and the names of the directories found in it (in any order; names that
// begin with '.' are left out): the root with its backslash ("\\server\share\" for a share), each
// folder down to the current one, then the subfolders in list-box order.
std::vector<FolderItem> FolderListItems(std::string_view current, const std::vector<std::string>& directories,
                                        const LetterCase& letters, const NameOrder& before);

// The path field's text for `current` and the browser's expanded default directory under the
// browser's flags (start inside, last component); at most kBrowserPathLimit characters.
std::string PathFieldText(std::string_view current, std::string_view defaultDirectory, std::uint16_t flags);

// The directory a double-click on item `index` of `texts` (the list's item texts) enters: an
// ancestor below the root is the texts from the root to it joined with backslashes; any other item
// is its own text. None when the joined path would be longer than kBrowserPathLimit or the index
// is past the texts.
std::optional<std::string> FolderToEnter(std::uint16_t type, const std::vector<std::string>& texts, std::size_t index);

// The browser's start from its default directory: the drive it names (a letter and a colon at its
// start; 0 when none) and the rest of the text after that colon.
struct BrowserStart {
  char drive = 0;
  std::string rest;
};
BrowserStart SplitDefaultDirectory(std::string_view defaultDirectory);

// The directory (from the root of the start drive) the browser changes to before it fills the
// list: without the start-inside flag the parent of `rest`; empty when that does not begin with a
// backslash (the browser then stays at the root).
std::string StartDirectory(std::string_view rest, std::uint16_t flags);

// A drive list item: the drive letter in lower case, a colon, two blanks and, for fixed and RAM
// drives the volume label, for network drives the network name, in lower case (`name` is ignored
// for other drive types).
std::string DriveItemText(char letter, unsigned driveType, std::string_view name, const LetterCase& letters);

// What an owner-drawn control of a page is: a browser's folder list (its second identifier), a
// drive list (a browser's third identifier, or a drive-list combo box), or neither.
enum class OwnerDrawnList : unsigned char { Folders, Drives, Other };
OwnerDrawnList OwnerDrawnListOf(const std::vector<vask::format::dialog_set::Control>& controls, int id);

// The slot of an item's bitmap among the browser's bitmaps (2 to 6, then 10 to 12): drive types 2
// to 6 in a drive list, folder item types in a folder list; -1 for any other type or list, which
// draws no bitmap.
int BrowserBitmapSlot(OwnerDrawnList list, unsigned type);

// The path the directory change is handed: each existing component in its short form where it
// has one, in the ANSI character set the file functions take (converting it to the OEM set would
// make a folder with accented letters and no short name impossible to enter, or enter another).
std::string DirectoryChangeTarget(std::string_view path, const std::string& currentDirectory, const EntryLookup& lookup);

}  // namespace vask::engine
