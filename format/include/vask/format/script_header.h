// The ScriptHeader: installation-wide settings, languages and the engine's messages.
//
//   offset 0   u8   flags      bits 0-3 dialog position code, 0x20 display pacing allowed,
//                              0x40 no installation log, 0x80 place dialogs by the position code
//   offset 1   u32  (unused by the engine)
//   offset 5   u32  totalBytes         byte count for the progress display
//   offset 9   i32  volumeSize         bytes per volume; 0 or less = one volume
//   offset 13  u32  packageId          first four bytes of a companion data file
//   offset 17  sequence:
//     str  (unused)            str  packageBaseName     str  logFileName     str fontFace
//     u8   fontSize            u8   fontCharset         u32  firstVolumeOffset
//     i8   languageCount
//     7 x str status fields    (file name, template, manufacturer, product, version, serial, MIF)
//     languageCount <= 1:  str language name
//     otherwise:           str dialog title, str dialog prompt, languageCount x (str name, str code)
//     languageCount blocks (at least one) of 46 strings: window title, messages 0 to 44
//   then the instruction stream.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vask/format/bytes.h"

namespace vask::format {

inline constexpr int kMessageCount = 45;
inline constexpr int kStringsPerLanguageBlock = 46;  // window title + 45 messages
inline constexpr int kStatusFieldCount = 7;
inline constexpr std::size_t kHeaderFixedBytes = 17;

namespace header_flags {
inline constexpr std::uint8_t kPositionCodeMask = 0x0F;
inline constexpr std::uint8_t kDisplayPacing = 0x20;
inline constexpr std::uint8_t kNoLog = 0x40;
inline constexpr std::uint8_t kPositionDialogs = 0x80;
}  // namespace header_flags

enum StatusField : int {
  kStatusFileName = 0,
  kStatusTemplate = 1,
  kStatusManufacturer = 2,
  kStatusProduct = 3,
  kStatusVersion = 4,
  kStatusSerial = 5,
  kStatusMifName = 6,
};

struct LanguageChoice {
  std::string name;  // shown in the list, becomes LANG
  std::string code;  // compared with the system's language setting; unused with one language
};

struct LanguageBlock {
  std::string windowTitle;
  std::array<std::string, kMessageCount> messages;
};

struct ScriptHeader {
  std::uint8_t flags = header_flags::kDisplayPacing;
  std::uint32_t unused1 = 0;
  std::uint32_t totalBytes = 0;
  std::int32_t volumeSize = 0;
  std::uint32_t packageId = 0;
  std::string unusedString;
  std::string packageBaseName;
  std::string logFileName;
  std::string fontFace;
  std::uint8_t fontSize = 8;
  std::uint8_t fontCharset = 0;
  std::uint32_t firstVolumeOffset = 0;
  std::int8_t languageCount = 1;
  std::array<std::string, kStatusFieldCount> status;
  std::string languageDialogTitle;   // only with more than one language
  std::string languageDialogPrompt;  // only with more than one language
  // One entry per language; with languageCount <= 1 a single entry whose code is unused.
  std::vector<LanguageChoice> languages;
  // max(languageCount, 1) blocks.
  std::vector<LanguageBlock> blocks;
};

// Where each part of a parsed header lies in the image (offsets from its start). The engine keeps
// pointers into the image for the status strings and walks the language section itself.
struct HeaderLayout {
  std::size_t statusOffsets[kStatusFieldCount] = {};
  std::size_t languageSectionOffset = 0;  // first string of the language section
  std::size_t firstBlockOffset = 0;       // window title of language 0
  std::size_t length = 0;                 // offset of the first instruction
};

// Number of language blocks a header carries: at least one.
constexpr int LanguageBlockCount(int languageCount) { return languageCount > 1 ? languageCount : 1; }

// Reads and checks a header. False when the image ends inside it; then `error` says where.
bool ParseScriptHeader(const std::uint8_t* image, std::size_t size, ScriptHeader& out,
                       HeaderLayout* layout = nullptr, std::string* error = nullptr);

// Checks the header's structure only (no copies); the cheap form the engine uses before trusting it.
bool MeasureScriptHeader(const std::uint8_t* image, std::size_t size, HeaderLayout& layout,
                         std::string* error = nullptr);

// Appends the header. Missing blocks or messages are written empty; the caller keeps
// `languages.size()` and `blocks.size()` consistent with `languageCount`.
void WriteScriptHeader(const ScriptHeader& header, ByteWriter& out);

}  // namespace vask::format
