// The directory browser's rules: the folder list's items over a small tree, the path field, the
// directory a double-click enters, the start directory, drive items and the directory change's path.
#include "dialogs/folder_list_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "vask/format/dialog_set.h"

namespace vask::engine {
namespace {

namespace ds = vask::format::dialog_set;
using Names = std::vector<std::string>;

// The path field and start directory tables pass these flags; a 0 there means that neither is set.
constexpr std::uint16_t kInside = ds::kBrowserStartInside;
constexpr std::uint16_t kLast = ds::kBrowserLastComponent;

// A directory tree: each directory's entries that are directories, as the file search finds them.
const std::map<std::string, Names> kTree = {
    {"C:\\", {"Program Files", "WINDOWS", "temp", "..", "."}},
    {"C:\\Program Files", {"Tool", "alpha", "Beta", "ZULU", ".hidden", "mixedCASE"}},
    {"C:\\Program Files\\Tool", {}},
    {"\\\\srv\\share\\Apps", {"One"}},
};

std::vector<FolderItem> ItemsOf(const std::string& current) {
  // The at() call throws for a directory that is not in the tree, so a new case needs its entry in
  // kTree first. Letter case and sort order are passed in as ASCII functions, which keeps the
  // results independent of the system's locale.
  return FolderListItems(current, kTree.at(current), AsciiLetterCase(), AsciiNameBefore);
}

TEST(FolderList, ItemsForATree) {
  using Items = std::vector<FolderItem>;
  struct Case {
    const char* current;
    Items items;
  } cases[] = {
      {"C:\\",
       {{"c:\\", kCurrentFolderItem, 0},
        {"Program Files", kSubfolderItem, 1},
        {"temp", kSubfolderItem, 1},
        {"windows", kSubfolderItem, 1}}},  // capitals only: lower case, sorted as such
      {"C:\\Program Files",
       {{"c:\\", kAncestorItem, 0},
        {"Program Files", kCurrentFolderItem, 1},
        {"alpha", kSubfolderItem, 2},
        {"Beta", kSubfolderItem, 2},
        {"mixedCASE", kSubfolderItem, 2},
        {"Tool", kSubfolderItem, 2},
        {"zulu", kSubfolderItem, 2}}},
      {"C:\\Program Files\\Tool",
       {{"c:\\", kAncestorItem, 0}, {"Program Files", kAncestorItem, 1}, {"Tool", kCurrentFolderItem, 2}}},
      {"\\\\srv\\share\\Apps",
       {{"\\\\srv\\share\\", kAncestorItem, 0}, {"Apps", kCurrentFolderItem, 1}, {"One", kSubfolderItem, 2}}},
  };
  // Items come out as the chain from the root to the current folder, one level deeper each, then
  // the subfolders one level below it. Names beginning with a dot are left out, ".hidden" as well
  // as "." and "..". Sorting ignores case, so "alpha" comes before "Beta", and a share's root is a
  // single item at level 0.
  for (const Case& c : cases) EXPECT_EQ(ItemsOf(c.current), c.items) << c.current;
}

TEST(FolderList, ItemData) {
  // The item's type is in the high word and its level in the low word: type 10 at level 3 gives
  // 0x000A0003.
  EXPECT_EQ((FolderItem{"x", kSubfolderItem, 3}.data()), 0x000A0003u);
  EXPECT_EQ((FolderItem{"x", kCurrentFolderItem, 0}.data()), 0x000C0000u);
  // A final backslash and a bare drive: the same root item.
  const std::vector<FolderItem> bare = FolderListItems("D:", {}, AsciiLetterCase(), AsciiNameBefore);
  EXPECT_EQ(bare, FolderListItems("D:\\", {}, AsciiLetterCase(), AsciiNameBefore));
  EXPECT_EQ(bare, (std::vector<FolderItem>{{"d:\\", kCurrentFolderItem, 0}}));
}

TEST(FolderList, CapitalsOnlyAreLowerCased) {
  struct Case {
    const char* name;
    const char* listed;
  } cases[] = {{"SYSTEM", "system"}, {"Windows", "Windows"}, {"README~1", "readme~1"}, {"123", "123"}, {"aB", "aB"}};
  // A single small letter keeps a name as it is, so "aB" stays. Digits and "~" do not count as
  // small letters, so "README~1" is still lowered.
  for (const Case& c : cases) EXPECT_EQ(ListedName(c.name, AsciiLetterCase()), c.listed) << c.name;
}

TEST(PathField, Texts) {
  struct Case {
    const char* current;
    const char* defaultDirectory;
    std::uint16_t flags;
    const char* text;
  } cases[] = {
      {"C:\\Program Files", "C:\\Program Files\\Tool", 0, "C:\\Program Files\\Tool"},
      {"C:\\Program Files\\Tool", "C:\\Program Files\\Tool", kInside, "C:\\Program Files\\Tool"},
      {"C:\\", "C:\\Program Files\\Tool", 0, "C:\\Program Files\\Tool"},  // the root plus the default without its drive
      {"C:\\", "C:\\Program Files\\Tool", kLast, "C:\\Tool"},
      {"C:\\", "C:\\Program Files\\Tool", kInside, "C:\\Program Files\\Tool"},  // a root takes the default anyway
      {"D:\\Work", "C:\\Program Files\\Tool", 0, "D:\\Work\\Tool"},
      {"D:\\Work", "Tool", 0, "D:\\Work\\Tool"},
      {"D:\\Work", "C:Tool", 0, "D:\\Work\\Tool"},
      {"D:\\Work", "", 0, "D:\\Work"},
  };
  // Normally the last component of the default directory is added to the current one, so "D:\Work"
  // gives "D:\Work\Tool". Three things change that: a root takes the whole default path without
  // its drive unless kLast is set, kInside adds nothing when the current directory is the default
  // itself, and an empty default leaves no trailing backslash.
  for (const Case& c : cases)
    EXPECT_EQ(PathFieldText(c.current, c.defaultDirectory, c.flags), c.text) << c.current << " " << c.defaultDirectory;
}

TEST(PathField, StaysWithinAVariable) {
  // The current directory has 243 characters; a backslash and the 40-letter component would make
  // 284. The cut falls in the added component, and the current directory with its backslash must
  // survive whole.
  const std::string deep = "C:\\" + std::string(240, 'd');
  const std::string text = PathFieldText(deep, "C:\\Apps\\" + std::string(40, 'n'), 0);
  EXPECT_EQ(text.size(), kBrowserPathLimit);
  EXPECT_EQ(text.substr(0, deep.size() + 1), deep + "\\");
}

TEST(DoubleClick, DirectoryEntered) {
  const std::vector<std::string> texts = {"c:\\", "Program Files", "Tool", "Sub"};
  struct Case {
    std::uint16_t type;
    std::size_t index;
    std::optional<std::string> path;
  } cases[] = {
      {kAncestorItem, 0, "c:\\"},
      {kAncestorItem, 1, "c:\\Program Files"},
      {kAncestorItem, 2, "c:\\Program Files\\Tool"},
      {kSubfolderItem, 3, "Sub"},  // relative to the current folder
      {kSubfolderItem, 9, std::nullopt},
  };
  // For an ancestor, the texts from item 0 up to the clicked one are joined, with a backslash
  // added only where the text before lacks it. A subfolder gives just its own text, and an index
  // past the list gives no path.
  for (const Case& c : cases) EXPECT_EQ(FolderToEnter(c.type, texts, c.index), c.path) << c.index;
  // A share's root item ends with its backslash already.
  EXPECT_EQ(FolderToEnter(kAncestorItem, {"\\\\srv\\share\\", "Apps"}, 1), "\\\\srv\\share\\Apps");
}

TEST(DoubleClick, JoinedAncestorsNeverCut) {
  const std::vector<std::string> texts = {"c:\\", std::string(200, 'a'), std::string(60, 'b'), "c"};
  // The length is 3 for "c:\" plus 200; the next level adds a backslash and 60 more, giving 264.
  EXPECT_EQ(FolderToEnter(kAncestorItem, texts, 1)->size(), 203u);
  // A path that is too long is refused, not shortened, because a shortened one could name another
  // directory.
  EXPECT_EQ(FolderToEnter(kAncestorItem, texts, 2), std::nullopt);  // 264 characters
  EXPECT_EQ(FolderToEnter(kSubfolderItem, {std::string(256, 's')}, 0), std::nullopt);
}

TEST(BrowserStart, DriveAndDirectory) {
  struct Case {
    const char* defaultDirectory;
    std::uint16_t flags;
    char drive;
    const char* directory;
  } cases[] = {
      {"C:\\Program Files\\Tool", 0, 'C', "\\Program Files"},
      {"C:\\Program Files\\Tool", kInside, 'C', "\\Program Files\\Tool"},
      {"d:\\Tool", 0, 'D', ""},  // the parent is the root
      {"d:\\Tool", kInside, 'D', "\\Tool"},
      {"\\Apps\\Tool", 0, 0, "\\Apps"},
      {"Apps\\Tool", 0, 0, ""},  // relative: stays at the root
      {"C:", 0, 'C', ""},
      {"", 0, 0, ""},
  };
  // The work takes two calls: the first splits off the drive, in upper case or 0 when there is
  // none, and the second turns the rest into a directory. Without kInside the last component is
  // dropped, so "\Tool" leaves an empty text, which stands for the root.
  for (const Case& c : cases) {
    const BrowserStart start = SplitDefaultDirectory(c.defaultDirectory);
    EXPECT_EQ(start.drive, c.drive) << c.defaultDirectory;
    EXPECT_EQ(StartDirectory(start.rest, c.flags), c.directory) << c.defaultDirectory;
  }
}

TEST(DriveItems, Texts) {
  struct Case {
    char letter;
    unsigned type;
    const char* name;
    const char* text;
  } cases[] = {
      {'C', 3, "SYSTEM Disk", "c:  system disk"},
      {'R', 6, "RAM", "r:  ram"},
      {'N', 4, "\\\\SERVER\\Share", "n:  \\\\server\\share"},
      {'A', 2, "ignored", "a:  "},
      {'E', 5, "CD LABEL", "e:  "},
      {'C', 3, "", "c:  "},  // a label that could not be read
  };
  // The name is shown for types 3, 4 and 6 and ignored for 2 and 5, where the text ends after the
  // two blanks. Letter and name are both lowered, whatever their case was.
  for (const Case& c : cases) EXPECT_EQ(DriveItemText(c.letter, c.type, c.name, AsciiLetterCase()), c.text) << c.letter;
}

TEST(OwnerDrawing, ListsAndBitmaps) {
  // Sets just the three fields that differ between the records of this test; the others keep what
  // the Control declaration gives them.
  auto record = [](ds::ControlKind kind, std::uint8_t firstId, std::uint16_t flags) {
    ds::Control c;
    c.kind = static_cast<std::uint8_t>(kind);
    c.firstId = firstId;
    c.flags = flags;
    return c;
  };
  const std::vector<ds::Control> page = {
      record(ds::ControlKind::kListBox, 110, ds::kListDirectoryBrowser),
      record(ds::ControlKind::kComboBox, 120, ds::kComboDriveList),
      record(ds::ControlKind::kListBox, 130, ds::kListLetters),
      record(ds::ControlKind::kComboBox, 140, 0),
  };
  struct Case {
    int id;
    OwnerDrawnList list;
  } lists[] = {{111, OwnerDrawnList::Folders}, {112, OwnerDrawnList::Drives}, {120, OwnerDrawnList::Drives},
               {110, OwnerDrawnList::Other},   {113, OwnerDrawnList::Other},  {121, OwnerDrawnList::Other},
               {130, OwnerDrawnList::Other},   {140, OwnerDrawnList::Other}};
  // A directory browser record with first id 110 owns two lists, folders at 111 and drives at 112,
  // while 110 itself is neither. A drive combo box uses its first id directly, so 120 matches and
  // 121 does not.
  for (const Case& c : lists) EXPECT_EQ(OwnerDrawnListOf(page, c.id), c.list) << c.id;

  struct Slot {
    OwnerDrawnList list;
    unsigned type;
    int slot;
  } slots[] = {
      {OwnerDrawnList::Drives, 2, 0},   {OwnerDrawnList::Drives, 6, 4},   {OwnerDrawnList::Drives, 1, -1},
      {OwnerDrawnList::Drives, 7, -1},  {OwnerDrawnList::Drives, 10, -1}, {OwnerDrawnList::Folders, 10, 5},
      {OwnerDrawnList::Folders, 12, 7}, {OwnerDrawnList::Folders, 3, -1}, {OwnerDrawnList::Folders, 13, -1},
      {OwnerDrawnList::Other, 3, -1},   {OwnerDrawnList::Other, 11, -1},  {OwnerDrawnList::Drives, 0xFFFF, -1},
  };
  // Drive types start at slot 0 with type 2, so type 6 is slot 4; folder types follow, with type
  // 10 at slot 5 and type 12 at slot 7. The list must be known as well as the type: 10 is valid
  // for folders but gives -1, no bitmap, for drives.
  for (const Slot& c : slots) EXPECT_EQ(BrowserBitmapSlot(c.list, c.type), c.slot) << c.type;
}

TEST(DirectoryChange, ShortFormInTheAnsiCharacterSet) {
  // \xE9 is e-acute in the ANSI code page (0x82 in the OEM one).
  const std::map<std::string, FoundEntry> entries = {
      {"C:\\Program Files", {"Program Files", "PROGRA~1"}},
      {"C:\\Program Files\\Caf\xE9", {"Caf\xE9", ""}},  // no short name
      {"C:\\Program Files\\R\xE9sum\xE9 long", {"R\xE9sum\xE9 long", "RSUM~1"}},
  };
  // Stands in for the file search. The keys are matched exactly, with a capital drive letter and
  // long names throughout, so the "c:" case finds its entries only if the drive is raised first
  // and each step is looked up by its long path, not by the short form built so far.
  const EntryLookup lookup = [&](const std::string& path, FoundEntry& entry) {
    const auto it = entries.find(path);
    if (it == entries.end()) return false;
    entry = it->second;
    return true;
  };
  struct Case {
    const char* path;
    const char* target;
  } cases[] = {
      {"C:\\Program Files\\Caf\xE9", "C:\\PROGRA~1\\Caf\xE9"},
      {"c:\\Program Files\\R\xE9sum\xE9 long", "C:\\PROGRA~1\\RSUM~1"},
      {"Caf\xE9", "C:\\PROGRA~1\\Caf\xE9"},  // below the current directory
      {"C:\\", "C:\\"},
  };
  // Each component is replaced by its short name, or kept when that is empty. A relative path is
  // first placed below the second argument, so the current directory is shortened too, and a root
  // has no component to replace.
  for (const Case& c : cases) EXPECT_EQ(DirectoryChangeTarget(c.path, "C:\\Program Files", lookup), c.target) << c.path;
}

}  // namespace
}  // namespace vask::engine
