/*
 * Converts registry values between the text that scripts and logs use and the bytes the registry
 * stores, working in the caller's buffer. EncodeRegistryData goes from text to bytes and
 * RegistryValueText back, both choosing the form by the index into kRegistryTypeCodes. Since
 * source and result share the buffer, each conversion must read its input before overwriting it.
 */
#include "sysconfig/registry_forms.h"

#include <cstdio>
#include <cstring>

namespace vask::engine {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes past the fourth are ignored and missing ones count as zero: 01 02 gives 0x0201, or 513.
std::uint32_t LittleEndian(const unsigned char* bytes, std::size_t size) {
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < 4 && i < size; ++i) n |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return n;
}

// The longest number, 4294967295, takes 10 characters, so it and both NULs fit the minimum
// capacity that callers must have checked.
void NumberText(std::uint32_t n, char* out) {
  std::snprintf(out, kRegistryMinTextCapacity - 1, "%lu", static_cast<unsigned long>(n));
  out[std::strlen(out) + 1] = 0;
}

}  // namespace

unsigned RegistryTypeIndex(std::uint32_t code) {
  for (unsigned i = 0; i < kRegistryTypes; ++i)
    if (kRegistryTypeCodes[i] == code) return i;
  return kRegistryTypeOther;
}

std::uint32_t RegistryNumberOf(const char* text) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  std::uint32_t n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) n = n * 10u + static_cast<std::uint32_t>(*p - '0');
  return negative ? 0u - n : n;
}

std::size_t EncodeRegistryData(unsigned typeIndex, char* buffer, std::size_t capacity) {
  if (typeIndex >= kRegistryTypes || capacity == 0) return 0;
  std::size_t length = 0;
  while (length < capacity - 1 && buffer[length] != 0) ++length;
  buffer[length] = 0;
  switch (typeIndex) {
    case kRegistryTypeMultiString:
      // "a", 0x7F, "b" becomes two strings, and the count of 4 includes the NUL after "b".
      for (std::size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(buffer[i]) == 0x7F) buffer[i] = 0;
      if (length + 1 < capacity) buffer[length + 1] = 0;
      return length + 1;
    case kRegistryTypeNumber: {
      // The number is parsed before its bytes overwrite the text.
      const std::uint32_t n = RegistryNumberOf(buffer);
      if (capacity < 4) return 0;
      for (int i = 0; i < 4; ++i) buffer[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
      return 4;
    }
    case kRegistryTypeBinary: {
      // Every byte is written at half its digits' position or before, so in place is safe.
      std::size_t count = 0;
      // Holds the first digit of a pair, or -1 between pairs. "1G2 3" stores the single byte 0x12:
      // G and the space are skipped and the 3 finds no partner.
      int high = -1;
      for (std::size_t i = 0; i < length; ++i) {
        const int d = HexDigit(buffer[i]);
        if (d < 0) continue;
        if (high < 0) {
          high = d;
        } else {
          buffer[count++] = static_cast<char>((high << 4) | d);
          high = -1;
        }
      }
      buffer[count] = 0;
      return count;
    }
    default:
      return length + 1;
  }
}

bool RegistryValueText(std::uint32_t code, char* buffer, std::size_t size, std::size_t capacity, bool binaryAsNumber,
                       char& digit) {
  if (capacity < kRegistryMinTextCapacity || size > capacity - 2) return false;
  const unsigned index = RegistryTypeIndex(code);
  if (index == kRegistryTypeOther) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
  if (index == kRegistryTypeNumber || (index == kRegistryTypeBinary && binaryAsNumber && size == 4)) {
    NumberText(LittleEndian(bytes, size), buffer);
    digit = '0' + kRegistryTypeNumber;
    return true;
  }
  digit = static_cast<char>('0' + index);
  if (index == kRegistryTypeBinary) {
    std::size_t count = size < kRegistryBinaryTextBytes ? size : kRegistryBinaryTextBytes;
    // A capacity of 16 leaves room for 7 bytes as 14 digits and two NULs.
    if (count > (capacity - 2) / 2) count = (capacity - 2) / 2;
    unsigned char copy[kRegistryBinaryTextBytes];
    // The digits of byte 0 land on bytes 0 and 1, so the source has to be copied aside first.
    std::memcpy(copy, bytes, count);
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i) {
      buffer[2 * i] = kHex[copy[i] >> 4];
      buffer[2 * i + 1] = kHex[copy[i] & 0x0F];
    }
    buffer[2 * count] = 0;
    buffer[2 * count + 1] = 0;
    return true;
  }
  // The size check at the top keeps both NULs inside the buffer.
  buffer[size] = 0;
  buffer[size + 1] = 0;
  return true;
}

}  // namespace vask::engine
