#include "core/variable_table.h"

#include <cstring>
#include <new>

#include "core/ascii_text.h"

namespace vask::engine {
namespace {

// "%name%" into `out` (kVariableNameSlot bytes); false when it does not fit.
bool FormName(std::string_view name, char* out) {
  if (name.empty() || name.size() > static_cast<std::size_t>(kMaxVariableName)) return false;
  out[0] = '%';
  std::memcpy(out + 1, name.data(), name.size());
  out[name.size() + 1] = '%';
  out[name.size() + 2] = 0;
  return true;
}

}  // namespace

bool VariableTable::Allocate() {
  Free();
  names = new (std::nothrow) char[kVariableSlots][kVariableNameSlot]();
  values = new (std::nothrow) char[kVariableSlots][kVariableValueSlot]();
  count = 0;
  if (!allocated()) {
    Free();
    return false;
  }
  return true;
}

void VariableTable::Free() {
  delete[] names;
  delete[] values;
  names = nullptr;
  values = nullptr;
  count = 0;
}

bool RepairAfterExtension(VariableTable& table, std::uint32_t countReadBack) {
  bool sound = countReadBack <= static_cast<std::uint32_t>(kVariableSlots);
  table.count = static_cast<std::uint16_t>(sound ? countReadBack : kVariableSlots);
  if (!table.allocated()) return sound;
  for (int i = 0; i < table.count; ++i) {
    char* name = table.names[i];
    char* value = table.values[i];
    if (SlotLength(name, kVariableNameSlot) == kVariableNameSlot) {
      name[kVariableNameSlot - 1] = 0;
      sound = false;
    }
    if (SlotLength(value, kVariableValueSlot) == kVariableValueSlot) {
      value[kVariableValueSlot - 1] = 0;
      sound = false;
    }
  }
  return sound;
}

std::uint32_t CountAfterExtension(std::uint16_t before, std::uint16_t tableNow, std::uint32_t readBack) {
  if (tableNow <= before) return readBack;
  return readBack > tableNow ? readBack : tableNow;
}

void CopyValue(char* out, std::string_view value) {
  const std::size_t n = value.size() < kVariableValueSlot - 1 ? value.size() : kVariableValueSlot - 1;
  std::memcpy(out, value.data(), n);
  out[n] = 0;
}

int FindVariable(const VariableTable& table, std::string_view name) {
  if (!table.allocated() || name.empty() || name.size() > static_cast<std::size_t>(kMaxVariableName)) return -1;
  // Every name starts with '%': the name's first letter rules out nearly every slot before the
  // whole name is compared. Scripts look variables up several times per instruction, so the
  // name is compared where it lies instead of being formed as "%name%" first.
  const std::size_t n = name.size();
  const char* wanted = name.data();
  for (int i = 0; i < SlotsInUse(table); ++i) {
    const char* slot = table.names[i];
    if (slot[1] != wanted[0]) continue;
    if (slot[0] != '%' || slot[n + 1] != '%' || slot[n + 2] != 0) continue;
    std::size_t k = 1;
    while (k < n && slot[k + 1] == wanted[k]) ++k;
    if (k == n) return i;
  }
  return -1;
}

const char* ValueInPlace(const VariableTable& table, std::string_view name) {
  const int i = FindVariable(table, name);
  return i >= 0 ? table.values[i] : "";
}

void GetVariable(const VariableTable& table, std::string_view name, char* out) {
  out[0] = 0;
  const int i = FindVariable(table, name);
  if (i >= 0) CopyValue(out, std::string_view(table.values[i], SlotLength(table.values[i], kVariableValueSlot)));
}

bool SetVariable(VariableTable& table, std::string_view name, std::string_view value) {
  int i = FindVariable(table, name);
  if (i < 0) {
    char formed[kVariableNameSlot];
    if (!table.allocated() || table.count >= kVariableSlots || !FormName(name, formed)) return false;
    i = table.count++;
    std::strcpy(table.names[i], formed);
  }
  CopyValue(table.values[i], value);
  return true;
}

char* FindOrAddVariable(VariableTable& table, std::string_view name) {
  char formed[kVariableNameSlot];
  bool fits;
  if (!name.empty() && name[0] == '%') {
    fits = name.size() < static_cast<std::size_t>(kVariableNameSlot);
    if (fits) {
      std::memcpy(formed, name.data(), name.size());
      formed[name.size()] = 0;
    }
  } else {
    fits = FormName(name, formed);
  }
  table.scratch[0] = 0;
  if (!fits || !table.allocated()) return table.scratch;
  const std::string_view wanted(formed);
  for (int i = 0; i < SlotsInUse(table); ++i) {
    if (EqualNoCase(std::string_view(table.names[i], SlotLength(table.names[i], kVariableNameSlot)), wanted)) {
      std::strcpy(table.names[i], formed);
      return table.values[i];
    }
  }
  if (table.count >= kVariableSlots) return table.scratch;
  const int i = table.count++;
  std::strcpy(table.names[i], formed);
  table.values[i][0] = 0;
  return table.values[i];
}

bool NameVariableSlot(VariableTable& table, int index, std::string_view name) {
  if (!table.allocated() || index < 0 || index >= kVariableSlots) return false;
  if (!FormName(name, table.names[index])) return false;
  if (table.count <= index) table.count = static_cast<std::uint16_t>(index + 1);
  return true;
}

bool SetVariableByIndex(VariableTable& table, int index, std::string_view value) {
  if (!table.allocated() || index < 0 || index >= SlotsInUse(table)) return false;
  CopyValue(table.values[index], value);
  return true;
}

}  // namespace vask::engine
