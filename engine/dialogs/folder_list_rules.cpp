/*
 * Turns directory paths, found names and drive data into the item texts, item types and bitmap
 * slots of the directory browser, working on strings and values alone. FolderListItems stores the
 * path from the root down, one component per item, and FolderToEnter relies on that order to join
 * item texts back into a path. SplitDefaultDirectory cuts off the drive, and its rest is the form
 * StartDirectory works on. Nothing is kept between calls; letter case, sort order and directory
 * lookup are passed in.
 */
#include "dialogs/folder_list_rules.h"

#include <algorithm>
#include <cstring>

#include "core/ascii_text.h"
#include "vask/format/dialog_set.h"

namespace vask::engine {
namespace {

namespace ds = vask::format::dialog_set;

std::string Cut(std::string text) {
  if (text.size() > kBrowserPathLimit) text.resize(kBrowserPathLimit);
  return text;
}

bool IsDriveStart(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' && AsciiLower(text[0]) >= 'a' && AsciiLower(text[0]) <= 'z';
}

// The part of `path` that is one item of the list however many backslashes it holds: "X:" or
// "\\server\share"; empty for a path with neither.
std::size_t RootLength(std::string_view path) {
  if (IsDriveStart(path)) return 2;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // For "\\srv\pub\a" the backslash after the server is at 5 and the one after the share at 9,
    // so the root is the first 9 characters, "\\srv\pub", without its final backslash.
    std::size_t at = path.find('\\', 2);
    if (at == std::string_view::npos) return path.size();
    at = path.find('\\', at + 1);
    return at == std::string_view::npos ? path.size() : at;
  }
  return 0;
}

}  // namespace

// Bytes outside a to z never count as lower case here, so a name whose only small letters are
// accented is treated as all capitals.
LetterCase AsciiLetterCase() {
  return {[](char c) { return c >= 'a' && c <= 'z'; }, [](char c) { return AsciiLower(c); }};
}

bool AsciiNameBefore(const std::string& a, const std::string& b) { return CompareNoCase(a.c_str(), b.c_str()) < 0; }

std::string ListedName(std::string_view name, const LetterCase& letters) {
  std::string out(name);
  // One small letter anywhere keeps the whole name: "DATA1" becomes "data1", while "DATa1" stays
  // as it is.
  if (std::any_of(out.begin(), out.end(), letters.isLower)) return out;
  for (char& c : out) c = letters.toLower(c);
  return out;
}

std::vector<FolderItem> FolderListItems(std::string_view current, const std::vector<std::string>& directories,
                                        const LetterCase& letters, const NameOrder& before) {
  if (!current.empty() && current.back() == '\\') current.remove_suffix(1);
  std::vector<std::string> path;
  const std::size_t root = RootLength(current);
  std::size_t at = 0;
  if (root > 0) {
    path.push_back(std::string(current.substr(0, root)) + '\\');
    // Skips the backslash after the root, which the root item already carries. For "C:\WORK\Src"
    // the loop starts at 3 and adds "WORK" and "Src"; for "C:" it starts past the end and adds
    // nothing.
    at = root + 1;
  } else {
    // No drive (a path the directory change never leaves): the first component keeps its backslash.
    const std::size_t end = current.find('\\');
    path.push_back(std::string(current.substr(0, end)) + '\\');
    at = end == std::string_view::npos ? current.size() : end + 1;
  }
  while (at < current.size()) {
    std::size_t end = current.find('\\', at);
    if (end == std::string_view::npos) end = current.size();
    // Doubled backslashes give empty components, which must not become items or they would shift
    // the depths.
    if (end > at) path.emplace_back(current.substr(at, end - at));
    at = end + 1;
  }
  std::vector<FolderItem> items;
  // The last path item is the current folder, even when it is the root itself. "C:\WORK\Src" gives
  // "c:\" (ancestor, depth 0), "work" (ancestor, 1) and "Src" (current, 2); its subfolders then
  // all get depth 3.
  for (std::size_t i = 0; i < path.size(); ++i)
    items.push_back({ListedName(path[i], letters), i + 1 == path.size() ? kCurrentFolderItem : kAncestorItem,
                     static_cast<std::uint16_t>(i)});
  std::vector<std::string> names;
  for (const std::string& name : directories)
    if (!name.empty() && name[0] != '.') names.push_back(ListedName(name, letters));
  // Sorted after the case change, so the order fits the texts shown; names that compare equal keep
  // the order they were found in.
  std::stable_sort(names.begin(), names.end(), before);
  const auto depth = static_cast<std::uint16_t>(path.size());
  for (std::string& name : names) items.push_back({std::move(name), kSubfolderItem, depth});
  return items;
}

