// The texts of the system information items and the decoding of the file tests and searches.
#include "sysconfig/system_info_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vask::engine {
namespace {

// A DOS date holds the years since 1980 from bit 9 up, the month in bits 5 to 8 and the day in the
// low five. 2 March 1998 packs to 18 << 9 | 3 << 5 | 2, or 0x2462; 2107 is the last year that
// fits, since 127 fills the upper seven bits.
std::uint16_t DosDate(int year, int month, int day) { return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day); }
// Seconds are stored halved, so an odd second cannot survive the round trip; the rows that use
// this keep to even ones.
std::uint16_t DosTime(int hour, int minute, int second) { return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2)); }

TEST(SystemInfoRules, ItemTexts) {
  // Versions are unpacked by halves and bytes. The build 0x040A07CE repeats 4.10 in its high word,
  // so only the low word 0x07CE, 1998, may be shown; 0x0565 splits into the bytes 5 and 0x65,
  // which reads 5.101.
  const struct { std::string got, expected; } cases[] = {
      {DateTimeText(1998, 3, 2, 9, 5, 3), "03/02/98 9:05:03"},
      {DateTimeText(2000, 12, 31, 23, 59, 59), "12/31/00 23:59:59"},
      {DateTimeText(2027, 1, 2, 0, 0, 0), "01/02/27 0:00:00"},
      {DosDateTimeText(DosDate(1998, 3, 2), DosTime(9, 5, 4)), "03/02/98 9:05:04"},
      {DosDateTimeText(DosDate(2107, 12, 31), DosTime(23, 59, 58)), "12/31/07 23:59:58"},
      {WindowsVersionText(4, 0, 1381), "4.0.1381"},
      {WindowsVersionText(4, 10, 0x040A07CE), "4.10.1998"},
      {VersionHighWordText(0x05650004u), "5.101"},  // high word 0x0565
      {MemoryKilobytesText(16ull << 30), "16777216"},  // 16 GiB, beyond what 32 bits held
      {MemoryKilobytesText(1023), "0"},
      {FileVersionText(0x00050001, 0x0A280003), "5.1.2600.3"},
      {FileVersionText(0xFFFFFFFF, 0xFFFFFFFF), "65535.65535.65535.65535"},
      {DriveTypeText(2), "F"}, {DriveTypeText(3), "H"}, {DriveTypeText(4), "N"}, {DriveTypeText(5), "C"},
      {DriveTypeText(6), "R"}, {DriveTypeText(0), ""}, {DriveTypeText(1), ""}, {DriveTypeText(7), ""},
      {DriveText(0), "A:"}, {DriveText(25), "Z:"}, {DriveText(26), ""}, {DriveText(-1), ""},
      {FileSizeText(5000000000ull), "5000000000"},
      {FileSizeText(0x80000000ull), "2147483648"},
      {VolumeSerialText(0x1A2B3C4D), "1a2b-3c4d"},
      {VolumeSerialText(0x00000001), "0000-0001"},
      {ServicePackText("Service Pack 3"), "3"},
      {ServicePackText("Service Pack 6a"), "6a"},
      {ServicePackText(""), "0"},
      {ServicePackText("Beta"), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

// The share name stands in for the drive letter and colon. An empty or null share leaves the path
// alone, and a path that already begins with two backslashes is not rewritten.
TEST(SystemInfoRules, NetworkPathIsCutToTheSlot) {
  EXPECT_EQ(NetworkPathText("G:\\DATA", "\\\\SERVER\\SHARE", 255), "\\\\SERVER\\SHARE\\DATA");
  EXPECT_EQ(NetworkPathText("C:\\DATA", "", 255), "C:\\DATA");
  EXPECT_EQ(NetworkPathText("C:\\DATA", nullptr, 255), "C:\\DATA");
  EXPECT_EQ(NetworkPathText("\\\\HOST\\X", "\\\\Y", 255), "\\\\HOST\\X");
  EXPECT_EQ(NetworkPathText("", "\\\\Y", 255), "");
  // The share and the rest come to 400 characters, so the cut at 255 keeps the whole share and 55
  // characters of the path.
  const std::string remote(200, 'r'), rest = "G:" + std::string(200, 'p');
  const std::string got = NetworkPathText(rest, remote.c_str(), 255);
  EXPECT_EQ(got.size(), 255u);
  EXPECT_EQ(got.substr(0, 200), remote);
}

TEST(SystemInfoRules, FileTestsAndStyles) {
  // Only the bits 1, 64 and 128 choose the test, which is why 256 | 1 still means Missing. The
  // style is 0 when the bits 2 and 4 are both set, as in 6 and 7, and 2 otherwise; 2 or 4 alone
  // changes nothing.
  const struct { std::uint32_t number; FileTest test; unsigned char style; } cases[] = {
      {0, FileTest::Exists, 2},        {1, FileTest::Missing, 2},      {64, FileTest::IsFile, 2},
      {65, FileTest::IsDirectory, 2},  {128, FileTest::NotWritable, 2}, {129, FileTest::ModuleLoaded, 2},
      {6, FileTest::Exists, 0},        {7, FileTest::Missing, 0},       {2, FileTest::Exists, 2},
      {4 | 65, FileTest::IsDirectory, 2}, {192, FileTest::Never, 2},    {193, FileTest::Never, 2},
      {256 | 1, FileTest::Missing, 2}, {8 | 16 | 32 | 128, FileTest::NotWritable, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(F19Test(c.number), c.test) << c.number;
    EXPECT_EQ(F19MessageStyle(c.number), c.style) << c.number;
  }
}

TEST(SystemInfoRules, DriveSearchFlagsAndDepth) {
  // Bit 1 asks for the directory part, 2 for remote drives alone, 4 for remote as well as fixed
  // ones; 2 wins when both are set. The depth is the five bits above them: 17 >> 3 is 2, and 0xFF
  // gives 31. Bits past the low byte are ignored.
  const struct { std::uint32_t flags; bool dir, fixed, remote; unsigned depth; } cases[] = {
      {0, false, true, false, 0},  {17, true, true, false, 2}, {2, false, false, true, 0},
      {4, false, true, true, 0},   {6, false, false, true, 0}, {0xFF, true, false, true, 31},
      {0x100 | 8, false, true, false, 1},
  };
  for (const auto& c : cases) {
    const DriveSearch s = F13Search(c.flags);
    EXPECT_EQ(s.directoryPart, c.dir) << c.flags;
    EXPECT_EQ(s.fixed, c.fixed) << c.flags;
    EXPECT_EQ(s.remote, c.remote) << c.flags;
    EXPECT_EQ(s.depthLimit, c.depth) << c.flags;
  }
  // Limit 2: the root (0) and one level below (1) are searched, not deeper.
  EXPECT_TRUE(DescendInto(0, 2));
  EXPECT_FALSE(DescendInto(1, 2));
  // A limit of 0 means no limit, while 1 stops at the root.
  EXPECT_TRUE(DescendInto(1000, 0));
  EXPECT_FALSE(DescendInto(0, 1));
}

TEST(SystemInfoRules, SearchPathDirectories) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SearchPathDirectories("C:\\BIN\\;;D:\\TOOLS"), (V{"C:\\BIN", "D:\\TOOLS"}));
  // Blanks are trimmed in front of an entry but kept behind it. The entry of a tab and a backslash
  // has nothing left once both are removed, so it is dropped.
  EXPECT_EQ(SearchPathDirectories("  ; C:\\A ;\t\\;"), (V{"C:\\A "}));
  // Just one trailing backslash is taken off, so two leave one.
  EXPECT_EQ(SearchPathDirectories("C:\\\\"), (V{"C:\\"}));
  EXPECT_EQ(SearchPathDirectories(""), V{});
}

TEST(SystemInfoRules, JoinsNeverPassTheLimit) {
  std::string out = "kept";
  EXPECT_TRUE(JoinBounded("C:\\A", "B.TXT", 255, out));
  EXPECT_EQ(out, "C:\\A\\B.TXT");
  // 250 characters, the backslash and four more make exactly 255, which fits. A fifth makes 256:
  // the join is refused and the output keeps its earlier text.
  const std::string dir(250, 'd');
  EXPECT_TRUE(JoinBounded(dir, "1234", 255, out));
  EXPECT_EQ(out.size(), 255u);
  out = "kept";
  EXPECT_FALSE(JoinBounded(dir, "12345", 255, out));
  EXPECT_EQ(out, "kept");
}

}  // namespace
}  // namespace vask::engine
