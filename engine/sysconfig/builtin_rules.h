// The portable rules of the simple built-in functions: what f15 stores from the bytes it read and
// how much it writes, how f16 builds its value, what f17 stores, how f27 splits, and the option
// character and directory part they share. The engine's built-ins read their fields, make the
// system calls and set the variables; everything between is here. Portable: no OS calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vask::engine {

// The text operations that depend on the system: the engine binds the file layer's LongPath and
// ShortPath (256-byte buffers, changed in place) and CharUpperA/CharLowerA. A null entry leaves a
// path as it is, and folds case over A-Z only.
struct BuiltinSeams {
  void (*longPath)(char* path) = nullptr;
  void (*shortPath)(char* path) = nullptr;
  void (*upperCase)(char* text) = nullptr;
  void (*lowerCase)(char* text) = nullptr;
};

// The directory part of `text`, in place: up to its last backslash, the backslash removed; a text
// without a backslash becomes empty.
void DirectoryPart(char* text);

// An option character field: "0" leaves `value` unchanged; any other first character (an empty
// field too) makes it its directory part.
void ApplyOptionCharacter(const char* option, char* value);

// f15 flags (field 1).
inline constexpr std::uint32_t kF15Read = 0x01;
inline constexpr std::uint32_t kF15WriteNul = 0x02;
// At most this many bytes are read: no more fit a variable. A longer range yields its first 255.
inline constexpr std::size_t kF15MaxRead = 255;
// f15's write range: a length in 1..511 bounds what is written.
inline constexpr std::int32_t kF15WriteRangeLimit = 512;

// Bytes f15 reads for the length field (a negative or zero length reads nothing).
std::size_t F15ReadLength(std::int32_t length);

// The value f15 stores (`out`, 256 bytes) from the `count` bytes read: the text ends at `count`
// (at most 255), trailing spaces are removed, then it ends at its first NUL.
void F15ReadValue(char* out, const char* bytes, std::size_t count);

// What f15 writes of a value of `valueLength` characters: an empty value writes nothing; a length
// of 1 to 511 is the file's range, which the characters and the NUL (when asked for) never pass:
// the value is cut so that its NUL still fits.
struct F15Write {
  std::size_t characters = 0;
  bool nul = false;
};
F15Write F15WriteRule(std::size_t valueLength, std::int32_t length, bool withNul);

// f16 flags (field 1, low 8 bits): bits 2 to 5 hold the operation.
inline constexpr std::uint32_t kF16StartFromCurrent = 0x01;
inline constexpr std::uint32_t kF16CutAtLastBackslash = 0x02;
inline constexpr std::uint32_t kF16FromAnswerFile = 0x80;
enum class F16Operation : std::uint8_t {
  None = 0,
  AddOne = 1,
  SubtractOne = 2,
  RemoveTrailingBackslashes = 3,
  LongPath = 4,
  ShortPath = 5,
  UpperCase = 6,
  LowerCase = 7,
};
F16Operation F16OperationOf(std::uint32_t flags);  // 8 to 15 are None

// Adds one to `text` in place when it is a plain counter (0, or 1 to 9 digits without a leading
// zero), which gives the text that adding one and writing the sum with "%ld" gives; false,
// leaving it alone, for any other text. `text` has room for one more digit.
bool IncrementPlainCounter(char* text);

// The text after '=' of an answer-file line when the line names `variable`: trailing white space
// removed, leading skipped, the line must then begin with a letter and hold '='; its name (the
// text before '=', cut at its first white space) matches without regard to case over A-Z. The
// text after '=' is not trimmed. nullopt for any other line.
std::optional<std::string_view> AnswerLineValue(std::string_view line, std::string_view variable);

// f16's new value (`out`, 256 bytes): the current value when kF16StartFromCurrent, then `answer`
// (the matching answer-file text, already expanded once more; null when there is none or bit 7 is
// clear) or else `valueText`, cut to 255 characters; then the cut at the last backslash and the
// operation.
void F16BuildValue(char* out, std::uint32_t flags, const char* current, const char* valueText, const char* answer,
                   const BuiltinSeams& seams);

// f17's value (`out`, 256 bytes): the environment variable's first 255 characters processed by
// the option character, or, when `environment` is null (no such variable), the default as it is.
void F17Value(char* out, const char* option, const char* environment, const char* defaultText);

// f27 flags (field 1).
inline constexpr std::uint32_t kF27Trim = 0x01;
inline constexpr std::uint32_t kF27IgnoreCase = 0x02;
inline constexpr std::uint32_t kF27ModeMask = 0x0C;
inline constexpr std::uint32_t kF27First = 0x00;
inline constexpr std::uint32_t kF27Last = 0x04;
inline constexpr std::uint32_t kF27FromStart = 0x08;
inline constexpr std::uint32_t kF27FromEnd = 0x0C;

// Whether f27 splits: not when the source or the pattern, as the fields gave them, is empty (the
// result variables then stay empty).
bool F27Splits(const char* sourceField, const char* patternField);

// f27's split of `source` at `pattern` (both already expanded once more; each taken up to 255
// characters) into `left` and `right` (256 bytes each). Every position is clamped to the source:
// a pattern longer than the source is simply not found.
void F27Split(std::uint32_t flags, const char* source, const char* pattern, char* left, char* right,
              const BuiltinSeams& seams);

// f12: which property of the system a test number's bits 0-4 ask about, and the answer.
enum class SystemProperty : std::uint8_t {
  Never,
  Always,
  WindowsNT,
  Windows95,
  Windows95OrNT,
  Windows4OrLater,
  ColoursOf8Bits,     // bits per pixel x planes of the main window's device context
  Screen640x480,      // HORZRES x VERTRES at least
  Screen800x600,
  Screen1024x768,
  Memory,             // total physical memory at least (test - 12) MB
  WaveOutput,
  MidiOutput,
  WaveAndMidiOutput,
  Administrator,
};
inline constexpr std::uint32_t kF12TestMask = 0x1F;
inline constexpr std::uint32_t kF12TrueWhenHolds = 0x20;  // clear: true when the property does not hold
SystemProperty F12Property(std::uint32_t testNumber);

// What the engine measured for the property asked about (only that one is filled).
struct SystemFacts {
  bool windowsNT = false, windows95 = false, windows4OrLater = false;
  bool display = false;  // a device context was obtained; without one the display tests do not hold
  int bitsPerPixel = 0, width = 0, height = 0;
  std::uint64_t physicalBytes = 0;
  bool wave = false, midi = false, administrator = false;
};

// The answer f12 returns (true = 1): the property's state, inverted unless bit 5 is set.
bool F12Answer(std::uint32_t testNumber, const SystemFacts& facts);

}  // namespace vask::engine
