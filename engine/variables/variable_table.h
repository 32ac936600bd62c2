// The variable table: 250 named text variables, kept in the layout that extension libraries are
// handed (two contiguous arrays and a count).
//
// Name slots hold "%NAME%" (so a name has at most 14 characters); value slots hold at most 255
// characters. Slots are filled in order and never removed. Portable: no OS calls.
#pragma once

#include <cstdint>
#include <string_view>

namespace vask::engine {

inline constexpr int kVariableSlots = 250;
inline constexpr int kVariableNameSlot = 17;    // '%' + 14 characters + '%' + NUL
inline constexpr int kVariableValueSlot = 256;  // 255 characters + NUL
inline constexpr int kMaxVariableName = kVariableNameSlot - 3;

// Reserved slots filled at start-up.
inline constexpr int kCmdLineSlot = 0;
inline constexpr int kLangSlot = 1;

struct VariableTable {
  char (*names)[kVariableNameSlot] = nullptr;    // kVariableSlots slots
  char (*values)[kVariableValueSlot] = nullptr;  // kVariableSlots slots
  std::uint16_t count = 0;
  // Handed out by FindOrAddVariable when a name cannot get a slot (table full, name too long), so
  // that callers always get writable memory; what is written there belongs to no variable.
  char scratch[kVariableValueSlot] = {};

  bool Allocate();  // zeroed arrays; false when memory is short
  void Free();
  bool allocated() const { return names != nullptr && values != nullptr; }
};

// Copies `value` into `out` (kVariableValueSlot bytes), cut to 255 characters.
void CopyValue(char* out, std::string_view value);

// Index of the first slot whose name is exactly %name%, or -1.
int FindVariable(const VariableTable& table, std::string_view name);

// `out` (kVariableValueSlot bytes) receives the value of `name` (case-sensitive), or "".
void GetVariable(const VariableTable& table, std::string_view name, char* out);

// Stores `value` (cut to 255 characters) under `name` (case-sensitive), taking a new slot when the
// name is new. False, storing nothing, when the table is full or the name is empty or longer than
// 14 characters.
bool SetVariable(VariableTable& table, std::string_view name, std::string_view value);

// Value slot of `name`, found without regard to case; the slot takes the caller's spelling. A new
// name gets a new slot with an empty value. `name` may already carry its percent signs. When no slot
// can be had, returns the table's scratch slot (emptied).
char* FindOrAddVariable(VariableTable& table, std::string_view name);

// Writes "%name%" into slot `index` (a reserved slot) and makes sure the count covers it.
bool NameVariableSlot(VariableTable& table, int index, std::string_view name);

// Sets the value of slot `index`, which must be in use; false otherwise.
bool SetVariableByIndex(VariableTable& table, int index, std::string_view value);

}  // namespace vask::engine
