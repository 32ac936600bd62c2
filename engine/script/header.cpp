/*
 * Turns the header at the start of the script image into engine state before the first instruction
 * runs. The whole header is parsed first, then the settings are taken over and a language is
 * settled, because that choice picks the block that supplies the window title and the messages.
 * Only after the volume layout passes its check is the program counter set behind the header and
 * are the predefined variables created. The message table outlives the parse: the engine owns it,
 * the host sees its address, and FreeMessageTable ends both.
 */
#include "script/header.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "core/engine.h"
#include "core/errors.h"
#include "core/messages.h"
#include "core/variable_table.h"
#include "ui/language_dialog.h"
#include "ui/screen_settings.h"
#include "variables/predefined.h"
#include "vask/format/archive_volumes.h"
#include "vask/format/script_header.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

// Copies `s` into `out` of `size` bytes, cut to fit.
void CopyCut(char* out, std::size_t size, const std::string& s) {
  // One byte is kept for the NUL: with a size of 8, seven characters fit whole and eight are cut
  // to seven.
  const std::size_t n = s.size() < size ? s.size() : size - 1;
  std::memcpy(out, s.data(), n);
  out[n] = 0;
}

// The system's language code ("ENU", "DEU", ...) into `out` (kPathBuffer bytes); empty when it
// cannot be read.
void ReadSystemLanguage(char* out) {
  out[0] = 0;
  // Windows NT keeps the code in the user's registry, the other platforms in the Intl section of
  // the profile.
  if (!g_engine.host.platform.windowsNT) {
    GetProfileStringA("Intl", "sLanguage", "", out, kPathBuffer);
    return;
  }
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return;
  DWORD type = 0;
  // A REG_SZ value may be stored without its NUL, so one byte is held back and the NUL is written
  // at out[size] afterwards. A failed read or another value type may leave bytes behind, hence the
  // reset to an empty string.
  DWORD size = kPathBuffer - 1;
  if (RegQueryValueExA(key, "sLanguage", nullptr, &type, reinterpret_cast<BYTE*>(out), &size) == ERROR_SUCCESS &&
      type == REG_SZ && size < kPathBuffer)
    out[size] = 0;
  else
    out[0] = 0;
  RegCloseKey(key);
}

// Whole copies: the boxes show a message in full; formats cut their own results.
bool BuildMessageTable(const fmt::LanguageBlock& block) {
  // The parentheses set every entry to null, and the engine takes the table before it is filled.
  // If a later allocation fails, FreeMessageTable can still release the part that was built.
  char** table = new (std::nothrow) char*[fmt::kMessageCount]();
  if (!table) return false;
  g_engine.script.messageTable = table;
  for (int i = 0; i < fmt::kMessageCount; ++i) {
    const std::string& s = block.messages[static_cast<std::size_t>(i)];
    table[i] = new (std::nothrow) char[s.size() + 1];
    if (!table[i]) return false;
    std::memcpy(table[i], s.c_str(), s.size() + 1);
  }
  // The host gets the address only once every message is in place.
  g_engine.host.params->messageTable = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(table));
  return true;
}

StepResult Damaged(const char* why) { return Abandon(Problem::Internal, "Damaged script header: %s", why); }

void TakeSettings(const fmt::ScriptHeader& h, const fmt::HeaderLayout& layout) {
  HeaderSettings& s = g_engine.script.header;
  s.flags = h.flags;
  // A set flag leaves pacing as it is; this code only ever turns it off.
  if (!(h.flags & fmt::header_flags::kDisplayPacing)) StopDisplayPacing();
  s.noLog = (h.flags & fmt::header_flags::kNoLog) != 0;
  s.positionDialogs = (h.flags & fmt::header_flags::kPositionDialogs) != 0;
  s.positionCode = h.flags & fmt::header_flags::kPositionCodeMask;
  s.totalBytes = h.totalBytes;
  s.volumeSize = h.volumeSize;
  s.packageId = h.packageId;
  CopyCut(s.packageBaseName, sizeof s.packageBaseName, h.packageBaseName);
  CopyCut(s.logFileName, sizeof s.logFileName, h.logFileName);
  CopyCut(s.fontFace, sizeof s.fontFace, h.fontFace);
  s.fontSize = h.fontSize;
  s.fontCharset = h.fontCharset;
  s.firstVolumeOffset = h.firstVolumeOffset;
  // These are pointers into the image, not copies, so they hold only while the image stays in
  // place.
  for (int i = 0; i < fmt::kStatusFieldCount; ++i)
    s.statusFields[i] = reinterpret_cast<const char*>(g_engine.script.image + layout.statusOffsets[i]);
  g_engine.script.languageCount = h.languageCount;
  g_engine.script.selectedLanguage = 0;
}

