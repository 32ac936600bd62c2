#include "variables/expand.h"

#include <cstdint>
#include <cstring>

#include "core/ascii_text.h"
#include "vask/format/parameter_string.h"

namespace vask::engine {
namespace {

// True when `text` (of `available` characters) starts with `name` (`length` characters), without
// regard to case over A-Z.
bool StartsWithName(const char* text, std::size_t available, const char* name, std::size_t length) {
  return length <= available && EqualNoCase(std::string_view(text, length), std::string_view(name, length));
}

// The first slot whose name stands at `text`, or -1.
int MatchingSlot(const VariableTable& table, const char* text, std::size_t available, std::size_t* nameLength) {
  if (!table.allocated()) return -1;
  const int slots = SlotsInUse(table);
  for (int i = 0; i < slots; ++i) {
    const std::size_t n = SlotLength(table.names[i], kVariableNameSlot);
    // An empty name would match everywhere and consume nothing; with an empty value,
    // ExpandVariables would then stay at the same percent sign forever.
    if (n == 0) continue;  // a slot without a name matches nothing
    if (StartsWithName(text, available, table.names[i], n)) {
      *nameLength = n;
      return i;
    }
  }
  return -1;
}

}  // namespace

void ExpandVariables(const VariableTable& table, char* buffer, const char* source, std::size_t size) {
  ExpandVariablesChecked(table, buffer, source, size, nullptr);
}

bool ExpandVariablesChecked(const VariableTable& table, char* buffer, const char* source, std::size_t size,
                            InsertedValueCheck accept) {
  if (size == 0 || buffer == nullptr) return true;
  const std::size_t limit = size - 1;
  std::size_t length;
  const auto to = reinterpret_cast<std::uintptr_t>(buffer);
  const auto from = reinterpret_cast<std::uintptr_t>(source);
  if (buffer != source && source && (to < from || to - from >= limit)) {
    // Copied forward in one pass that also looks for a reference (most texts have none); safe
    // when the buffer starts before the source or after the part of it that is read.
    bool reference = false;
    length = 0;
    while (length < limit && source[length] != 0) {
      reference |= (buffer[length] = source[length]) == '%';
      ++length;
    }
    buffer[length] = 0;
    if (!reference) return true;
  } else if (buffer != source) {
    length = source ? SlotLength(source, limit) : 0;
    std::memmove(buffer, source, length);
  } else {
    length = SlotLength(buffer, limit);
  }
  buffer[length] = 0;

  std::size_t at = 0;
  for (;;) {
    const void* found = std::memchr(buffer + at, '%', length - at);
    if (!found) return true;
    at = static_cast<std::size_t>(static_cast<const char*>(found) - buffer);
    std::size_t nameLength = 0;
    const int slot = MatchingSlot(table, buffer + at, length - at, &nameLength);
    if (slot >= 0) {
      // The value may be the buffer itself (a slot expanded in place): take a copy first.
      char value[kVariableValueSlot];
      const std::size_t valueLength = SlotLength(table.values[slot], kVariableValueSlot - 1);
      std::memcpy(value, table.values[slot], valueLength);
      const std::size_t kept = valueLength < limit - at ? valueLength : limit - at;
      if (accept && !accept(std::string_view(buffer, at), std::string_view(value, kept))) {
        buffer[at] = 0;
        return false;
      }
      const std::size_t tailFrom = at + nameLength;
      const std::size_t tailTo = at + kept;
      std::size_t tail = length - tailFrom;
      if (tail > limit - tailTo) tail = limit - tailTo;
      std::memmove(buffer + tailTo, buffer + tailFrom, tail);
      std::memcpy(buffer + at, value, kept);
      length = tailTo + tail;
      buffer[length] = 0;
      at = tailTo;  // the value is not scanned again
    } else {
      const void* close = std::memchr(buffer + at + 1, '%', length - at - 1);
      if (!close) {
        length = at;
      } else {
        const std::size_t after = static_cast<std::size_t>(static_cast<const char*>(close) - buffer) + 1;
        std::memmove(buffer + at, buffer + after, length - after);
        length -= after - at;
      }
      buffer[length] = 0;
    }
  }
}

const char* NextField(char* destination, std::size_t destinationSize, const char* text) {
  return vask::format::NextField(destination, destinationSize, text);
}

bool FillPercentSlot(VariableTable& table) {
  if (!table.allocated()) return false;
  std::memcpy(table.names[kPercentSlot], "%%", 3);
  std::memcpy(table.values[kPercentSlot], "%", 2);
  if (table.count <= kPercentSlot) table.count = kPercentSlot + 1;
  return true;
}

}  // namespace vask::engine