std::string PathFieldText(std::string_view current, std::string_view defaultDirectory, std::uint16_t flags) {
  std::string display(current);
  // Three characters are enough for "C:\" and no folder below it.
  const bool atRoot = current.size() <= 3;
  if ((!(flags & ds::kBrowserStartInside) || atRoot) && !defaultDirectory.empty()) {
    std::string_view part;
    // Below the root only the last component of the default is appended: "C:\APPS" with default
    // "C:\TOOLS\EDIT" reads "C:\APPS\EDIT". At "C:\" without the last-component flag the whole
    // default path follows, giving "C:\TOOLS\EDIT".
    if (!atRoot || (flags & ds::kBrowserLastComponent)) {
      const std::size_t cut = defaultDirectory.find_last_of("\\:");
      part = cut == std::string_view::npos ? defaultDirectory : defaultDirectory.substr(cut + 1);
    } else {
      // The drive and one leading backslash are dropped because the current directory supplies
      // both.
      part = defaultDirectory;
      if (IsDriveStart(part)) part.remove_prefix(2);
      if (!part.empty() && part[0] == '\\') part.remove_prefix(1);
    }
    if (display.empty() || display.back() != '\\') display += '\\';
    display += part;
  }
  return Cut(std::move(display));
}

std::optional<std::string> FolderToEnter(std::uint16_t type, const std::vector<std::string>& texts, std::size_t index) {
  if (index >= texts.size()) return std::nullopt;
  // The root's text is already a full path, and the other types are entered by the item's own
  // text, so only ancestors below the root need joining.
  if (type != kAncestorItem || index == 0) {
    if (texts[index].size() > kBrowserPathLimit) return std::nullopt;
    return texts[index];
  }
  std::string path;
  for (std::size_t i = 0; i <= index; ++i) {
    path += texts[i];
    // The root text ends in a backslash and gets no second one: "c:\", "work", "src" with index 1
    // gives "c:\work".
    if (i < index && (path.empty() || path.back() != '\\')) path += '\\';
    if (path.size() > kBrowserPathLimit) return std::nullopt;  // never a cut path: it may name another folder
  }
  return path;
}

BrowserStart SplitDefaultDirectory(std::string_view defaultDirectory) {
  // The rest keeps its leading backslash, which StartDirectory tests for: "d:\tools\x" gives 'D'
  // and "\tools\x".
  if (IsDriveStart(defaultDirectory)) return {AsciiUpper(defaultDirectory[0]), std::string(defaultDirectory.substr(2))};
  return {0, std::string(defaultDirectory)};
}

std::string StartDirectory(std::string_view rest, std::uint16_t flags) {
  std::string directory(rest);
  if (!(flags & ds::kBrowserStartInside)) {
    const std::size_t cut = directory.find_last_of('\\');
    // "\TOOLS\EDIT" is cut at 6 to "\TOOLS". "\TOOLS" has its only backslash at 0, so the result
    // is empty, which means the root.
    directory.resize(cut != std::string::npos && cut >= 1 ? cut : 0);
  }
  return !directory.empty() && directory[0] == '\\' ? directory : std::string();
}

std::string DriveItemText(char letter, unsigned driveType, std::string_view name, const LetterCase& letters) {
  std::string text;
  text += letters.toLower(letter);
  text += ":  ";
  if (driveType == 3 || driveType == 4 || driveType == 6)
    for (const char c : name) text += letters.toLower(c);
  return text;
}

OwnerDrawnList OwnerDrawnListOf(const std::vector<ds::Control>& controls, int id) {
  for (const ds::Control& c : controls) {
    if (c.kind == static_cast<std::uint8_t>(ds::ControlKind::kListBox) && (c.flags & ds::kListDirectoryBrowser)) {
      if (id == c.firstId + 1) return OwnerDrawnList::Folders;
      if (id == c.firstId + 2) return OwnerDrawnList::Drives;
    }
    if (c.kind == static_cast<std::uint8_t>(ds::ControlKind::kComboBox) && (c.flags & ds::kComboDriveList) &&
        id == c.firstId)
      return OwnerDrawnList::Drives;
  }
  return OwnerDrawnList::Other;
}

// Drive types 2 to 6 map to slots 0 to 4 and folder types 10 to 12 to slots 5 to 7. The array of
// bitmaps must be filled in this order, and MeasureDialogItem uses slot 5 directly.
int BrowserBitmapSlot(OwnerDrawnList list, unsigned type) {
  if (list == OwnerDrawnList::Drives && type >= 2 && type <= 6) return static_cast<int>(type - 2);
  if (list == OwnerDrawnList::Folders && type >= kSubfolderItem && type <= kCurrentFolderItem)
    return static_cast<int>(5 + (type - kSubfolderItem));
  return -1;
}

std::string DirectoryChangeTarget(std::string_view path, const std::string& currentDirectory, const EntryLookup& lookup) {
  char buffer[kBrowserPathLimit + 1];
  const std::size_t n = std::min(path.size(), kBrowserPathLimit);
  // The view need not end in a null and cannot be written to, so the path is copied into a
  // terminated buffer that ConvertPathForm rewrites in place.
  std::memcpy(buffer, path.data(), n);
  buffer[n] = 0;
  ConvertPathForm(buffer, sizeof buffer, PathForm::Short, currentDirectory, lookup);
  return buffer;
}

}  // namespace vask::engine
