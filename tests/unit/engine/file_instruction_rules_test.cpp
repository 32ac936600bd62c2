// The portable rules of the file instructions: patterns split and joined within the path limit,
// the directory Delete File removes, Rename File's new path, long-name wildcard matching, the
// guard's comparison, the walker's order over a table file system, the attribute built-in's bits.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/attribute_rules.h"
#include "files/guard_rules.h"
#include "files/matching_files.h"
#include "files/path_joins.h"
#include "files/wildcard_match.h"

namespace vask::engine {
namespace {

// Gives an optional path a printable form, so one EXPECT_EQ covers both a returned path and a
// refusal.
std::string Show(const std::optional<std::string>& s) { return s ? *s : "(none)"; }

// SplitPattern cuts just after the last backslash. The directory keeps that backslash, so
// directory and name put together give the pattern again.
TEST(PathJoins, PatternsAndTheLimit) {
  struct Split {
    const char* pattern;
    const char* directory;
    const char* name;
  } splits[] = {
      {"C:\\APP\\*.TMP", "C:\\APP\\", "*.TMP"},
      {"C:\\*.*", "C:\\", "*.*"},
      {"*.TMP", "", "*.TMP"},
      {"\\*.TMP", "\\", "*.TMP"},
      {"C:\\APP\\", "C:\\APP\\", ""},
  };
  for (const Split& s : splits) {
    const PatternParts p = SplitPattern(s.pattern);
    EXPECT_EQ(p.directory, s.directory) << s.pattern;
    EXPECT_EQ(p.name, s.name) << s.pattern;
  }
  // JoinPath puts its two parts together as they are and adds no backslash. 250 + 5 = 255
  // characters are still returned, 250 + 6 are not.
  const std::string d(250, 'D');
  EXPECT_EQ(Show(JoinPath(d, "12345")), d + "12345");
  EXPECT_EQ(Show(JoinPath(d, "123456")), "(none)");  // 256 characters: refused, not cut
}

// DirectoryToRemove drops the name and the backslash before it. C:\APP\*.* leaves C:\APP, but
// C:\*.* would leave only a drive and *.* nothing at all; those give no value, so the caller gets
// no path to remove.
TEST(PathJoins, DirectoryDeleteFileRemoves) {
  struct Case {
    const char* pattern;
    const char* removed;
  } cases[] = {
      {"C:\\APP\\*.*", "C:\\APP"},
      {"C:\\APP\\SUB\\F.TXT", "C:\\APP\\SUB"},
      {"\\\\S\\SH\\D\\*", "\\\\S\\SH\\D"},
      {"C:\\*.*", "(none)"},
      {"\\*.*", "(none)"},
      {"*.*", "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(DirectoryToRemove(c.pattern)), c.removed) << c.pattern;
}

TEST(PathJoins, RenamedPaths) {
  struct Case {
    const char* path;
    const char* newName;
    const char* to;
    const char* from;  // the path as renamed, when there is one
  } cases[] = {
      {"C:\\APP\\OLD.TXT", "NEW.TXT", "C:\\APP\\NEW.TXT", "C:\\APP\\OLD.TXT"},
      {"C:\\APP\\OLD\\", "NEW", "C:\\APP\\NEW", "C:\\APP\\OLD"},
      {"C:\\APP\\OLD\\\\", "NEW", "C:\\APP\\NEW", "C:\\APP\\OLD"},
      {"OLD.TXT", "NEW.TXT", "NEW.TXT", "OLD.TXT"},
      // A new name that is no plain name would move the entry elsewhere.
      {"C:\\APP\\OLD.TXT", "..\\NEW.TXT", "(none)", ""},
      {"C:\\APP\\OLD.TXT", "D:NEW.TXT", "(none)", ""},
      {"C:\\APP\\OLD.TXT", "SUB/NEW.TXT", "(none)", ""},
      {"C:\\APP\\OLD.TXT", "..", "(none)", ""},
      {"C:\\APP\\OLD.TXT", "", "(none)", ""},
      // Roots have no name to change.
      {"C:\\", "X", "(none)", ""},
      {"\\", "X", "(none)", ""},
      {"", "X", "(none)", ""},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so a refused case that expects an empty source cannot see the one
    // left by the case before.
    std::string from;
    EXPECT_EQ(Show(RenamedPath(c.path, c.newName, &from)), c.to) << c.path << " -> " << c.newName;
    EXPECT_EQ(from, c.from) << c.path;
  }
  // The old path has 3 + 240 + 2 = 245 characters and fits; the new one would have 3 + 240 + 1 +
  // 20 = 264 and is refused.
  EXPECT_EQ(Show(RenamedPath("C:\\" + std::string(240, 'D') + "\\A", std::string(20, 'N'))), "(none)");
}

// NameMatches ignores case and treats full stops specially: *.* takes a name without one, *. takes
// README but not README.TXT, and A.* takes plain A. A question mark may match nothing at the end
// of the name or before a full stop, so A?.TXT takes A.TXT but not A12.TXT.
TEST(WildcardMatch, LongNames) {
  // A long name against many stars must end quickly, without matching.
  const std::string longName(200, 'a');
  // The name holds no b, so no way of sharing 200 letters among 100 stars can match, and a matcher
  // that tried them all would seem to hang. The table below keeps c_str() pointers into both
  // strings, so they must outlive it.
  const std::string manyStars = std::string(100, '*') + "b";
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"README.TXT", "*.*", true},
      {"README", "*.*", true},
      {"a.b.c", "*.c", true},
      {"page.html", "*.htm", false},
      {"page.htm", "*.HTM", true},
      {"PAGE.HTM", "p*.htm", true},
      {"file.tmp", "*.tmp", true},
      {"file.tmpx", "*.tmp", false},
      {"A", "A.*", true},
      {"AB", "A.*", false},
      {"README", "*.", true},
      {"README.TXT", "*.", false},
      {"A1.TXT", "A?.TXT", true},
      {"A.TXT", "A?.TXT", true},
      {"A12.TXT", "A?.TXT", false},
      {"A", "A??", true},
      {"ABCD", "A??", false},
      {"x", "*", true},
      {"", "*", true},
      {"abc", "a*b*c", true},
      {"abcb", "a*b", true},
      {"acb", "a*bc", false},
      {"\xe9t\xe9.txt", "\xe9*.txt", true},
      {longName.c_str(), manyStars.c_str(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(NameMatches(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  EXPECT_TRUE(HasWildcards("*.TXT"));
  EXPECT_TRUE(HasWildcards("A?"));
  // A tilde is an ordinary character, so a short alias counts as an exact name.
  EXPECT_FALSE(HasWildcards("README~1.TXT"));
}

TEST(GuardRules, Verdicts) {
  const std::vector<std::string> guarded = {"C:\\WINDOWS\\", "C:\\WINDOWS\\SYSTEM32\\", ""};
  struct Case {
    const char* directory;  // as normalised by the caller
    GuardVerdict verdict;
  } cases[] = {
      {"C:\\APP\\", GuardVerdict::Allowed},
      {"C:\\WINDOWS\\TEMP\\", GuardVerdict::Allowed},  // below: the guard protects the directory itself
      {"C:\\WIN\\", GuardVerdict::Allowed},            // a prefix of the text, not of the path
      {"C:\\WINDOWS\\", GuardVerdict::SystemDirectory},
      {"c:\\windows\\system32\\", GuardVerdict::SystemDirectory},
      {"\\\\?\\C:\\WINDOWS\\", GuardVerdict::SystemDirectory},
      {"\\\\.\\C:\\WINDOWS\\SYSTEM32\\", GuardVerdict::SystemDirectory},
      {"C:\\", GuardVerdict::Root},
      {"\\\\?\\C:\\", GuardVerdict::Root},
      {"D:\\", GuardVerdict::Root},
      {"\\\\SERVER\\SHARE\\", GuardVerdict::Root},
      {"\\\\?\\UNC\\SERVER\\SHARE\\", GuardVerdict::Root},
      {"\\\\SERVER\\SHARE\\APP\\", GuardVerdict::Allowed},
      {"\\\\SERVER\\", GuardVerdict::Root},  // no root to be below
      {"", GuardVerdict::NoDirectory},
  };
  for (const Case& c : cases) EXPECT_EQ(JudgeDirectory(c.directory, guarded), c.verdict) << c.directory;
  // A system directory on a share is guarded the same way.
  EXPECT_EQ(JudgeDirectory("\\\\S\\H\\", {"\\\\S\\H\\WINDOWS\\"}), GuardVerdict::Root);
  EXPECT_EQ(JudgeDirectory("\\\\S\\H\\W\\", {"\\\\?\\UNC\\S\\H\\W\\SYSTEM\\"}), GuardVerdict::SystemDirectory);
  EXPECT_EQ(WithTrailingBackslash("C:\\A"), "C:\\A\\");
  EXPECT_EQ(WithTrailingBackslash("C:\\A\\"), "C:\\A\\");
  // The forms a directory's final path comes in, made plain for the walk.
  EXPECT_EQ(WithoutLocalPrefix("\\\\?\\C:\\WINDOWS"), "C:\\WINDOWS");
  EXPECT_EQ(WithoutLocalPrefix("\\\\?\\UNC\\S\\H\\X"), "\\\\S\\H\\X");
  EXPECT_EQ(WithoutLocalPrefix("C:\\A"), "C:\\A");
}

// A file system of directories with their entries in search order; records every action.
class TableSystem : public WalkSystem {
 public:
  // The lookup is exact, so a pattern must spell its directory as the key does, case and closing
  // backslash included.
  std::map<std::string, std::vector<WalkEntry>> directories;  // "C:\APP\" -> entries
  std::vector<std::string> actions;

  std::vector<WalkEntry> Find(const std::string& pattern) override {
    // Recorded before the lookup, so a search of a directory the table lacks still shows.
    actions.push_back("find " + pattern);
    const PatternParts p = SplitPattern(pattern);
    const auto it = directories.find(p.directory);
    if (it == directories.end()) return {};
    // The platform's search also finds names through their short alias: give every entry and let
    // the walker choose, except for an exact name.
    if (HasWildcards(p.name)) return it->second;
    std::vector<WalkEntry> exact;
    for (const WalkEntry& e : it->second)
      if (e.name == p.name) exact.push_back(e);
    return exact;
  }
  // The actions only record. The entry stays in the table, so a later search of the same directory
  // lists it again.
  void Delete(const std::string& path) override { actions.push_back("delete " + path); }
  void SetAttributes(const std::string& path) override { actions.push_back("attributes " + path); }
  void RemoveEmptyDirectory(const std::string& path) override { actions.push_back("rmdir " + path); }
};

// The flags stand for directory and link. Link sets both, so the first flag alone does not tell
// the walker that it may enter.
WalkEntry File(const char* name) { return {name, false, false}; }
WalkEntry Dir(const char* name) { return {name, true, false}; }
WalkEntry Link(const char* name) { return {name, true, true}; }

TableSystem Tree() {
  TableSystem fs;
  fs.directories["C:\\APP\\"] = {Dir("."),      Dir(".."),        File("A.TMP"),  Dir("SUB"),      File("page.html"),
                                 File("B.tmp"), Link("JUNCTION"), Dir(".hidden"), File(".dot.tmp")};
  fs.directories["C:\\APP\\SUB\\"] = {Dir("."), Dir(".."), File("C.TMP"), Dir("DEEP"), File("KEEP.TXT")};
  fs.directories["C:\\APP\\SUB\\DEEP\\"] = {Dir("."), Dir(".."), File("D.TMP")};
  // The linked and the hidden directory hold files of their own, so a walk that entered either
  // would add calls to the list and fail the test.
  fs.directories["C:\\APP\\JUNCTION\\"] = {File("OUTSIDE.TMP")};
  fs.directories["C:\\APP\\.hidden\\"] = {File("H.TMP")};
  return fs;
}

TEST(MatchingFiles, WalkOrder) {
  struct Case {
    const char* what;
    const char* pattern;
    std::uint32_t flags;
    WalkMode mode;
    std::vector<std::string> actions;
  } cases[] = {
      {"files of one directory; page.html is no *.tmp even if its alias is",
       "C:\\APP\\*.tmp",
       0,
       WalkMode::Delete,
       {"find C:\\APP\\*.tmp", "delete C:\\APP\\A.TMP", "delete C:\\APP\\B.tmp", "delete C:\\APP\\.dot.tmp"}},
      {"an exact name",
       "C:\\APP\\SUB\\KEEP.TXT",
       0,
       WalkMode::Delete,
       {"find C:\\APP\\SUB\\KEEP.TXT", "delete C:\\APP\\SUB\\KEEP.TXT"}},
      {"subdirectories, depth first, never through a link or a dot name",
       "C:\\APP\\*.TMP",
       kWalkSubdirectories,
       WalkMode::Delete,
       {"find C:\\APP\\*.TMP", "delete C:\\APP\\A.TMP", "delete C:\\APP\\B.tmp", "delete C:\\APP\\.dot.tmp",
        "find C:\\APP\\*.*", "find C:\\APP\\SUB\\*.TMP", "delete C:\\APP\\SUB\\C.TMP", "find C:\\APP\\SUB\\*.*",
        "find C:\\APP\\SUB\\DEEP\\*.TMP", "delete C:\\APP\\SUB\\DEEP\\D.TMP", "find C:\\APP\\SUB\\DEEP\\*.*"}},
      {"removing each subdirectory after its files",
       "C:\\APP\\SUB\\*.*",
       kWalkSubdirectories | kWalkRemoveDirectories,
       WalkMode::Delete,
       {"find C:\\APP\\SUB\\*.*", "delete C:\\APP\\SUB\\C.TMP", "delete C:\\APP\\SUB\\KEEP.TXT",
        "find C:\\APP\\SUB\\*.*", "find C:\\APP\\SUB\\DEEP\\*.*", "delete C:\\APP\\SUB\\DEEP\\D.TMP",
        "find C:\\APP\\SUB\\DEEP\\*.*", "rmdir C:\\APP\\SUB\\DEEP"}},
      {"the remove flag alone walks no subdirectory",
       "C:\\APP\\SUB\\*.*",
       kWalkRemoveDirectories,
       WalkMode::Delete,
       {"find C:\\APP\\SUB\\*.*", "delete C:\\APP\\SUB\\C.TMP", "delete C:\\APP\\SUB\\KEEP.TXT"}},
      {"attributes: directories too, never dot names or links",
       "C:\\APP\\*",
       0,
       WalkMode::Attributes,
       {"find C:\\APP\\*", "attributes C:\\APP\\A.TMP", "attributes C:\\APP\\SUB", "attributes C:\\APP\\page.html",
        "attributes C:\\APP\\B.tmp"}},
      {"attributes through subdirectories remove nothing",
       "C:\\APP\\SUB\\*.TMP",
       kWalkSubdirectories | kWalkRemoveDirectories,
       WalkMode::Attributes,
       {"find C:\\APP\\SUB\\*.TMP", "attributes C:\\APP\\SUB\\C.TMP", "find C:\\APP\\SUB\\*.*",
        "find C:\\APP\\SUB\\DEEP\\*.TMP", "attributes C:\\APP\\SUB\\DEEP\\D.TMP", "find C:\\APP\\SUB\\DEEP\\*.*"}},
      {"no pattern, no search", "", kWalkSubdirectories, WalkMode::Delete, {}},
  };
  for (const Case& c : cases) {
    TableSystem fs = Tree();
    ProcessMatchingFiles(c.pattern, c.flags, c.mode, fs);
    EXPECT_EQ(fs.actions, c.actions) << c.what;
  }
}

TEST(MatchingFiles, PathsPastTheLimitArePassedOver) {
  // A directory whose entries' paths reach 255 characters exactly, and one character past it.
  const std::string top = "C:\\" + std::string(240, 'T') + "\\";  // 244 characters
  TableSystem fs;
  // On top of 244 characters, ELEVEN.CHAR makes 255 and is deleted, TWELVE.CHARS makes 256 and is
  // passed over. LONGERDIR12 also makes 255, but a backslash and the pattern bring its search to
  // 257, so it is not entered.
  fs.directories[top] = {File("ELEVEN.CHAR"), File("TWELVE.CHARS"), Dir("S"), Dir("LONGERDIR12")};
  fs.directories[top + "S\\"] = {File("X")};
  ProcessMatchingFiles(top + "*", kWalkSubdirectories, WalkMode::Delete, fs);
  const std::vector<std::string> expected = {"find " + top + "*",      "delete " + top + "ELEVEN.CHAR",
                                             "find " + top + "*.*",    "find " + top + "S\\*",
                                             "delete " + top + "S\\X", "find " + top + "S\\*.*"};
  EXPECT_EQ(fs.actions, expected);
}

// Archive is set unless 0x10 takes it away, and the low bits add to it. 1 | 0x10 therefore leaves
// read-only alone.
TEST(AttributeRules, FlagsToAttributes) {
  struct Case {
    std::uint32_t flags;
    std::uint32_t attributes;
  } cases[] = {
      {0, kAttributeArchive},
      {1, kAttributeReadOnly | kAttributeArchive},
      {2 | 4, kAttributeArchive | kAttributeHidden | kAttributeSystem},
      {1 | 0x10, kAttributeReadOnly},
      {0x10, kAttributeNormal},  // nothing left: the normal attribute, not "leave as it is"
      {8, kAttributeArchive},    // the subdirectory bit is the walker's
  };
  for (const Case& c : cases) EXPECT_EQ(AttributesForFlags(c.flags), c.attributes) << c.flags;
}

}  // namespace
}  // namespace vask::engine
