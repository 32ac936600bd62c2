// ArchiveBuilder and WriteInstaller: what a reader finds in the files they write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "vask/format/archive.h"
#include "vask/format/archive_volumes.h"
#include "vask/format/archive_writer.h"

namespace vask::format {
namespace {

namespace fs = std::filesystem;

// Byte i is seed + (i * 7) % 13, so seed 4 starts 4, 11, 5, 12 and the pattern repeats after 13
// bytes. Different seeds keep items apart in a comparison, and the repetition lets deflate shrink
// the longer ones.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + (i * 7) % 13);
  return v;
}

// A file that can't be opened gives an empty vector, not an error, so the callers' size and
// content checks are what catch a missing file. Binary mode keeps Windows from translating
// line-end bytes.
std::vector<std::uint8_t> ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Gives each test a directory named after it, holding a 3000-byte stub.exe whose bytes are also
// kept in stub_ for comparison.
class InstallerFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vask-archive-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted earlier run may have left, since TearDown does not run when the
    // process dies.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    stub_ = Bytes(3000, 0x4D);
    ASSERT_TRUE(WriteBytesToFile((dir_ / "stub.exe").string(), stub_));
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::vector<std::uint8_t> stub_;
};

// A filled builder together with the plain bytes that went into it, so a test can compare what it
// reads back. The members are initialised before the constructor body runs, which is why the body
// can already pass them to the builder.
struct Sample {
  ArchiveBuilder builder;
  std::vector<std::uint8_t> script = Bytes(400, 1);
  std::vector<std::uint8_t> support4 = Bytes(2000, 2);
  std::vector<std::uint8_t> prompt = Bytes(700, 3);
  // Covers an empty file, a single byte and two longer files; the empty one sits in the middle so
  // that the item after it must start at the same offset.
  std::vector<std::vector<std::uint8_t>> files = {Bytes(5000, 4), {}, Bytes(1, 5), Bytes(90000, 6)};
  std::vector<ItemRange> ranges;

  explicit Sample(int level = 9) {
    builder.SetOptions(0x8000);
    builder.SetHandlerOffsets(100, 200);
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and can't be
    // used in a constructor.
    EXPECT_TRUE(builder.SetSupportItem(4, support4, level));
    builder.SetPromptDialog(prompt, level);
    // ranges[i] describes files[i]; ExpectItems relies on the two lists having the same order.
    for (const auto& f : files) ranges.push_back(*builder.AddItem(f, level));
    builder.SetScript(script, level);
  }
};

// Expands each data item from an image whose DataBase is at `dataBase`.
void ExpectItems(const Sample& s, const std::vector<std::uint8_t>& image, std::size_t dataBase) {
  for (std::size_t i = 0; i < s.files.size(); ++i) {
    SCOPED_TRACE(i);
    const ItemRange& r = s.ranges[i];
    // Must come before subspan, which has undefined behaviour when the range lies outside the
    // image.
    ASSERT_LE(dataBase + r.end, image.size());
    std::vector<std::uint8_t> out;
    // The cap is the exact original size, so an item that expands to even one byte more fails
    // here. For the empty file both the input and the cap are 0, and the status must still be
    // kDone.
    ASSERT_EQ(ExpandItem(std::span(image).subspan(dataBase + r.start, r.end - r.start), out,
                         s.files[i].size()),
              ItemStatus::kDone);
    EXPECT_EQ(out, s.files[i]);
  }
}

