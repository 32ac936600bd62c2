#include "sysconfig/wizard_sequence.h"

#include <windows.h>

#include <span>
#include <string>

#include "archive/archive_reader.h"
#include "core/engine.h"
#include "sysconfig/builtins.h"
#include "sysconfig/wizard_rules.h"
#include "ui/wizard_frame.h"
#include "variables/variables.h"
#include "vask/format/stored_picture.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

int CompareText(const char* a, const char* b) { return lstrcmpA(a, b); }
int CompareTextNoCase(const char* a, const char* b) { return lstrcmpiA(a, b); }
constexpr TextCompare kPlatformCompare{CompareText, CompareTextNoCase};

std::string VariableValue(std::string_view name) {
  char value[kVariableValueSlot];
  GetVariable(std::string(name).c_str(), value);
  return value;
}

// Reads the picture stored at `offset` (from DataBase) into the wizard's slot. Whatever fails (a
// size past the bound, no memory, a failed read, bytes that are no drawable picture) leaves the
// wizard without a picture and the run going on.
void LoadWizardPicture(std::uint32_t offset, std::uint32_t stored, std::uint32_t expanded) {
  WizardPicture& picture = g_engine.ui.dialogs.wizardPicture;
  if (expanded > kMaxWizardPictureBytes) return;
  HGLOBAL memory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, expanded);
  if (!memory) return;
  fmt::HostParams* params = g_engine.host.params;
  const std::uint32_t ioBefore = params->ioError;
  params->archivePosition = g_engine.host.dataBase + offset;
  SeekArchive();
  g_engine.ui.currentFileSize = 0;
  // The host refuses an item that expands past the capacity: a longer item fails here.
  bool ok = ReadArchiveItemToMemory(memory, expanded, stored);
  if (!ok && params->ioError == fmt::kIoReadFailed) params->ioError = ioBefore;  // only the picture is lost
  const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(static_cast<void*>(memory)), expanded);
  // Drawn from these bytes alone: its header, colour table and every row of its bits inside them.
  ok = ok && fmt::stored_picture::CheckStoredPicture(bytes);
  if (!ok) {
    GlobalFree(memory);
    return;
  }
  picture.memory = memory;
  picture.size = expanded;
}

// No page follows: the frame goes (the main window enabled again), and so do the picture and the
// wizard mode; the current-page variable is emptied so that the sequence can run again.
std::uint32_t EndWizard(const char* currentVariable) {
  if (g_engine.ui.wizardFrame) DestroyWizardFrame(true);
  FreeWizardPicture();
  g_engine.ui.dialogs.wizardMode = false;
  SetVariable(currentVariable, "");
  return 0;
}

}  // namespace

void FreeWizardPicture() {
  WizardPicture& picture = g_engine.ui.dialogs.wizardPicture;
  if (picture.memory) GlobalFree(picture.memory);
  picture.memory = nullptr;
  picture.size = 0;
}

}  // namespace vask::engine

using namespace vask::engine;

// f31: fields picture flags, direction variable, current-page variable, the picture's x, y and
// fill colour, its archive offset, stored and expanded sizes, and the list of pages. Returns 1
// with the page to show in the current-page variable (or the variable unchanged on Back from the
// first page), 0 when the list is used up and the wizard has ended. A silent run shows no pages:
// 0 at once, nothing changed.
VASK_BUILT_IN(31) {
  if (g_engine.host.params->silent) return 0;
  DialogSetState& dialogs = g_engine.ui.dialogs;
  dialogs.wizardMode = true;
  WizardPicture& picture = dialogs.wizardPicture;
  picture.flags = static_cast<std::uint32_t>(args.Number("picture flags"));
  picture.x = static_cast<std::int16_t>(args.Number("x"));
  picture.y = static_cast<std::int16_t>(args.Number("y"));
  picture.fillColour = args.Number("fill colour");
  const auto expanded = static_cast<std::uint32_t>(args.Number("expanded size"));
  if (expanded != 0 && !picture.memory)
    LoadWizardPicture(static_cast<std::uint32_t>(args.Number("picture offset")),
                      static_cast<std::uint32_t>(args.Number("stored size")), expanded);

  const std::string currentName(args.Text("current-dialog variable"));
  const std::string current = VariableValue(currentName);
  const bool backwards = WizardBackwards(VariableValue(args.Text("direction variable")));
  const WizardStep step = StepWizard(args.Text("dialog list"), current, backwards,
                                     WizardSeams{VariableValue, kPlatformCompare});
  switch (step.move) {
    case WizardMove::Show:
      SetVariable(currentName.c_str(), step.page.c_str());
      return 1;
    case WizardMove::Stay:
      return 1;
    case WizardMove::End:
      break;
  }
  return EndWizard(currentName.c_str());
}
