// The conditions of If/While: EvaluateCondition over a variable's value and the expanded operand,
// and CompareValues, the ordering of the Greater/Less tests (numbers field by field, later fields
// as decimal fractions, MM/DD/YY dates, text where letters appear). Portable: no OS calls.
#pragma once

#include <cstdint>

namespace vask::engine {

// The locale-aware text comparisons the conditions use: the engine binds wrappers of lstrcmpA and
// lstrcmpiA (those are WINAPI, so they need a wrapper with this signature); tests and the fuzz
// target use ByteTextCompare. Only the sign of the result counts.
struct TextCompare {
  int (*compare)(const char* a, const char* b);        // case-sensitive
  int (*compareNoCase)(const char* a, const char* b);  // without regard to case
};

// strcmp and a comparison that folds A-Z to a-z, byte by byte.
const TextCompare& ByteTextCompare();

inline constexpr int kConditionTypes = 13;  // 0 Equal .. 12 Length Equals; 13 to 15 are always false

// True when the condition of `type` (the low four bits of If/While's byte 1) holds for `value`
// (the variable's value, empty when unknown) and `operand` (already expanded).
bool EvaluateCondition(int type, const char* value, const char* operand, const TextCompare& text);

// -1, 0 or 1 as `value` orders before, with or after `operand`; each is taken up to 255
// characters.
int CompareValues(const char* value, const char* operand, const TextCompare& text);

}  // namespace vask::engine
