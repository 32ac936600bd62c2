// Field layouts of the instructions, by instruction. Offsets count from the opcode byte.
// The InstructionDecl table in layouts.cpp names these same constants, so an offset is spelled
// once. Keep each namespace in the order of the instruction's bytes.
#pragma once

#include "vask/format/instruction.h"

namespace vask::format::layout {

// Every instruction starts with its opcode byte.
inline constexpr Field kOpcode{0, 1};

// If/While (12): byte 1 condition and loop bits; strings: variable name, operand.
namespace if_while {
inline constexpr Field kFlags{1, 1};
inline constexpr std::uint8_t kConditionMask = 0x0F;
inline constexpr std::uint8_t kWhile = 0x10;
inline constexpr std::uint8_t kFirstPassUntested = 0x20;
inline constexpr std::uint8_t kRunMarker = 0x40;
inline constexpr std::uint16_t kOperandLimit = 256;
}  // namespace if_while

// End Block (8): byte 1 is 0 for the end of an If, nonzero for the end of a loop.
namespace end_block {
inline constexpr Field kLoop{1, 1};
}

// Display Message (3): byte 1 is the message box style; per language: title, text.
namespace display_message {
inline constexpr Field kStyle{1, 1};
inline constexpr std::uint8_t kTwoButtons = 0x01;  // makes the instruction a block opener
inline constexpr std::uint16_t kTitleLimit = 256;
inline constexpr std::uint16_t kTextLimit = 1024;
}  // namespace display_message

// Call Function (9): byte 1 form and flags; strings: library, function, per language parameters.
namespace call_function {
inline constexpr Field kFlags{1, 1};
inline constexpr std::uint8_t kFormMask = 0x03;
inline constexpr std::uint8_t kFormCall = 0;
inline constexpr std::uint8_t kFormCallOrAbandon = 1;
inline constexpr std::uint8_t kFormIf = 2;
inline constexpr std::uint8_t kFormWhile = 3;
inline constexpr std::uint8_t kCloseProgress = 0x04;
inline constexpr std::uint8_t kBuiltIn = 0x08;
inline constexpr std::uint8_t kFirstPassUncalled = 0x10;
inline constexpr std::uint8_t kRunMarker = 0x20;
inline constexpr std::uint16_t kParameterLimit = 1024;
}  // namespace call_function

// Message box style bits (Display Message's byte 1 and the engine's own boxes).
namespace message_style {
inline constexpr std::uint8_t kTwoAnswers = 0x01;
inline constexpr std::uint8_t kNoCancel = 0x02;
inline constexpr std::uint8_t kIconMask = 0x1C;
inline constexpr std::uint8_t kIconInformation = 0x04;
inline constexpr std::uint8_t kIconExclamation = 0x08;
inline constexpr std::uint8_t kIconQuestion = 0x0C;
inline constexpr std::uint8_t kIconStop = 0x10;
inline constexpr std::uint8_t kAlternateCaptions = 0x40;
inline constexpr std::uint8_t kCancelAtOnce = 0x80;
}  // namespace message_style

}  // namespace vask::format::layout