TEST(ArchiveBuilder, WritesWhatTheReaderExpects) {
  // Runs all four combinations of engine or no engine and level 0 or 9, because both change the
  // offsets of everything stored later.
  for (const bool carryEngine : {false, true})
  for (int level : {0, 9}) {
    SCOPED_TRACE(level);
    SCOPED_TRACE(carryEngine);
    Sample s(level);
    const std::vector<std::uint8_t> dll = Bytes(70000, 'E');
    if (carryEngine) {
      ASSERT_TRUE(s.builder.SetEngine(dll, level));
    }
    // Item ranges count from DataBase, not from the start of the image, so the first one begins at
    // 0 and each later one begins where its predecessor ended.
    EXPECT_EQ(s.ranges[0].start, 0u);
    EXPECT_EQ(s.ranges[1].start, s.ranges[1].end);  // the empty file stores nothing
    for (std::size_t i = 1; i < s.ranges.size(); ++i) EXPECT_EQ(s.ranges[i].start, s.ranges[i - 1].end);

    std::vector<std::uint8_t> image;
    ASSERT_TRUE(s.builder.Build(image));
    ArchiveHeader h;
    std::vector<std::uint8_t> script;
    ASSERT_TRUE(ReadArchiveStart(image, h, script));
    EXPECT_EQ(script, s.script);
    EXPECT_EQ(h.options, 0x8000u);
    EXPECT_EQ(h.exitHandlerOffset, 100u);
    EXPECT_EQ(h.abortHandlerOffset, 200u);
    // Support item 4 is recorded in slot 1; slot 0 stays 0 because nothing was set for it.
    EXPECT_EQ(h.supportItemSizes[0], 0u);
    EXPECT_NE(h.supportItemSizes[1], 0u);
    EXPECT_EQ(h.promptDialogSize, s.prompt.size());

    // The engine follows the script; support item 4 and the prompt dialog follow it back to back.
    std::vector<std::uint8_t> out;
    EXPECT_EQ(h.HasEngine(), carryEngine);
    if (carryEngine) {
      ASSERT_TRUE(ReadEngineItem(std::span(image).subspan(h.ScriptEnd(), h.engineStoredSize), h, out));
      EXPECT_EQ(out, dll);
    }
    // pos walks the stored parts in file order, moving on by each stored size from the header.
    std::size_t pos = h.SupportStart();
    // The header fields used here give only the stored size of a support item, so the cap is just
    // a generous 1 MiB; the comparison below checks the real length.
    ASSERT_EQ(ExpandItem(std::span(image).subspan(pos, h.supportItemSizes[1]), out, 1 << 20), ItemStatus::kDone);
    EXPECT_EQ(out, s.support4);
    pos += h.supportItemSizes[1];
    ASSERT_EQ(ExpandItem(std::span(image).subspan(pos, h.promptDialogStoredSize), out, h.promptDialogSize),
              ItemStatus::kDone);
    EXPECT_EQ(out, s.prompt);
    // The walk must end exactly at DataBase; a gap or an overlap would shift every data item.
    EXPECT_EQ(pos + h.promptDialogStoredSize, h.DataBaseOffset());
    ExpectItems(s, image, h.DataBaseOffset());

    std::vector<std::uint8_t> raw;
    // The raw form leaves out everything before SupportStart, so it is shorter by that amount and
    // its data items begin right after the support bytes.
    ASSERT_TRUE(s.builder.BuildRaw(raw));
    EXPECT_EQ(raw.size(), image.size() - h.SupportStart());
    ExpectItems(s, raw, h.SupportBytes());
  }
}

