// The replacement rules: whether a file may replace what is there, and putting it in place (with
// backups, the version installer, files in use and their replacement at restart, shared counts).
#pragma once

#include "files/replace_in_one_step.h"
#include "install/install_job.h"
#include "install/install_step.h"
#include "install/replace_rules.h"

namespace vask::engine {

// The version resource of `path`: false when it has none (or cannot be read).
bool ReadVersionRecord(const char* path, VersionRecord& out);
// Whether the new file (`freshRecord`, or the file `freshPath` when that is null) carries a newer
// version than `existingPath`; true when either side has no readable record. A record's executable
// kind is taken from the existing file.
bool NewerVersion(const VersionRecord* freshRecord, const char* freshPath, const char* existingPath);

// Package items: true when the file on the machine is already current (same size and checksum,
// or a version that is not older).
bool CompareBeforeCopy(const InstallJob& job);
// The date rules 0x08 and 0x10: true when the existing file is kept; writes the Date/Time record.
bool DateRuleRefuses(const InstallJob& job);

// Puts the working file in place: kGoOn, or kAbandon after a reported error; kStopped when the
// run's cancel or error stopped it part way (a backup that could not be written, a copy from the
// machine): the old file is left as it was.
InstallStep PlaceFilePlain(InstallJob& job);
InstallStep PlaceFileVersioned(InstallJob& job);

// The question about a file in use (message 22): true when the user asks to try again.
bool AskFileInUse(const char* path, bool inUse);
// Schedules `source` to replace `destination` at the next restart (options bit 13): kScheduled
// when the schedule was recorded, kNotScheduled when it was not (bit 13 clear, not newer, or the
// system refused it), kAbandon after a reported error.
enum class RestartSchedule { kNotScheduled, kScheduled, kAbandon };
RestartSchedule ReplaceAtRestart(bool versioned, bool fromSource, const char* source, const char* destination);

// One more installation uses the shared file `path` (SharedDLLs).
void RaiseSharedCount(const char* path, bool existed);

// Reports message 26 with the long form of `path` (an address as it is) and LastErrorText "why:
// path"; returns kAbandon.
InstallStep ReportFileError(const char* path, const char* why);

// A backup of `path` in the backup directory (numbered name): fills the job's backup fields.
void MakeBackup(InstallJob& job, const char* path);
// True when the run is stopping after the backup step (its copy failed to write, or the user left):
// the backup is dropped and the working file deleted unless it is the machine's own (from source),
// so that the caller returns kStopped with the old file untouched.
bool StoppedAfterBackup(InstallJob& job);

}  // namespace vask::engine
