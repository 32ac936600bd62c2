// Fuzzes the instruction codec: random bytes decoded with a random language count. Every
// instruction that decodes has the length the walker gives it and encodes back to its own bytes.
//
// Input: one byte for the language count (as the header's signed byte), then the instructions.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "vask/format/bytes.h"
#include "vask/format/instruction.h"
#include "vask/format/walker.h"

namespace {

namespace fmt = vask::format;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int languages = static_cast<std::int8_t>(data[0]);
  const std::vector<std::uint8_t> stream(data + 1, data + size);
  for (std::size_t pos = 0; pos < stream.size();) {
    fmt::ByteReader r(stream.data(), stream.size(), pos);
    fmt::Instruction insn;
    const bool decoded = fmt::DecodeInstruction(r, languages, insn);
    const std::size_t length = fmt::InstructionLength(stream.data(), stream.size(), pos, languages);
    Check(decoded == (length != 0));
    if (!decoded) {
      Check(!r.ok());
      return 0;
    }
    Check(r.ok() && r.pos() == pos + length);
    fmt::ByteWriter w;
    fmt::EncodeInstruction(insn, languages, w);
    const auto& again = w.buffer();
    if (again.size() != length || !std::equal(again.begin(), again.end(), stream.begin() + static_cast<std::ptrdiff_t>(pos)))
      __builtin_trap();
    pos += length;
  }
  return 0;
}
