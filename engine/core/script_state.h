// The script as the engine runs it: the image, the program counter, and what the header set for
// the whole run. The header parser fills it once.
#pragma once

#include <cstdint>

#include "core/host_state.h"
#include "stream/blocks.h"
#include "stream/decoded.h"
#include "vask/format/script_header.h"

namespace vask::engine {

struct HeaderSettings {
  std::uint8_t flags = 0;  // byte 0 of the header
  bool noLog = false;
  bool positionDialogs = false;
  std::uint8_t positionCode = 0;
  std::uint32_t totalBytes = 0;  // for the progress display
  std::int32_t volumeSize = 0;   // 0 or less: one volume
  std::uint32_t packageId = 0;   // first four bytes of a companion data file
  char packageBaseName[kPathBuffer] = {};
  char logFileName[kPathBuffer] = {};
  std::uint32_t firstVolumeOffset = 0;
  const char* statusFields[vask::format::kStatusFieldCount] = {};  // inside the script image
  char fontFace[kPathBuffer] = {};
  std::uint8_t fontSize = 8;
  std::uint8_t fontCharset = 0;
  char windowTitle[kPathBuffer] = {};
};

struct ScriptState {
  std::uint8_t* image = nullptr;
  std::uint32_t length = 0;  // the host's bytes; the '?' is written at image[length]
  std::uint8_t* pc = nullptr;  // the program counter
  int languageCount = 1;
  int selectedLanguage = 0;
  std::uint32_t headerLength = 0;  // offset of the first instruction
  std::uint32_t streamLength = 0;  // length minus the header
  HeaderSettings header;
  LoopStack loops;  // the heads of the loops whose bodies run; kept across the handlers
  DecodedInstructions decoded;  // the views of the instructions run so far
  char** messageTable = nullptr;  // 45 entries once the header is parsed, else null
};

}  // namespace vask::engine
