// DiskPrompt: the host's reader asks for the volume that holds archivePosition. The volume is
// looked for in the source directory (INST) and, when it is not there, asked for with page 0 of
// the built-in prompt set until it can be opened or the user gives up. It lives here, above the
// dialogs, because it shows a page of a set; the decisions are in disk_prompt_rules.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "core/engine.h"
#include "core/errors.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "dialogs/custom_dialog.h"
#include "install/disk_prompt_rules.h"
#include "resources/resource_ids.h"
#include "ui/progress.h"
#include "ui/update_screen.h"
#include "variables/variables.h"
#include "vask/format/archive_volumes.h"
#include "vask/format/dialog_set.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;
namespace ds = vask::format::dialog_set;

constexpr std::uint8_t kReadPastEnd = 2;

fmt::VolumeLayout Layout() {
  const HeaderSettings& h = g_engine.script.header;
  return fmt::VolumeLayout{h.volumeSize, h.firstVolumeOffset};
}

HANDLE AsHandle(std::uint32_t v) { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(v)); }

// Why a look at the source directory found no volume, for the report.
enum class Miss : std::uint8_t { Absent, TooShort, PathTooLong };

// Opens the wanted volume from INST; true with archiveFile set.
bool OpenVolume(const WantedVolume& wanted, std::string& pathOut, Miss& miss) {
  fmt::HostParams& p = *g_engine.host.params;
  char inst[kPathBuffer];
  GetVariable("INST", inst);
  pathOut = VolumePath(inst, wanted.fileName, kPathBuffer);
  if (pathOut.empty()) {
    pathOut = inst;
    miss = Miss::PathTooLong;
    return false;
  }
  HANDLE file = CreateFileA(pathOut.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    miss = Miss::Absent;
    return false;
  }
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  const bool sized = !(low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR);
  const std::uint64_t size = (std::uint64_t(high) << 32) | low;
  if (!sized || !VolumeReachesPosition(size, p.archivePosition, wanted.base)) {
    CloseHandle(file);
    miss = Miss::TooShort;
    return false;
  }
  p.archiveFile = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(file));
  return true;
}

// A volume that cannot be had ends the run as failed, not cancelled: nobody chose to stop. The
// shown text names the volume in the installation's language; the detail says where it was looked
// for and why it was not taken.
void ReportMissingVolume(const WantedVolume& wanted, const std::string& path, Miss miss, const char* why) {
  fmt::HostParams& p = *g_engine.host.params;
  const std::string shown = MessagesLoaded()
                                ? FormatMessageText(Message(fmt::MessageId::FileError), wanted.fileName.c_str())
                                : std::string(fmt::kInternalErrorText);
  const char* state = miss == Miss::TooShort      ? "is too short to hold the data wanted"
                      : miss == Miss::PathTooLong ? "does not fit a path in"
                                                  : "was not found";
  ReportFailureText(shown.c_str(), "Volume %lu (%s) %s: %s%s%s", static_cast<unsigned long>(wanted.number),
                    wanted.fileName.c_str(), state, path.c_str(), why ? "; " : "", why ? why : "");
  g_engine.host.stoppedByFailure = true;
  p.cancelRequested = 1;
}

// What the prompt swaps out while it shows its page, and puts back exactly, whatever happens: a
// Custom Dialog instruction may be reading its set, the wizard function its picture.
struct KeptDialogState {
  HGLOBAL memory;
  std::uint8_t* set;
  std::uint32_t size;
  std::uint32_t position;
  bool wizardMode;
  WizardPicture picture;
  int nestingLevel;
  int modelessResult;
  char dialogTitle[kPathBuffer];
  char failure[kPathBuffer];
  DialogLevel level0;  // the prompt shows at level 0
};

