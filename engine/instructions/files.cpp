// Deleting, creating, naming and renaming files and directories.
#include "instructions/files.h"

#include <cstdint>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "files/delete_guard.h"
#include "files/file_walk.h"
#include "files/make_directories.h"
#include "files/path_joins.h"
#include "files/path_names.h"
#include "files/path_too_long.h"
#include "files/rename_entry.h"
#include "files/temp_files.h"
#include "variables/variables.h"
#include "vask/format/instruction_table.h"

// The engine state brings in the platform's headers, whose A/W macros share these instructions'
// names.
#undef CreateDirectory
#undef DeleteFile
#undef GetTempFileName

namespace vask::engine {

using vask::format::Op;

namespace {

bool TestRun() { return g_engine.host.runMode == RunMode::Test; }

// The expanded string `name` into `out` (kExpandedPathRoom bytes); false, after the file error
// report, when it is longer than a path may be.
bool ExpandPath(const Step& step, const char* name, char* out) {
  Expand(out, step.insn.String(name), kExpandedPathRoom);
  return !RefusedAsTooLong(out);
}

}  // namespace

// Instruction: Delete File (11)
// Fields:  deleteFlags: run-in-test, remove-directories, subdirectories
// Strings: path
// Does:    deletes the file or the files matching the pattern, with directories and subdirectories as the flags say.
//          With subdirectories, nothing happens for a pattern in the Windows or system directory or
//          above them, in a root, or without a directory; one whose directory a link leads there
//          (or, where the system cannot tell where, has a link on it) is reported (message 26)
//          and ends the run; otherwise the walk starts from the directory's final path. With BACKUPDIR set a file is deleted only
//          once its backup copy is made. Nothing in a test run unless run-in-test; failures are not
//          reported, but a path longer than 255 characters is (message 26) and ends the run.
template <>
StepResult Execute<Op::DeleteFile>(Step& step) {
  namespace del = vask::format::layout::delete_file;
  const auto flags = static_cast<std::uint8_t>(step.insn.get(del::kDeleteFlags));
  if (TestRun() && (flags & del::kRunInTest) == 0) return StepResult::Continue;
  char path[kExpandedPathRoom];
  if (!ExpandPath(step, "path", path)) return StepResult::Abandoned;
  std::string walk = path;
  if ((flags & del::kSubdirectories) != 0) {
    const WalkStart start = CheckWalkStart(path, walk);
    if (start == WalkStart::Guarded) return StepResult::Continue;
    if (start == WalkStart::ThroughLink) {
      ReportWalkThroughLink(path);
      return StepResult::Abandoned;
    }
  }
  DeleteMatchingFiles(walk.c_str(), flags);
  if ((flags & del::kRemoveDirectories) != 0)
    if (const auto directory = DirectoryToRemove(walk)) RemoveEmptyDirectory(directory->c_str());
  return StepResult::Continue;
}

// Instruction: Create Directory (17)
// Fields:  none
// Strings: path
// Does:    creates every directory of the path before its last backslash, logging each one made.
//          Nothing in a test run; a path longer than 255 characters is reported (message 26) and
//          ends the run.
template <>
StepResult Execute<Op::CreateDirectory>(Step& step) {
  if (TestRun()) return StepResult::Continue;
  char path[kExpandedPathRoom];
  if (!ExpandPath(step, "path", path)) return StepResult::Abandoned;
  MakeDirectories(path);
  return StepResult::Continue;
}

// Instruction: Get Temporary File Name (22)
// Fields:  none
// Strings: variable
// Does:    creates a temporary file, names it in the variable and deletes it at shutdown.
//          In every run mode. The variable (named as stored) gets the file's name without its
//          directory, or an empty text when no file could be made; a temporary directory too long
//          for the name is reported (message 26) and ends the run.
template <>
StepResult Execute<Op::GetTempFileName>(Step& step) {
  char path[kPathBuffer];
  std::string tooLong;
  const TempFileResult made = MakeListedTempFile(path, tooLong);
  if (made == TempFileResult::TooLong) {
    RefusedAsTooLong(tooLong.c_str());
    return StepResult::Abandoned;
  }
  SetVariable(step.insn.String("variable"), made == TempFileResult::Made ? FileNamePart(path) : "");
  return StepResult::Continue;
}

// Instruction: Rename File (29)
// Fields:  none
// Strings: path, newName
// Does:    renames the file or directory to newName in the same directory.
//          A newName with a directory in it is not renamed. Nothing in a test run; failures are
//          not reported, but a path longer than 255 characters is (message 26) and ends the run.
template <>
StepResult Execute<Op::RenameFile>(Step& step) {
  if (TestRun()) return StepResult::Continue;
  char path[kExpandedPathRoom], newName[kExpandedPathRoom];
  if (!ExpandPath(step, "path", path) || !ExpandPath(step, "newName", newName)) return StepResult::Abandoned;
  RenameEntry(path, newName);
  return StepResult::Continue;
}

}  // namespace vask::engine
