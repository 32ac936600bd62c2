// Fuzzes the setup program's reading of its own file (host/src/installer_reader.cpp, the portable
// part of installer_file): the certificate table of a signed file, the trailer before it, the
// archive header, the script item and the carried engine. Every input gives a clean error or a
// start whose parts are what the header records and lie inside the file. The disk-prompt item
// then goes through the engine's start-up check (the dialog set reader, for the script's
// languages), which refuses or gives a set whose page 0 reads.
//
// Input: one byte of options (bit 0: ask for the engine; bit 1: leave the checksums as they are,
// else they are mended first so that the checks behind them are reached), then the file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "install/disk_prompt_rules.h"
#include "installer_checksums.h"
#include "vask/format/dialog_set.h"
#include "vask/format/host_params.h"
#include "vask/format/script_header.h"
#include "vask/host/installer_reader.h"

namespace {

namespace fmt = vask::format;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool wantEngine = data[0] & 1;
  std::vector<std::uint8_t> file(data + 1, data + size);
  if ((data[0] & 2) == 0) vask::fuzz::RepairInstallerChecksums(file);
  std::size_t reads = 0;
  const vask::host::ReadAtFn readAt = [&](std::uint64_t offset, void* buffer, std::size_t length) {
    ++reads;
    if (offset > file.size() || length > file.size() - offset) return false;
    if (length) std::memcpy(buffer, file.data() + offset, length);
    return true;
  };
  vask::host::InstallerStart start;
  std::string error;
  if (!vask::host::ReadInstallerStart(readAt, file.size(), wantEngine, start, error)) {
    Check(!error.empty());
    return 0;
  }
  const fmt::ArchiveHeader& h = start.header;
  Check(start.script.size() == h.scriptLength && fmt::Crc32(start.script) == h.scriptCrc);
  if (wantEngine && h.HasEngine()) Check(start.engine.size() == h.engineSize && fmt::Crc32(start.engine) == h.engineCrc);
  else Check(start.engine.empty());
  Check(start.supportStart <= start.firstVolumeDataEnd && start.firstVolumeDataEnd <= file.size());
  Check(start.supportStart + h.SupportBytes() <= start.firstVolumeDataEnd);
  Check(reads <= 5);

  // The prompt item follows the support items; the engine reads it expanded into at most
  // kMaxPromptDialogBytes and checks it before the script runs.
  std::uint64_t at = start.supportStart;
  for (std::uint32_t stored : h.supportItemSizes) at += stored;
  if (h.promptDialogStoredSize == 0 || h.promptDialogSize > fmt::kMaxPromptDialogBytes ||
      at + h.promptDialogStoredSize > file.size())
    return 0;
  std::vector<std::uint8_t> set;
  const std::span<const std::uint8_t> stored(file.data() + at, h.promptDialogStoredSize);
  if (fmt::ExpandItem(stored, set, h.promptDialogSize) != fmt::ItemStatus::kDone) return 0;
  fmt::ScriptHeader settings;
  if (!fmt::ParseScriptHeader(start.script.data(), start.script.size(), settings)) return 0;
  std::string why;
  if (vask::engine::CheckPromptSet(set, settings.languageCount, &why)) {
    fmt::dialog_set::Dialog page;
    Check(fmt::dialog_set::ReadDialog(set, 0, settings.languageCount, page));
  } else {
    Check(!why.empty());
  }
  return 0;
}
