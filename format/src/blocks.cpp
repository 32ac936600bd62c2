#include "vask/format/blocks.h"

#include "vask/format/instruction_table.h"

namespace vask::format {

namespace L = layout;

BlockOpening OpensBlock(const std::uint8_t* insn, std::size_t available) {
  if (insn == nullptr || available < 2) return BlockOpening::None;
  switch (static_cast<Op>(insn[0])) {
    case Op::IfWhile:
      return (L::if_while::kFlags.get(insn) & L::if_while::kWhile) ? BlockOpening::Loop : BlockOpening::Block;
    case Op::DisplayMessage:
      return (L::display_message::kStyle.get(insn) & L::display_message::kTwoButtons) ? BlockOpening::Block
                                                                                      : BlockOpening::None;
    case Op::CallFunction:
      // Masking first keeps the other flag bits out of the choice; a call in any other form opens
      // nothing.
      switch (L::call_function::kFlags.get(insn) & L::call_function::kFormMask) {
        case L::call_function::kFormIf:
          return BlockOpening::Block;
        case L::call_function::kFormWhile:
          return BlockOpening::Loop;
        default:
          return BlockOpening::None;
      }
    default:
      return BlockOpening::None;
  }
}

BlockOpening OpensBlock(const Instruction& in) { return OpensBlock(in.fixed.data(), in.fixed.size()); }

bool ClosesBlock(std::uint8_t opcode) { return opcode == static_cast<std::uint8_t>(Op::EndBlock); }

// The length test precedes the field read, so an end instruction cut short before its loop field
// gives false.
bool EndsLoop(const std::uint8_t* insn, std::size_t available) {
  return insn != nullptr && available >= L::end_block::kLoop.end() && ClosesBlock(insn[0]) &&
         L::end_block::kLoop.get(insn) != 0;
}

}  // namespace vask::format
