// Packaging: payload facts in the instructions, determinism, the stored picture conversion.
#include "package.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "vask/format/archive.h"
#include "vask/format/instruction.h"
#include "vask/format/script_header.h"

namespace vask::tools {
namespace {

namespace fs = std::filesystem;

// Each test works in its own scratch directory holding 40 small files under p and a script, s.vsk,
// that installs them all; tests needing other input write further scripts and files beside it.
class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep runs side by side from sharing a directory. A process id
    // can come round again, so leftovers under the same name are cleared before the files are
    // written.
    dir = fs::temp_directory_path() / ("vask-package-test-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "p");
    // File i holds 1000 + i * 37 copies of one letter. Letters repeat after 26 files but lengths
    // never do, so no two files are identical. Other tests count on f1 being 1037 bytes and f2
    // 1074.
    for (int i = 0; i < 40; ++i)
      std::ofstream(dir / "p" / ("f" + std::to_string(i) + ".txt"), std::ios::binary) << std::string(1000 + i * 37, char('a' + i % 26));
    std::ofstream(dir / "s.vsk") << "install-dir \"p\" to \"%MAINDIR%\"\n";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the whole pipeline and returns the encoded script and the raw archive. The payload is
  // packed first because encoding takes the facts that packing returns. BuildRaw is checked with
  // EXPECT_TRUE, since gtest's ASSERT macros do not compile in a function that returns a value.
  std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> Pack(unsigned threads) {
    Program prog = ParseProgram((dir / "s.vsk").string(), {});
    format::ArchiveBuilder archive;
    auto facts = PackPayload(prog, archive, 9, threads, nullptr);
    EncodedImage img = EncodeProgram(prog, facts);
    archive.SetScript(img.bytes);
    std::vector<std::uint8_t> raw;
    EXPECT_TRUE(archive.BuildRaw(raw));
    return {img.bytes, raw};
  }
  fs::path dir;
};

TEST_F(Package, SameOutputWhateverTheThreadCount) {
  auto one = Pack(1);
  auto many = Pack(8);
  EXPECT_EQ(one.first, many.first);
  EXPECT_EQ(one.second, many.second);
  // Repeating the run with 8 threads can expose output that depends on which thread happens to
  // finish first.
  EXPECT_EQ(Pack(8), many);
}

TEST_F(Package, InstructionsCarryRangeSizeChecksumAndDate) {
  Program prog = ParseProgram((dir / "s.vsk").string(), {});
  format::ArchiveBuilder archive;
  auto facts = PackPayload(prog, archive, 9, 4, nullptr);
  EncodedImage img = EncodeProgram(prog, facts);
  format::ScriptHeader h;
  format::HeaderLayout layout;
  ASSERT_TRUE(format::ParseScriptHeader(img.bytes.data(), img.bytes.size(), h, &layout));
  std::vector<std::uint8_t> raw;
  archive.SetScript(img.bytes);
  ASSERT_TRUE(archive.BuildRaw(raw));
  // dataStart and dataEnd count from the end of the support bytes, so base is added before
  // indexing raw.
  const std::size_t base = archive.Header().SupportBytes();
  // This one descriptor reads the fields of every instruction in the loop, so s.vsk must yield
  // only instructions of code 0.
  const auto* d = format::FindInstruction(std::uint8_t{0});
  auto field = [&](const format::Instruction& in, const char* name) { return FindFieldDecl(*d, name)->field.get(in.fixed.data()); };
  format::ByteReader r(img.bytes.data(), img.bytes.size(), layout.length);
  std::uint64_t total = 0;  // the progress display's default measure: the archive read so far
  for (std::size_t i = 0; i < prog.instructions.size(); ++i) {
    format::Instruction in;
    ASSERT_TRUE(format::DecodeInstruction(r, 1, in));
    const std::uint32_t start = field(in, "dataStart"), end = field(in, "dataEnd");
    // This has to stop the test on failure, because subspan past the end of raw is undefined
    // behaviour.
    ASSERT_LE(base + end, raw.size());
    std::vector<std::uint8_t> data;
    ASSERT_EQ(format::ExpandItem(std::span(raw).subspan(base + start, end - start), data, 1 << 20), format::ItemStatus::kDone);
    EXPECT_EQ(data.size(), field(in, "fileSize"));
    EXPECT_EQ(format::Crc32(data), field(in, "checksum"));
    EXPECT_NE(field(in, "fileDate"), 0u);
    // The largest end offset is kept rather than a sum of sizes, so the order of the items does
    // not matter.
    total = std::max<std::uint64_t>(total, end);
  }
  EXPECT_EQ(h.totalBytes, total);
}

TEST_F(Package, ExplicitFieldsWin) {
  // The explicit checksum of 0 shows that a given zero is kept and not taken for a missing value.
  // fileSize is left out, so packing has to supply it: 1000 + 37 = 1037.
  std::ofstream(dir / "e.vsk") << "install file=\"p/f1.txt\" destination=\"x\" fileDate=0x1234 checksum=0\n";
  Program prog = ParseProgram((dir / "e.vsk").string(), {});
  format::ArchiveBuilder archive;
  EncodedImage img = EncodeProgram(prog, PackPayload(prog, archive, 9, 2, nullptr));
  const auto* d = format::FindInstruction(std::uint8_t{0});
  const auto& in = prog.instructions[0].insn;
  EXPECT_EQ(FindFieldDecl(*d, "fileDate")->field.get(in.fixed.data()), 0x1234u);
  EXPECT_EQ(FindFieldDecl(*d, "checksum")->field.get(in.fixed.data()), 0u);
  EXPECT_EQ(FindFieldDecl(*d, "fileSize")->field.get(in.fixed.data()), 1037u);
}

// Files larger than a chunk are deflated in pieces on several threads; each item must still be
// one stream that expands to the file, the same whatever the thread count, stored when deflate
// does not help, and identical contents must share one item.
TEST_F(Package, ChunkedItemsExpandToTheirFilesAndIdenticalContentsShareOne) {
  std::string text, noise;
  std::uint32_t seed = 7;
  for (int i = 0; i < 300000; ++i) {
    // The fixed seed gives the same noise on every run. The top byte is used because the low bits
    // of such a generator repeat after short periods. The result is 300000 bytes, which makes
    // eight chunks of at most 40000.
    seed = seed * 1103515245u + 12345u;
    text += "line " + std::to_string(i % 977) + (i % 5 ? " of text\n" : " more\n");
    noise += static_cast<char>(seed >> 24);
  }
  std::ofstream(dir / "text.txt", std::ios::binary) << text;
  std::ofstream(dir / "noise.bin", std::ios::binary) << noise;
  std::ofstream(dir / "copy.txt", std::ios::binary) << text;
  std::ofstream(dir / "empty.txt", std::ios::binary);
  // The order of these installs fixes the indices used below: facts 0 to 3 are text, empty, noise
  // and copy, matching contents.
  std::ofstream(dir / "c.vsk") << "install \"text.txt\" to \"a\"\ninstall \"empty.txt\" to \"e\"\n"
                                  "install \"noise.bin\" to \"b\"\ninstall \"copy.txt\" to \"c\"\n";
  struct Case {
    unsigned threads;
    int level;
  };
  std::vector<std::uint8_t> firstRaw;
  for (const Case c : {Case{1, 9}, Case{8, 9}, Case{3, 0}}) {
    Program prog = ParseProgram((dir / "c.vsk").string(), {});
    format::ArchiveBuilder archive;
    PackOptions options;
    options.chunkSize = 40000;
    options.wholeItemLimit = 0;  // every file of more than one chunk in pieces
    // Only the 8-thread case spills to a file, so comparing it with the first run covers both the
    // threads and the store.
    options.spillPath = c.threads == 8 ? (dir / "spill").string() : "";
    auto facts = PackPayload(prog, archive, c.level, c.threads, nullptr, options);
    archive.SetScript(EncodeProgram(prog, facts).bytes);
    std::vector<std::uint8_t> raw;
    ASSERT_TRUE(archive.BuildRaw(raw));
    const std::size_t base = archive.Header().SupportBytes();
    ASSERT_EQ(facts.size(), 4u);
    const std::string* contents[] = {&text, nullptr, &noise, &text};
    for (std::size_t i = 0; i < facts.size(); ++i) {
      const std::string want = contents[i] ? *contents[i] : "";
      std::vector<std::uint8_t> data;
      ASSERT_EQ(format::ExpandItem(std::span(raw).subspan(base + facts[i].start, facts[i].end - facts[i].start), data,
                                   1 << 24),
                format::ItemStatus::kDone)
          << i;
      EXPECT_EQ(std::string(data.begin(), data.end()), want) << i;
      EXPECT_EQ(facts[i].size, want.size());
      EXPECT_EQ(facts[i].checksum, format::Crc32(data));
    }
    EXPECT_EQ(facts[3].start, facts[0].start) << "identical contents stored twice";
    EXPECT_EQ(facts[3].end, facts[0].end);
    // A stored item takes one byte more than its data, here 300001, at level 0 as well as level 9.
    EXPECT_EQ(facts[2].end - facts[2].start, noise.size() + 1) << "incompressible data not stored";
    if (c.level == 9) {
      EXPECT_LT(facts[0].end - facts[0].start, text.size() / 4);
      // The single-thread run sets the reference and the 8-thread run is compared with it. Level 0
      // stays out, as its bytes differ by design.
      if (firstRaw.empty()) firstRaw = raw;
      EXPECT_EQ(raw, firstRaw) << "output depends on the thread count or the store";
    }
  }
}

TEST_F(Package, APayloadOverTheLimitIsRefusedBeforeCompression) {
  std::ofstream(dir / "l.vsk") << "install \"p/f1.txt\" to \"a\"\ninstall \"p/f2.txt\" to \"b\"\n";
  Program prog = ParseProgram((dir / "l.vsk").string(), {});
  format::ArchiveBuilder archive;
  PackOptions options;
  options.limit = 2000;  // f1 (1037 bytes) fits, f2 (1074 more) does not
  bool progressed = false;
  try {
    PackPayload(prog, archive, 9, 2, [&](std::size_t, std::size_t, std::uint64_t, std::uint64_t) { progressed = true; },
                options);
    FAIL() << "no error";
  } catch (const CompileError& e) {
    // The error must point at the second install, where the running total reaches 1037 + 1074 =
    // 2111 and passes 2000.
    EXPECT_EQ(e.loc().line, 2);
    EXPECT_NE(std::string(e.what()).find("passes 4 GiB"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(progressed) << "compression started before the limit was checked";
}

TEST(Picture, BitmapFileBecomesStoredPicture) {
  // A 2 x 1, 8-bit bitmap with a two-entry colour table.
  std::vector<std::uint8_t> bmp(14 + 40 + 8 + 4, 0);
  auto put = [&](std::size_t at, std::uint32_t v, int width) { format::StoreLE(bmp.data() + at, v, static_cast<unsigned>(width)); };
  bmp[0] = 'B', bmp[1] = 'M';
  put(2, static_cast<std::uint32_t>(bmp.size()), 4);
  put(10, 14 + 40 + 8, 4);
  // The info header starts at 14: its size, width, height, planes and bits per pixel, then at 46
  // the colours used. A zero there would mean the full 256 entries for 8 bits. The row is 2 pixel
  // bytes padded to 4.
  put(14, 40, 4), put(18, 2, 4), put(22, 1, 4), put(26, 1, 2), put(28, 8, 2), put(46, 2, 4);
  std::string err;
  auto pic = BitmapToStoredPicture(bmp, &err);
  ASSERT_TRUE(err.empty()) << err;
  // A 10-byte header replaces the 14-byte file header, so 66 bytes become 62.
  ASSERT_EQ(pic.size(), bmp.size() - 14 + 10);
  EXPECT_EQ(format::LoadLE(pic.data(), 2), 2u);        // width
  EXPECT_EQ(format::LoadLE(pic.data() + 2, 2), 1u);    // height
  EXPECT_EQ(format::LoadLE(pic.data() + 4, 4), 48u);   // bits from byte 10: header 40 + table 8
  EXPECT_EQ(format::LoadLE(pic.data() + 8, 2), 2u);    // colour entries
  EXPECT_EQ(format::LoadLE(pic.data() + 10, 4), 40u);  // the BITMAPINFOHEADER follows
  const std::vector<std::uint8_t> other = {'G', 'I', 'F'};
  // Data without the bitmap signature passes through unchanged.
  EXPECT_EQ(BitmapToStoredPicture(other, &err), other);
}

}  // namespace
}  // namespace vask::tools
