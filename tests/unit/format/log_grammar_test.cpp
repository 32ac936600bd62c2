// The log reader on what the engine does not write: broken, cut and foreign lines stay Text, as
// they stand, and never become or swallow records.
#include "vask/format/log_grammar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vask::format::install_log {
namespace {

// The whole record list is compared, so a case pins both the records read and the exact leftover
// text, line ends included. Neighbouring unread lines join into one Text: the three INI lines come
// back as a single Text, and the Made Dir after them still reads as a record. Registry lines after
// the value line behave differently. The RegistryValue stands with what was read so far, and the
// first line that does not fit begins the Text. "RegDB Root: 4294967296" is such a line, because
// 2^32 is one past the largest 32-bit number.
TEST(LogGrammar, WhatIsNoWholeRecordIsText) {
  struct Case {
    const char* what;
    std::string log;
    // Expected records in log order. In the out-of-order registry case the root stays 1, because
    // that line was read before the misplaced Name line ended the record.
    std::vector<Record> read;
  } cases[] = {
      {"an empty log", "", {}},
      {"a record cut before its line end", "Made Dir: C:\\A\r\nFile Copy: C:\\A\\B",
       {MadeDir{"C:\\A"}, Text{"File Copy: C:\\A\\B"}}},
      {"an INI record without its value line", "INI File: A.INI\r\nINI Sect: S\r\nINI Item: K\r\nMade Dir: C:\\A\r\n",
       {Text{"INI File: A.INI\r\nINI Sect: S\r\nINI Item: K\r\n"}, MadeDir{"C:\\A"}}},
      {"a Start without its Source line", "***  Installation Started 01/02/24 3:04  ***\r\nTitle: T\r\n",
       {Text{"***  Installation Started 01/02/24 3:04  ***\r\nTitle: T\r\n"}}},
      {"a File Edit without its backup", "File Edit: C:\\CONFIG.SYS\r\n", {Text{"File Edit: C:\\CONFIG.SYS\r\n"}}},
      {"an Icon Name without its command", "Icon Name: A\r\n", {Text{"Icon Name: A\r\n"}}},
      {"a lone LF or CR inside a line", "File Copy: C:\\A\nB\r\nRemove Key: K\rX\r\n",
       {Text{"File Copy: C:\\A\nB\r\nRemove Key: K\rX\r\n"}}},
      {"a registry type that is no number ends the record there",
       "RegDB Key: K\r\nRegDB Val: v\r\nRegDB Type: x\r\nRegDB Old: o\r\n",
       {RegistryValue{"K", "v", "", 0, 0, {}}, Text{"RegDB Type: x\r\nRegDB Old: o\r\n"}}},
      {"a registry root past 32 bits", "RegDB Key: K\r\nRegDB Val: v\r\nRegDB Root: 4294967296\r\n",
       {RegistryValue{"K", "v", "", 0, 0, {}}, Text{"RegDB Root: 4294967296\r\n"}}},
      {"registry lines out of their order", "RegDB Key: K\r\nRegDB Val: v\r\nRegDB Root: 1\r\nRegDB Name: N\r\n",
       {RegistryValue{"K", "v", "", 0, 1, {}}, Text{"RegDB Name: N\r\n"}}},
      {"a DirectX code that is no number", "DirectX: Could not install, error x.\r\nDirectX: Could not install, error .\r\n",
       {Text{"DirectX: Could not install, error x.\r\nDirectX: Could not install, error .\r\n"}}},
      {"In Use without its closing words", "In Use: C:\\A\r\n", {Text{"In Use: C:\\A\r\n"}}},
      {"the Version refusal's blank before an empty line", "Version: Following file not copied.\r\n \r\n",
       {VersionRefusal{false}, Text{"\r\n"}}},
      {"a Date refusal's second line without its blank is a File record of its own",
       "Date/Time: Following file not copied.\r\nFile Copy: C:\\A\r\n", {DateRefusal{}, FileInstalled{false, "C:\\A"}}},
      {"blank lines and foreign text", "\r\n\r\nhello\r\n", {Text{"\r\n\r\nhello\r\n"}}},
  };
  // A failed case does not stop the loop, so the later ones still run and `what` tells them apart.
  for (const Case& c : cases) EXPECT_EQ(ParseInstallLog(c.log), c.read) << c.what;
}

}  // namespace
}  // namespace vask::format::install_log
