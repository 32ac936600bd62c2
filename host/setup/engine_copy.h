// The engine DLL the archive carries, written into a directory of its own under the user's
// temporary directory for the length of the run.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>

namespace vask::host {

// The directory is named "vask-" and 32 hex digits from the system's random generator
// (RtlGenRandom, or CryptGenRandom where that is missing), made with CreateDirectory, which fails
// when the name exists, so that nobody can prepare it beforehand. On Windows NT it gets a
// protected DACL that gives the current user (the token's user) full access and nobody else any,
// or, in an elevated process, Administrators and SYSTEM only; on the 95 family, which has no file
// security, the unpredictable name is the protection. The DLL is written with CREATE_NEW into it,
// opened again sharing reading only and read back, and that handle is held (as is one on the
// directory, sharing no deletion) until Remove, so the file the loader maps by its full path
// cannot be changed, replaced or deleted meanwhile.
// Removes the directories of EngineCopy that killed runs left in the temporary directory (a
// name of its form, with at most the DLL in it); those of runs still going are held and stay.
void RemoveAbandonedEngineCopies();

class EngineCopy {
 public:
  EngineCopy() = default;
  ~EngineCopy() { Remove(); }
  EngineCopy(const EngineCopy&) = delete;
  EngineCopy& operator=(const EngineCopy&) = delete;

  // False with `error` when the directory or the file cannot be made (whatever was made is
  // removed again).
  bool Create(std::span<const std::uint8_t> dll, std::string& error);
  // The DLL's full path; empty before Create succeeds.
  const std::string& path() const { return file_; }
  // Deletes the DLL and the directory (the DLL must no longer be loaded). Idempotent.
  void Remove();

 private:
  std::string directory_;
  std::string file_;
  HANDLE directoryHandle_ = INVALID_HANDLE_VALUE;
  HANDLE hold_ = INVALID_HANDLE_VALUE;  // the DLL, sharing reading only, until Remove
};

}  // namespace vask::host
