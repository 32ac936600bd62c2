// Registry values by root index and value-type index (sysconfig/registry_forms.h), for Edit
// Registry, f9 and the other parts of the engine that read or write the registry.
#pragma once

#include <cstdint>

namespace vask::engine {

// Reads value `valueName` ("" the default value) of `keyPath` below root `root` into `buffer`
// (`capacity` bytes) in its text form, ended by two NULs (RegistryValueText), and its type digit
// into `typeDigit` ("0" to "4"). False, leaving `typeDigit` alone, when the root index is unknown,
// the key or value is missing, the value does not fit, or its type is outside the table.
bool ReadRegistryValue(unsigned root, const char* keyPath, char* buffer, const char* valueName, char& typeDigit,
                       std::uint16_t capacity, bool binaryAsNumber);

// Creates `keyPath` below `root` as needed and sets value `valueName` of type `typeIndex` to the
// `count` bytes of `data`. False when the root or type index is unknown or the system refused;
// with `report`, message 44 has then been shown and LastErrorText says which value.
bool WriteRegistryValue(unsigned root, const char* keyPath, const char* valueName, unsigned typeIndex, const void* data,
                        std::uint32_t count, bool report);

// Deletes `keyPath` below `root` with everything below it (sysconfig/registry_tree.h); errors are
// ignored. An unknown root index, or a path that names no key, deletes nothing: false.
bool DeleteRegistryTree(const char* keyPath, unsigned root);

}  // namespace vask::engine
