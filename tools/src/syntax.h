// Names the script language gives to things outside the instruction table: the If/While
// condition operators, the host's option bits, and flag rendering shared by the compiler and the
// disassembler.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vask/format/instruction.h"

namespace vask::tools {

// The engine keeps a variable's name as "%NAME%" in a 17-byte slot and its value in 256 bytes.
inline constexpr std::size_t kMaxVariableName = 14;
inline constexpr std::size_t kMaxVariableValue = 255;

// `exit failed` has no instruction of its own: it is a call of the built-in f12 with the test
// number 42 (test 10, "always", true when it holds) and no message, in the form that abandons the
// run on a non-zero result. Every engine of this format answers 1 without asking anything, also
// in a test run, and ends the run as abandoned: the abort handler runs, the outcome is failed.
inline constexpr const char* kExitFailedFunction = "f12";
inline constexpr const char* kExitFailedParameters = "42";

struct NamedValue {
  const char* name;
  std::uint32_t value;
};

// Condition operators of the short `if`/`while` forms, by condition type 0 to 12.
std::span<const NamedValue> ConditionOperators();
std::optional<std::uint32_t> FindConditionOperator(std::string_view word);
const char* ConditionOperatorName(std::uint32_t type);

// The host's option bits (archive header), single bits by name.
std::span<const NamedValue> HostOptionNames();

// Writes a flags field as names joined by '|' with any unnamed bits as hexadecimal; "0" when
// nothing is set and no name stands for zero.
std::string FormatFlags(std::uint32_t value, std::span<const format::FlagName> names);
// Finds a flag name of a field.
const format::FlagName* FindFlag(std::span<const format::FlagName> names, std::string_view name);

// Hexadecimal literal "0x.." for numbers that read better so (flags, offsets), else decimal.
std::string FormatNumber(std::uint32_t value, bool hex);

}  // namespace vask::tools
