/*
 * Fetches files through the download module and keeps one data package in a temporary file, so
 * that successive items of the same package need one download. OpenPackageItem calls
 * FetchWithModule when the wanted package is not the cached one, checks the package id on every
 * open and leaves the handle at the item for the caller to read and close. The shared state is in
 * g_engine.install: packageFile is the temporary path, cachedPackage the number of the package in
 * it, or -1. FileChecksum stands apart and uses only the host's checksum function and the work
 * buffer.
 */
#include "install/downloads.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "files/file_io.h"
#include "files/paths.h"
#include "files/temp_names.h"
#include "install/install_rules.h"
#include "modules/support_modules.h"
#include "vask/format/data_package.h"
#include "vask/format/host_calls.h"
#include "vask/format/install_file_record.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

// Negative like a failure of the module, so both take the same path; the message shows it as 11.
constexpr int kNoModule = -11;
constexpr UINT kDownloadPeriodMs = 250;

bool Stopping() {
  const fmt::HostParams* p = g_engine.host.params;
  return p->cancelRequested != 0 || p->ioError != 0;
}

}  // namespace

int FetchWithModule(const char* source, const char* destination, std::uint32_t count, std::uint32_t size,
                    std::uint32_t date, std::uint32_t time, bool report) {
  fmt::HostParams* p = g_engine.host.params;
  int result = kNoModule;
  if (LoadDownloadModule()) {
    const HWND window = g_engine.host.mainWindow;
    // Without a callback the ticks reach the main window as WM_TIMER messages, so they are handled
    // only while messages are dispatched.
    SetTimer(window, fmt::kDownloadTimerId, kDownloadPeriodMs, nullptr);
    result = g_engine.modules.downloadEntry(&p->cancelRequested, source, destination, window, &p->bytesDone, count,
                                            size, date, time);
    KillTimer(window, fmt::kDownloadTimerId);
  }
  if (result < 0 && report && !Stopping())
    ReportFailureText(FormatMessageNumber(Message(fmt::MessageId::DownloadFailed), -static_cast<long>(result)).c_str(),
                      "The download of %s failed with error %d", source, result);
  return result;
}

InstallStep OpenPackageItem(const InstallJob& job, std::uint32_t savedOptions, HANDLE& companion) {
  fmt::HostParams* p = g_engine.host.params;
  InstallState& st = g_engine.install;
  companion = INVALID_HANDLE_VALUE;
  const std::uint32_t number = fmt::PackageNumberOf(job.dataStart);
  const std::uint32_t offset = fmt::PackageOffsetOf(job.dataStart);
  // The sign is tested before the cast, which would turn -1 into 4294967295.
  if (st.cachedPackage >= 0 && static_cast<std::uint32_t>(st.cachedPackage) == number) {
    // A cached package causes no download that could advance bytesDone, so the item's size is
    // added here. The saved options are asked because Extract has already cleared the bit in the
    // live ones.
    if (savedOptions & fmt::options::kProgressByBytes) p->bytesDone += job.fileSize;
  } else {
    // The old copy is gone before the new one is fetched: until the new one is checked, no
    // package is remembered.
    st.cachedPackage = -1;
    // Only the file goes: its name stays in packageFile and is used again for the next package.
    if (st.packageFile[0] != 0)
      DeleteFileA(st.packageFile);
    else if (!SystemTempFile(st.packageFile, "NPL")) {
      ReportFailure(Problem::WriteFailed, "No temporary file for the data package could be made");
      return InstallStep::kAbandon;
    }
    const std::string name = PackageName(g_engine.script.header.packageBaseName, number);
    const int fetched = FetchWithModule(name.c_str(), st.packageFile, job.sourceLength, job.fileSize, 0, 0);
    // Tested before the fetch result, so that a cancelled download ends as kStopped and not as an
    // abandoned installation.
    if (Stopping()) return InstallStep::kStopped;
    if (fetched < 0) return InstallStep::kAbandon;
  }
  char path[kPathBuffer];
  std::strcpy(path, st.packageFile);
  ShortPath(path);
  companion = FileOpen(path, FileMode::Read, false);
  std::uint8_t head[fmt::kPackageHeaderSize] = {};
  DWORD got = 0;
  const bool read = companion != INVALID_HANDLE_VALUE && FileReadPart(companion, head, sizeof head, got);
  const std::optional<std::uint32_t> found = read ? fmt::ReadPackageId(std::span(head, got)) : std::nullopt;
  // A file that could not be opened or read leaves `found` empty and ends in this branch too, with
  // the same message as a foreign id.
  if (found != g_engine.script.header.packageId) {
    if (companion != INVALID_HANDLE_VALUE) CloseHandle(companion);
    companion = INVALID_HANDLE_VALUE;
    st.cachedPackage = -1;
    ReportFailureText(Message(fmt::MessageId::WrongPackage), "The data package %s does not belong to this installation",
                      PackageName(g_engine.script.header.packageBaseName, number).c_str());
    return InstallStep::kAbandon;
  }
  st.cachedPackage = static_cast<std::int16_t>(number);
  // A failed seek leaves the package cached, since its id has matched, but closes the handle: the
  // caller gets an open one only with kGoOn.
  if (FileSeek(companion, static_cast<LONG>(offset), SeekOrigin::Begin) != offset) {
    CloseHandle(companion);
    companion = INVALID_HANDLE_VALUE;
    ReportFailure(Problem::ReadFailed, "The data package has no item at offset %lu", static_cast<unsigned long>(offset));
    return InstallStep::kAbandon;
  }
  return InstallStep::kGoOn;
}

void ForgetPackage() { g_engine.install.cachedPackage = -1; }

void DeletePackageFile() {
  InstallState& st = g_engine.install;
  if (st.packageFile[0] != 0) DeleteFileA(st.packageFile);
  // With the name cleared, a later OpenPackageItem makes a new temporary file name.
  st.packageFile[0] = 0;
  st.cachedPackage = -1;
}

bool FileChecksum(const char* path, std::uint32_t& checksum, std::uint32_t& size) {
  const fmt::HostParams* p = g_engine.host.params;
  const auto fold = reinterpret_cast<fmt::ChecksumFn>(static_cast<std::uintptr_t>(p->checksum));
  checksum = 0;
  size = 0;
  if (!fold) return false;
  const HANDLE file = FileOpen(path, FileMode::Read, false);
  if (file == INVALID_HANDLE_VALUE) return false;
  WorkBuffer::Lease lease = g_engine.work.Acquire("a checksum");
  std::unique_ptr<char[]> own;
  char* piece = lease.data();
  // The work buffer has one holder at a time; when it cannot be had, a heap buffer of the same
  // size serves, and if that fails too the result is false.
  if (!piece) {
    own.reset(new (std::nothrow) char[kWorkBufferSize]);
    piece = own.get();
  }
  bool ok = piece != nullptr;
  // No earlier checksum is passed to the later calls, so the running value is kept behind `fold`,
  // and this call must precede the first piece. An empty file returns true with this value and
  // size 0.
  checksum = fold(nullptr, 0);
  while (ok) {
    DWORD got = 0;
    if (!FileReadPart(file, piece, static_cast<DWORD>(kWorkBufferSize), got)) ok = false;
    // After a failed read, checksum and size cover only the pieces before it, so they count only
    // when the result is true.
    if (!ok || got == 0) break;
    size += got;
    checksum = fold(piece, got);
  }
  CloseHandle(file);
  return ok;
}

}  // namespace vask::engine
