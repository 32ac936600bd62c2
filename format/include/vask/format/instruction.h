// The parts of an instruction declaration. The rows themselves are in instruction_table.h, the one
// place where each instruction's fixed fields, flag bits and strings are named; the engine reads
// fields through the DeclaredField constants derived there, the compiler, the disassembler and
// the tests walk the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vask/format/bytes.h"

namespace vask::format {

// A fixed field of an instruction: offset from the opcode byte and width in bytes (1, 2 or 4).
struct Field {
  std::uint16_t offset;
  std::uint8_t width;
  bool isSigned = false;

  constexpr std::size_t end() const { return std::size_t(offset) + width; }
  std::uint32_t get(const std::uint8_t* insn) const { return LoadLE(insn + offset, width); }
  std::int32_t getSigned(const std::uint8_t* insn) const {
    std::uint32_t v = get(insn);
    if (width < 4 && (v & (1u << (8 * width - 1)))) v |= ~0u << (8 * width);
    return static_cast<std::int32_t>(v);
  }
  void set(std::uint8_t* insn, std::uint32_t v) const { StoreLE(insn + offset, v, width); }
};

// A named bit or group of bits inside a field. A group (several bits in the mask) names one
// value of it: `value` is the masked value that the name stands for.
struct FlagName {
  std::uint32_t mask;
  std::uint32_t value;
  const char* name;
};

struct FieldDecl {
  const char* name;
  Field field;
  const char* meaning;
  std::span<const FlagName> flags = {};
};

// A field constant derived from its declaration row: where it lies (for language 0, when it is a
// field of a per-language group) and the row it comes from, so that the instruction view can tell
// a read of a field that the running instruction does not declare.
struct DeclaredField : Field {
  const FieldDecl* decl;
  constexpr explicit DeclaredField(const FieldDecl& d) : Field(d.field), decl(&d) {}
  constexpr DeclaredField(const FieldDecl& d, Field placed) : Field(placed), decl(&d) {}
};

enum class StringKind : std::uint8_t { Plain, PerLanguage };

struct StringDecl {
  const char* name;
  StringKind kind;
  std::uint16_t limit;  // bytes of the buffer it is expanded or copied into (text + NUL); 0 = none
  const char* meaning;
};

// A declared string of one row, resolved once by name: its declaration and its position among the
// row's strings of its kind, so that a reader finds it without comparing names.
struct DeclaredString {
  const StringDecl* decl;
  std::uint8_t index;
};

struct InstructionDecl {
  std::uint8_t opcode;
  const char* name;      // script keyword
  const char* synopsis;  // one line
  std::span<const FieldDecl> fields;
  std::span<const StringDecl> strings;  // in stream order; adjacent PerLanguage entries form one group
  // Fixed fields repeated once per language (Display Billboard's item reference): offsets are
  // relative to the group, language L's group begins at perLanguageOffset + perLanguageStride * L.
  // Language 0's group lies within the size table's fixedBytes; FixedLength adds the others.
  std::span<const FieldDecl> perLanguageFixed = {};
  std::uint16_t perLanguageOffset = 0;
  std::uint16_t perLanguageStride = 0;
  // This engine build runs it. The engine dispatches the others to its not-supported handler, and
  // vaskc refuses them unless told to allow them.
  bool carried = true;
};

// Where language `language`'s copy of a perLanguageFixed field lies in the instruction.
constexpr Field PerLanguageField(const InstructionDecl& d, const Field& f, int language) {
  return Field{static_cast<std::uint16_t>(d.perLanguageOffset + d.perLanguageStride * language + f.offset),
               f.width, f.isSigned};
}

// The declaration of `opcode`, or null for opcodes without a size.
const InstructionDecl* FindInstruction(std::uint8_t opcode);
const InstructionDecl* FindInstruction(std::string_view name);
std::span<const InstructionDecl> AllInstructions();

// An instruction decoded into its parts.
struct Instruction {
  std::uint8_t opcode = 0;
  std::vector<std::uint8_t> fixed;                 // every fixed byte, fixed[0] is the opcode
  std::vector<std::string> plain;                  // plain strings in declaration order
  std::vector<std::vector<std::string>> language;  // [language][k], per-language strings in order
};

// Decodes the instruction at r.pos(); false (and r failed) when it is undefined or truncated.
bool DecodeInstruction(ByteReader& r, int languageCount, Instruction& out);
// Appends the instruction. The caller gives every string; missing ones are written empty.
void EncodeInstruction(const Instruction& insn, int languageCount, ByteWriter& w);

}  // namespace vask::format