// The language dialog, for two or more languages. False when the user left.
bool ChooseLanguage(const fmt::ScriptHeader& h) {
  // Cut as the dialogs' texts are (UiState's sizes).
  char title[sizeof UiState::pathDialogTitle], prompt[sizeof UiState::pathDialogPrompt];
  // ReadSystemLanguage may write up to kPathBuffer bytes, so this buffer must not be smaller than
  // that.
  char systemCode[sizeof UiState::pathDialogText];
  CopyCut(title, sizeof title, h.languageDialogTitle);
  CopyCut(prompt, sizeof prompt, h.languageDialogPrompt);
  ReadSystemLanguage(systemCode);
  LanguageRequest request;
  request.title = title;
  request.prompt = prompt;
  request.systemCode = systemCode;
  request.languages = &h.languages;
  request.acceptMatch = g_engine.host.runMode != RunMode::Test &&
                        !(g_engine.host.options & fmt::options::kAlwaysAskLanguage);
  const int chosen = ShowLanguageDialog(request);
  // On a negative answer the selected language keeps the 0 that TakeSettings gave it.
  if (chosen < 0) return false;
  g_engine.script.selectedLanguage = chosen;
  return true;
}

StepResult ReadHeader(fmt::ScriptHeader& h, fmt::HeaderLayout& layout) {
  // Nothing of the header is trusted before its whole structure is known to lie inside the image.
  std::string error;
  if (!fmt::ParseScriptHeader(g_engine.script.image, g_engine.script.length, h, &layout, &error))
    return Damaged(error.c_str());
  // This resets the selected language to 0, so it has to run before ChooseLanguage or the user's
  // choice would be lost.
  TakeSettings(h, layout);

  NameVariableSlot(g_engine.variables, kLangSlot, "LANG");
  if (h.languageCount > 1) {
    if (!ChooseLanguage(h)) {
      // userLeft tells a cancelled dialog from a damaged header; nothing is reported here.
      g_engine.host.userLeft = true;
      return StepResult::Abandoned;
    }
    // The index is used in both lists, for the name and for the block, so it must fit each of
    // them.
    if (static_cast<std::size_t>(g_engine.script.selectedLanguage) >= h.languages.size() ||
        static_cast<std::size_t>(g_engine.script.selectedLanguage) >= h.blocks.size())
      return Damaged("no language block for the chosen language");
  }
  const std::size_t selected = static_cast<std::size_t>(g_engine.script.selectedLanguage);
  // With a language count of 0 or 1 the check above has not run and the index is 0, so empty lists
  // are caught here.
  if (h.languages.empty() || h.blocks.size() <= selected) return Damaged("no language");
  SetVariableByIndex(g_engine.variables, kLangSlot, h.languages[selected].name);

  const fmt::LanguageBlock& block = h.blocks[selected];
  SetWindowTextA(g_engine.host.mainWindow, block.windowTitle.c_str());
  CopyCut(g_engine.script.header.windowTitle, kPathBuffer, block.windowTitle);
  if (!BuildMessageTable(block)) return Damaged("the messages do not fit in memory");
  // With the first-volume offset at or past the volume size, volume 1 would hold nothing and
  // every later base would wrap: the volumes cannot be found.
  if (!fmt::VolumeLayout{h.volumeSize, h.firstVolumeOffset}.Valid())
    return Abandon(Problem::ReadFailed,
                   "Damaged script header: the first-volume offset %lu is not smaller than the volume size %ld",
                   static_cast<unsigned long>(h.firstVolumeOffset), static_cast<long>(h.volumeSize));

  g_engine.script.pc = g_engine.script.image + layout.length;
  g_engine.script.headerLength = static_cast<std::uint32_t>(layout.length);
  // An image of 1000 bytes with a header of 200 leaves a stream of 800, starting at offset 200.
  g_engine.script.streamLength = g_engine.script.length - g_engine.script.headerLength;
  // 12. The predefined variables; in the /M mode a cancelled directory prompt ends the run.
  return CreatePredefinedVariables();
}

}  // namespace

// The parsed strings and lists throw when memory runs out, unlike the message table's own
// allocations; the catch turns that into an ordinary damaged-header result. The header object is
// gone on return, so whatever is kept must be copied or point into the image.
StepResult ParseScriptHeader() {
  try {
    fmt::ScriptHeader h;
    fmt::HeaderLayout layout;
    return ReadHeader(h, layout);
  } catch (const std::bad_alloc&) {
    return Damaged("the header does not fit in memory");
  }
}

void FreeMessageTable() {
  // The host's address is withdrawn before the memory goes, so it does not point at a freed table.
  if (g_engine.host.params) g_engine.host.params->messageTable = 0;
  // A reference, so that the null assigned at the end reaches the engine's state and a second call
  // returns early.
  char**& table = g_engine.script.messageTable;
  if (!table) return;
  for (int i = 0; i < fmt::kMessageCount; ++i) delete[] table[i];
  delete[] table;
  table = nullptr;
}

}  // namespace vask::engine
