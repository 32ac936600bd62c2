/*
 * Translates between script words and the numbers stored for conditions, host options and flags
 * fields. Two constant tables serve the conditions and options, while flag names come from the
 * caller or from the If instruction's declaration. Lookups compare exactly, case included, and
 * report a miss with an empty optional or null.
 */
#include "syntax.h"

#include <cstdio>
#include <vector>

#include "vask/format/host_params.h"
#include "vask/format/instruction_table.h"

namespace vask::tools {

namespace {

constexpr NamedValue kConditions[] = {
    {"==", 0},       {"!=", 1},  {"contains", 2}, {"!contains", 3},      {"==i", 4},
    {"!=i", 5},      {">", 6},   {">=", 7},       {"<", 8},              {"<=", 9},
    {"contains-any", 10},        {"contains-other", 11},                 {"length-is", 12},
};

namespace opt = format::options;
// The two light-font entries are the values 1 and 2 of one field at kFontModeShift, so they
// exclude each other; the two together would make 3, which has no name here.
constexpr NamedValue kHostOptions[] = {
    {"progman-topmost", opt::kProgmanTopmost},
    {"own-ctl3d", opt::kOwnCtl3d},
    {"progress-by-position", opt::kProgressByPosition},
    {"light-font-win4", 1u << opt::kFontModeShift},
    {"light-font-always", 2u << opt::kFontModeShift},
    {"beep-for-disk", opt::kBeepForDisk},
    {"billboard-backdrop", opt::kBillboardDisplayBit},
    {"replace-at-restart", opt::kReplaceAtRestart},
    {"hook-module", opt::kHookModule},
    {"progress-by-bytes", opt::kProgressByBytes},
    {"self-register", opt::kSelfRegister},
    {"always-ask-language", opt::kAlwaysAskLanguage},
    {"package-items", opt::kPackageItems},
};

}  // namespace

std::span<const NamedValue> ConditionOperators() { return kConditions; }

std::optional<std::uint32_t> FindConditionOperator(std::string_view word) {
  for (const auto& c : kConditions)
    if (word == c.name) return c.value;
  // The condition-type names of the If instruction's flags field (equal, less, ...) as well.
  const format::InstructionDecl* d = format::FindInstruction(static_cast<std::uint8_t>(format::Op::IfWhile));
  // The mask test keeps out the instruction's other flags, whose values could pass for condition
  // types.
  for (const auto& f : d->fields)
    for (const auto& fl : f.flags)
      if (fl.mask == format::layout::if_while::kConditionMask && word == fl.name) return fl.value;
  return std::nullopt;
}

const char* ConditionOperatorName(std::uint32_t type) {
  for (const auto& c : kConditions)
    if (c.value == type) return c.name;
  return nullptr;
}

std::span<const NamedValue> HostOptionNames() { return kHostOptions; }

std::string FormatNumber(std::uint32_t value, bool hex) {
  char buf[16];
  // Below 10 both bases read alike, so the 0x prefix is left out.
  std::snprintf(buf, sizeof buf, hex && value >= 10 ? "0x%X" : "%u", value);
  return buf;
}

// Handles each distinct mask once, in order of first appearance. With a (mask 1, value 1) and b
// (mask 24, value 8), the value 41 gives a|b|0x20.
std::string FormatFlags(std::uint32_t value, std::span<const format::FlagName> names) {
  std::string out;
  std::uint32_t rest = value;
  std::vector<std::uint32_t> masks;
  for (const auto& f : names) {
    bool seen = false;
    for (auto m : masks) seen |= m == f.mask;
    if (!seen) masks.push_back(f.mask);
  }
  for (std::uint32_t mask : masks) {
    // A single bit whose only name stands for it being clear says nothing: skip it.
    for (const auto& f : names) {
      if (f.mask != mask || (value & mask) != f.value) continue;
      // mask & (mask - 1) is 0 for one bit (8 & 7) but not for a wider field (24 & 23 = 16), so a
      // wider field's name for zero is still written.
      if (f.value == 0 && (mask & (mask - 1)) == 0) break;
      if (!out.empty()) out += '|';
      out += f.name;
      // Only a named field leaves the rest; a field value without a name stays and is written as a
      // number.
      rest &= ~mask;
      break;
    }
  }
  if (rest != 0 || out.empty()) {
    if (!out.empty()) out += '|';
    out += FormatNumber(rest, true);
  }
  return out;
}

const format::FlagName* FindFlag(std::span<const format::FlagName> names, std::string_view name) {
  for (const auto& f : names)
    if (name == f.name) return &f;
  return nullptr;
}

}  // namespace vask::tools
