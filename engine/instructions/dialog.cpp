// Custom dialog sets.
#include "instructions/dialog.h"

#include <windows.h>

#include <span>
#include <string>

#include "archive/archive_reader.h"
#include "core/engine.h"
#include "core/errors.h"
#include "dialogs/custom_dialog.h"
#include "ui/progress.h"
#include "variables/variables.h"
#include "vask/format/dialog_set.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

// A set larger than this is damage, not pages: it is refused before anything is allocated.
constexpr std::uint32_t kMaxDialogSetBytes = 16u << 20;

fmt::HostParams& Params() { return *g_engine.host.params; }

// Reads the set stored at archivePosition into a block of its own; false when reported.
bool LoadDialogSet(std::uint32_t start, std::uint32_t end, std::uint32_t size) {
  DialogSetState& s = g_engine.ui.dialogs;
  FreeDialogSet();
  DWORD stored = 0;
  if (!CheckedStoredLength(start, end, stored)) return false;
  if (size == 0 || size > kMaxDialogSetBytes) {
    ReportFailure(Problem::Internal, "Damaged script: a dialog set of %lu bytes (at most %lu)",
                  static_cast<unsigned long>(size), static_cast<unsigned long>(kMaxDialogSetBytes));
    return false;
  }
  s.memory = GlobalAlloc(GPTR, size);
  if (!s.memory) {
    ReportFailure(Problem::Internal, "No memory for a dialog set of %lu bytes", static_cast<unsigned long>(size));
    return false;
  }
  s.set = static_cast<std::uint8_t*>(s.memory);
  const std::uint32_t position = Params().archivePosition;  // the read moves it on
  const bool noVolume = Params().archiveFile == fmt::kNoArchiveFile;
  SeekArchive();
  g_engine.ui.currentFileSize = 0;
  const bool read = ReadArchiveItemToMemory(s.set, size, stored);
  if (noVolume && Params().archiveFile != fmt::kNoArchiveFile) {
    // The read opened a volume; it stays closed as it was.
    CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(Params().archiveFile)));
    Params().archiveFile = fmt::kNoArchiveFile;
  }
  if (!read) {
    FreeDialogSet();
    return false;  // reported by the reader
  }
  std::string error;
  if (!fmt::dialog_set::CheckDialogSet(std::span<const std::uint8_t>(s.set, size), g_engine.script.languageCount, &error)) {
    FreeDialogSet();
    ReportFailure(Problem::Internal, "Damaged dialog set: %s", error.c_str());
    return false;
  }
  s.size = size;
  s.position = position;
  return true;
}

}  // namespace

using vask::format::Op;

// Instruction: Custom Dialog (20)
// Fields:  start, end: the stored set's offsets from the archive base; size: its expanded size
// Strings: condition variable, condition value
// Does:    shows the dialog set and follows its buttons; nothing in a silent run, nor when the
//          condition variable's value differs from the value (without case, not expanded). A set
//          is read once per archive position and checked whole before its first dialog shows.
template <>
StepResult Execute<Op::CustomDialog>(Step& step) {
  namespace cd = fmt::layout::custom_dialog;
  if (Params().silent) return StepResult::Continue;
  const char* conditionName = step.insn.String("conditionVariable");
  if (conditionName[0]) {
    char value[kPathBuffer];
    GetVariable(conditionName, value);
    if (lstrcmpiA(value, step.insn.String("conditionValue")) != 0) return StepResult::Continue;
  }
  CloseProgress();
  const auto start = static_cast<std::uint32_t>(step.insn.get(cd::kStart));
  Params().archivePosition = g_engine.host.dataBase + start;
  const DialogSetState& s = g_engine.ui.dialogs;
  if (!s.set || s.position != Params().archivePosition) {
    if (!LoadDialogSet(start, static_cast<std::uint32_t>(step.insn.get(cd::kEnd)),
                       static_cast<std::uint32_t>(step.insn.get(cd::kSize))))
      return StepResult::Abandoned;
  }
  return RunDialogSet() ? StepResult::Continue : StepResult::Abandoned;
}

}  // namespace vask::engine
