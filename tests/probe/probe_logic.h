// The probe extension's portable half: reading either DllCallInfo layout from its bytes, the
// command grammar of its parameter string, the edits it makes to the variable table and the
// text of its dump. The Win32 half (probe.cpp) resolves pointers and writes the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vask::probe {

// The block as received, whichever layout it has. `layout` is 44, 52, or 0 when the size field
// matches neither (then only `size` is meaningful).
struct BlockView {
  unsigned layout = 0;
  std::uint32_t size = 0;
  std::uint32_t mainWindow = 0;
  std::uint32_t capacity = 0;
  std::uint32_t nameSlotSize = 0;
  std::uint32_t valueSlotSize = 0;
  std::uint32_t count = 0;
  std::uint32_t names = 0;
  std::uint32_t values = 0;
  std::uint32_t runMode = 0;
  std::uint32_t logHandle = 0;
  std::uint32_t parameters = 0;
  std::uint32_t messageTable = 0;            // 44 only
  std::uint32_t backupMask = 0;              // 44 only
  std::uint32_t captionMessage = 0;          // 52 only
  std::uint32_t registryFailureMessage = 0;  // 52 only
  bool reservedZero = true;                  // 44 only: the reserved bytes are all 0
};

// `bytes` must hold at least 4 bytes, and the whole layout when the size names one.
BlockView ReadBlock(const unsigned char* bytes);
// Stores `count` in the block's count field (cut to 16 bits in the 44-byte layout).
void WriteCount(unsigned char* bytes, const BlockView& view, std::uint32_t count);
// Why the block cannot be trusted with the table (empty when it can).
std::string CheckBlock(const BlockView& view);

// The variable table through the block's pointers: slot i at names + 17 i, values + 256 i.
struct SlotTable {
  char* names = nullptr;
  char* values = nullptr;
  std::uint32_t capacity = 0;
  std::uint32_t count = 0;
};

// A slot's text: up to its NUL, or the whole slot when it has none.
std::string_view SlotText(const char* slot, std::size_t slotSize);

// One command of the parameter string.
struct Command {
  enum Kind { kDump, kResult, kSet, kAppend, kSlot, kCount, kLoop } kind;
  std::string name;    // set, append, slot, loop; dump: the path
  std::string value;   // set, append, slot
  std::uint32_t number = 0;  // result, count, loop: limit, slot: index
};

struct Commands {
  std::vector<Command> list;
  std::vector<std::string> errors;  // fields that are not commands
};

// Fields separated by 0x7F, each KEY=..., empty fields skipped. Names and values take the escapes
// \\ and \xHH.
Commands ParseCommands(std::string_view parameters);
std::string Unescape(std::string_view text);
// The dump's form of a text: bytes below 0x20, 0x7F and the backslash become \xHH or \\.
std::string Escape(std::string_view text);

// What one call received, for the dump.
struct CallInput {
  std::string function;
  std::string module;  // the library's file name
  bool interpretCommands = true;  // false: the parameters are data only
  std::int32_t defaultResult = 0;
  BlockView block;
  std::string blockProblem;         // CheckBlock's answer; no table when not empty
  SlotTable* table = nullptr;       // null when the block is not trusted
  std::string_view parameters;
  std::vector<std::pair<unsigned, std::string>> messages;  // index, text
  bool mainWindowValid = false;
  std::uint64_t tick = 0;
};

struct CallOutcome {
  std::string dump;          // the whole record, "call ..." to "end"
  std::string dumpPath;      // from a dump= command; empty: the caller's default
  bool countChanged = false;
  std::uint32_t count = 0;   // what to write back into the block
  std::int32_t result = 0;
};

// Dumps what was received, then applies the commands to the table.
CallOutcome RunCall(const CallInput& input);

}  // namespace vask::probe
