// Fuzzes the dialog set reader: the first byte gives the number of languages (0 to 3), the rest
// is the set. Reading may refuse but never reads outside the bytes; a set that reads whole is
// written again by the writer into a set that reads whole, with the same dialogs. vaskdump's
// printer gives a block for any set (with and without a place for picture files).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dialog_language.h"
#include "vask/format/dialog_set.h"
#include "vask/format/dialog_set_writer.h"
#include "vask/format/stored_picture.h"

namespace ds = vask::format::dialog_set;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int languages = data[0] % 4;
  // A copy of exactly the set's bytes, so that the sanitizer sees any read past the end.
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  const std::span<const std::uint8_t> set(bytes);
  vask::format::stored_picture::CheckStoredPicture(set);
  const std::uint32_t count = ds::CountDialogs(set);
  std::vector<ds::DialogLayout> layouts;
  bool whole = count > 0;
  for (std::uint32_t n = 0; n < count && n < 64; ++n) {
    ds::Dialog d;
    std::string error;
    if (!ds::ReadDialog(set, n, languages, d, &error)) {
      if (error.empty()) __builtin_trap();
      whole = false;
      continue;
    }
    if (d.control(static_cast<int>(d.controls.size())) != nullptr) __builtin_trap();
    for (const auto& c : d.controls)
      for (const auto& p : c.pictures)
        if (p.isMetafile()) vask::format::stored_picture::CheckMetafileBits(p.metafile);
    layouts.push_back(ds::LayoutOf(d));
  }
  if (languages > 0 && size < 4096) {
    const std::vector<std::string> ids = {"en", "de", "fr"};
    vask::tools::dialogs::PictureFiles pictures;
    const std::string text = vask::tools::dialogs::PrintDialogSet(
        set, "f", std::vector<std::string>(ids.begin(), ids.begin() + languages), vask::tools::kDefaultCodePage,
        (data[0] & 4) ? &pictures : nullptr);
    // The block's first line names the set; a font other than the default follows the name.
    if (text.rfind("dialogs f", 0) != 0 || text.size() < 10 || (text[9] != '\n' && text[9] != ' ')) __builtin_trap();
  }
  if (whole && count <= 64) {
    const auto again = ds::WriteDialogSet(layouts);
    std::string error;
    if (!ds::CheckDialogSet(again, languages, &error)) __builtin_trap();
    for (std::uint32_t n = 0; n < count; ++n) {
      ds::Dialog d;
      if (!ds::ReadDialog(again, n, languages, d) || !(ds::LayoutOf(d) == layouts[n])) __builtin_trap();
    }
  }
  return 0;
}