TEST(ArchiveBuilder, RefusesIncompleteArchivesAndBadItemNumbers) {
  ArchiveBuilder b;
  std::vector<std::uint8_t> image;
  std::string error;
  // Nothing has been set on this builder, so Build must fail and say why.
  EXPECT_FALSE(b.Build(image, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(b.SetSupportItem(2, Bytes(10, 0), 9));
  EXPECT_FALSE(b.SetSupportItem(11, Bytes(10, 0), 9));
  EXPECT_FALSE(b.SetEngine({}, 9, &error));
  // One byte over the limit, the smallest size that must be refused.
  EXPECT_FALSE(b.SetEngine(Bytes(kMaxEngineSize + 1, 0), 9, &error));
  // A refused engine must leave no trace in the header.
  EXPECT_FALSE(b.Header().HasEngine());
}

TEST_F(InstallerFile, WriteInstallerAppendsArchiveAndTrailer) {
  Sample s;
  const std::string out = (dir_ / "SETUP.EXE").string();
  std::vector<std::string> written;
  std::string error;
  // The empty layout asks for a single file, so written holds just the output path.
  ASSERT_TRUE(WriteInstaller((dir_ / "stub.exe").string(), s.builder, out, {}, &error, &written)) << error;
  EXPECT_EQ(written, std::vector<std::string>{out});

  std::vector<std::uint8_t> file = ReadFile(out);
  // Guards the comparison and the last(kTrailerSize) below, which need at least that many bytes.
  ASSERT_GT(file.size(), stub_.size() + kTrailerSize);
  EXPECT_TRUE(std::equal(stub_.begin(), stub_.end(), file.begin()));
  ArchiveTrailer t;
  ASSERT_TRUE(ParseTrailer(std::span(file).last(kTrailerSize), file.size(), t, &error)) << error;
  EXPECT_EQ(t.archiveOffset, stub_.size());
  ArchiveHeader h;
  std::vector<std::uint8_t> script;
  ASSERT_TRUE(ReadArchiveStart(std::span(file).subspan(t.archiveOffset, t.archiveLength), h, script));
  EXPECT_EQ(script, s.script);
  // Logical positions are file offsets: DataBase is the archive offset plus the prefix.
  ExpectItems(s, file, t.archiveOffset + h.DataBaseOffset());

  // The in-memory form writes the same file.
  std::vector<std::uint8_t> image;
  ASSERT_TRUE(s.builder.Build(image));
  const std::string out2 = (dir_ / "again.exe").string();
  ASSERT_TRUE(WriteInstaller((dir_ / "stub.exe").string(), image, out2, {}, &error)) << error;
  // Passing the builder or an image already built from it must give byte-identical files.
  EXPECT_EQ(ReadFile(out2), file);

  EXPECT_FALSE(WriteInstaller((dir_ / "missing.exe").string(), s.builder, out, {}, &error));
  EXPECT_FALSE(WriteInstaller((dir_ / "stub.exe").string(), s.builder, (dir_ / "no/such/dir.exe").string(), {},
                              &error));
}

TEST_F(InstallerFile, WriteInstallerSplitsVolumes) {
  // Level 0 keeps the items at about full size, some 95,000 bytes of data, enough to fill several
  // volumes.
  Sample s(0);
  std::vector<std::uint8_t> image;
  ASSERT_TRUE(s.builder.Build(image));
  const std::uint32_t prefix = static_cast<std::uint32_t>(stub_.size() + s.builder.DataBaseOffset());
  // Volume 1 ends a little after DataBase, so data items cross into volumes 2, 3, ...
  const VolumeLayout layout{40000, 40000 - prefix - 1000};
  std::vector<std::string> written;
  std::string error;
  const std::string out = (dir_ / "setup.exe").string();
  ASSERT_TRUE(WriteInstaller((dir_ / "stub.exe").string(), s.builder, out, layout, &error, &written)) << error;
  const std::uint64_t total = stub_.size() + image.size();
  // Asks for the volume holding the last byte, at total - 1; asking for total would count one
  // volume too many when the data ends exactly on a boundary.
  const std::uint32_t volumes = VolumeNumberFor(layout, static_cast<std::uint32_t>(total - 1));
  ASSERT_GE(volumes, 3u);
  ASSERT_EQ(written.size(), volumes);
  EXPECT_EQ(fs::path(written[1]).filename(), "setup.W02");

  // Join the volumes back by logical position and compare with stub + archive.
  std::vector<std::uint8_t> joined;
  for (std::uint32_t n = 1; n <= volumes; ++n) {
    std::vector<std::uint8_t> v = ReadFile(written[n - 1]);
    if (n == 1) {
      ArchiveTrailer t;
      ASSERT_TRUE(ParseTrailer(std::span(v).last(kTrailerSize), v.size(), t, &error)) << error;
      EXPECT_EQ(t.archiveOffset, stub_.size());
      EXPECT_EQ(v.size(), VolumeEndFor(layout, 1) + kTrailerSize);
      // The trailer is no part of the logical positions, so it has to go before the volumes are
      // joined.
      v.resize(v.size() - kTrailerSize);
    } else if (n < volumes) {
      // Only the last volume may be shorter than the full volume size.
      EXPECT_EQ(v.size(), std::uint32_t(layout.volumeSize));
    }
    // Checked before appending, when joined holds exactly the bytes of the earlier volumes.
    EXPECT_EQ(joined.size(), VolumeBaseFor(layout, n));
    joined.insert(joined.end(), v.begin(), v.end());
  }
  std::vector<std::uint8_t> expected = stub_;
  expected.insert(expected.end(), image.begin(), image.end());
  EXPECT_EQ(joined, expected);

  // Everything before DataBase must be on volume 1.
  const VolumeLayout tooSmall{40000, 40000 - prefix + 1};
  EXPECT_FALSE(WriteInstaller((dir_ / "stub.exe").string(), s.builder, out, tooSmall, &error));
  // Both values are equal, so volume 1 would have no room at all.
  EXPECT_FALSE(WriteInstaller((dir_ / "stub.exe").string(), s.builder, out, VolumeLayout{100, 100}, &error));
}

}  // namespace
}  // namespace vask::format
