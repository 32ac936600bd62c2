// The engine's 45 messages: their numbers, names and English defaults. The engine reads the
// selected language's copies from the ScriptHeader by these numbers; vaskc writes the defaults
// for every message a script leaves alone; tests name messages through the same ids.
//
// Placeholders are those the engine fills, one per text: %s a path or name, %d an error number;
// entry 11 takes the missing kilobytes (%ld) and a drive letter (%c).
#pragma once

#include <array>
#include <cstdint>

#include "vask/format/script_header.h"

namespace vask::format {

enum class MessageId : std::uint8_t {
  CannotCreateFile = 0,     // %s path
  NotCompleted = 1,         // result text of an abandoned run
  WriteFailed = 2,
  CopyingCaption = 3,       // progress caption while copying
  CaptionSuffix = 4,        // progress caption suffix
  CannotRunProgram = 5,     // %s program
  CannotCallFunction = 6,   // %s library
  ReadFailed = 7,           // internal error and archive read failure
  ConfirmBefore = 8,        // directory prompt, before the directory's label
  ConfirmAfter = 9,         // directory prompt, after the label
  ConfirmTitle = 10,        // directory prompt title
  DiskSpaceShort = 11,      // %ld kilobytes, %c drive
  DirectoryExists = 12,     // %s directory
  DownloadCaption = 13,     // progress caption for a downloaded or package file
  SkipCaption = 14,         // progress caption for a skipped file
  DownloadFailed = 15,      // %d error number
  PathDialogNote = 16,
  ErrorTitle = 17,
  QuestionTitle = 18,
  ExtractPrompt = 19,
  DirectoryInvalid = 20,
  DirectoryNotCreated = 21,
  FileInUse = 22,           // %s file
  RestartQuestion = 23,
  Unused24 = 24,
  Unused25 = 25,
  FileError = 26,           // %s path
  OkLabel = 27,
  CancelLabel = 28,
  ProgressTitle = 29,
  Unused30 = 30,
  ConfirmExit = 31,
  Unused32 = 32,
  Unused33 = 33,
  Unused34 = 34,
  FirstAnswerLabel = 35,
  SecondAnswerLabel = 36,
  ReadRetry = 37,           // archive read failure, retry question
  AltFirstAnswerLabel = 38,
  AltSecondAnswerLabel = 39,
  AltCancelLabel = 40,
  Unused41 = 41,
  HookCaption = 42,         // progress caption after a file with a hook argument
  WrongPackage = 43,
  RegistryWriteFailed = 44,
};

struct MessageEntry {
  MessageId id;
  const char* name;     // as scripts and tests may name it
  const char* english;  // the default text
};

inline constexpr std::array<MessageEntry, kMessageCount> kMessageCatalogue = {{
    {MessageId::CannotCreateFile, "cannot-create-file", "Unable to create the file %s."},
    {MessageId::NotCompleted, "not-completed", "The installation was not completed."},
    {MessageId::WriteFailed, "write-failed", "Unable to write to the destination. The disk may be full or write-protected."},
    {MessageId::CopyingCaption, "copying-caption", "Copying "},
    {MessageId::CaptionSuffix, "caption-suffix", "the file"},
    {MessageId::CannotRunProgram, "cannot-run-program", "Unable to run the program %s."},
    {MessageId::CannotCallFunction, "cannot-call-function", "Unable to call a function of %s."},
    {MessageId::ReadFailed, "read-failed", "Internal error: the installation data could not be read."},
    {MessageId::ConfirmBefore, "confirm-before", "Please confirm the "},
    {MessageId::ConfirmAfter, "confirm-after", " directory:"},
    {MessageId::ConfirmTitle, "confirm-title", "Directory"},
    {MessageId::DiskSpaceShort, "disk-space-short", "Not enough disk space: %ld more kilobytes are needed on drive %c:."},
    {MessageId::DirectoryExists, "directory-exists", "The directory %s already exists. Install into it anyway?"},
    {MessageId::DownloadCaption, "download-caption", "Downloading "},
    {MessageId::SkipCaption, "skip-caption", "Checking "},
    {MessageId::DownloadFailed, "download-failed", "The download failed (error %d)."},
    {MessageId::PathDialogNote, "path-dialog-note", "Type a directory name or choose one below."},
    {MessageId::ErrorTitle, "error-title", "Installation Error"},
    {MessageId::QuestionTitle, "question-title", "Installation"},
    {MessageId::ExtractPrompt, "extract-prompt", "Select the files to extract:"},
    {MessageId::DirectoryInvalid, "directory-invalid", "The destination directory is not valid. Please enter a full path."},
    {MessageId::DirectoryNotCreated, "directory-not-created", "The destination directory cannot be created."},
    {MessageId::FileInUse, "file-in-use", "The file %s is in use. Close the programs that use it and try again, or skip this file."},
    {MessageId::RestartQuestion, "restart-question", "Windows must be restarted to complete the installation. Restart now?"},
    {MessageId::Unused24, "unused-24", ""},
    {MessageId::Unused25, "unused-25", ""},
    {MessageId::FileError, "file-error", "An error occurred with the file %s."},
    {MessageId::OkLabel, "ok-label", "OK"},
    {MessageId::CancelLabel, "cancel-label", "Cancel"},
    {MessageId::ProgressTitle, "progress-title", "Installing"},
    {MessageId::Unused30, "unused-30", ""},
    {MessageId::ConfirmExit, "confirm-exit", "The installation is not complete. Do you really want to leave it?"},
    {MessageId::Unused32, "unused-32", ""},
    {MessageId::Unused33, "unused-33", ""},
    {MessageId::Unused34, "unused-34", ""},
    {MessageId::FirstAnswerLabel, "first-answer-label", "&Yes"},
    {MessageId::SecondAnswerLabel, "second-answer-label", "&No"},
    {MessageId::ReadRetry, "read-retry", "The installation data could not be read. Insert the correct disk and choose Retry, or Abort to stop."},
    {MessageId::AltFirstAnswerLabel, "alt-first-answer-label", "&Abort"},
    {MessageId::AltSecondAnswerLabel, "alt-second-answer-label", "&Retry"},
    {MessageId::AltCancelLabel, "alt-cancel-label", "&Ignore"},
    {MessageId::Unused41, "unused-41", ""},
    {MessageId::HookCaption, "hook-caption", "Processing "},
    {MessageId::WrongPackage, "wrong-package", "The data package does not belong to this installation."},
    {MessageId::RegistryWriteFailed, "registry-write-failed", "Unable to write to the registry."},
}};

// Each entry sits at its own number, so a message is found by indexing.
constexpr bool CatalogueInOrder() {
  for (std::size_t i = 0; i < kMessageCatalogue.size(); ++i)
    if (static_cast<std::size_t>(kMessageCatalogue[i].id) != i) return false;
  return true;
}
static_assert(CatalogueInOrder(), "kMessageCatalogue must list the messages in number order");

constexpr const MessageEntry& CatalogueEntry(MessageId id) { return kMessageCatalogue[static_cast<std::size_t>(id)]; }
constexpr int MessageNumber(MessageId id) { return static_cast<int>(id); }

// Shown instead of a message when the MessageTable does not exist yet, or when a caller has no
// text of its own for a failure (a module or dialog set that cannot be read).
inline constexpr const char* kInternalErrorText = "Internal Error";
// Title of error boxes before the MessageTable exists.
inline constexpr const char* kUnloadedErrorTitle = "Installation Aborted!";

}  // namespace vask::format
