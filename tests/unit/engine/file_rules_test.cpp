// The portable rules of the file layer: backup and temporary names, volume roots and labels,
// free space arithmetic, the copy's progress budget.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "files/backup_names.h"
#include "files/copy_budget.h"
#include "files/temp_name_rules.h"
#include "files/volume_rules.h"

namespace vask::engine {
namespace {

// BackupPath tries the plain name, then replaces the text after the last full stop with 001, 002
// and so on until the predicate reports a free path. With README.TXT and README.001 taken, the
// result is README.002. A missing backslash after the directory is added.
TEST(BackupNames, FirstFreeNumberedName) {
  struct Case {
    const char* what;
    const char* directory;
    const char* name;
    // Full paths, because the predicate is asked about the joined candidate and not about the bare
    // name.
    std::set<std::string> taken;
    const char* backup;
  } cases[] = {
      {"first backup keeps the name", "C:\\BAK", "README.TXT", {}, "C:\\BAK\\README.TXT"},
      {"the third backup of README.TXT", "C:\\BAK", "README.TXT", {"C:\\BAK\\README.TXT", "C:\\BAK\\README.001"},
       "C:\\BAK\\README.002"},
      {"a name without an extension gets one", "C:\\BAK\\", "MAKEFILE", {"C:\\BAK\\MAKEFILE"}, "C:\\BAK\\MAKEFILE.001"},
      {"a full stop in the directory is no extension", "C:\\MY.DIR", "MAKEFILE", {"C:\\MY.DIR\\MAKEFILE"},
       "C:\\MY.DIR\\MAKEFILE.001"},
      {"the last full stop of the name", "C:\\B", "A.TAR.GZ", {"C:\\B\\A.TAR.GZ"}, "C:\\B\\A.TAR.001"},
  };
  for (const Case& c : cases) {
    const auto exists = [&c](const std::string& p) { return c.taken.count(p) != 0; };
    EXPECT_EQ(BackupPath(c.directory, c.name, exists), c.backup) << c.what;
  }
  // Every number taken: the last one is used again.
  EXPECT_EQ(BackupPath("C:\\B", "A.TXT", [](const std::string&) { return true; }), "C:\\B\\A.999");
}

// TempNameBeside keeps the directory of the path and replaces its file name with one built from
// the counter's low 16 bits as four hexadecimal digits. The last argument limits the length.
TEST(TempNames, BesideAPath) {
  EXPECT_EQ(TempNameBeside("C:\\APP\\A.EXE", 0, 256), "C:\\APP\\~NPH0000.TMP");
  EXPECT_EQ(TempNameBeside("C:\\APP\\", 0x2a, 256), "C:\\APP\\~NPH002a.TMP");
  EXPECT_EQ(TempNameBeside("A.EXE", 0xffff, 256), "~NPHffff.TMP");
  EXPECT_EQ(TempNameBeside("A.EXE", 0x10000, 256), "~NPH0000.TMP");  // the counter wraps at 16 bits
  // A name that would be cut is no name: every counter would give the same one.
  EXPECT_EQ(TempNameBeside("C:\\APP\\A.EXE", 1, 18), "");
  EXPECT_EQ(TempNameBeside("C:\\APP\\A.EXE", 1, 20), "C:\\APP\\~NPH0001.TMP");
}

// VolumeRootOf gives a drive or a server and share, closed by a backslash and with the case kept.
// A path that names neither, or a server without a share, gives an empty string.
TEST(VolumeRules, RootsAndLabels) {
  struct Root {
    const char* path;
    const char* root;
  } roots[] = {
      {"C:\\APP\\A.EXE", "C:\\"}, {"c:", "c:\\"}, {"C:FILE", "C:\\"},
      {"\\\\SRV\\SHARE\\DIR\\F", "\\\\SRV\\SHARE\\"}, {"\\\\SRV\\SHARE", "\\\\SRV\\SHARE\\"},
      {"\\\\SRV", ""}, {"\\\\\\X", ""}, {"APP\\A.EXE", ""}, {"", ""},
  };
  for (const Root& r : roots) EXPECT_EQ(VolumeRootOf(r.path), r.root) << r.path;

  // A label longer than eight characters gets a full stop after the eighth, like a short file
  // name; one of exactly eight gets none.
  EXPECT_EQ(LabelAsEntryName("INSTALLDISK1"), "INSTALLD.ISK1");
  EXPECT_EQ(LabelAsEntryName("DISK1"), "DISK1");
  EXPECT_EQ(LabelAsEntryName("EIGHTCHR"), "EIGHTCHR");
  EXPECT_EQ(LabelAsEntryName(""), "");
  // Only 32 characters of the label are kept: 8 before the full stop and 24 after it.
  EXPECT_EQ(LabelAsEntryName(std::string(40, 'X')), std::string(8, 'X') + "." + std::string(24, 'X'));
}

// With a null path the drive number decides, 0 for A: up to 25 for Z:, and numbers outside that
// range give an empty root. With a path the number is ignored, as D:\GAMES\X with drive 0 shows.
TEST(VolumeRules, FreeSpaceRoot) {
  struct Case {
    const char* path;
    int drive;
    const char* root;
  } cases[] = {
      {nullptr, 2, "C:\\"}, {nullptr, 0, "A:\\"}, {nullptr, 26, ""}, {nullptr, -1, ""},
      {"C:", 0, "C:\\"}, {"D:\\GAMES\\X", 0, "D:\\"}, {"\\\\SRV\\SHARE\\DIR", 0, "\\\\SRV\\SHARE\\"},
      {"C", 0, ""}, {"", 0, ""}, {"AB", 0, "AB\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(FreeSpaceRoot(c.path, c.drive), c.root) << (c.path ? c.path : "(none)");
}

// The result has 32 bits. 5 TB are 5 * 2^30 = 5368709120 kilobytes, more than 4294967295, so the
// largest value is returned.
TEST(VolumeRules, KilobytesSaturateInsteadOfWrapping) {
  struct Case {
    const char* what;
    std::uint64_t bytes;
    std::uint32_t kilobytes;
  } cases[] = {
      {"rounds down", 2047, 1},
      {"4 GB", 4ull << 30, 4u << 20},
      {"just below the limit", 0xFFFFFFFFull * 1024, 0xFFFFFFFFu},
      {"5 TB", 5ull << 40, 0xFFFFFFFFu},
      {"everything", ~0ull, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) EXPECT_EQ(KilobytesFromBytes(c.bytes), c.kilobytes) << c.what;

  // The factors are bytes per sector, sectors per cluster and clusters: 512 * 8 * 1000 / 1024 =
  // 4000.
  EXPECT_EQ(KilobytesFromClusters(512, 8, 1000), 4000u);                 // 4 KB clusters
  EXPECT_EQ(KilobytesFromClusters(256, 1, 9), 2u);                       // below 512: bytes / 1024
  EXPECT_EQ(KilobytesFromClusters(600, 1, 1024), 600u);                  // not a multiple of 512
  EXPECT_EQ(KilobytesFromClusters(512, 128, 0xFFFFFFFFu), 0xFFFFFFFFu);  // would wrap in 32 bits
}

// Take returns the progress due for one piece and Rest whatever is left, so the sum must equal the
// budget whatever the rounding.
TEST(CopyBudget, AddsExactlyItsBudget) {
  struct Case {
    const char* what;
    std::uint32_t budget;
    std::uint32_t fileSize;
  } cases[] = {
      {"budget smaller than the file", 1000, 70000},
      {"budget larger than the file", 100000, 70000},
      {"no budget", 0, 70000},
      {"empty file", 5000, 0},
  };
  for (const Case& c : cases) {
    CopyBudget budget(c.budget);
    std::uint64_t done = 0;
    // 70000 bytes go as 30720, 30720 and 8560. An empty file never enters the loop, so Rest alone
    // must supply its 5000.
    for (std::uint32_t left = c.fileSize; left > 0;) {
      const std::uint32_t piece = left < 30720 ? left : 30720;
      done += budget.Take(piece);
      left -= piece;
    }
    done += budget.Rest();
    EXPECT_EQ(done, c.budget) << c.what;
    EXPECT_FALSE(budget.remains()) << c.what;
  }
}

}  // namespace
}  // namespace vask::engine
