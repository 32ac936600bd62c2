// Bounds-checked walking of the instruction stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vask::format {

// Length in bytes of the instruction at `pos` of an image `size` bytes long, or 0 when the opcode
// has no size (undefined, or '?') or the instruction does not end inside the image (a fixed part
// past the end, or a string without its NUL).
std::size_t InstructionLength(const std::uint8_t* image, std::size_t size, std::size_t pos,
                              int languageCount);

// Position after the NUL that ends the string at `pos`, or 0 when there is no NUL before `size`.
std::size_t NextStringEnd(const std::uint8_t* image, std::size_t size, std::size_t pos);

// Steps over `count` strings from `pos`; returns the new position, or 0 when one has no NUL.
std::size_t SkipStrings(const std::uint8_t* image, std::size_t size, std::size_t pos, std::size_t count);

}  // namespace vask::format
