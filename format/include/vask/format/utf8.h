// UTF-8 encoding of one code point, shared by the tools' text conversions and the result file.
#pragma once

#include <string>

namespace vask::format {

// Appends `c` (at most U+10FFFF) as one to four UTF-8 bytes.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace vask::format
