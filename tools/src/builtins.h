// What the compiler says about the built-in functions, derived from their declarations
// (format/builtin_table.h): the list of numbers, the field counts and the fields of a row.
#pragma once

#include <string>

#include "vask/format/builtin_table.h"

namespace vask::tools {

// "f0-f3, f8-f13, ..."
std::string BuiltInList();
// "1", "2 to 4", "at least 3"
std::string FieldCountText(const format::BuiltInDecl& b);
// "flags, path (wildcards allowed)"; "none" for a built-in without fields.
std::string FieldListText(const format::BuiltInDecl& b);

}  // namespace vask::tools
