// A minimal JSON line builder for the transcript: one object per line, strings escaped.
#pragma once

#include <string>
#include <string_view>

namespace vask::testhost {

// Appends `text` (UTF-8) as a JSON string.
void AppendJsonString(std::string& out, std::string_view text);

// The engine's texts are ANSI in the system code page; the transcript is UTF-8.
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace vask::testhost
