#include "vask/format/instruction.h"

#include <array>

#include "vask/format/instruction_table.h"

namespace vask::format {

namespace {

// Declarations by opcode: the interpreter looks one up for every instruction it runs.
constexpr std::array<const InstructionDecl*, kSizeTableRows> DeclarationsByOpcode() {
  // Opcodes without a declaration keep a null entry, which FindInstruction passes on to its
  // caller.
  std::array<const InstructionDecl*, kSizeTableRows> byOpcode{};
  for (const InstructionDecl& d : kInstructionTable) byOpcode[d.opcode] = &d;
  return byOpcode;
}
constexpr std::array<const InstructionDecl*, kSizeTableRows> kByOpcode = DeclarationsByOpcode();

}  // namespace

std::span<const InstructionDecl> AllInstructions() { return kInstructionTable; }

const InstructionDecl* FindInstruction(std::uint8_t opcode) { return opcode < kSizeTableRows ? kByOpcode[opcode] : nullptr; }

const InstructionDecl* FindInstruction(std::string_view name) {
  for (const auto& d : AllInstructions())
    if (name == d.name) return &d;
  return nullptr;
}

namespace {

// Calls plainFn(index) and groupFn(firstLanguageIndex, count) in stream order.
template <typename Plain, typename Group>
void ForEachStringRun(const InstructionDecl& d, Plain plainFn, Group groupFn) {
  // Plain and per-language strings are numbered separately. For a declaration of plain, two
  // per-language, plain, the calls are plainFn(0), groupFn(0, 2), plainFn(1).
  std::size_t plain = 0, lang = 0;
  const auto& s = d.strings;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i].kind == StringKind::Plain) {
      plainFn(plain++);
      ++i;
      continue;
    }
    std::size_t n = 0;
    while (i < s.size() && s[i].kind == StringKind::PerLanguage) ++n, ++i;
    groupFn(lang, n);
    lang += n;
  }
}

std::size_t CountKind(const InstructionDecl& d, StringKind k) {
  std::size_t n = 0;
  for (const auto& s : d.strings) n += s.kind == k;
  return n;
}

}  // namespace

bool DecodeInstruction(ByteReader& r, int languageCount, Instruction& out) {
  const std::size_t start = r.pos();
  if (r.atEnd()) { r.fail(); return false; }
  // Only peeks at the opcode: the fixed part read below starts at the same position, so fixed[0]
  // holds it too.
  const std::uint8_t op = r.data()[start];
  const InstructionDecl* d = FindInstruction(op);
  if (!HasSize(op) || !d) { r.fail(); return false; }
  const int langs = InstructionLanguages(languageCount);
  out.opcode = op;
  out.fixed.assign(static_cast<std::size_t>(FixedLength(op, languageCount)), 0);
  if (!r.bytes(out.fixed.data(), out.fixed.size())) return false;
  // Both string lists get their full size here because the callbacks below assign by index.
  out.plain.assign(CountKind(*d, StringKind::Plain), {});
  out.language.assign(static_cast<std::size_t>(langs),
                      std::vector<std::string>(CountKind(*d, StringKind::PerLanguage)));
  ForEachStringRun(
      *d, [&](std::size_t i) { out.plain[i] = std::string(r.cstring()); },
      [&](std::size_t first, std::size_t n) {
        // Language is the outer loop: with two languages and a group of two, the stream holds both
        // strings of language 0, then both of language 1.
        for (int l = 0; l < langs; ++l)
          for (std::size_t k = 0; k < n; ++k) out.language[l][first + k] = std::string(r.cstring());
      });
  // String read failures are reported here, once, so on false the output may be partly filled.
  return r.ok();
}

void EncodeInstruction(const Instruction& insn, int languageCount, ByteWriter& w) {
  const InstructionDecl* d = FindInstruction(insn.opcode);
  const std::size_t fixed = static_cast<std::size_t>(FixedLength(insn.opcode, languageCount));
  // The opcode comes from insn.opcode, whatever fixed[0] says. A short fixed part is padded with
  // zeros and a long one is cut to the declared length.
  for (std::size_t i = 0; i < fixed; ++i) w.u8(i == 0 ? insn.opcode : i < insn.fixed.size() ? insn.fixed[i] : 0);
  if (!d) return;
  const int langs = InstructionLanguages(languageCount);
  // A missing string is written as an empty one, so the stream keeps the string count that
  // decoding expects.
  auto get = [](const std::vector<std::string>& v, std::size_t i) -> std::string_view {
    return i < v.size() ? std::string_view(v[i]) : std::string_view();
  };
  ForEachStringRun(
      *d, [&](std::size_t i) { w.cstring(get(insn.plain, i)); },
      [&](std::size_t first, std::size_t n) {
        static const std::vector<std::string> none;
        for (int l = 0; l < langs; ++l) {
          const auto& strs = static_cast<std::size_t>(l) < insn.language.size() ? insn.language[l] : none;
          for (std::size_t k = 0; k < n; ++k) w.cstring(get(strs, first + k));
        }
      });
}

}  // namespace vask::format
