#include "variables/predefined_rules.h"

#include "core/variable_table.h"

namespace vask::engine {

std::string_view CutAtLastBackslash(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? path : path.substr(0, slash);
}

std::string_view WithoutTrailingBackslash(std::string_view path) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

std::string PathPromptLabel(std::string_view before, std::string_view label, std::string_view after) {
  std::string text;
  text.append(before).append(label).append(after);
  if (text.size() > kVariableValueSlot - 1) text.resize(kVariableValueSlot - 1);
  return text;
}

std::string FontsDirectory(const FontsInputs& in, const std::function<bool(const std::string& probe)>& canCreate) {
  if (!in.windows4OrLater) return std::string(in.sys);
  if (in.sharedDir) {
    std::string fonts(WithoutTrailingBackslash(*in.sharedDir));
    fonts += "\\Fonts";
    const std::string probe = fonts + "\\" + std::string(kFontsProbeName);
    // The length is tested first, so an overlong probe path never reaches canCreate and the choice
    // falls to WIN\Fonts.
    if (probe.size() <= kVariableValueSlot - 1 && canCreate(probe)) return fonts;
  }
  return std::string(in.win) + "\\Fonts";
}

}  // namespace vask::engine
