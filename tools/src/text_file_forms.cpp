/*
 * Converts between the script's short forms for editing text files and the built-in calls that
 * carry them out. BuildTextFileCall checks a form's words and options and produces a function name
 * with its parameter string; TextFileShortForm takes such a call back to script text and returns
 * an empty string when no short form fits. LineLoopParameters builds the parameters of the line
 * loop. Both directions share the flag constants and the Canonical number check, so a change to
 * one side's field order or flags must be made on the other.
 */
#include "text_file_forms.h"

#include <algorithm>

#include "vask/format/parameter_string.h"

namespace vask::tools {
namespace {

// The line editor's flags, as the engine reads them.
constexpr std::uint32_t kMatchCase = 1, kTrim = 2, kBackup = 4;
// Placement is a two-bit field: 0 is before, 8 replace, 16 after. Both bits together (24) have no
// word.
constexpr std::uint32_t kReplace = 8, kAfter = 16, kPlacementMask = 24;
// The search kind works the same way: 0 is begins, 32 contains, 64 ends, and 96 has no word.
constexpr std::uint32_t kContains = 32, kEnds = 64, kKindMask = 96;
constexpr std::uint32_t kLoopRewrite = 1, kLoopBackup = 2;

// Accepts only the spelling a number would be printed with, so 007 and -0 are refused and text
// survives the trip to a call and back. The ten-digit cap keeps std::stoll in range; 4294967295
// passes the cap but fails the final bound.
bool Canonical(std::string_view text, bool allowNegative = false) {
  std::string_view digits = text;
  if (allowNegative && !digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == '0')) return false;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const long long n = std::stoll(std::string(digits));
  return n <= 2147483647 && !(allowNegative && text.front() == '-' && n == 0);
}

bool IsEditForm(std::string_view f) { return f == "edit-autoexec" || f == "edit-config-sys" || f == "edit-text"; }

}  // namespace

bool IsTextFileForm(std::string_view f) {
  return f == "path-add" || IsEditForm(f) || f == "system-ini-device" || f == "config-minimum";
}

