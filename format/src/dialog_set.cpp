#include "vask/format/dialog_set.h"

namespace vask::format::dialog_set {

std::optional<DialogEntry> ViewDialogEntry(std::span<const std::uint8_t> set, std::uint32_t n) {
  const std::uint64_t at = std::uint64_t(n) * kEntrySize;
  if (at + kEntrySize > set.size()) return std::nullopt;
  const std::uint8_t* entry = set.data() + at;
  const std::uint32_t start = kTemplateOffset.get(entry);
  const std::uint32_t extra = kExtraOffset.get(entry);
  if (start > extra || extra > set.size()) return std::nullopt;
  DialogEntry out;
  out.dialogTemplate = set.subspan(start, extra - start);
  out.extraOffset = extra;
  return out;
}

}  // namespace vask::format::dialog_set
