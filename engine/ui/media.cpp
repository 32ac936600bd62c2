#include "ui/media.h"

#include <windows.h>

#include "core/engine.h"
#include "files/system_library.h"
#include "ui/media_rules.h"
#include "vask/format/host_params.h"

namespace vask::engine {
namespace {

using SndPlaySoundFn = BOOL(WINAPI*)(LPCSTR, UINT);
using MciWndCreateFn = HWND(__cdecl*)(HWND, HINSTANCE, DWORD, LPCSTR);

constexpr UINT kMciPlay = 0x0806;

// WINMM is looked up when first needed, from the system directory: an engine that plays no sound
// does not load the multimedia library, and a file of that name beside the installer is never it.
SndPlaySoundFn SoundEntry() {
  UiState& ui = g_engine.ui;
  if (!ui.soundLibrary) ui.soundLibrary = LoadSystemLibrary("WINMM.DLL");
  if (!ui.soundLibrary) return nullptr;
  return reinterpret_cast<SndPlaySoundFn>(reinterpret_cast<void*>(GetProcAddress(ui.soundLibrary, "sndPlaySoundA")));
}

}  // namespace

void PlaySoundFile(const char* path, bool loop) {
  if (SndPlaySoundFn play = SoundEntry()) play(path, SoundFlags(loop));
  // Set whether or not the file played: the stop at the end is harmless.
  g_engine.ui.soundPlaying = true;
}

void StopSounds() {
  if (SndPlaySoundFn play = SoundEntry()) play(nullptr, 0);
  g_engine.ui.soundPlaying = false;
}

void PlayVideoFile(const char* path, std::uint16_t x, std::uint16_t y, bool loop) {
  UiState& ui = g_engine.ui;
  // From the system directory by full path, not wherever the search order would find the name.
  if (!ui.videoLibrary) ui.videoLibrary = LoadSystemLibrary("MSVFW32.DLL");
  if (!ui.videoLibrary) return;
  auto create = reinterpret_cast<MciWndCreateFn>(reinterpret_cast<void*>(GetProcAddress(ui.videoLibrary, "MCIWndCreateA")));
  if (!create) return;
  const HostState& host = g_engine.host;
  HWND window = create(host.mainWindow, host.hostInstance, VideoWindowStyle(host.params->silent != 0), path);
  const VideoPlace place = ScaledVideoPlace(x, y, host.screenWidth, host.screenHeight);
  if (window) SetWindowPos(window, HWND_TOP, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  namespace ds = vask::format::display_state;
  if (loop)
    host.params->displayState |= ds::kVideoLoops;
  else
    host.params->displayState &= static_cast<std::uint8_t>(~ds::kVideoLoops);
  if (window) SendMessageA(window, kMciPlay, 0, 0);
}

void StopSoundsAtShutdown() {
  if (g_engine.ui.soundPlaying) StopSounds();
}

void ReleaseMediaLibraries() {
  UiState& ui = g_engine.ui;
  if (ui.videoLibrary) FreeLibrary(ui.videoLibrary);
  if (ui.soundLibrary) FreeLibrary(ui.soundLibrary);
  ui.videoLibrary = nullptr;
  ui.soundLibrary = nullptr;
}

}  // namespace vask::engine
