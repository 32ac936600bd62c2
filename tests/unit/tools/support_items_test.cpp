// The support directive: the items it names, the option bits it sets, its errors, the archive it
// fills and the dump that writes it back.
#include "support_items.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "program.h"
#include "test_util.h"
#include "vask/format/archive.h"
#include "vask/format/archive_writer.h"
#include "vask/format/host_params.h"

namespace vask::tools {
namespace {

namespace fs = std::filesystem;
namespace opt = format::options;

// Scripts are given as text under the name dir/s.vsk, which is never written to disk. The name
// still matters: relative files such as "a.dll" are looked up beside it, where SetUp puts the
// three payload files.
class Support : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. Tests within one process
    // share the name one after another, which works because TearDown removes the directory.
    dir = fs::temp_directory_path() / ("vask-support-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Each file is its first letter 3000 times and then its own name, so a.dll holds 3005 bytes.
    // No two are alike, and an item packed from the wrong file shows up in a comparison.
    for (const char* name : {"a.dll", "b.dll", "c.exe"})
      std::ofstream(dir / name, std::ios::binary) << std::string(3000, name[0]) << name;
  }
  void TearDown() override { fs::remove_all(dir); }
  Program Parse(const std::string& text) { return ParseProgramText((dir / "s.vsk").string(), text, {}); }
  std::string ErrorOf(const std::string& text) {
    try {
      Parse(text);
    } catch (const CompileError& e) {
      // Drops the temporary folder in front of the script's name, which changes with the process
      // id, so that the expected texts can start at "s.vsk:".
      return e.formatted().substr(e.formatted().find("s.vsk:"));
    }
    // An empty result means the text compiled. It equals none of the expected errors, so the case
    // then fails.
    return "";
  }
  fs::path dir;
};

// The whole option word is compared, so a directive that sets an extra bit fails too. Progress and
// download have no bit, the two ctl3d items share one, as do the two restart items, and bits from
// an options line are kept beside those of the directives.
TEST_F(Support, DirectivesSetTheirOptionBits) {
  struct Case {
    const char* text;
    std::uint32_t options;
  } cases[] = {
      {"support progress \"a.dll\"\nsupport download \"b.dll\"\n", 0},
      {"support hook \"a.dll\"\n", opt::kHookModule},
      {"support self-register \"c.exe\"\n", opt::kSelfRegister},
      {"support ctl3d-95 \"a.dll\"\nsupport ctl3d-nt \"b.dll\"\n", opt::kOwnCtl3d},
      {"support restart \"c.exe\"\nsupport restart-nt \"c.exe\"\n", opt::kReplaceAtRestart},
      {"options progman-topmost\nsupport hook \"a.dll\"\n", opt::kProgmanTopmost | opt::kHookModule},
      {"support hook stored=1234\n", opt::kHookModule},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text).options, c.options) << c.text;
}

TEST_F(Support, Errors) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"support hok \"a.dll\"", "s.vsk:1:9: unknown support item 'hok' (did you mean 'hook'?) (ctl3d-95, hook, "
                                 "self-register, progress, download, ctl3d-nt, restart, restart-nt)"},
      {"support hook", "s.vsk:1:14: expected the file in quotes"},
      {"support hook \"missing.dll\"", "s.vsk:1:14: payload file 'missing.dll' not found"},
      {"support progress \"a.dll\"\nsupport progress \"b.dll\"", "s.vsk:2:9: support progress is already given at"},
      {"support ctl3d-nt \"a.dll\"", "s.vsk:1:9: support ctl3d-nt needs support ctl3d-95 too"},
      {"support restart \"c.exe\"", "s.vsk:1:9: support restart needs support restart-nt too"},
      {"options hook-module\nexit", "s.vsk:1:1: option hook-module needs the hook module"},
      {"support hook stored=x", "s.vsk:1:21: expected a number for stored size"},
  };
  // Only as many characters as the expected text has are compared. This lets a case stop before a
  // part that varies, such as the position after "already given at", which would contain the
  // temporary folder.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text).substr(0, std::strlen(c.error)), c.error) << c.text;
}