// Returns an error message, or nothing on success. The output is reset first and may be partly
// filled when an error comes back, so use it only on success.
std::optional<std::string> BuildTextFileCall(std::string_view form, const TextFileWords& in, TextFileCall& out) {
  const std::string name(form);
  std::vector<std::string> words = in.words;
  // Removes one occurrence from the working copy. A word given twice therefore leaves its second
  // copy behind, which is reported as unexpected.
  auto take = [&](std::string_view word) {
    auto it = std::find(words.begin(), words.end(), word);
    if (it == words.end()) return false;
    words.erase(it);
    return true;
  };
  out = TextFileCall{};
  out.orAbandon = take("or-abandon");
  // Whatever is still in the list is an error, so this must run after every take of the form.
  auto unexpected = [&]() -> std::optional<std::string> {
    if (!words.empty()) return "unexpected '" + words.front() + "' in " + name;
    return std::nullopt;
  };
  if (form == "path-add") {
    if (in.strings.size() != 1 || !in.options.empty()) return "path-add takes one directory: path-add \"%MAINDIR%\\\\BIN\"";
    if (in.strings[0].empty()) return "the directory of path-add is empty";
    if (in.strings[0].find_first_of(";\"") != std::string::npos)
      return "the directory of path-add holds ';' or '\"': the search path would get other entries than the one named";
    out.function = "f0";
    out.parameters = in.strings[0];
    return unexpected();
  }
  if (form == "system-ini-device") {
    if (!in.options.empty() || in.strings.size() != 1) return "system-ini-device takes one line: system-ini-device \"device=...\" or system-ini-device remove \"NAME.386\"";
    const bool remove = take("remove");
    const std::string& text = in.strings[0];
    if (text.empty()) return "the line of system-ini-device is empty";
    out.function = "f3";
    // A leading ';' marks a removal. A bare name gets the key added: NAME.386 becomes
    // ;device=NAME.386, while a text that already holds '=' only gets the ';' in front.
    out.parameters = !remove ? text : text.find('=') == std::string::npos ? ";device=" + text : ";" + text;
    return unexpected();
  }
  if (form == "config-minimum") {
    if (!in.strings.empty()) return "config-minimum takes files=N and buffers=N";
    // An option left out is passed as 0; one given twice keeps its last value.
    std::string files = "0", buffers = "0";
    for (const auto& [key, value] : in.options) {
      if (key != "files" && key != "buffers") return "config-minimum takes files=N and buffers=N, not '" + key + "'";
      if (!Canonical(value)) return "config-minimum's " + key + " is a number from 0 to 2147483647";
      (key == "files" ? files : buffers) = value;
    }
    out.function = "f21";
    out.parameters = format::JoinFields({files, buffers});
    return unexpected();
  }
  // The line editor.
  const bool text = form == "edit-text";
  if (in.strings.size() != (text ? 1u : 0u))
    return text ? "edit-text takes the file first: edit-text \"FILE\" line=\"...\" ..." : name + " takes no file: it edits the boot drive's file";
  std::uint32_t flags = 0;
  std::string line, search, prefix, number = "0";
  bool hasLine = false, hasSearch = false;
  for (const auto& [key, value] : in.options) {
    if (key == "line") {
      // The separate flag lets line="" count as given, since an empty new line is allowed.
      line = value, hasLine = true;
    } else if (key == "begins" || key == "contains" || key == "ends") {
      if (hasSearch) return name + " takes one of begins=, contains= and ends=";
      if (value.empty()) return name + "'s " + key + "= text is empty";
      search = value, hasSearch = true;
      // begins sets no bit because it is the zero value of the kind field.
      flags |= key == "contains" ? kContains : key == "ends" ? kEnds : 0;
    } else if (key == "prefix") {
      prefix = value;
    } else if (key == "line-number") {
      // 0 is refused because it is what the call carries when no line number was given.
      if (!Canonical(value) || value == "0") return name + "'s line-number is a number from 1 to 2147483647";
      number = value;
    } else {
      return name + " has no option '" + key + "' (line=, begins=, contains=, ends=, prefix=, line-number=)";
    }
  }
  if (!hasLine) return name + " needs the new line: line=\"...\"";
  // before sets no flag, so the words are counted; otherwise before with replace would pass as
  // plain replace.
  int placements = 0;
  if (take("before")) ++placements;
  if (take("replace")) ++placements, flags |= kReplace;
  if (take("after")) ++placements, flags |= kAfter;
  if (placements > 1) return name + " takes one of before, replace and after";
  if (take("match-case")) flags |= kMatchCase;
  if (take("trim")) flags |= kTrim;
  if (take("backup")) flags |= kBackup;
  if (const auto e = unexpected()) return e;
  out.function = form == "edit-autoexec" ? "f1" : form == "edit-config-sys" ? "f2" : "f25";
  // The field order is fixed, as TextFileShortForm reads the fields by index. replace, contains=
  // and trim give flags 8 + 32 + 2 = 42.
  out.parameters = format::JoinFields({std::to_string(flags), text ? in.strings[0] : "", line, search, prefix, number});
  return std::nullopt;
}

std::string LineLoopParameters(std::string_view file, std::string_view variable, bool rewrite, bool backup) {
  // backup counts only together with rewrite, so the result is 0, 1 or 3.
  const std::uint32_t flags = (rewrite ? kLoopRewrite : 0) | (rewrite && backup ? kLoopBackup : 0);
  // The last field was once room for the loop's state; the engine keeps that itself now.
  return format::JoinFields({std::to_string(flags), std::string(variable), std::string(file), " "});
}