// Shows page 0 of the built-in prompt set; its result, and in `gaveUp` whether the user gave up.
int ShowPrompt(bool& gaveUp, std::string& failure) {
  DialogSetState& s = g_engine.ui.dialogs;
  KeptDialogState kept{s.memory, s.set, s.size, s.position, s.wizardMode, s.wizardPicture, s.nestingLevel,
                       s.modelessResult, {}, {}, std::move(s.levels[0])};
  std::memcpy(kept.dialogTitle, s.dialogTitle, sizeof kept.dialogTitle);
  std::memcpy(kept.failure, s.failure, sizeof kept.failure);
  s.levels[0] = DialogLevel{};
  const fmt::HostParams& p = *g_engine.host.params;
  auto* prompt = static_cast<std::uint8_t*>(g_engine.host.promptDialog);
  const std::uint32_t promptSize = prompt ? p.promptDialogSize : 0;
  s.memory = nullptr;
  s.set = promptSize ? prompt : nullptr;
  s.size = promptSize;
  s.position = 0;
  s.wizardMode = false;
  s.wizardPicture = WizardPicture{};
  s.nestingLevel = 0;

  const int r = ShowSetDialog(0);
  failure = s.failure;
  ds::Dialog page;
  const bool read = s.set && ds::ReadDialog(std::span<const std::uint8_t>(s.set, s.size), 0,
                                            g_engine.script.languageCount, page);
  gaveUp = GaveUpAtPrompt(r, read ? std::span<const ds::Control>(page.controls) : std::span<const ds::Control>());

  s.memory = kept.memory;
  s.set = kept.set;
  s.size = kept.size;
  s.position = kept.position;
  s.wizardMode = kept.wizardMode;
  s.wizardPicture = kept.picture;
  s.nestingLevel = kept.nestingLevel;
  s.modelessResult = kept.modelessResult;
  std::memcpy(s.dialogTitle, kept.dialogTitle, sizeof s.dialogTitle);
  std::memcpy(s.failure, kept.failure, sizeof s.failure);
  s.levels[0] = std::move(kept.level0);
  return r;
}

// The progress display as it stood before the first prompt of this call.
struct KeptProgress {
  bool closed = false;
  char text[kPathBuffer] = {};
};

void PutProgressBack(const KeptProgress& kept) {
  if (!kept.closed) return;
  if (g_engine.modules.progressUpdate)
    SetProgressText(nullptr);
  else
    ReopenProgressWindow(kept.text);
}

}  // namespace
}  // namespace vask::engine

extern "C" int WINAPI DiskPrompt(int atEnd, int nextVolume) {
  using namespace vask::engine;
  fmt::HostParams* params = g_engine.host.params;
  if (!params) return 1;
  fmt::HostParams& p = *params;
  const fmt::VolumeLayout layout = Layout();
  const bool open = p.archiveFile != fmt::kNoArchiveFile;
  switch (DecidePromptStart(MessagesLoaded(), open, atEnd != 0, nextVolume != 0, layout)) {
    case PromptStart::ReadPastEnd:
      p.cancelRequested = kReadPastEnd;
      p.ioError = fmt::kIoReadFailed;
      return 1;
    case PromptStart::KeepCurrent:
      return 1;
    case PromptStart::CloseAndLook:
      CloseHandle(AsHandle(p.archiveFile));
      p.archiveFile = fmt::kNoArchiveFile;
      break;
    case PromptStart::Look:
      break;
  }

  const WantedVolume wanted = VolumeFor(layout, p.archivePosition, g_engine.host.hostPath);
  char number[16];
  std::snprintf(number, sizeof number, "%ld", static_cast<long>(wanted.number));
  SetVariable("DISK_NUMBER", number);
  p.volumeBase = wanted.base;

  KeptProgress progress;
  for (bool first = true;; first = false) {
    std::string path;
    Miss miss = Miss::Absent;
    if (OpenVolume(wanted, path, miss)) break;
    if (p.silent) {
      ReportMissingVolume(wanted, path, miss, nullptr);
      return 1;
    }
    UiState& ui = g_engine.ui;
    if (first && ui.progressActive) {
      if (ui.progressWindow) GetDlgItemTextA(ui.progressWindow, IDC_PROGRESS_TEXT, progress.text, sizeof progress.text);
      CloseProgress();
      ui.progressActive = true;
      progress.closed = true;
    }
    if (g_engine.host.options & fmt::options::kBeepForDisk) MessageBeep(MB_OK);
    bool gaveUp = false;
    std::string failure;
    const int r = ShowPrompt(gaveUp, failure);
    if (r < 0) {
      // No prompt could be shown (an installer without a prompt set, or a damaged one): nobody
      // was asked, so nobody gave up.
      ReportMissingVolume(wanted, path, miss,
                          failure.empty() ? "the disk prompt could not be shown" : failure.c_str());
      return 1;
    }
    if (gaveUp) {
      p.cancelRequested = 1;
      return 1;
    }
  }
  PutProgressBack(progress);
  UpdateScreen(0);
  return 0;
}
