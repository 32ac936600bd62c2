#include "script/header.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "lifecycle/engine_state.h"
#include "script/engine_script.h"
#include "ui/language_dialog.h"
#include "ui/message_box.h"
#include "variables/variable_table.h"
#include "vask/format/bytes.h"
#include "vask/format/script_header.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

// Copies the NUL-terminated text at `p` into `out` of `size` bytes, cut to fit.
void CopyCut(char* out, std::size_t size, const std::uint8_t* p) {
  const char* s = reinterpret_cast<const char*>(p);
  std::size_t n = std::strlen(s);
  if (n >= size) n = size - 1;
  std::memcpy(out, s, n);
  out[n] = 0;
}

// The string at the program counter, which moves past it. The header was measured before, so the
// string ends inside the image.
const std::uint8_t* TakeString() {
  const std::uint8_t* s = g_engine.pc;
  SkipString();
  return s;
}

// The system's language code ("ENU", "DEU", ...) into pathDialogText; empty when it cannot be read.
void ReadSystemLanguage() {
  char* out = g_engine.pathDialogText;
  out[0] = 0;
  if (!g_engine.windowsNT) {
    GetProfileStringA("Intl", "sLanguage", "", out, kPathBuffer);
    return;
  }
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return;
  DWORD type = 0;
  DWORD size = kPathBuffer - 1;
  if (RegQueryValueExA(key, "sLanguage", nullptr, &type, reinterpret_cast<BYTE*>(out), &size) == ERROR_SUCCESS &&
      type == REG_SZ && size < kPathBuffer)
    out[size] = 0;
  else
    out[0] = 0;
  RegCloseKey(key);
}

bool BuildMessageTable() {
  char** table = new (std::nothrow) char*[fmt::kMessageCount]();
  if (!table) return false;
  g_engine.messageTable = table;
  for (int i = 0; i < fmt::kMessageCount; ++i) {
    // Whole copies: the boxes show a message in full; formats cut their own results.
    const char* s = reinterpret_cast<const char*>(TakeString());
    const std::size_t n = std::strlen(s);
    table[i] = new (std::nothrow) char[n + 1];
    if (!table[i]) return false;
    std::memcpy(table[i], s, n);
    table[i][n] = 0;
  }
  g_engine.params->messageTable = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(table));
  return true;
}

int Damaged() {
  ReportError("Internal Error");
  return -2;
}

}  // namespace

int ParseScriptHeader() {
  // Nothing of the header is trusted before its whole structure is known to lie inside the image.
  fmt::HeaderLayout layout;
  if (!fmt::MeasureScriptHeader(g_engine.script, g_engine.scriptLength, layout)) return Damaged();
  const std::uint8_t* image = g_engine.script;

  // Fixed part.
  g_engine.headerFlags = image[0];
  if (!(g_engine.headerFlags & fmt::header_flags::kDisplayPacing)) g_engine.displayPacing = false;
  g_engine.noLog = (g_engine.headerFlags & fmt::header_flags::kNoLog) != 0;
  g_engine.positionDialogs = (g_engine.headerFlags & fmt::header_flags::kPositionDialogs) != 0;
  g_engine.positionCode = g_engine.headerFlags & fmt::header_flags::kPositionCodeMask;
  g_engine.totalBytes = fmt::LoadLE(image + 5, 4);
  g_engine.volumeSize = static_cast<std::int32_t>(fmt::LoadLE(image + 9, 4));
  g_engine.packageId = fmt::LoadLE(image + 13, 4);

  // The sequence from offset 17.
  g_engine.pc = g_engine.script + fmt::kHeaderFixedBytes;
  TakeString();
  CopyCut(g_engine.packageBaseName, kPathBuffer, TakeString());
  CopyCut(g_engine.logFileName, kPathBuffer, TakeString());
  CopyCut(g_engine.fontFace, kPathBuffer, TakeString());
  g_engine.fontSize = g_engine.pc[0];
  g_engine.fontCharset = g_engine.pc[1];
  g_engine.firstVolumeOffset = fmt::LoadLE(g_engine.pc + 2, 4);
  g_engine.languageCount = static_cast<std::int8_t>(g_engine.pc[6]);
  g_engine.selectedLanguage = 0;
  g_engine.pc += 7;
  for (int i = 0; i < fmt::kStatusFieldCount; ++i)
    g_engine.statusFields[i] = reinterpret_cast<const char*>(g_engine.script + layout.statusOffsets[i]);
  g_engine.pc = g_engine.script + layout.languageSectionOffset;

  NameVariableSlot(g_engine.variables, kLangSlot, "LANG");

  if (g_engine.languageCount <= 1) {
    SetVariableByIndex(g_engine.variables, kLangSlot, reinterpret_cast<const char*>(TakeString()));
  } else {
    CopyCut(g_engine.pathDialogTitle, sizeof g_engine.pathDialogTitle, TakeString());
    CopyCut(g_engine.pathDialogPrompt, sizeof g_engine.pathDialogPrompt, TakeString());
    ReadSystemLanguage();
    // The dialog consumes the name and code pairs at the program counter.
    const int answer = ShowLanguageDialog();
    if (answer != IDOK) {
      g_engine.userLeft = true;
      return -2;
    }
    if (g_engine.selectedLanguage < 0 || g_engine.selectedLanguage >= g_engine.languageCount) return Damaged();
  }
  // The language blocks follow the pairs, wherever the dialog left the counter.
  g_engine.pc = g_engine.script + layout.firstBlockOffset;
  std::uint8_t* block = SkipToLanguage(g_engine.pc, fmt::kStringsPerLanguageBlock);
  if (!block) return -2;
  g_engine.pc = block;

  const std::uint8_t* title = TakeString();
  SetWindowTextA(g_engine.mainWindow, reinterpret_cast<const char*>(title));
  CopyCut(g_engine.windowTitle, kPathBuffer, title);

  if (!BuildMessageTable()) return Damaged();

  // The blocks of the later languages; the program counter ends at the first instruction.
  g_engine.pc = g_engine.script + layout.length;
  g_engine.headerLength = static_cast<std::uint32_t>(layout.length);
  g_engine.streamLength = g_engine.scriptLength - g_engine.headerLength;
  return 0;
}

void FreeMessageTable() {
  if (g_engine.params) g_engine.params->messageTable = 0;
  if (!g_engine.messageTable) return;
  for (int i = 0; i < fmt::kMessageCount; ++i) delete[] g_engine.messageTable[i];
  delete[] g_engine.messageTable;
  g_engine.messageTable = nullptr;
}

}  // namespace vask::engine
