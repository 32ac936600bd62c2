// The disk space check's description, skip counter, cluster classes, shortages and message text.
#include "sysconfig/disk_space_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vask::engine {
namespace {

constexpr std::uint64_t kTiB = 1ull << 40;

struct Machine {
  std::map<std::string, std::string> variables;
  std::map<int, int> classes;  // drive -> class; 1 when absent
  DiskSpaceSeams Seams(char windowsDrive = 'C') const {
    DiskSpaceSeams s;
    s.value = [this](const std::string& name) {
      auto it = variables.find(name);
      return it == variables.end() ? std::string() : it->second;
    };
    s.clusterClass = [this](int drive) {
      auto it = classes.find(drive);
      return it == classes.end() ? 1 : it->second;
    };
    s.windowsDrive = windowsDrive;
    return s;
  }
};

constexpr int D = 'D' - 'A', C = 'C' - 'A', E = 'E' - 'A';

TEST(DiskSpaceRules, ClusterClasses) {
  const struct { std::uint64_t bytes; int cls; } cases[] = {
      {0, 1},    {512, 1},    {1024, 1},   {1025, 2},  {2048, 2},   {4096, 3},
      {8192, 4}, {16384, 5},  {32768, 6},  {32769, 7}, {65536, 7},  {1ull << 40, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(ClusterClass(c.bytes), c.cls) << c.bytes;
}

TEST(DiskSpaceRules, SizeTokens) {
  const SizeToken full = ParseSizeToken("1000,40,41,42,43,48,64,65");
  EXPECT_EQ(full.bytes, 1000u);
  EXPECT_EQ(full.kilobytes[0], 40u);
  EXPECT_EQ(full.kilobytes[6], 65u);
  // Fewer than eight numbers: the missing ones are 0, and nothing past the token is read.
  const std::string text = "500,7 0 999,999,999,999,999,999,999,999";
  const SizeToken shortToken = ParseSizeToken(std::string_view(text).substr(0, 5));
  EXPECT_EQ(shortToken.bytes, 500u);
  EXPECT_EQ(shortToken.kilobytes[0], 7u);
  for (int k = 1; k < 7; ++k) EXPECT_EQ(shortToken.kilobytes[static_cast<std::size_t>(k)], 0u);
  EXPECT_EQ(ParseSizeToken("").bytes, 0u);
  // More than eight: the ninth is ignored; an overlong number saturates.
  EXPECT_EQ(ParseSizeToken("1,2,3,4,5,6,7,8,9").kilobytes[6], 8u);
  EXPECT_EQ(ParseSizeToken("99999999999999999999999").bytes, ~0ull);
}

TEST(DiskSpaceRules, NeedsPerDriveAndClass) {
  Machine m;
  m.variables = {{"INST", "D:\\APP"}, {"WIN", "C:\\WINDOWS"}, {"OTHER", "d:\\X"}, {"REL", "APP"}};
  const std::string base = "0 1000,40,40,40,40,48,64,64";
  struct Case {
    const char* name;
    std::string description;
    int clsOfD;
    int drive;
    std::uint64_t kb;
    std::uint64_t bytes;
  };
  const Case cases[] = {
      {"512-byte clusters", "INST\t " + base, 1, D, 40, 1000},
      {"32 KB clusters", "INST\t " + base, 6, D, 64, 1000},
      {"list ended by 0x7F", "INST\x7F" + base, 1, D, 40, 1000},
      {"no drive letter: the Windows drive", "REL\t " + base, 1, C, 40, 1000},
      {"missing variable: the Windows drive", "NOPE\t " + base, 1, C, 40, 1000},
      {"two destinations on one drive", "INST OTHER\t 0 10,5,5,5,5,5,5,5 1 20,7,7,7,7,7,7,7", 1, D, 12, 30},
      {"an index past the list is ignored", "INST\t 0 10,5 1 20,7 7 30,9", 1, D, 5, 10},
      {"a huge index is ignored", "INST\t 99999999999999999999 10,5 0 1,1", 1, D, 1, 1},
  };
  for (const Case& c : cases) {
    m.classes = {{D, c.clsOfD}};
    const DiskSpaceNeeds n = MeasureNeeds(c.description, m.Seams());
    EXPECT_EQ(n.kilobytes[static_cast<std::size_t>(c.drive)], c.kb) << c.name;
    EXPECT_EQ(n.bytes, c.bytes) << c.name;
    std::uint64_t all = 0;
    for (std::uint64_t k : n.kilobytes) all += k;
    EXPECT_EQ(all, c.kb) << c.name << ": another drive got a need";
  }
}

// The destination list names the components' variable SEL (the chosen letters) and INST.
TEST(DiskSpaceRules, SkipCounterLeavesOutUnselectedComponents) {
  Machine m;
  m.variables = {{"INST", "E:\\APP"}, {"SEL", "AC"}};
  const std::string head = "INST SEL\t 0 1,1\n";
  const struct { const char* name; std::string lines; std::uint64_t kb; } cases[] = {
      {"selected A counts", "1 A 0 10,10\n 0 20,20", 1 + 10 + 20},
      {"B leaves out exactly the next pair", "1 B 0 10,10\n 0 20,20", 1 + 20},
      {"B's pairs on its own line", "1 B\n 0 10,10 0 20,20", 1 + 20},
      {"a TAB line extends the run by one", "1 B\n\t1 A\n 0 10,10 0 20,20 0 40,40", 1 + 40},
      {"a TAB line after a selected one", "1 A\n\t1 C 0 10,10\n 0 20,20", 1 + 10 + 20},
      {"a TAB line of an unselected one alone", "1 A\n\t1 B 0 10,10 0 20,20", 1 + 20},
      {"letters share one character", "1 XYC 0 10,10", 1 + 10},
      {"a selection index past the list leaves out", "9 A 0 10,10 0 20,20", 1 + 20},
      {"the counter restarts each pass", "1 B", 1},
  };
  for (const auto& c : cases) {
    const DiskSpaceNeeds n = MeasureNeeds(head + c.lines, m.Seams());
    EXPECT_EQ(n.kilobytes[E], c.kb) << c.name;
  }
  // Two passes over one description give the same (the counter and needs start afresh).
  const std::string d = head + "1 B 0 10,10\n 0 20,20";
  EXPECT_EQ(MeasureNeeds(d, m.Seams()).kilobytes[E], MeasureNeeds(d, m.Seams()).kilobytes[E]);
  EXPECT_EQ(MeasureNeeds(d, m.Seams()).bytes, 1u + 20u);
}

TEST(DiskSpaceRules, MalformedDescriptionsEndCleanly) {
  Machine m;
  m.variables = {{"INST", "D:\\APP"}};
  for (const char* d : {"", "INST", "INST\t", "INST\t 0", "INST\t 0 ", "INST\t x y z\n\tq\n", "\t\t\n\n",
                        "INST\t 0 1,1\n\t", "INST\t 0 1,1\n1", "INST\t 0 1,1\n\t\t\t0 A 0"}) {
    const DiskSpaceNeeds n = MeasureNeeds(d, m.Seams());
    EXPECT_LE(n.kilobytes[D], 1u) << d;
  }
}

TEST(DiskSpaceRules, ShortagesAreUnsigned64Bit) {
  DiskSpaceNeeds needs;
  needs.kilobytes[D] = 10ull * 1024 * 1024;  // 10 GB
  needs.kilobytes[E] = 6 * kTiB / 1024;
  const auto free = [](int drive) -> std::uint64_t {
    return drive == D ? 3 * kTiB / 1024 : drive == E ? 5 * kTiB / 1024 : 0;
  };
  const Shortage s = FindShortage(needs, 0, free);
  EXPECT_EQ(s.drive, E) << "3 TiB free is room; 5 TiB is short of 6";
  EXPECT_EQ(s.missingKilobytes, kTiB / 1024);
  EXPECT_EQ(FindShortage(needs, E + 1, free).drive, -1);
  needs.kilobytes[E] = 4 * kTiB / 1024;
  EXPECT_EQ(FindShortage(needs, 0, free).drive, -1);
  needs.kilobytes[C] = 1;
  EXPECT_EQ(FindShortage(needs, 0, free).drive, C) << "unreadable free space counts as 0";
}

TEST(DiskSpaceRules, ShortageTextFillsOnlyItsNumberAndLetter) {
  const struct { const char* format; const char* text; } cases[] = {
      {"%ld KB more are needed on drive %c.", "1234 KB more are needed on drive D."},
      {"%d KB on %c:", "1234 KB on D:"},
      {"%s %ld %c %n %x 100%%", "%s 1234 D %n %x 100%"},
      {"%c then %d", "D then 1234"},
      {"%ld %ld %c %c", "1234 %ld D %c"},
      {"trailing %", "trailing %"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortageText(c.format, 1234, 'D'), c.text) << c.format;
  EXPECT_EQ(ShortageText("%lu", 5ull << 32, 'Z'), std::to_string(5ull << 32));
}

}  // namespace
}  // namespace vask::engine
