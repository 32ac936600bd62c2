/*
 * Splits a wizard's page list into entries and picks the page to show next. StepWizard parses the
 * list afresh on each call and finds its place again from the current page's name, so nothing is
 * kept here between steps. A condition is evaluated at the moment its entry is weighed, so a
 * variable the last page changed already counts.
 */
#include "sysconfig/wizard_rules.h"

#include "vask/format/parameter_string.h"

namespace vask::engine {
namespace {

constexpr char kEntrySeparator = '\x7F';
constexpr char kPartSeparator = '\t';

// The parts are copied into strings because views into the list do not end in a null character.
// Without a variable reader the value counts as empty.
bool Skipped(const WizardEntry& e, const WizardSeams& seams) {
  if (!e.conditional) return false;
  const std::string value = seams.variable ? seams.variable(e.variable) : std::string();
  const std::string operand(e.value);
  return EvaluateCondition(e.op, value.c_str(), operand.c_str(), seams.text);
}

bool SameName(std::string_view a, std::string_view b, const TextCompare& text) {
  return text.compareNoCase(std::string(a).c_str(), std::string(b).c_str()) == 0;
}

}  // namespace

// The entries are views into `list`, so its text must outlive them.
std::vector<WizardEntry> WizardEntries(std::string_view list) {
  std::vector<WizardEntry> entries;
  std::size_t at = 0;
  // With <= an empty rest still gets its turn: "A" and a final 0x7F give "A" and then an empty
  // entry, dropped below for want of a name.
  while (at <= list.size()) {
    std::size_t end = list.find(kEntrySeparator, at);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view text = list.substr(at, end - at);
    at = end + 1;
    std::string_view parts[4];
    std::size_t n = 0, from = 0;
    while (n < 3) {
      const std::size_t tab = text.find(kPartSeparator, from);
      if (tab == std::string_view::npos) break;
      parts[n++] = text.substr(from, tab - from);
      from = tab + 1;
    }
    WizardEntry e;
    if (n == 3) {
      // The last part takes all the rest, further TABs included.
      parts[3] = text.substr(from);
      e.name = parts[0];
      e.conditional = true;
      e.variable = parts[1];
      e.value = parts[2];
      e.op = vask::format::NumericField(parts[3]);
    } else {
      // Fewer than three TABs: the whole entry up to its first TAB is the name, with no condition.
      e.name = text.substr(0, text.find(kPartSeparator));
    }
    if (!e.name.empty()) entries.push_back(e);
  }
  return entries;
}

WizardStep StepWizard(std::string_view list, std::string_view current, bool backwards, const WizardSeams& seams) {
  const std::vector<WizardEntry> entries = WizardEntries(list);
  const auto show = [](std::string_view page) { return WizardStep{WizardMove::Show, std::string(page)}; };
  if (current.empty()) {
    for (const WizardEntry& e : entries)
      if (!Skipped(e, seams)) return show(e.name);
    return {};
  }
  // When a name occurs twice, the walk goes on from its first entry.
  std::size_t here = 0;
  while (here < entries.size() && !SameName(entries[here].name, current, seams.text)) ++here;
  if (here == entries.size()) return {};
  if (backwards) {
    // The test comes before the decrement: from here = 2, entries 1 and 0 are tried; from here =
    // 0, none, which gives Stay.
    for (std::size_t i = here; i-- > 0;)
      if (!Skipped(entries[i], seams)) return show(entries[i].name);
    return {WizardMove::Stay, {}};
  }
  for (std::size_t i = here + 1; i < entries.size(); ++i)
    if (!Skipped(entries[i], seams)) return show(entries[i].name);
  return {};
}

}  // namespace vask::engine
