// Finding and rewriting requestedExecutionLevel's level in the manifest resource.
#include "vask/format/manifest.h"

#include <algorithm>
#include <cstring>

#include "vask/format/pe_image.h"

namespace vask::format {
namespace {

constexpr std::uint32_t kManifestId = 1;  // CREATEPROCESS_MANIFEST_RESOURCE_ID
constexpr ExecutionLevel kLevels[] = {ExecutionLevel::kAsInvoker, ExecutionLevel::kHighestAvailable,
                                      ExecutionLevel::kRequireAdministrator};

// The level value of the manifest: where its text starts in the file, its length, and the room
// up to the next attribute (the value, its closing quote and the blanks after it).
struct LevelSlot {
  std::size_t value = 0;
  std::size_t length = 0;
  std::size_t room = 0;
};

std::optional<LevelSlot> FindLevel(std::span<const std::uint8_t> file) {
  const std::optional<ResourcePlace> place = FindResourceData(file, kResourceTypeManifest, kManifestId);
  if (!place) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(file.data() + place->offset), place->size);
  const std::size_t element = text.find("<requestedExecutionLevel");
  if (element == std::string_view::npos) return std::nullopt;
  const std::size_t close = text.find('>', element);
  const std::string_view tag = text.substr(element, close == std::string_view::npos ? text.npos : close - element);
  constexpr std::string_view kAttribute = " level=\"";
  const std::size_t at = tag.find(kAttribute);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t value = at + kAttribute.size();
  const std::size_t quote = tag.find('"', value);
  if (quote == std::string_view::npos) return std::nullopt;
  std::size_t end = quote + 1;
  while (end < tag.size() && tag[end] == ' ') ++end;
  return LevelSlot{place->offset + element + value, quote - value, end - value};
}

}  // namespace

std::string_view ExecutionLevelName(ExecutionLevel level) {
  switch (level) {
    case ExecutionLevel::kAsInvoker: return "asInvoker";
    case ExecutionLevel::kHighestAvailable: return "highestAvailable";
    case ExecutionLevel::kRequireAdministrator: break;
  }
  return "requireAdministrator";
}

std::optional<ExecutionLevel> ReadExecutionLevel(std::span<const std::uint8_t> file) {
  const std::optional<LevelSlot> slot = FindLevel(file);
  if (!slot) return std::nullopt;
  const std::string_view value(reinterpret_cast<const char*>(file.data() + slot->value), slot->length);
  for (ExecutionLevel level : kLevels)
    if (value == ExecutionLevelName(level)) return level;
  return std::nullopt;
}

bool SetExecutionLevel(std::span<std::uint8_t> file, ExecutionLevel level, std::string* error) {
  const std::optional<LevelSlot> slot = FindLevel(file);
  if (!slot) {
    if (error) *error = "the host program has no application manifest with a requestedExecutionLevel";
    return false;
  }
  const std::string_view name = ExecutionLevelName(level);
  // The value, its closing quote and, when the value was followed by blanks, at least one of them
  // (another attribute may follow).
  const bool blankAfter = slot->room > slot->length + 1;
  if (name.size() + 1 + (blankAfter ? 1 : 0) > slot->room) {
    if (error) *error = "the host program's manifest has no room for level " + std::string(name);
    return false;
  }
  std::uint8_t* p = file.data() + slot->value;
  std::memcpy(p, name.data(), name.size());
  p[name.size()] = '"';
  std::fill(p + name.size() + 1, p + slot->room, std::uint8_t(' '));
  return true;
}

}  // namespace vask::format
