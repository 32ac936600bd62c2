// vaskx's reading of installers: destination mapping and its refusals, clashes, damaged items,
// and writing that never leaves the target directory.
#include "extract.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "test_util.h"
#include "vask/format/archive_writer.h"

namespace vask::tools::extract {
namespace {

namespace fs = std::filesystem;

// The code page is opened once and kept in a static, so the reference handed out stays valid for
// every test that uses it.
const CodePage& Cp1252() {
  static const auto cp = CodePage::Open(1252, nullptr);
  return *cp;
}

// A refused destination is expected to have no parts, which gives "" here, so one comparison
// covers both mapped and refused paths.
std::string Joined(const MappedPath& m) {
  std::string out;
  for (const auto& p : m.parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// Destinations come from the installer being read, so each one is either mapped to a relative path
// or refused with a reason, and never both.
TEST(MapDestination, KeepsSafeNamesAndRefusesThoseThatLeaveTheTarget) {
  struct Case {
    const char* destination;
    const char* path;     // expected path, or "" when refused
    const char* refusal;  // a text of the refusal
    // Only the row for flat extraction sets this, where the directories are dropped and just the
    // file name remains.
    bool flat = false;
  };
  // A variable becomes a directory of its own even when no backslash follows it: %WIN%SYSTEM gives
  // WIN/SYSTEM. A doubled percent sign is a literal one, and empty parts and single dots vanish. A
  // slash is refused and not treated as a separator, because the system that writes the file would
  // split the name there. The name of a variable is checked like any other part, so %..% is
  // refused too.
  const Case cases[] = {
      {"%MAINDIR%\\BIN\\A.DLL", "MAINDIR/BIN/A.DLL", ""},
      {"%MAINDIR%\\BIN\\A.DLL", "A.DLL", "", true},
      {"%WIN%SYSTEM\\x.dll", "WIN/SYSTEM/x.dll", ""},
      {"%MAINDIR%\\100%%.txt", "MAINDIR/100%.txt", ""},
      {"%%x.txt", "%x.txt", ""},
      {"sub\\a.txt", "sub/a.txt", ""},
      {"%MAINDIR%\\a\\\\.\\b.txt", "MAINDIR/a/b.txt", ""},
      {"%MAINDIR%\\caf\xE9.txt", "MAINDIR/caf\xC3\xA9.txt", ""},  // code page 1252 to UTF-8
      {"", "", "empty"},
      {"%MAINDIR%\\..\\..\\etc\\passwd", "", "goes up a directory"},
      {"%..%\\x", "", "goes up a directory"},
      {"..\\x", "", "goes up a directory"},
      {"%MAINDIR%\\.. \\x", "", "only dots and blanks"},
      {"C:\\Windows\\x.dll", "", "names a drive (C:)"},
      {"\\Windows\\x.dll", "", "starts with a backslash"},
      {"\\\\server\\share\\x", "", "starts with a backslash"},
      {"%MAINDIR%\\", "", "names no file"},
      {"%MAINDIR%", "", "names no file"},
      {"%MAINDIR%\\a/../../x", "", "holds '/'"},
      {"%MAINDIR%\\a.txt:stream", "", "holds ':'"},
      {"%MAINDIR%\\NUL", "", "device name"},
      {"%MAINDIR%\\con.txt", "", "device name"},
      {"%MAINDIR%\\lpt1", "", "device name"},
      {"%MAINDIR%\\a\x1b[2Jb.txt", "", "control character \\x1B"},
      {"%MAINDIR%\\a\nb", "", "control character \\x0A"},
  };
  for (const Case& c : cases) {
    const MappedPath m = MapDestination(c.destination, Cp1252(), c.flat);
    // For a refusal this demands an empty path, so a caller that overlooks the reason still has
    // nothing to write to.
    EXPECT_EQ(Joined(m), c.path) << c.destination;
    // An empty expectation needs its own branch, because searching for "" succeeds in any text and
    // would let an unexpected refusal pass.
    if (*c.refusal) EXPECT_NE(m.refusal.find(c.refusal), std::string::npos) << c.destination << ": " << m.refusal;
    else EXPECT_EQ(m.refusal, "") << c.destination;
  }
}

TEST(MapDestination, SplitsDoubleByteNamesAtRealBackslashesOnly) {
  std::string error;
  const auto cp932 = CodePage::Open(932, &error);
  // The system's iconv may lack this code page, which says nothing about the mapping, so the test
  // is skipped and not failed.
  if (!cp932) GTEST_SKIP() << error;
  // 0x95 0x5C is one character (U+8868) whose second byte is a backslash.
  const MappedPath m = MapDestination("%MAINDIR%\\\x95\x5C.txt", *cp932, false);
  EXPECT_EQ(m.refusal, "");
  // E8 A1 A8 is U+8868 in UTF-8. Splitting at the raw 0x5C byte would have given a part of the
  // single byte 0x95 and a file named .txt.
  EXPECT_EQ(Joined(m), "MAINDIR/\xE8\xA1\xA8.txt");
}

// Only the path and the offset are set: clashes are decided by the path, and the warning names the
// offsets.
Entry ArchiveEntry(std::size_t offset, std::string path) {
  Entry e;
  e.offset = offset;
  e.path = std::move(path);
  return e;
}

TEST(ResolveClashes, LaterDuplicateWinsDirectoriesKeepTheirFirstSpellingFilesDoNotHideDirectories) {
  // The order is that of the archive. Entries 0 and 2 differ only in case and are one file on
  // Windows. Entry 3 is a file with the name that entry 4 uses for a directory.
  std::vector<Entry> entries = {
      ArchiveEntry(10, "MAINDIR/Bin/a.dll"), ArchiveEntry(20, "MAINDIR/BIN/b.dll"),
      ArchiveEntry(30, "MAINDIR/bin/A.DLL"), ArchiveEntry(40, "MAINDIR/docs"),
      ArchiveEntry(50, "MAINDIR/Docs/x.txt"), ArchiveEntry(60, "MAINDIR/c.txt"),
  };
  std::vector<std::string> warnings;
  ResolveClashes(entries, warnings);
  // The value is an index into the entries, not an offset.
  EXPECT_EQ(entries[0].replacedBy, 2u);
  EXPECT_FALSE(entries[0].Extracted());
  EXPECT_EQ(entries[1].path, "MAINDIR/Bin/b.dll");
  // The directory takes the spelling of entry 0, but the file keeps its own, A.DLL, although it
  // replaces a.dll.
  EXPECT_EQ(entries[2].path, "MAINDIR/Bin/A.DLL");
  EXPECT_TRUE(entries[2].Extracted());
  // The file loses even though it comes before the directory; otherwise nothing below Docs could
  // be written.
  EXPECT_FALSE(entries[3].Extracted());
  EXPECT_NE(entries[3].refusal.find("also a directory"), std::string::npos);
  // The refused file docs does not count as a first spelling, so the directory remains Docs.
  EXPECT_EQ(entries[4].path, "MAINDIR/Docs/x.txt");
  EXPECT_TRUE(entries[5].Extracted());
  // Only the duplicate gives a warning. The clash with the directory is told in that entry's own
  // refusal.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("offsets 10 and 30: the later one is extracted"), std::string::npos) << warnings[0];
}

// An installer in memory: a host program stand-in, the archive and the trailer. Each row is an
// Install File record with the given fields over its stored bytes; rows are stored in order.
struct Row {
  std::string destination;  // as script text (backslashes doubled)
  std::vector<std::uint8_t> stored;
  std::uint32_t size = 0;
  // Zero stands for no recorded checksum, and the content is then accepted without comparing one.
  std::uint32_t checksum = 0;
  // These fields are written last in the statement, so one given here takes the place of the value
  // computed for the same field.
  std::string extra;  // more fields, e.g. "dataEnd=5"
};

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Size and checksum describe the content before compression, so they hold whatever the level.
// Level 0 gives a stored item in place of a deflated one.
Row Good(const std::string& destination, const std::string& content, int level = 9) {
  const auto data = Bytes(content);
  return {destination, format::CompressItem(data, level), static_cast<std::uint32_t>(data.size()), format::Crc32(data), ""};
}

// The items have to be added before the script is compiled, because each statement contains the
// range that AddStoredItem returned for its data.
std::vector<std::uint8_t> MakeInstaller(const std::vector<Row>& rows, const std::string& head = "") {
  std::string script = head;
  format::ArchiveBuilder b;
  for (const Row& r : rows) {
    const auto range = b.AddStoredItem(r.stored);
    script += "install destination=\"" + r.destination + "\" dataStart=" + std::to_string(range->start) +
              " dataEnd=" + std::to_string(range->end) + " fileSize=" + std::to_string(r.size) +
              " checksum=" + std::to_string(r.checksum) + " fileDate=23958 fileTime=16800 " + r.extra + "\n";
  }
  b.SetScript(test::CompileText(script));
  std::vector<std::uint8_t> archive;
  EXPECT_TRUE(b.Build(archive));
  // The layout is 100 bytes of 'h', then the archive, then the trailer at the very end. The
  // trailer records where the archive starts (100) and how long it is, and a reader finds the
  // archive through it.
  std::vector<std::uint8_t> file(100 + archive.size() + format::kTrailerSize, 'h');
  std::copy(archive.begin(), archive.end(), file.begin() + 100);
  format::WriteTrailer({100, static_cast<std::uint32_t>(archive.size())}, file.data() + 100 + archive.size());
  return file;
}

// The output is collected through the callback, whose true result means go on. On failure whatever
// had been collected is dropped, so a partial text cannot pass for a good one.
std::string ExpandText(VolumeReader& v, const Installer& in, const Entry& e, std::string& error) {
  std::string out;
  MemoryBudget budget(1 << 20);
  if (!ExpandEntry(v, in, e, [&](std::span<const std::uint8_t> b) { out.append(b.begin(), b.end()); return true; },
                   &budget, error))
    return "<failed>";
  return out;
}

TEST(ExpandEntry, FindsEveryKindOfDamage) {
  const auto text = Bytes("some text that deflates, some text that deflates, some text");
  auto flipped = format::CompressItem(text, 9);
  // A byte in the middle is changed, past the method byte at the start, so the damage lies in the
  // compressed data.
  flipped[flipped.size() / 2] ^= 0x55;
  auto trailing = format::CompressItem(text, 9);
  trailing.push_back(0);
  auto cut = format::CompressItem(text, 9);
  cut.resize(cut.size() - 3);
  const std::uint32_t crc = format::Crc32(text), size = static_cast<std::uint32_t>(text.size());
  struct Case {
    const char* name;
    Row row;
    const char* error;  // "" = expands to the text
  };
  // A recorded size that is one too small fails with other words than one that is too large, and a
  // stored item has a message of its own. The row with method 7 sets the first stored byte, which
  // names the method. The last row overrides dataEnd with a position that the archive does not
  // reach.
  const Case cases[] = {
      {"deflated", Good("a", std::string(text.begin(), text.end())), ""},
      {"stored", Good("a", std::string(text.begin(), text.end()), 0), ""},
      {"no checksum recorded", {"a", format::CompressItem(text, 9), size, 0, ""}, ""},
      {"wrong checksum", {"a", format::CompressItem(text, 9), size, crc ^ 1, ""}, "checksum mismatch"},
      {"bytes flipped", {"a", flipped, size, crc, ""}, ""},
      {"bytes after the stream", {"a", trailing, size, crc, ""}, "ends before its stored bytes"},
      {"stream cut", {"a", cut, size, crc, ""}, "corrupt"},
      {"record too small", {"a", format::CompressItem(text, 9), size - 1, crc, ""}, "more than"},
      {"record too large", {"a", format::CompressItem(text, 9), size + 1, crc, ""}, "expands to"},
      {"stored record too large", {"a", format::CompressItem(text, 0), size + 1, crc, ""}, "holds"},
      {"unknown method", {"a", {7, 1, 2, 3}, 3, 0, ""}, "unknown storage method 7"},
      {"empty item, file not", {"a", {}, 5, 0, ""}, "empty"},
      {"range past the archive", {"a", format::CompressItem(text, 9), size, crc, "dataEnd=999999"}, "past the end"},
  };
  for (const Case& c : cases) {
    const auto file = MakeInstaller({c.row});
    const auto v = MemoryVolume(file, "t.exe");
    const Installer in = OpenInstaller(*v, {});
    // Damage does not keep an installer from opening: each of these items is still listed, and the
    // fault shows only when it is expanded.
    ASSERT_EQ(in.entries.size(), 1u) << c.name;
    std::string error;
    const std::string got = ExpandText(*v, in, in.entries[0], error);
    // This row has no fixed message, since a changed byte may break the stream or only spoil the
    // checksum. Its empty error would otherwise mean success, so it is handled before the general
    // check.
    if (std::string(c.name) == "bytes flipped") {
      EXPECT_EQ(got, "<failed>") << c.name;  // whatever the inflater says, never success
      continue;
    }
    if (*c.error) {
      EXPECT_EQ(got, "<failed>") << c.name;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    } else {
      EXPECT_EQ(got, std::string(text.begin(), text.end())) << c.name << ": " << error;
    }
  }
}

TEST(ExpandEntry, StreamsLargeItemsAndChecksThem) {
  // Past the whole-item bound: expanded in pieces, size and checksum still checked.
  const std::vector<std::uint8_t> zeros(kWholeItemLimit + 12345, 0);
  // Zeros compress to very little, so the installer built from them stays small although its
  // content is above the limit.
  std::vector<std::uint8_t> stored = format::CompressItem(zeros, 6);
  const std::uint32_t size = static_cast<std::uint32_t>(zeros.size()), crc = format::Crc32(zeros);
  // The first element spells out its type so that the list has one to deduce; the others follow
  // from it.
  for (const auto& [fields, error] : {std::pair<Row, std::string>{{"a", stored, size, crc, ""}, ""},
                                      {{"a", stored, size, crc + 1, ""}, "checksum mismatch"},
                                      {{"a", stored, size - 1, crc, ""}, "more than"},
                                      {{"a", stored, size + 1, crc, ""}, "expands to"}}) {
    const auto file = MakeInstaller({fields});
    const auto v = MemoryVolume(file, "t.exe");
    const Installer in = OpenInstaller(*v, {});
    // The bytes are only counted, which avoids holding a second copy of the large content.
    std::uint64_t got = 0;
    std::string why;
    const bool ok = ExpandEntry(*v, in, in.entries[0], [&](std::span<const std::uint8_t> b) { got += b.size(); return true; },
                                nullptr, why);
    // The result must be true exactly when no error is expected; the count is looked at only in
    // that case.
    EXPECT_EQ(ok, error.empty()) << why;
    if (ok) EXPECT_EQ(got, zeros.size());
    else EXPECT_NE(why.find(error), std::string::npos) << why;
  }
}

TEST(OpenInstaller, RefusesWhatIsNoInstallerAndListsWhatHasNoData) {
  // Two hundred equal bytes contain no trailer, so no archive can be located.
  const auto junk = Bytes(std::string(200, 'x'));
  const auto v = MemoryVolume(junk, "junk.exe");
  try {
    OpenInstaller(*v, {});
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no installer archive"), std::string::npos) << e.what();
  }
  // A file of the target machine and an item of a data package have no data here.
  const auto file = MakeInstaller({Good("%MAINDIR%\\\\a.txt", "a"), {"%MAINDIR%\\\\b.txt", {}, 0, 0, "from-source"}},
                                  "");
  const auto w = MemoryVolume(file, "t.exe");
  const Installer in = OpenInstaller(*w, {});
  // The second item has no data to extract but must still be listed, with its source telling why,
  // so that a listing shows everything the script installs.
  ASSERT_EQ(in.entries.size(), 2u);
  EXPECT_TRUE(in.entries[0].Extracted());
  EXPECT_EQ(in.entries[0].path, "MAINDIR/a.txt");
  EXPECT_EQ(in.entries[1].source, Source::kFromSource);
  EXPECT_FALSE(in.entries[1].Extracted());
}

class Extract : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // The process id keeps test runs at the same time out of each other's directories.
    dir = fs::temp_directory_path() / ("vaskx-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // This directory lies beside the target and not in it, so a change here shows that something
    // was written outside.
    fs::create_directories(dir / "outside");
  }
  void TearDown() override { fs::remove_all(dir); }
  // A file that cannot be opened reads as "", which differs from each content the test expects.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(Extract, NeverWritesThroughLinksPlantedInTheTargetAndLeavesNoPartialFile) {
  const fs::path target = dir / "target";
  fs::create_directories(target / "MAINDIR");
  std::ofstream(dir / "outside" / "victim.txt") << "keep";
  // Two traps lead to the same victim: a link in place of a directory, and below, a link in place
  // of the file itself.
  fs::create_directory_symlink(dir / "outside", target / "LINKED");
  fs::create_symlink(dir / "outside" / "victim.txt", target / "MAINDIR" / "b.txt");
  Row damaged = Good("%MAINDIR%\\\\bad.txt", "will not check");
  // The content is intact and only the recorded checksum is off by one bit, so the item fails only
  // once all of it has been expanded.
  damaged.checksum ^= 1;
  const auto file = MakeInstaller({Good("%MAINDIR%\\\\a.txt", "alpha"), Good("%LINKED%\\\\victim.txt", "evil"),
                                   Good("%MAINDIR%\\\\b.txt", "beta"), damaged,
                                   Good("%MAINDIR%\\\\..\\\\..\\\\outside\\\\victim.txt", "evil")});
  const auto v = MemoryVolume(file, "t.exe");
  const Installer in = OpenInstaller(*v, {});
  ASSERT_EQ(in.entries.size(), 5u);
  EXPECT_FALSE(in.entries[4].Extracted());
  const RunResult r = ExtractEntries(*v, in, target.string(), {});
  // The entries a.txt and b.txt succeed; the one through LINKED and the damaged one fail. The
  // fifth was refused when the installer was opened, so it counts as neither.
  EXPECT_EQ(r.done, 2u);
  EXPECT_EQ(r.failed, 2u);
  // Errors are found under the index of their entry, so 1 is the item below LINKED and 3 the
  // damaged one.
  EXPECT_NE(r.errors[1].find("symbolic link"), std::string::npos) << r.errors[1];
  EXPECT_NE(r.errors[3].find("checksum mismatch"), std::string::npos) << r.errors[3];
  EXPECT_EQ(Read(target / "MAINDIR" / "a.txt"), "alpha");
  // A link in the place of the file is replaced by a regular file; a link in the place of a
  // directory makes the item fail.
  EXPECT_FALSE(fs::is_symlink(target / "MAINDIR" / "b.txt")) << "the planted link was followed or kept";
  EXPECT_EQ(Read(target / "MAINDIR" / "b.txt"), "beta");
  // This one check covers all three ways out: the linked directory, the linked file and the path
  // with dots.
  EXPECT_EQ(Read(dir / "outside" / "victim.txt"), "keep");
  std::vector<std::string> left;
  // The whole directory is listed, so a temporary file left under another name would be noticed
  // too.
  for (const auto& e : fs::directory_iterator(target / "MAINDIR")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a.txt", "b.txt"})) << "a damaged item left a file";
  // The recorded date (23958, 16800: 2026-10-22 08:13:00 local time) becomes the modification time.
  struct stat st {};
  ASSERT_EQ(::stat((target / "MAINDIR" / "a.txt").c_str(), &st), 0);
  // The expected time goes through the same local conversion, so the test does not depend on the
  // time zone of the machine.
  EXPECT_EQ(st.st_mtime, *LocalUnixTime(23958, 16800));
}

}  // namespace
}  // namespace vask::tools::extract
