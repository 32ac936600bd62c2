// The registry's tables and the text forms of its values, shared by Edit Registry, the built-in f9
// and the other readers and writers of registry values. Portable: no OS calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vask::engine {

// Root keys by the index that scripts and the installation log store (the order is fixed):
// classes root, current user, local machine, users, current config.
inline constexpr unsigned kRegistryRoots = 5;
inline bool RegistryRootKnown(unsigned index) { return index < kRegistryRoots; }

// Value types by the index that scripts store; the same index, as a digit, is the type digit of a
// value read back. Values are the system's type codes (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ,
// REG_DWORD, REG_BINARY).
inline constexpr std::uint32_t kRegistryTypeCodes[] = {1, 2, 7, 4, 3};
inline constexpr unsigned kRegistryTypes = sizeof kRegistryTypeCodes / sizeof kRegistryTypeCodes[0];
inline constexpr unsigned kRegistryTypeMultiString = 2;
inline constexpr unsigned kRegistryTypeNumber = 3;
inline constexpr unsigned kRegistryTypeBinary = 4;
inline constexpr unsigned kRegistryTypeOther = 5;  // any code not in the table: never converted
// The index of a type code; kRegistryTypeOther when it is not in the table.
unsigned RegistryTypeIndex(std::uint32_t code);

// A number value's text: signed decimal, white space skipped before an optional sign, digits up to
// the first non-digit (none give 0), wrapping modulo 2^32, so "-1" is 0xFFFFFFFF and "0x10" is 0.
std::uint32_t RegistryNumberOf(const char* text);

// Encodes the data text in `buffer` (NUL-terminated, `capacity` bytes) in place for value type
// `typeIndex` and returns the byte count to store:
//   0, 1: the text and its NUL;
//   2:    every 0x7F becomes NUL, and one more NUL follows the text's own, outside the count (when
//         the buffer has room for it: the bytes stored are the same either way);
//   3:    the 32-bit little-endian number (RegistryNumberOf), 4 bytes;
//   4:    hexadecimal digit pairs, first digit high; other characters skipped, an unpaired last
//         digit dropped; the bytes are followed by a NUL, outside the count.
// A type index past the table gives 0 and leaves the buffer alone.
std::size_t EncodeRegistryData(unsigned typeIndex, char* buffer, std::size_t capacity);

// The smallest buffer a value may be read into: a number's text and two NULs fit.
inline constexpr std::size_t kRegistryMinTextCapacity = 16;
// At most this many bytes of a binary value are read back as text (two digits each).
inline constexpr std::size_t kRegistryBinaryTextBytes = 127;

// Turns the `size` bytes a value of type `code` gave in `buffer` (`capacity` bytes, size at most
// capacity - 2) into its text form in place, ended by two NULs, so that a string that was stored
// without its NUL ends all the same and a multi-string (its strings NUL-separated) always ends as
// a list. Numbers become "%lu"; with `binaryAsNumber` a binary value of exactly 4 bytes is read as
// a number; other binary values become upper-case hex digit pairs of at most 127 bytes (and what
// the buffer holds). Strings stay as read. `digit` receives the type index as a character.
// False for a type outside the table, a size past the room, or a buffer below the minimum.
bool RegistryValueText(std::uint32_t code, char* buffer, std::size_t size, std::size_t capacity, bool binaryAsNumber,
                       char& digit);

}  // namespace vask::engine
