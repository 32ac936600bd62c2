// Engine-wide state: one engine per process, alive for the duration of VaskMain.
// Plain data; each subsystem owns the fields named after it. Windows handles are kept as such.
#pragma once

#include <windows.h>

#include <cstdint>

#include "lifecycle/run_mode.h"
#include "variables/variable_table.h"
#include "vask/format/host_params.h"

namespace vask::engine {

inline constexpr int kPathBuffer = 256;
inline constexpr int kMessageBuffer = 1024;
inline constexpr int kWorkBufferSize = 30720;

struct EngineState {
  // Host interface (lifecycle).
  vask::format::HostParams* params = nullptr;
  HWND mainWindow = nullptr;
  HINSTANCE hostInstance = nullptr;
  HINSTANCE engineInstance = nullptr;  // set by DllMain
  int screenWidth = 640;
  int screenHeight = 480;
  std::uint32_t options = 0;
  std::uint8_t* script = nullptr;
  std::uint32_t scriptLength = 0;  // whole image; the '?' is written at script[scriptLength]
  RunMode runMode = RunMode::Install;
  char hostPath[kPathBuffer] = {};       // the host program's file
  char answerFile[kPathBuffer] = {};     // /M=file, for the built-in functions
  char extractTarget[kPathBuffer] = {};  // /X and /Z target directory
  std::uint32_t dataBase = 0;            // archive position where the script's stored items begin
  HGLOBAL promptDialogMemory = nullptr;  // the built-in disk-prompt dialog item, kept for the prompt
  void* promptDialog = nullptr;          // its locked bytes
  using GetDiskFreeSpaceExFn = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  GetDiskFreeSpaceExFn getDiskFreeSpaceEx = nullptr;  // null before Windows 95 OSR2
  // Set when the user chose to leave (language dialog cancelled, exit question answered yes):
  // tells a cancelled run from a failed one in HostParams::runOutcome.
  bool userLeft = false;

  // Platform flags (start-up step 6).
  bool windows4OrLater = false;
  bool windows95Family = false;
  bool windowsNT = false;

  // Script header (script/header).
  std::uint8_t headerFlags = 0;  // byte 0 of the header
  bool displayPacing = true;
  bool noLog = false;
  bool positionDialogs = false;
  std::uint8_t positionCode = 0;
  std::uint32_t totalBytes = 0;         // for the progress display
  std::int32_t volumeSize = 0;          // 0 or less: one volume
  std::uint32_t packageId = 0;          // first four bytes of a companion data file
  char packageBaseName[kPathBuffer] = {};
  char logFileName[kPathBuffer] = {};
  std::uint32_t firstVolumeOffset = 0;
  const char* statusFields[7] = {};     // inside the script image
  char fontFace[kPathBuffer] = {};
  std::uint8_t fontSize = 8;
  std::uint8_t fontCharset = 0;
  int languageCount = 1;
  int selectedLanguage = 0;
  std::uint32_t headerLength = 0;  // offset of the first instruction
  std::uint32_t streamLength = 0;  // scriptLength minus the header
  char windowTitle[kPathBuffer] = {};
  char** messageTable = nullptr;  // 45 entries once the header is parsed, else null

  // Interpreter (script/interpreter).
  std::uint8_t* pc = nullptr;  // program counter
  std::uint8_t* scriptEnd = nullptr;  // one past the '?' byte

  // Dialog helpers (ui).
  bool lightFontMode = false;
  HFONT lightFont = nullptr;
  using Ctl3dSubclassDlgExFn = BOOL(WINAPI*)(HWND, DWORD);
  Ctl3dSubclassDlgExFn ctl3dSubclassDlgEx = nullptr;
  char lastErrorText[kPathBuffer] = {};
  // Language dialog texts (filled by the header parser, shown by the language dialog).
  char pathDialogTitle[64] = {};
  char pathDialogPrompt[512] = {};
  char pathDialogText[kPathBuffer] = {};

  // Variables (variables/variables.h).
  VariableTable variables;

  // Shared buffers.
  char* workBuffer = nullptr;
  // The directory and drive browser's 16 x 16 bitmaps, loaded at start-up from the engine's resources.
  HBITMAP browserBitmaps[8] = {};  // kWorkBufferSize bytes
};

// The one engine.
extern EngineState g_engine;

inline bool MessagesLoaded() { return g_engine.messageTable != nullptr; }
// Message N of the selected language; "" before the table exists.
inline const char* Message(int n) {
  return g_engine.messageTable && n >= 0 && n < 45 && g_engine.messageTable[n] ? g_engine.messageTable[n] : "";
}

}  // namespace vask::engine
