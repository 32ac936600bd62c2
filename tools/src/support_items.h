// The support items an installation carries (the `support` directive): their names, the option
// bits they set, the rules they follow, their packing into the archive and their dump.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "diagnostics.h"

namespace vask::format {
class ArchiveBuilder;
}

namespace vask::tools {

struct Program;

// `support NAME "file"`, or in a dump `support NAME stored=N`: an item of N stored bytes that lies
// in the installer the dump was made from.
struct SupportFile {
  bool given = false;
  std::string path;              // resolved; empty for the dump form
  std::uint32_t storedSize = 0;  // the dump form's size
  // The dump form of an item whose option bit is clear (`unannounced`): the engine steps over its
  // bytes, so it sets no option bit and needs no partner.
  bool unannounced = false;
  SourceLoc loc;
};
// Items 3 to 10, index item - 3.
using SupportFiles = std::array<SupportFile, 8>;

struct SupportItemName {
  int item;
  const char* name;
  std::uint32_t option;  // the bit that announces the item to the engine; 0 = its size does
};
const SupportItemName* FindSupportItemName(std::string_view name);
// The name of item 3 to 10.
const char* SupportItemNameOf(int item);
// "ctl3d-95, hook, ..." for messages.
std::string SupportItemNameList();

// After the script is read: sets the option bits of the given items and checks the rules (the
// 3-D libraries and the restart programs come in pairs; the hook-module option needs the hook).
// Throws CompileError.
void FinishSupportItems(Program& program, const std::optional<SourceLoc>& optionsLoc);

// Largest support item file vaskc reads.
inline constexpr std::uint64_t kMaxSupportFileBytes = 256ull << 20;

// Compresses the given items into the archive. Throws CompileError for a file that cannot be read
// or is too large, and for a dump's item, whose bytes are not at hand.
void PackSupportItems(const Program& program, format::ArchiveBuilder& archive, int level);

// The dump's `support NAME stored=N` lines for an archive header's sizes and option bits.
void DumpSupportItems(std::ostream& out, const std::uint32_t (&sizes)[8], std::uint32_t options);

}  // namespace vask::tools
