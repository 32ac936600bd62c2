// %NAME% expansion over the variable table, and the DEL-separated fields of parameter texts.
// Portable: no OS calls.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/variable_table.h"

namespace vask::engine {

// Replaces every %NAME% reference of `source` by the variable's value and leaves the result in
// `buffer` (`size` bytes including the NUL; with buffer == source the text is expanded in place).
// Names match without regard to case over A-Z only, slot 0 first, both percent signs included; a
// reference to no variable is deleted up to its next '%' (a lone '%' takes the rest of the text
// with it); an inserted value is never scanned again, so slot 2 ("%%") turns %% into one '%'.
// Whatever would pass size - 1 characters is dropped. A size of 0 leaves the buffer untouched.
void ExpandVariables(const VariableTable& table, char* buffer, const char* source, std::size_t size);

// The same expansion, asking `accept` about every value before it is inserted: `expanded` is the
// text made so far (literal text and the values already accepted), `value` the value about to go
// in (cut to what fits). When `accept` refuses one, the expansion stops and returns false, the
// buffer then holding the text made before that value; true when every value was accepted.
using InsertedValueCheck = bool (*)(std::string_view expanded, std::string_view value);
bool ExpandVariablesChecked(const VariableTable& table, char* buffer, const char* source, std::size_t size,
                            InsertedValueCheck accept);

// Copies the field at the start of `text` (up to the first DEL, 0x7F, or NUL) into `destination`
// (`destinationSize` bytes, cut to fit) and returns the rest: the position after the DEL, or that
// of the NUL when the text ended, so that fields past the end are empty.
const char* NextField(char* destination, std::size_t destinationSize, const char* text);

// Start-up: slot 2 becomes "%%" with the value "%" (the count then covers it). False when the table
// is not allocated.
bool FillPercentSlot(VariableTable& table);

}  // namespace vask::engine
