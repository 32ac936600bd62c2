/*
 * Tests the probe's logic without loading it as a DLL: command text goes in, and edits to a
 * variable table, a result, a count and a text dump come out. Parsing is checked by itself first.
 * The edit tests then pass a table in memory through Call to RunCall and look at its slots
 * afterwards. The final test reads call blocks of both layouts, validates them and writes counts
 * back into them.
 */
#include "probe_logic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vask/format/dll_call_info.h"

namespace vask::probe {
namespace {

using format::DllCallInfo44;
using format::DllCallInfo52;

TEST(ProbeCommands, ParsesEachCommandAndRejectsTheRest) {
  struct Case {
    std::string field;
    bool ok;
    Command::Kind kind;
    std::string name, value;
    std::uint32_t number;
  };
  // Only the first '=' after the name separates it from the value, so "A=x=y" gives A and "x=y". A
  // backslash before an unknown letter stays as it is: \q remains \q. A result of -1 is kept as
  // 0xFFFFFFFF, while 4294967296 exceeds 32 bits and is rejected.
  const Case cases[] = {
      {"dump=C:\\t\\d.txt", true, Command::kDump, "C:\\t\\d.txt", "", 0},
      {"result=7", true, Command::kResult, "", "", 7},
      {"result=-1", true, Command::kResult, "", "", 0xFFFFFFFFu},
      {"set=A=x=y", true, Command::kSet, "A", "x=y", 0},
      {"append=B=", true, Command::kAppend, "B", "", 0},
      {"set=A=\\x7F\\\\\\q", true, Command::kSet, "A", "\x7F\\\\q", 0},
      {"slot=3=%N%=v", true, Command::kSlot, "%N%", "v", 3},
      {"count=251", true, Command::kCount, "", "", 251},
      {"loop=I=10", true, Command::kLoop, "I", "", 10},
      {"result=x", false, {}, "", "", 0},
      {"count=", false, {}, "", "", 0},
      {"count=4294967296", false, {}, "", "", 0},
      {"set==v", false, {}, "", "", 0},
      {"set=A", false, {}, "", "", 0},
      {"slot=1=noequals", false, {}, "", "", 0},
      {"frobnicate=1", false, {}, "", "", 0},
      {"plain text", false, {}, "", "", 0},
  };
  for (const auto& c : cases) {
    const Commands got = ParseCommands(c.field);
    // One field gives either one command or one error. The check must be fatal because list[0] is
    // read below.
    ASSERT_EQ(got.list.size(), c.ok ? 1u : 0u) << c.field;
    ASSERT_EQ(got.errors.size(), c.ok ? 0u : 1u) << c.field;
    if (!c.ok) continue;
    EXPECT_EQ(got.list[0].kind, c.kind) << c.field;
    EXPECT_EQ(got.list[0].name, c.name) << c.field;
    EXPECT_EQ(got.list[0].value, c.value) << c.field;
    EXPECT_EQ(got.list[0].number, c.number) << c.field;
  }
  // Fields are separated by DEL; empty ones are skipped.
  EXPECT_EQ(ParseCommands("result=1\x7F\x7F" "count=2").list.size(), 2u);
}

TEST(ProbeCommands, EscapeMarksControlBytesAndBackslashes) {
  // The length 7 covers all the bytes listed. 0xE9 comes through unescaped; the tab, 0x7F and 0x01
  // become two upper-case hex digits.
  EXPECT_EQ(Escape(std::string("a\\b\t\x7F\x01\xE9", 7)), "a\\\\b\\x09\\x7F\\x01\xE9");
  const std::string all = [] {
    // Covers bytes 1 to 255 and leaves out NUL.
    std::string s;
    for (int b = 1; b < 256; ++b) s += static_cast<char>(b);
    return s;
  }();
  EXPECT_EQ(Unescape(Escape(all)), all);
}

// A table of `used` slots named %V0%... with values v0...
struct Table {
  std::vector<char> names, values;
  SlotTable t;
  // Room for 250 slots, each with 17 name bytes and 256 value bytes. The fill letters make a stray
  // write visible. t points into the two vectors, so they must not be resized, and a copied Table
  // would still refer to the original's storage.
  explicit Table(std::uint32_t used) : names(250 * 17, 'N'), values(250 * 256, 'V') {
    t = {names.data(), values.data(), 250, used};
    for (std::uint32_t i = 0; i < used; ++i) {
      std::snprintf(names.data() + 17 * i, 17, "%%V%u%%", i);
      std::snprintf(values.data() + 256 * i, 256, "v%u", i);
    }
  }
  // The slot size is passed along because a full slot has no NUL to stop at.
  std::string Name(std::uint32_t i) const { return std::string(SlotText(names.data() + 17 * i, 17)); }
  std::string Value(std::uint32_t i) const { return std::string(SlotText(values.data() + 256 * i, 256)); }
};

// Runs one call on a block marked as layout 52. The table is passed by pointer, so edits stay in
// it and a later call on the same Table sees them.
CallOutcome Call(Table& table, const std::string& parameters) {
  CallInput in;
  in.function = "Probe";
  in.block.layout = 52;
  in.table = &table.t;
  in.parameters = parameters;
  return RunCall(in);
}

TEST(ProbeEdits, SetChangesInPlaceOrAppends) {
  Table table(3);
  // V1 is found as %V1% in slot 1 and changed there. NEW is not found and goes to slot 3, the
  // first free one. Append does not look for an existing name, so a second %V1% lands in slot 4
  // and the count rises from 3 to 5.
  const CallOutcome out = Call(table, "set=V1=new\x7Fset=NEW=x\x7F" "append=V1=dup\x7Fresult=5");
  EXPECT_EQ(table.Value(1), "new");
  EXPECT_EQ(table.Name(3), "%NEW%");
  EXPECT_EQ(table.Value(3), "x");
  EXPECT_EQ(table.Name(4), "%V1%");
  EXPECT_TRUE(out.countChanged);
  EXPECT_EQ(out.count, 5u);
  EXPECT_EQ(out.result, 5);
  EXPECT_NE(out.dump.find("var=1\t%V1%\tv1\n"), std::string::npos) << "dumped before the edits";
  EXPECT_EQ(out.dump.substr(out.dump.size() - 4), "end\n");
}

TEST(ProbeEdits, RefusalsLeaveTheTableAlone) {
  struct Case {
    const char* what;
    std::uint32_t used;
    std::string parameters;
    const char* error;
  };
  // A name gets a percent sign on both sides and a NUL, so 14 characters fill the 17 bytes exactly
  // and the 15 used here are too many. Slots run from 0 to 249, which makes 250 the first one
  // outside.
  const Case cases[] = {
      {"full table", 250, "append=X=1", "table full"},
      {"name over 14 characters", 3, "set=ABCDEFGHIJKLMNO=1", "name too long"},
      {"slot past the capacity", 3, "slot=250=%X%=1", "outside the table"},
  };
  for (const auto& c : cases) {
    Table table(c.used);
    // Full copies, so that a change in any slot is noticed and not just one in the slot addressed.
    const std::vector<char> names = table.names, values = table.values;
    const CallOutcome out = Call(table, c.parameters);
    EXPECT_FALSE(out.countChanged) << c.what;
    EXPECT_EQ(table.names, names) << c.what;
    EXPECT_EQ(table.values, values) << c.what;
    EXPECT_NE(out.dump.find(c.error), std::string::npos) << c.what << "\n" << out.dump;
  }
}

TEST(ProbeEdits, RawSlotsAndCountsForFaultTests) {
  Table table(8);
  // Fills the 256-byte value slot to its last byte, leaving no room for a NUL. The slot command
  // takes the name as written and adds no percent signs, and count may exceed the capacity of 250.
  const std::string full(256, 'z');
  const CallOutcome out = Call(table, "slot=8=%ABCDEFGHIJKLMNOP=" + full + "\x7F" "count=251");
  EXPECT_EQ(table.Name(8), "%ABCDEFGHIJKLMNOP");  // all 17 bytes, no NUL
  EXPECT_EQ(table.Value(8), full);
  EXPECT_EQ(table.names[17 * 9], 'N') << "the next slot is untouched";
  EXPECT_EQ(out.count, 251u);
}

TEST(ProbeEdits, LoopCountsUpAndAnswersWhileBelowTheLimit) {
  Table table(8);
  std::vector<int> results;
  for (int i = 0; i < 4; ++i) results.push_back(Call(table, "loop=I=3").result);
  EXPECT_EQ(results, (std::vector<int>{1, 1, 1, 0}));
  EXPECT_EQ(table.Value(8), "4");
}

TEST(ProbeEdits, CommandsNeedAUsableBlock) {
  // Neither a layout nor a table is set. The result command needs no table and still takes effect,
  // while the set command is only reported in the dump.
  CallInput in;
  in.function = "Probe";
  in.parameters = "set=A=1\x7Fresult=2";
  const CallOutcome out = RunCall(in);
  EXPECT_EQ(out.result, 2);
  EXPECT_FALSE(out.countChanged);
  EXPECT_NE(out.dump.find("no table to edit"), std::string::npos);
}

TEST(ProbeBlock, ReadsBothLayoutsAndWritesTheirCounts) {
  DllCallInfo44 b44{44, 0, 0x1234, 250, 17, 256, 9, 0x1000, 0x2000, 1, {0, 0, 0}, 0xFFFFFFFFu, 0x3000, 0x4000, 5, 0};
  DllCallInfo52 b52{52, 0x1234, 250, 17, 256, 9, 0x1000, 0x2000, 2, 0x77, 0x3000, 0x5000, 0x6000};
  // The views are read from raw bytes, as the probe receives them. The pointers refer to b44 and
  // b52 themselves, so later changes to the structs are seen by a new ReadBlock.
  auto* p44 = reinterpret_cast<unsigned char*>(&b44);
  auto* p52 = reinterpret_cast<unsigned char*>(&b52);
  const BlockView v44 = ReadBlock(p44);
  const BlockView v52 = ReadBlock(p52);
  EXPECT_EQ(v44.layout, 44u);
  EXPECT_EQ(v44.count, 9u);
  EXPECT_EQ(v44.messageTable, 0x4000u);
  EXPECT_EQ(v44.backupMask, 5u);
  EXPECT_TRUE(v44.reservedZero);
  EXPECT_EQ(CheckBlock(v44), "");
  EXPECT_EQ(v52.layout, 52u);
  EXPECT_EQ(v52.runMode, 2u);
  EXPECT_EQ(v52.registryFailureMessage, 0x6000u);
  EXPECT_EQ(CheckBlock(v52), "");

  WriteCount(p44, v44, 70000);  // the 16-bit field keeps the low half
  WriteCount(p52, v52, 70000);
  // 70000 - 65536 = 4464 is what remains. The names check that follows shows that the write did
  // not spill beyond the 16-bit field.
  EXPECT_EQ(b44.variableCount, 70000 & 0xFFFF);
  EXPECT_EQ(b44.names, 0x1000u);
  EXPECT_EQ(b52.variableCount, 70000u);

  b44.reserved25[1] = 1;
  EXPECT_FALSE(ReadBlock(p44).reservedZero);
  // A name slot of 16 bytes instead of 17 must be reported, since slot positions are computed from
  // that size.
  b52.nameSlotSize = 16;
  EXPECT_NE(CheckBlock(ReadBlock(p52)), "");
  // The first word is the block's size and selects the layout. 48 matches neither 44 nor 52, so
  // the layout is 0 and CheckBlock has to object.
  const std::uint32_t other[13] = {48};
  EXPECT_EQ(ReadBlock(reinterpret_cast<const unsigned char*>(other)).layout, 0u);
  EXPECT_NE(CheckBlock(ReadBlock(reinterpret_cast<const unsigned char*>(other))), "");
}

}  // namespace
}  // namespace vask::probe
