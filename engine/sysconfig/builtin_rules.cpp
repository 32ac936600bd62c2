#include "sysconfig/builtin_rules.h"

#include <cstdio>
#include <cstring>

#include "core/ascii_text.h"
#include "vask/format/parameter_string.h"

namespace vask::engine {
namespace {

constexpr std::size_t kValueChars = 255;

std::size_t Length(const char* text, std::size_t limit = kValueChars) {
  // The limit is tested first, so text without a NUL is never read beyond `limit` bytes.
  std::size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

// `out` (256 bytes) = `text` cut to 255 characters.
void CopyCut(char* out, const char* text) {
  const std::size_t n = Length(text);
  // memmove allows `out` and `text` to overlap.
  std::memmove(out, text, n);
  out[n] = 0;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void UpperCase(char* text, const BuiltinSeams& seams) {
  if (seams.upperCase) return seams.upperCase(text);
  for (; *text; ++text) *text = AsciiUpper(*text);
}

void LowerCase(char* text, const BuiltinSeams& seams) {
  if (seams.lowerCase) return seams.lowerCase(text);
  for (; *text; ++text) *text = AsciiLower(*text);
}


// `text` with a number added, written back as a signed 32-bit decimal ("%ld"). Written by hand:
// counters in loops call this on every pass, and the runtime's formatter costs more than the rest.
void AddToNumber(char* text, std::int32_t delta) {
  // A counter as f16 writes it (no sign, no leading zero, at most 9 digits, so that one more
  // cannot overflow) goes up by one where it lies; the sum written with "%ld" is the same text.
  if (delta == 1 && IncrementPlainCounter(text)) return;
  const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(vask::format::NumericField(text)) +
                                             static_cast<std::uint32_t>(delta));
  char digits[12];
  int n = 0;
  std::uint32_t magnitude = sum < 0 ? 0u - static_cast<std::uint32_t>(sum) : static_cast<std::uint32_t>(sum);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  char* out = text;
  if (sum < 0) *out++ = '-';
  while (n > 0) *out++ = digits[--n];
  *out = 0;
}

void Trim(char* text) {
  // Only spaces are trimmed, not tabs. The end goes first, so text made of spaces alone reaches n
  // = 0 and becomes empty.
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  std::size_t start = 0;
  while (start < n && text[start] == ' ') ++start;
  std::memmove(text, text + start, n - start);
  text[n - start] = 0;
}

}  // namespace

void DirectoryPart(char* text) {
  // "C:\A\B" becomes "C:\A" and "C:\" becomes "C:"; text without a backslash becomes empty.
  char* last = std::strrchr(text, '\\');
  if (last) *last = 0;
  else text[0] = 0;
}

void ApplyOptionCharacter(const char* option, char* value) {
  // An empty option counts as not '0', so it cuts the value too.
  if (option[0] != '0') DirectoryPart(value);
}

std::size_t F15ReadLength(std::int32_t length) {
  // Tested before the cast, which would turn a negative length into a huge count.
  if (length <= 0) return 0;
  return static_cast<std::size_t>(length) < kF15MaxRead ? static_cast<std::size_t>(length) : kF15MaxRead;
}

void F15ReadValue(char* out, const char* bytes, std::size_t count) {
  // Trailing spaces go before the first NUL is sought, so spaces just before a NUL survive: "ab",
  // two spaces, a NUL and more spaces give "ab" with its two spaces.
  std::size_t n = count < kF15MaxRead ? count : kF15MaxRead;
  while (n > 0 && bytes[n - 1] == ' ') --n;
  n = Length(bytes, n);  // then up to the first NUL
  std::memmove(out, bytes, n);
  out[n] = 0;
}

F15Write F15WriteRule(std::size_t valueLength, std::int32_t length, bool withNul) {
  if (valueLength == 0) return {};
  F15Write w{valueLength, withNul};
  if (length > 0 && length < kF15WriteRangeLimit) {
    const auto range = static_cast<std::size_t>(length);
    // The NUL takes one byte of the range, so a range of 10 holds nine characters and the NUL.
    const std::size_t room = withNul ? range - 1 : range;
    if (w.characters > room) w.characters = room;
  }
  return w;
}

bool IncrementPlainCounter(char* text) {
  std::size_t n = 0;
  while (n < 10 && text[n] >= '0' && text[n] <= '9') ++n;
  if (n == 0 || n > 9 || text[n] != 0 || (text[0] == '0' && n > 1)) return false;
  std::size_t i = n;
  while (i > 0 && text[i - 1] == '9') text[--i] = '0';
  if (i > 0) {
    ++text[i - 1];
    return true;
  }
  // 9, 99, ...: every digit carried; the number gains a leading 1.
  text[0] = '1';
  text[n] = '0';
  text[n + 1] = 0;
  return true;
}

F16Operation F16OperationOf(std::uint32_t flags) {
  // The operation sits in bits 2 to 5, so flags 0x0C give operation 3; the values 8 to 15 become
  // None.
  const std::uint32_t op = (flags >> 2) & 0x0F;
  return op <= 7 ? static_cast<F16Operation>(op) : F16Operation::None;
}

std::optional<std::string_view> AnswerLineValue(std::string_view line, std::string_view variable) {
  while (!line.empty() && IsSpace(line.back())) line.remove_suffix(1);
  while (!line.empty() && IsSpace(line.front())) line.remove_prefix(1);
  if (line.empty() || !((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z'))) return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view name = line.substr(0, equals);
  for (std::size_t i = 0; i < name.size(); ++i)
    if (IsSpace(name[i])) {
      name = name.substr(0, i);
      break;
    }
  if (!EqualNoCase(name, variable)) return std::nullopt;
  return line.substr(equals + 1);
}

void F16BuildValue(char* out, std::uint32_t flags, const char* current, const char* valueText, const char* answer,
                   const BuiltinSeams& seams) {
  char value[kValueChars + 1];
  std::size_t n = 0;
  if (flags & kF16StartFromCurrent) n = Length(current);
  std::memcpy(value, current, n);
  // A non-null answer replaces valueText even when it is empty.
  const char* appended = answer ? answer : valueText;
  // Kept text has first claim on the room: 250 current characters leave 5 for the appended text.
  const std::size_t more = Length(appended, kValueChars - n);
  std::memcpy(value + n, appended, more);
  n += more;
  value[n] = 0;
  // The cut comes before the operation, which therefore sees the shortened value. Unlike
  // DirectoryPart, a value without a backslash stays whole.
  if ((flags & kF16CutAtLastBackslash) && n > 0) {
    if (char* last = std::strrchr(value, '\\')) *last = 0;
  }
  switch (F16OperationOf(flags)) {
    case F16Operation::AddOne:
      AddToNumber(value, 1);
      break;
    case F16Operation::SubtractOne:
      AddToNumber(value, -1);
      break;
    case F16Operation::RemoveTrailingBackslashes: {
      // One character always remains: "C:\A\\" becomes "C:\A", but "\\" becomes "\".
      std::size_t k = std::strlen(value);
      while (k > 1 && value[k - 1] == '\\') --k;
      value[k] = 0;
      break;
    }
    case F16Operation::LongPath:
      if (seams.longPath) seams.longPath(value);
      break;
    case F16Operation::ShortPath:
      if (seams.shortPath) seams.shortPath(value);
      break;
    case F16Operation::UpperCase:
      UpperCase(value, seams);
      break;
    case F16Operation::LowerCase:
      LowerCase(value, seams);
      break;
    case F16Operation::None:
      break;
  }
  value[kValueChars] = 0;  // whatever a seam left
  CopyCut(out, value);
}

void F17Value(char* out, const char* option, const char* environment, const char* defaultText) {
  // The option character applies only to an environment value; the default text is taken uncut by
  // it.
  if (!environment) return CopyCut(out, defaultText);
  CopyCut(out, environment);
  ApplyOptionCharacter(option, out);
}

bool F27Splits(const char* sourceField, const char* patternField) { return sourceField[0] != 0 && patternField[0] != 0; }

void F27Split(std::uint32_t flags, const char* source, const char* pattern, char* left, char* right,
              const BuiltinSeams& seams) {
  // `text` keeps the original case for the results, while `match` and `wanted` may be folded for
  // the search. Positions found in `match` are applied to `text`, so folding must keep every
  // character in its place.
  char text[kValueChars + 1];
  char match[kValueChars + 1];
  char wanted[kValueChars + 1];
  CopyCut(text, source);
  CopyCut(match, source);
  CopyCut(wanted, pattern);
  if (flags & kF27IgnoreCase) {
    UpperCase(match, seams);
    UpperCase(wanted, seams);
  }
  const auto length = static_cast<std::int64_t>(std::strlen(text));
  const auto patternLength = static_cast<std::int64_t>(std::strlen(wanted));
  std::int64_t position = 0;
  std::int64_t skip = 0;
  auto occursAt = [&](std::int64_t i) {
    return std::memcmp(match + i, wanted, static_cast<std::size_t>(patternLength)) == 0;
  };
  switch (flags & kF27ModeMask) {
    case kF27First:
      // Without a match the whole source goes left and the right side is empty.
      position = length;
      for (std::int64_t i = 0; i + patternLength <= length; ++i)
        if (occursAt(i)) {
          position = i;
          skip = patternLength;
          break;
        }
      break;
    case kF27Last:
      // Without a match position stays 0 and the whole source goes right. A pattern longer than
      // the source makes i negative, so the loop does not run.
      for (std::int64_t i = length - patternLength; i >= 0; --i)
        if (occursAt(i)) {
          position = i;
          skip = patternLength;
          break;
        }
      break;
    case kF27FromStart:
      position = vask::format::NumericField(wanted);
      break;
    default:  // kF27FromEnd
      // "abcdef" with the pattern "2" splits into "abcd" and "ef".
      position = length - vask::format::NumericField(wanted);
      break;
  }
  // Counted positions can fall outside the text; clamping keeps the copies below within it.
  if (position < 0) position = 0;
  if (position > length) position = length;
  std::memcpy(left, text, static_cast<std::size_t>(position));
  left[position] = 0;
  // Drops a found pattern from both sides: "a=b" split at "=" gives "a" and "b". In the counted
  // modes skip is 0 and nothing is lost.
  position += skip;
  if (position > length) position = length;
  CopyCut(right, text + position);
  if (flags & kF27Trim) {
    Trim(left);
    Trim(right);
  }
}

SystemProperty F12Property(std::uint32_t testNumber) {
  const std::uint32_t test = testNumber & kF12TestMask;
  switch (test) {
    case 0: return SystemProperty::WindowsNT;
    case 1: return SystemProperty::ColoursOf8Bits;
    case 2: return SystemProperty::Screen640x480;
    case 10: return SystemProperty::Always;
    case 11: return SystemProperty::Screen800x600;
    case 12: return SystemProperty::Screen1024x768;
    case 25: return SystemProperty::Windows95;
    case 26: return SystemProperty::Windows95OrNT;
    case 27: return SystemProperty::Windows4OrLater;
    case 28: return SystemProperty::WaveOutput;
    case 29: return SystemProperty::MidiOutput;
    case 30: return SystemProperty::WaveAndMidiOutput;
    case 31: return SystemProperty::Administrator;
    default: return test >= 13 && test <= 24 ? SystemProperty::Memory : SystemProperty::Never;
  }
}

bool F12Answer(std::uint32_t testNumber, const SystemFacts& f) {
  bool holds = false;
  switch (F12Property(testNumber)) {
    case SystemProperty::Never: holds = false; break;
    case SystemProperty::Always: holds = true; break;
    case SystemProperty::WindowsNT: holds = f.windowsNT; break;
    case SystemProperty::Windows95: holds = f.windows95; break;
    case SystemProperty::Windows95OrNT: holds = f.windows95 || f.windowsNT; break;
    case SystemProperty::Windows4OrLater: holds = f.windows4OrLater; break;
    case SystemProperty::ColoursOf8Bits: holds = f.display && f.bitsPerPixel >= 8; break;
    case SystemProperty::Screen640x480: holds = f.display && f.width >= 640 && f.height >= 480; break;
    case SystemProperty::Screen800x600: holds = f.display && f.width >= 800 && f.height >= 600; break;
    case SystemProperty::Screen1024x768: holds = f.display && f.width >= 1024 && f.height >= 768; break;
    case SystemProperty::Memory:
      holds = f.physicalBytes >= std::uint64_t((testNumber & kF12TestMask) - 12) * 1024 * 1024;
      break;
    case SystemProperty::WaveOutput: holds = f.wave; break;
    case SystemProperty::MidiOutput: holds = f.midi; break;
    case SystemProperty::WaveAndMidiOutput: holds = f.wave && f.midi; break;
    case SystemProperty::Administrator: holds = f.administrator; break;
  }
  return (testNumber & kF12TrueWhenHolds) ? holds : !holds;
}

}  // namespace vask::engine