// The checks mirror what BuildTextFileCall and LineLoopParameters write. An empty result tells the
// caller that the call has no short form.
std::string TextFileShortForm(std::string_view function, std::string_view parameters, bool orAbandon, bool whileLoop,
                              const std::function<std::string(std::string_view)>& quote,
                              const std::function<bool(std::string_view)>& plainVariable) {
  const std::vector<std::string_view> f = format::SplitFields(parameters);
  const std::string abandon = orAbandon ? " or-abandon" : "";
  if (function == "f33") {
    // The loop's form exists only as a while and has no or-abandon; the fourth field must be the
    // single space LineLoopParameters writes.
    if (!whileLoop || orAbandon || f.size() != 4 || f[3] != " " || !plainVariable(f[1])) return {};
    const std::string rest = f[0] == "0" ? "" : f[0] == "1" ? " rewrite" : f[0] == "3" ? " rewrite backup" : "?";
    if (rest == "?") return {};
    return "while lines " + quote(f[2]) + " into " + std::string(f[1]) + rest;
  }
  if (whileLoop) return {};
  if (function == "f0") {
    if (f.size() != 1 || f[0].empty() || f[0].find_first_of(";\"") != std::string_view::npos) return {};
    return "path-add " + quote(f[0]) + abandon;
  }
  if (function == "f3") {
    if (f.size() != 1 || f[0].empty()) return {};
    const std::string_view t = f[0];
    // 8 is the length of ";device=". The prefix is dropped only when a name without '=' follows,
    // because only then does building the form put it back.
    if (t.substr(0, 8) == ";device=" && t.size() > 8 && t.find('=', 8) == std::string_view::npos)
      return "system-ini-device remove " + quote(t.substr(8)) + abandon;
    // Here the rest holds '=', so it is kept whole: ;device=A=B becomes remove "device=A=B", which
    // builds the same text again.
    if (t.front() == ';' && t.find('=') != std::string_view::npos)
      return "system-ini-device remove " + quote(t.substr(1)) + abandon;
    // Without '=' a removal would not come back the same: remove "X" builds ;device=X, not ;X.
    if (t.front() == ';') return {};
    return "system-ini-device " + quote(t) + abandon;
  }
  if (function == "f21") {
    if (f.size() != 2 || !Canonical(f[0]) || !Canonical(f[1])) return {};
    return "config-minimum files=" + std::string(f[0]) + " buffers=" + std::string(f[1]) + abandon;
  }
  const bool text = function == "f25";
  if (!text && function != "f1" && function != "f2") return {};
  // The file field must be empty for f1 and f2, whose forms take no file, and filled for f25.
  if (f.size() != 6 || !Canonical(f[0]) || (!text && !f[1].empty()) || (text && f[1].empty()) || !Canonical(f[5]))
    return {};
  const auto flags = static_cast<std::uint32_t>(std::stoul(std::string(f[0])));
  // 127 is the sum of all flags above (1 + 2 + 4 + 24 + 96); a higher bit has no word and would be
  // lost.
  if (flags & ~127u) return {};
  const std::uint32_t placement = flags & kPlacementMask, kind = flags & kKindMask;
  // A search kind without a search text is refused too, since the kind is written only as the key
  // of that text.
  if (placement == kPlacementMask || kind == kKindMask || (f[3].empty() && kind != 0)) return {};
  std::string out = function == "f1" ? "edit-autoexec" : function == "f2" ? "edit-config-sys" : "edit-text " + quote(f[1]);
  out += " line=" + quote(f[2]);
  // Placement 0 is before, the default, so no word is written for it.
  if (placement == kReplace) out += " replace";
  if (placement == kAfter) out += " after";
  if (!f[3].empty()) out += std::string(kind == kContains ? " contains=" : kind == kEnds ? " ends=" : " begins=") + quote(f[3]);
  if (!f[4].empty()) out += " prefix=" + quote(f[4]);
  if (f[5] != "0") out += " line-number=" + std::string(f[5]);
  if (flags & kMatchCase) out += " match-case";
  if (flags & kTrim) out += " trim";
  if (flags & kBackup) out += " backup";
  return out + abandon;
}

}  // namespace vask::tools
