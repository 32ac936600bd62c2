// The disk-space figures of a component page: a size expression adds the sizes of the components
// that the page's variables select, and a size display shows that total, or the free space of a
// directory's drive less it. Portable: variables are looked up through the caller.
//
// An expression is a decimal base size in kilobytes; optionally a blank and blank-separated
// variable names; optionally a TAB and blank-separated terms. A term starting with a digit is a
// size; any other is a condition: an optional TAB (it belongs to the condition before it), an
// optional variable number (the name's place in the list, from 0), an optional blank and letters.
// A condition holds when one of its letters occurs in its variable's value; a false one drops the
// next size, and a nested condition met while sizes are dropped drops one more, so that a
// sub-component's size goes with its parent's. The expression ends at a DEL or the text's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vask::engine {

// The value of a variable named in an expression (the engine creates a missing one empty).
using VariableValue = std::function<std::string(std::string_view name)>;

struct SizeTotal {
  std::int64_t base = 0;   // the leading number
  std::int64_t total = 0;  // the base and every size whose condition holds
  std::size_t end = 0;     // just after the DEL that ended the expression, or the text's length
  bool endedAtSeparator = false;  // a DEL ended it (a path variable's name may follow)
};

// A variable number past the list of names is a condition that does not hold.
SizeTotal EvaluateSizeExpression(std::string_view text, const VariableValue& valueOf);

// What a size display shows, in kilobytes, from its expression field (may be empty) and the free
// kilobytes of its path variable's drive (null when there is no path variable): the free space
// less the total; without a path variable the selected components' sum (total - base); nothing
// for an empty field without a path variable. 64 bits: free space of terabytes stays positive.
std::optional<std::int64_t> ShownKilobytes(bool fieldEmpty, const SizeTotal& sizes,
                                           std::optional<std::uint64_t> freeKilobytes);

// "%lld k".
std::string KilobytesText(std::int64_t kilobytes);

}  // namespace vask::engine
