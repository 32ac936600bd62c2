/*
 * Measures one script instruction as a fixed part, taken from the size table, plus the
 * NUL-terminated strings that follow it. Zero signals failure, such as an opcode without a size or
 * a string without its NUL.
 */
#include "vask/format/walker.h"
#include "vask/format/instruction_table.h"

#include <cstring>


namespace vask::format {

std::size_t NextStringEnd(const std::uint8_t* image, std::size_t size, std::size_t pos) {
  if (pos >= size) return 0;
  const void* nul = std::memchr(image + pos, 0, size - pos);
  if (!nul) return 0;
  return static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - image) + 1;
}

std::size_t SkipStrings(const std::uint8_t* image, std::size_t size, std::size_t pos, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    pos = NextStringEnd(image, size, pos);
    if (pos == 0) return 0;
  }
  return pos;
}

std::size_t InstructionLength(const std::uint8_t* image, std::size_t size, std::size_t pos,
                              int languageCount) {
  if (pos >= size) return 0;
  const std::uint8_t op = image[pos];
  if (!HasSize(op)) return 0;
  const SizeRow& row = kInstructionSizeTable[op];
  const std::size_t fixed = static_cast<std::size_t>(FixedLength(op, languageCount));
  if (fixed > size - pos) return 0;
  // When InstructionLanguages gives 3, a row with 1 plain and 2 language strings has 1 + 2 * 3 = 7
  // strings to skip.
  const std::size_t strings =
      row.plainStrings + static_cast<std::size_t>(row.languageStrings) * InstructionLanguages(languageCount);
  std::size_t end = pos + fixed;
  if (strings != 0) {
    end = SkipStrings(image, size, end, strings);
    if (end == 0) return 0;
  }
  return end - pos;
}

}  // namespace vask::format