// The directives are written in the order 10, 4, 9 by item number, but the archive must hold them
// as 4, 9, 10. Items are numbered 3 to 10 and item n has its size in sizes[n - 3].
TEST_F(Support, ItemsGoIntoTheArchiveInOrder) {
  Program p = Parse("support restart-nt \"c.exe\"\nsupport hook \"a.dll\"\nsupport restart \"b.dll\"\n");
  format::ArchiveBuilder archive;
  PackSupportItems(p, archive, 9);
  archive.SetScript(EncodeProgram(p, {}).bytes);
  std::vector<std::uint8_t> raw;
  ASSERT_TRUE(archive.BuildRaw(raw));
  const auto& sizes = archive.Header().supportItemSizes;
  // Start of the next item in raw. The items lie back to back from byte 0, and those not given
  // take no bytes, so item 9 begins right after the stored bytes of item 4. The step is the stored
  // size, not the expanded one.
  std::size_t at = 0;
  for (auto [item, file] : {std::pair{4, "a.dll"}, {9, "b.dll"}, {10, "c.exe"}}) {
    std::vector<std::uint8_t> data;
    ASSERT_EQ(format::ExpandItem(std::span(raw).subspan(at, sizes[item - 3]), data, 1 << 20), format::ItemStatus::kDone);
    std::ifstream in(dir / file, std::ios::binary);
    EXPECT_EQ(std::string(data.begin(), data.end()), std::string(std::istreambuf_iterator<char>(in), {})) << item;
    at += sizes[item - 3];
  }
  for (int item : {3, 5, 6, 7, 8}) EXPECT_EQ(sizes[item - 3], 0u) << item;
}

TEST_F(Support, DumpWritesTheDirectivesBack) {
  struct Case {
    // Index 0 is item 3, in the order ctl3d-95, hook, self-register, progress, download, ctl3d-nt,
    // restart, restart-nt. A set bit with bytes in only one item of a pair makes the dump add the
    // partner with stored=0, since the parser refuses one without the other.
    std::uint32_t sizes[8];
    std::uint32_t options;
    const char* dump;
    std::uint32_t linesSet;  // the option bits the lines give back
  } cases[] = {
      {{0, 0, 0, 500, 0, 0, 0, 0}, 0, "support progress stored=500\n", 0},
      {{10, 0, 0, 0, 0, 20, 0, 0}, opt::kOwnCtl3d, "support ctl3d-95 stored=10\nsupport ctl3d-nt stored=20\n",
       opt::kOwnCtl3d},
      {{10, 0, 0, 0, 0, 0, 0, 0}, opt::kOwnCtl3d, "support ctl3d-95 stored=10\nsupport ctl3d-nt stored=0\n",
       opt::kOwnCtl3d},
      {{0, 0, 0, 0, 0, 0, 0, 0}, opt::kHookModule, "support hook stored=0\n", opt::kHookModule},
      // Bytes whose option bit is clear: the engine steps over them; the line must not set the bit
      // or ask for a partner.
      {{19, 0, 0, 0, 0, 0, 0, 0}, 0, "support ctl3d-95 stored=19 unannounced\n", 0},
      {{0, 0, 0, 0, 0, 0, 7, 0}, opt::kOwnCtl3d, "support restart stored=7 unannounced\n", 0},
      // Bits alone are the options line's.
      {{0, 0, 0, 0, 0, 0, 0, 0}, opt::kReplaceAtRestart | opt::kOwnCtl3d, "", 0},
  };
  for (const Case& c : cases) {
    std::ostringstream o;
    DumpSupportItems(o, c.sizes, c.options);
    EXPECT_EQ(o.str(), c.dump);
    // Read back, the lines give the same bits; a dump's items with bytes cannot go into a new archive.
    Program p = Parse(o.str());
    // Compared with linesSet and not with options: in the last case two bits are set but no line
    // is written, so parsing the empty text gives 0.
    EXPECT_EQ(p.options, c.linesSet) << c.dump;
    bool bytes = false;
    for (std::uint32_t s : c.sizes) bytes |= s != 0;
    format::ArchiveBuilder archive;
    // A stored= line carries a size but no file to pack. Any size other than zero must therefore
    // be refused, also for an unannounced item, while stored=0 has nothing to pack and goes
    // through.
    if (bytes)
      EXPECT_THROW(PackSupportItems(p, archive, 9), CompileError) << c.dump;
    else
      EXPECT_NO_THROW(PackSupportItems(p, archive, 9)) << c.dump;
  }
}

}  // namespace
}  // namespace vask::tools
