// The uninstaller's hands on the system: each action of the plan carried out against the files,
// the registry, INI files and Program Manager as they are now, with the path guards checked when
// acting (links and junctions on the way, the system's protected files) and files in use queued
// for removal at restart in the way each platform supports.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "path_guard.h"
#include "undo_plan.h"

namespace vask::uninstall {

enum class Status { Done, Kept, Failed, Queued };

struct Outcome {
  Status status = Status::Done;
  std::string what;    // the path or key acted on
  std::string reason;  // for the uninstaller's log and the result
  std::string queued;  // a path queued for removal or replacement at restart
};

class Machine {
 public:
  Machine(undo::GuardContext guard, bool nineFive);

  // `progress` tells what an action already did in an earlier run that stopped half-way.
  Outcome Carry(const undo::Action& action, bool countLowered, const std::function<void()>& noteCountLowered);

  // Removes the shared-file count key when the uninstall left it empty.
  void RemoveEmptySharedKey();

  // Directories an installation made that still held others' files when it went: noted under
  // `root` (HKLM or HKCU) so that the removal that empties one takes it along, whichever product
  // goes last. Sweep removes each noted directory that is empty now (or gone) and its note.
  void NoteLeftDirectory(HKEY root, const std::string& path, const std::string& entryKey);
  std::vector<Outcome> SweepLeftDirectories(HKEY root);

  // The path guards of the text and of the file system: "" when the path may be acted on.
  std::string Refusal(const std::string& path, undo::PathUse use) const;

 private:
  Outcome DeleteInstalledFile(const undo::Action& a);
  Outcome RestoreBackup(const undo::Action& a);
  Outcome LowerSharedCount(const undo::Action& a, bool countLowered, const std::function<void()>& noteCountLowered);
  Outcome RestoreRegistryValue(const undo::Action& a);
  Outcome RestoreIniEntry(const undo::Action& a);
  Outcome DeleteEmptyIniFile(const undo::Action& a);
  Outcome RemoveEmptyDirectory(const undo::Action& a);
  Outcome Progman(const undo::Action& a);
  Outcome Unregister(const undo::Action& a);
  Outcome RestoreFileEdit(const undo::Action& a);
  Outcome WithdrawRestart(const undo::Action& a);

  // Whether the file holds one of the contents the installation gave it (true when the plan
  // knows none: a log without a side file).
  bool HoldsInstalled(const std::string& path, const std::vector<undo::FileFacts>& installed) const;
  // Deletes a file, or queues its deletion at restart when it is in use.
  Outcome RemoveFile(const std::string& path);
  // Queues `from` to replace `to` at restart ("" from: delete `to`).
  bool QueueAtRestart(const std::string& from, const std::string& to);

  undo::GuardContext guard_;
  bool nineFive_;
};

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

}  // namespace vask::uninstall
