/*
 * Turns plain values into the disk prompt's answers and touches no window, file or shared state.
 * The functions meet through the values they pass on: VolumeFor turns a position into a number,
 * base and name, VolumePath joins that name to a directory, and VolumeReachesPosition measures a
 * file's size against the same position and base.
 */
#include "install/disk_prompt_rules.h"

namespace vask::engine {

namespace fmt = vask::format;
namespace ds = vask::format::dialog_set;

PromptStart DecidePromptStart(bool headerRead, bool volumeOpen, bool atEnd, bool nextVolume,
                              const fmt::VolumeLayout& layout) {
  if (!headerRead) return PromptStart::KeepCurrent;
  if (!volumeOpen) return PromptStart::Look;
  // With several volumes, reaching the end alone changes nothing: only nextVolume closes the open
  // one.
  if (atEnd && !layout.MultiVolume()) return PromptStart::ReadPastEnd;
  if (layout.MultiVolume() && nextVolume) return PromptStart::CloseAndLook;
  return PromptStart::KeepCurrent;
}

WantedVolume VolumeFor(const fmt::VolumeLayout& layout, std::uint32_t position, std::string_view hostPath) {
  WantedVolume v;
  v.number = fmt::VolumeNumberFor(layout, position);
  v.base = static_cast<std::uint32_t>(fmt::VolumeBaseFor(layout, v.number));
  v.fileName = fmt::VolumeFileName(hostPath, v.number);
  return v;
}

std::string VolumePath(std::string_view directory, std::string_view fileName, std::size_t capacity) {
  std::string path(directory);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += fileName;
  if (path.size() + 1 > capacity) return {};
  return path;
}

bool VolumeReachesPosition(std::uint64_t fileSize, std::uint32_t position, std::uint32_t base) {
  // The order matters: a position below the base would wrap in the unsigned subtraction. With base
  // 1000 and position 1500 the file needs at least 501 bytes.
  return position >= base && fileSize > std::uint64_t(position - base);
}

bool CheckPromptSet(std::span<const std::uint8_t> set, int languages, std::string* error) {
  ds::Dialog page;
  return ds::CheckDialogSet(set, languages, error) && ds::ReadDialog(set, 0, languages, page, error);
}

bool GaveUpAtPrompt(int result, std::span<const ds::Control> controls) {
  // Negative results must leave here, before the cast to size_t makes them huge indexes.
  if (result == ds::kResultCancel || result < 0) return true;
  if (std::size_t(result) >= controls.size()) return false;
  const ds::Control& c = controls[std::size_t(result)];
  return c.kind == std::uint8_t(ds::ControlKind::kButton) && c.byte4 == std::uint8_t(ds::ButtonAction::kCancel);
}

}  // namespace vask::engine
