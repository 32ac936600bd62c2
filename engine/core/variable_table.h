// The variable table: 250 named text variables, kept in the layout that extension libraries are
// handed (two contiguous arrays and a count).
//
// Name slots hold "%NAME%" (so a name has at most 14 characters); value slots hold at most 255
// characters. Slots are filled in order and never removed. Portable: no OS calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vask::engine {

inline constexpr int kVariableSlots = 250;
inline constexpr int kVariableNameSlot = 17;    // '%' + 14 characters + '%' + NUL
inline constexpr int kVariableValueSlot = 256;  // 255 characters + NUL
inline constexpr int kMaxVariableName = kVariableNameSlot - 3;

// Reserved slots filled at start-up, in this order; after start-up the count is at least 8.
inline constexpr int kCmdLineSlot = 0;
inline constexpr int kLangSlot = 1;
inline constexpr int kPercentSlot = 2;  // named "%%", value "%": how a text writes one percent sign
inline constexpr int kWinSlot = 3;
inline constexpr int kSysSlot = 4;
inline constexpr int kSys32Slot = 5;
inline constexpr int kTempSlot = 6;
inline constexpr int kInstSlot = 7;
inline constexpr int kReservedSlots = 8;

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

// Length of the text in a slot of `size` bytes, never reading past the slot (`size` when it has no
// NUL).
[[gnu::always_inline]] inline std::size_t SlotLength(const char* slot, std::size_t size) {
  std::size_t n = 0;
  while (n < size && slot[n] != 0) ++n;
  return n;
}

// Slots that may be read: the count, but never more than the table has (an extension may have
// left a larger count before RepairAfterExtension ran).
inline int SlotsInUse(const VariableTable& table) {
  return table.count < kVariableSlots ? table.count : kVariableSlots;
}

// Makes the table sound after an extension library had it: the count it handed back is clamped to
// the 250 slots, and every slot in use is terminated within its bytes (a name after 16
// characters, a value after 255). Returns false when something had to be mended.
bool RepairAfterExtension(VariableTable& table, std::uint32_t countReadBack);

// The count to hand RepairAfterExtension after an extension call: what the function left in its
// block (`readBack`), unless the table grew while it ran (from `before` to `tableNow`: a DDE
// client made variables while the function let messages through), which the function's count
// knows nothing of; then the higher of the two, so that neither the client's variables nor the
// function's are dropped.
std::uint32_t CountAfterExtension(std::uint16_t before, std::uint16_t tableNow, std::uint32_t readBack);

// Copies `value` into `out` (kVariableValueSlot bytes), cut to 255 characters.
void CopyValue(char* out, std::string_view value);

// Index of the first slot whose name is exactly %name%, or -1.
int FindVariable(const VariableTable& table, std::string_view name);

// The value of `name` (case-sensitive) where it lies in the table, or "": for a reader that
// only looks at it before the table next changes.
const char* ValueInPlace(const VariableTable& table, std::string_view name);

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
