// The short forms of the text-file built-ins, in both directions: what vaskc compiles them to
// and what vaskdump prints back where the bytes are exactly those.
//
//   path-add "DIR"                                           f0
//   edit-autoexec line="..." [before|after|replace] [begins=|contains=|ends="..."] [prefix="..."]
//                 [line-number=N] [match-case] [trim] [backup]   f1 (edit-config-sys: f2)
//   edit-text "FILE" line="..." ...the same options...         f25
//   system-ini-device "device=..."  /  system-ini-device remove "NAME.386"   f3
//   config-minimum [files=N] [buffers=N]                     f21
//   while lines "FILE" into VAR [rewrite] [backup] ... end   f33 (a While call)
// Each but the loop takes `or-abandon` (the call form that ends the run on a failure).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vask::tools {

// What a short form's statement gave, in order: its strings, name=value options and bare words.
struct TextFileWords {
  std::vector<std::string> strings;
  std::vector<std::pair<std::string, std::string>> options;  // values as written (numbers as decimal text)
  std::vector<std::string> words;
};

struct TextFileCall {
  std::string function;    // "f0", ...
  std::string parameters;  // the parameter string, fields separated by 0x7F
  bool orAbandon = false;
};

bool IsTextFileForm(std::string_view statement);
// The call of statement `form` (one of IsTextFileForm's), or the error text.
std::optional<std::string> BuildTextFileCall(std::string_view form, const TextFileWords& words, TextFileCall& out);
// The loop: `while lines "FILE" into VAR [rewrite] [backup]`.
std::string LineLoopParameters(std::string_view file, std::string_view variable, bool rewrite, bool backup);

// The short form of a built-in call (function, parameters, whether it abandons on failure; for
// f33 a While call), empty when none gives exactly these bytes. `quote` writes a string literal.
std::string TextFileShortForm(std::string_view function, std::string_view parameters, bool orAbandon, bool whileLoop,
                              const std::function<std::string(std::string_view)>& quote,
                              const std::function<bool(std::string_view)>& plainVariable);

}  // namespace vask::tools
