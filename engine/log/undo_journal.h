// The undo journal (docs/undo-journal.md): beside the run's temporary log the engine notes, before
// each change, what the change destroys and the log cannot hold, so that a run killed half-way
// still tells what it was doing. The code that makes a change calls the Journal... writer of its
// kind right before it; each writer writes its entries out at once, through the one handle. Every
// writer does nothing while no journal is open (no log open: a test run, the log turned off).
// When the log is delivered the journal follows it into the side file beside the final log, tied
// to the log's new part, and the side file's seal goes to the uninstall entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vask/format/sha256.h"
#include "vask/format/undo_journal.h"

namespace vask::engine {

// With the log (log/install_log.cpp): opens the journal beside the temporary log `tempLogPath`
// and writes the run's start. A journal that cannot be created leaves the run without one.
void OpenUndoJournal(const char* tempLogPath);
// The log went to `finalLog`, `length` bytes at `offset` with SHA-256 `digest`: appends the
// journal and its tie to the final log's side file in one write, deletes the temporary journal
// and writes the seal. False, with the side file as it was and the temporary journal kept (and
// LastErrorText saying so), when the side file could not be written.
bool DeliverUndoJournal(const char* finalLog, std::uint64_t offset, std::uint64_t length,
                        const vask::format::Sha256Digest& digest);
// The log was not delivered: the journal is closed, and kept beside the kept temporary log or
// deleted with a discarded one.
void CloseUndoJournal(bool keep);

// Whether a journal is open: the writers below may be skipped, and what they need not be read.
bool UndoJournalOpen();

// Before `destination` is replaced by the content of `content` (installed, or queued for the
// restart): the destination's state and the content's. `destinationExists` false: the caller
// found it missing a moment ago, and it is not asked again. `contentCrc`: the CRC-32 of `content`'s
// bytes when the caller knows it (the host's reader computes it over the bytes it writes), which
// spares reading the whole file back.
void JournalFileReplace(const char* destination, const char* content, bool destinationExists = true,
                        const std::uint32_t* contentCrc = nullptr);
// Before `path` is changed or removed otherwise: its state.
void JournalFileBefore(const char* path);
// Before `pending` is queued to replace `target` at restart.
void JournalRestartQueued(const char* pending, const char* target, vask::format::undo_journal::RestartMethod method);
// Before the shared count of `path` is raised from `before` to `after`.
void JournalSharedCount(const char* path, bool existed, std::uint32_t before, std::uint32_t after);
// Before a registry value is set (`root`: the predefined key's handle value): the value as it is.
void JournalRegistryValue(std::uint32_t root, const char* key, const char* name, const char* createdKey, bool existed,
                          std::uint32_t type, const void* data, std::size_t size);
// Before a key is removed.
void JournalRegistryKeyRemoved(std::uint32_t root, const char* key, bool existed);
// Before an INI entry is written or deleted, and before a whole section is deleted.
void JournalIniValue(const char* file, const char* section, const char* item, bool fileExisted, bool sectionExisted,
                     bool existed, const char* value, std::size_t valueSize);
void JournalIniSection(const char* file, const char* section, bool fileExisted, bool existed, const char* content,
                       std::size_t contentSize);

// The script's uninstall entry (found by itself when the run writes the UninstallString value of
// HKLM or HKCU Software\Microsoft\Windows\CurrentVersion\Uninstall\KEY) (`root`: HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER as a handle value,
// `key` below it): when the run's journal is delivered, the side file's seal is written to it as
// the string value VaskSeal, if the key exists then.
void SealUndoJournalInto(std::uint32_t root, const char* key);

}  // namespace vask::engine
