// The portable rules of the wizard function f31: its list of pages (entries separated by 0x7F,
// each a page name or name, TAB, variable, TAB, value, TAB, operator code: skipped while that
// condition holds), the step from the page shown last to the next or previous page, and the
// bound of its picture. The engine's f31 reads the fields, the variables and the picture; the
// walk is here. Portable: no OS calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "script/conditions.h"

namespace vask::engine {

struct WizardEntry {
  std::string_view name;
  bool conditional = false;  // three TABs or more: skipped while the condition holds
  std::string_view variable;
  std::string_view value;
  int op = 0;  // the condition type, as If/While's
};

// The list's entries in order. An entry without a name names no page that could be shown or
// found again, so it is left out (chosen, it would repeat the loop for ever).
std::vector<WizardEntry> WizardEntries(std::string_view list);

// What the wizard does next.
enum class WizardMove : std::uint8_t {
  Show,  // show `page`: the current-page variable becomes its name; the loop runs again
  Stay,  // Back on the first page: the variable stays, the page shows again
  End,   // no page follows: the wizard ends
};

struct WizardStep {
  WizardMove move = WizardMove::End;
  std::string page;
};

// How the walk reads the condition variables and compares texts.
struct WizardSeams {
  std::function<std::string(std::string_view name)> variable;  // a variable's value, empty when unknown
  TextCompare text;                                            // names compare without case
};

// The step from `current` (the page shown last, empty before the first). An empty `current`
// shows the first page not skipped. Otherwise `current` is found by name among all entries,
// skipped or not, so that a page whose own choices now skip it is still where the walk goes on
// from; then forwards the next page after it not skipped is shown (none: End), backwards the
// nearest one before it (none: Stay). A `current` the list does not hold ends the wizard.
WizardStep StepWizard(std::string_view list, std::string_view current, bool backwards, const WizardSeams& seams);

// A direction variable's value beginning with "B" means backwards.
inline bool WizardBackwards(std::string_view direction) { return !direction.empty() && direction[0] == 'B'; }

// The largest picture f31 takes; a larger expanded size in its fields is damage, and the wizard
// goes on without a picture.
inline constexpr std::uint32_t kMaxWizardPictureBytes = 16u << 20;

}  // namespace vask::engine
