/*
 * Carries support items 3 to 10 from a parsed script into the archive, and from an archive header
 * back to script text. One table of names and option bits drives it: FinishSupportItems merges the
 * bits of the given items into the Program and rejects incomplete sets, PackSupportItems reads the
 * named files into the ArchiveBuilder, and DumpSupportItems prints directives from a header's
 * sizes and bits. Item numbers are the common key, and item - 3 indexes the table, the Program's
 * items and the header's sizes alike.
 */
#include "support_items.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "program.h"
#include "vask/format/archive_writer.h"
#include "vask/format/host_params.h"

namespace vask::tools {
namespace {

namespace opt = format::options;

// Rows must stay in item order without gaps, because lookups by number use kNames[item - 3]: item
// 3 is row 0, item 10 row 7.
constexpr SupportItemName kNames[] = {
    {3, "ctl3d-95", opt::kOwnCtl3d},  {4, "hook", opt::kHookModule},      {5, "self-register", opt::kSelfRegister},
    {6, "progress", 0},               {7, "download", 0},                 {8, "ctl3d-nt", opt::kOwnCtl3d},
    {9, "restart", opt::kReplaceAtRestart}, {10, "restart-nt", opt::kReplaceAtRestart},
};

const SupportFile& Item(const Program& p, int item) { return p.support[static_cast<std::size_t>(item - 3)]; }

// Items that only make sense together: the engine reads both when their option bit is set.
void CheckPair(const Program& p, int a, int b, const char* why) {
  const SupportFile& x = Item(p, a);
  const SupportFile& y = Item(p, b);
  // An unannounced item counts as absent here, so a dump holding one half of a pair in that form
  // still passes.
  const bool xGiven = x.given && !x.unannounced, yGiven = y.given && !y.unannounced;
  if (xGiven == yGiven) return;
  const int given = xGiven ? a : b;
  const int missing = xGiven ? b : a;
  // The error points at the half that is present, since the missing one has no place in the
  // script.
  throw CompileError(Item(p, given).loc, std::string("support ") + kNames[given - 3].name + " needs support " +
                                             kNames[missing - 3].name + " too (" + why + ")");
}

}  // namespace

const SupportItemName* FindSupportItemName(std::string_view name) {
  for (const auto& n : kNames)
    if (name == n.name) return &n;
  return nullptr;
}

const char* SupportItemNameOf(int item) { return kNames[item - 3].name; }

std::string SupportItemNameList() {
  std::string out;
  for (const auto& n : kNames) out += (out.empty() ? "" : ", ") + std::string(n.name);
  return out;
}

void FinishSupportItems(Program& program, const std::optional<SourceLoc>& optionsLoc) {
  // Bits are only added, so those the script set itself survive. Items 3 and 8 share one bit, as
  // do 9 and 10, so the bit cannot show which half is there and the pairs are checked from the
  // items.
  for (const auto& n : kNames)
    if (Item(program, n.item).given && !Item(program, n.item).unannounced) program.options |= n.option;
  CheckPair(program, 3, 8, "the engine then loads no other 3-D controls library on either platform");
  CheckPair(program, 9, 10, "the engine writes both restart programs");
  // The bit may come from the script's options alone, which is why the error points there when a
  // place is known.
  if ((program.options & opt::kHookModule) && !Item(program, 4).given)
    throw CompileError(optionsLoc.value_or(SourceLoc{}),
                       "option hook-module needs the hook module: support hook \"file.dll\" (without it the "
                       "installer cannot start)");
}

void PackSupportItems(const Program& program, format::ArchiveBuilder& archive, int level) {
  for (const auto& n : kNames) {
    const SupportFile& f = Item(program, n.item);
    // A dump's empty item needs no bytes: its option bit alone announces it.
    if (!f.given || (f.path.empty() && f.storedSize == 0)) continue;
    if (f.path.empty())
      throw CompileError(f.loc, std::string("support ") + n.name +
                                    " names no file: its item lies in the installer the dump was made from "
                                    "(write support " + n.name + " \"file\")");
    // Opened at the end so that tellg gives the size before anything is allocated.
    std::ifstream in(f.path, std::ios::binary | std::ios::ate);
    if (!in) throw CompileError(f.loc, "cannot read support file '" + f.path + "'");
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxSupportFileBytes)
      throw CompileError(f.loc, "support file '" + f.path + "' is larger than " +
                                    std::to_string(kMaxSupportFileBytes >> 20) + " MiB");
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    in.seekg(0);
    // A file that has shrunk since it was measured fails here instead of being packed with zeros
    // at its end.
    if (!in.read(reinterpret_cast<char*>(data.data()), size))
      throw CompileError(f.loc, "cannot read support file '" + f.path + "'");
    archive.SetSupportItem(n.item, data, level);
  }
}

void DumpSupportItems(std::ostream& out, const std::uint32_t (&sizes)[8], std::uint32_t options) {
  // The other half of each pair, by item - 3: 3 with 8 and 9 with 10; 0 means no partner.
  static constexpr int kPartner[8] = {8, 0, 0, 0, 0, 3, 10, 9};
  for (const auto& n : kNames) {
    const std::uint32_t size = sizes[n.item - 3];
    const int partner = kPartner[n.item - 3];
    // An empty item that the option bits announce is written too when the rules ask for it: the
    // partner of a carried pair, and the hook.
    const bool announced = n.option && (options & n.option) &&
                           (n.item == 4 || (partner != 0 && sizes[partner - 3] != 0));
    if (size != 0 || announced)
      out << "support " << n.name << " stored=" << size
          << (n.option && !(options & n.option) ? " unannounced" : "") << "\n";
  }
}

}  // namespace vask::tools
