#include "archive/archive_reader.h"

#include "archive/archive_item.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/messages.h"
#include "ui/message_box.h"
#include "vask/format/host_calls.h"

namespace vask::engine {
namespace {

using vask::format::MessageId;

constexpr unsigned char kRetryStyle = 0x43;  // alternative answers, no Cancel
constexpr int kSecondButton = 3;

HANDLE ArchiveHandle() {
  return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(g_engine.host.params->archiveFile));
}

// Where a file's writing position stands, to cut a failed item off again.
struct FileMark {
  bool valid = false;
  LONG low = 0;
  LONG high = 0;
};

FileMark MarkFile(HANDLE file) {
  FileMark m;
  if (!file) return m;
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(file, 0, &m.high, FILE_CURRENT);
  m.valid = !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
  m.low = static_cast<LONG>(low);
  return m;
}

void GoBackTo(HANDLE file, const FileMark& m) {
  if (!m.valid) return;
  LONG high = m.high;
  SetFilePointer(file, m.low, &high, FILE_BEGIN);
}

// The bytes written to `file` since `m`; -1 when its position cannot be read.
std::int64_t WrittenSince(HANDLE file, const FileMark& m) {
  const FileMark now = MarkFile(file);
  if (!m.valid || !now.valid) return -1;
  const auto at = [](const FileMark& x) {
    return (static_cast<std::int64_t>(x.high) << 32) | static_cast<std::uint32_t>(x.low);
  };
  return at(now) - at(m);
}

void CutBackTo(HANDLE file, const FileMark& m) {
  if (!m.valid) return;
  GoBackTo(file, m);
  SetEndOfFile(file);
}

}  // namespace

void SeekArchive() {
  vask::format::HostParams* p = g_engine.host.params;
  const HANDLE file = ArchiveHandle();
  if (file == INVALID_HANDLE_VALUE || !file) return;
  const std::int64_t x = static_cast<std::int64_t>(p->archivePosition) - static_cast<std::int64_t>(p->volumeBase);
  const DWORD end = SetFilePointer(file, 0, nullptr, FILE_END);
  if (end != INVALID_SET_FILE_POINTER && x >= 0 && x < static_cast<std::int64_t>(end))
    SetFilePointer(file, static_cast<LONG>(x), nullptr, FILE_BEGIN);
}

bool ReadArchiveItem(HANDLE source, HANDLE destination, DWORD storedLength, DWORD* checksumInOut,
                     const std::uint32_t* expandedLength) {
  vask::format::HostParams* p = g_engine.host.params;
  auto readItem = reinterpret_cast<vask::format::ReadItemFn>(static_cast<std::uintptr_t>(p->readItem));
  if (!readItem) {
    ReportFailure(Problem::Internal, "The host gave no reader for stored items");
    p->ioError = vask::format::kIoReadFailed;
    return false;
  }
  const bool fromArchive = source == ArchiveHandle();
  const std::uint32_t position = p->archivePosition;
  const DWORD checksum = checksumInOut ? *checksumInOut : 0;
  const FileMark mark = MarkFile(destination);
  // Another source (a package's data file) is read from where it stands: a retry starts there again.
  const FileMark sourceMark = fromArchive ? FileMark{} : MarkFile(source);
  while (true) {
    SetErrorMode(0);
    readItem(source, destination, storedLength, checksumInOut);
    SetErrorMode(SEM_NOOPENFILEERRORBOX);
    if (p->ioError == vask::format::kIoNone && p->cancelRequested == 0 && expandedLength && destination &&
        WrittenSince(destination, mark) != static_cast<std::int64_t>(*expandedLength))
      p->ioError = vask::format::kIoReadFailed;  // short or long: damaged, whatever its checksum says
    if (p->ioError != vask::format::kIoReadFailed) return p->ioError == vask::format::kIoNone;
    if (!MessagesLoaded()) {
      ReportFailure(Problem::Internal, "A stored item could not be read");
      return false;
    }
    if (ShowMessageBox(nullptr, Message(MessageId::ReadRetry), Message(MessageId::QuestionTitle), kRetryStyle) !=
        kSecondButton)
      return false;
    p->cancelRequested = 0;
    p->ioError = vask::format::kIoNone;
    p->archivePosition = position;
    if (fromArchive)
      SeekArchive();
    else
      GoBackTo(source, sourceMark);
    // The failed attempt may have written part of the item and replaced the checksum.
    CutBackTo(destination, mark);
    if (checksumInOut) *checksumInOut = checksum;
    // The disk prompt may have opened another volume meanwhile.
    if (fromArchive) source = ArchiveHandle();
  }
}

bool ReadArchiveItemToMemory(void* target, DWORD capacity, DWORD storedLength) {
  vask::format::HostParams* p = g_engine.host.params;
  p->readTarget = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(target));
  p->readTargetCapacity = capacity;
  const bool ok = ReadArchiveItem(ArchiveHandle(), nullptr, storedLength, nullptr);
  p->readTarget = 0;
  p->readTargetCapacity = 0;
  return ok;
}

bool CheckedStoredLength(std::uint32_t start, std::uint32_t end, DWORD& length) {
  std::uint32_t n = 0;
  if (!StoredLengthFromOffsets(start, end, n)) {
    ReportFailure(Problem::ReadFailed, "Damaged script: a stored item ends (%lu) before it starts (%lu)",
                  static_cast<unsigned long>(end), static_cast<unsigned long>(start));
    return false;
  }
  length = n;
  return true;
}

}  // namespace vask::engine
