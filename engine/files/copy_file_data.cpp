/*
 * Copies a file piece by piece through a work buffer while it updates the checksum, the size and
 * the host's progress count. CopyFileData opens the source, settles the destination path, lets
 * OpenTarget open it and record how to undo the copy, then loops until the data end, a stop is
 * asked for or a read fails. Last it keeps the result or rolls it back. The host parameters are
 * the shared state: progress goes into them, and their cancel and error fields steer the loop.
 */
#include "files/copy_file_data.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/engine.h"
#include "core/screen_refresh.h"
#include "files/backup_names.h"
#include "files/copy_budget.h"
#include "files/file_io.h"
#include "files/file_missing.h"
#include "files/make_directories.h"
#include "files/path_names.h"
#include "variables/variables.h"
#include "vask/format/host_calls.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

fmt::ChecksumFn HostChecksum() {
  const fmt::HostParams* p = g_engine.host.params;
  return p ? reinterpret_cast<fmt::ChecksumFn>(static_cast<std::uintptr_t>(p->checksum)) : nullptr;
}

// Without host parameters nothing can ask for a stop.
bool Stopping() {
  const fmt::HostParams* p = g_engine.host.params;
  return p && (p->cancelRequested != 0 || p->ioError != 0);
}

void AddDone(std::uint32_t n) {
  if (g_engine.host.params) g_engine.host.params->bytesDone += n;
}

// The destination opened for the copy, and how to undo it.
struct Target {
  HANDLE file = INVALID_HANDLE_VALUE;
  bool existed = false;      // it held earlier content that must survive
  DWORD originalLength = 0;  // where that content ends (append)
};

CopyResult OpenTarget(const char* path, bool append, Target& t) {
  // A read-only destination would refuse to be opened for writing. The result is ignored, since
  // the file may not exist yet.
  SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  if (append) {
    t.file = FileOpen(path, FileMode::Write, false);
    if (t.file != INVALID_HANDLE_VALUE) {
      // Seeking to the end yields the length to cut back to and also leaves the pointer where the
      // new data go.
      t.originalLength = FileSeek(t.file, 0, SeekOrigin::End);
      if (t.originalLength == INVALID_SET_FILE_POINTER) {
        CloseHandle(t.file);
        t.file = INVALID_HANDLE_VALUE;
        return CopyResult::DestinationInUse;
      }
      t.existed = true;
      return CopyResult::Copied;
    }
    // Only a destination that is not there is created: one that exists but cannot be opened
    // keeps its content.
    if (!FileMissing(path)) return CopyResult::DestinationInUse;
    // CREATE_NEW fails if the file has appeared since the check, so its content is not emptied.
    // existed stays false, so an undone copy deletes the new file.
    t.file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  } else {
    t.file = FileOpen(path, FileMode::Write, true);
  }
  if (t.file != INVALID_HANDLE_VALUE) return CopyResult::Copied;
  return FileMissing(path) ? CopyResult::NotCopied : CopyResult::DestinationInUse;
}

void CopyWriteTime(HANDLE from, HANDLE to) {
  FILETIME written;
  if (GetFileTime(from, nullptr, nullptr, &written)) SetFileTime(to, nullptr, nullptr, &written);
}

}  // namespace

CopyResult CopyFileData(char* source, const char* destination, bool returnName, std::uint32_t budget, bool append,
                        std::uint32_t* checksum, std::uint32_t* size) {
  const fmt::ChecksumFn fold = checksum ? HostChecksum() : nullptr;
  // The call without data comes before the first piece, and its result is what an empty source
  // reports.
  if (checksum) *checksum = fold ? fold(nullptr, 0) : 0;
  if (size) *size = 0;

  // Opened before the destination is touched, so a missing source creates no directories and
  // empties no file.
  const HANDLE in = FileOpen(source, FileMode::Read, false);
  if (in == INVALID_HANDLE_VALUE) return CopyResult::NotCopied;

  std::string target;
  if (destination) {
    target = destination;
  } else {
    char directory[kPathBuffer];
    GetVariable("BACKUPDIR", directory);
    if (directory[0] == 0) {
      CloseHandle(in);
      return CopyResult::NotCopied;
    }
    target = BackupPath(directory, FileNamePart(source), [](const std::string& p) { return !FileMissing(p.c_str()); });
  }
  // A path of kPathBuffer - 1 characters is the longest that still fits with its NUL when it is
  // copied into source below.
  if (target.size() >= static_cast<std::size_t>(kPathBuffer)) {
    CloseHandle(in);
    return CopyResult::NotCopied;
  }
  MakeDirectories(target.c_str());
  // source is overwritten only now, when it is open and its name has been used for the backup
  // path. The caller gets the new path even if the copy fails later.
  if (returnName) std::memcpy(source, target.c_str(), target.size() + 1);

  Target out;
  const CopyResult opened = OpenTarget(target.c_str(), append, out);
  if (opened != CopyResult::Copied) {
    CloseHandle(in);
    return opened;
  }

  // The shared work buffer; should someone hold it, a buffer of our own does the same job.
  WorkBuffer::Lease lease = g_engine.work.Acquire("the copy routine");
  std::unique_ptr<char[]> own;
  char* piece = lease.data();
  if (!piece) {
    own.reset(new (std::nothrow) char[kWorkBufferSize]);
    piece = own.get();
  }

  CopyBudget share(budget);
  // Without any buffer the loop is skipped and the copy counts as a failed read, so the opened
  // destination is undone as well.
  bool readFailed = piece == nullptr;
  while (piece && !Stopping()) {
    DWORD got = 0;
    if (!FileReadPart(in, piece, static_cast<DWORD>(kWorkBufferSize), got)) {
      readFailed = true;
      break;
    }
    if (got == 0) break;
    if (size) *size += got;
    // fold is set only when checksum was given. Each call overwrites the value, and the last one
    // stands.
    if (fold) *checksum = fold(piece, got);
    // With a budget of 100, two pieces of 60 add 60 and 40; a file of 30 bytes adds 30 here and 70
    // after the loop.
    AddDone(share.Take(got));
    // A short write does not leave the loop here: ioError makes Stopping() true at the next test.
    if (static_cast<DWORD>(FileWrite(out.file, piece, got)) < got && g_engine.host.params)
      g_engine.host.params->ioError = fmt::kIoWriteFailed;
    UpdateScreen(share.remains() ? 1 : 0);
  }
  // Added for failed and stopped copies too, so the progress count stays in step with the budgets.
  AddDone(share.Rest());

  // Asked again because a cancel or a write error during the last piece may come after the loop's
  // own test.
  const bool undo = readFailed || Stopping();
  if (!undo) {
    CopyWriteTime(in, out.file);
  } else if (out.existed) {
    // SetEndOfFile cuts at the current position, so the seek has to come first.
    FileSeek(out.file, static_cast<LONG>(out.originalLength), SeekOrigin::Begin);
    SetEndOfFile(out.file);
  }
  CloseHandle(in);
  CloseHandle(out.file);
  // Deleted only after its handle is closed, as Windows refuses while a handle without delete
  // sharing is open.
  if (undo && !out.existed) DeleteFileA(target.c_str());
  // A failed read is reported even if a stop was requested as well.
  if (readFailed) return CopyResult::ReadFailed;
  return undo ? CopyResult::Stopped : CopyResult::Copied;
}

}  // namespace vask::engine
