// readItem and checksum: the host's side of every stored byte the engine reads.
#include "vask/host/archive_reader.h"
#include "vask/host/file_position.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vask/format/archive.h"

namespace vask::host {

namespace {

using format::HostParams;
using format::ItemDecoder;
using format::ItemStatus;

constexpr std::size_t kBufferSize = 256 * 1024;
// The engine's progress display is refreshed at most this often while one item is read.
constexpr DWORD kRefreshMillis = 100;

struct ReaderState {
  ReaderSetup setup;
  std::vector<std::uint8_t> in;
  std::vector<std::uint8_t> out;
  DWORD runningCrc = 0;
};

ReaderState& State() {
  static ReaderState state;
  return state;
}

HANDLE AsHandle(std::uint32_t v) { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(v)); }

void Fail(HostParams& p, std::uint8_t code) {
  if (p.ioError == 0) p.ioError = code;
}

// Logical position just past the data of the open archive volume.
std::uint64_t OpenVolumeEnd(const ReaderSetup& s) {
  const HostParams& p = *s.params;
  std::uint32_t volume = format::VolumeNumberFor(s.volumes, p.volumeBase);
  std::uint64_t end = format::VolumeEndFor(s.volumes, volume);
  if (volume == 1 && s.firstVolumeDataEnd != 0) end = std::min<std::uint64_t>(end, s.firstVolumeDataEnd);
  return end;
}

// Asks the engine for the volume that holds archivePosition and positions it there. False when no
// volume was opened; ioError is then set unless the user chose to stop (cancelRequested).
bool NextVolume(const ReaderSetup& s, bool atEnd) {
  HostParams& p = *s.params;
  if (!s.diskPrompt) {
    Fail(p, format::kIoReadFailed);
    return false;
  }
  int flag = atEnd ? 1 : 0;
  if (s.diskPrompt(flag, flag) != 0 || p.archiveFile == format::kNoArchiveFile) {
    if (p.cancelRequested == 0) Fail(p, format::kIoReadFailed);
    return false;
  }
  if (p.archivePosition < p.volumeBase) {
    Fail(p, format::kIoReadFailed);
    return false;
  }
  if (!SeekFile(AsHandle(p.archiveFile), p.archivePosition - p.volumeBase)) {
    Fail(p, format::kIoReadFailed);
    return false;
  }
  return true;
}

// Reads the next piece of the item's stored bytes (at most `want`). Returns the count, 0 on failure.
DWORD ReadStored(const ReaderSetup& s, HANDLE source, bool fromArchive, std::uint8_t* buf, DWORD want) {
  HostParams& p = *s.params;
  for (int attempts = 0; attempts < 64; ++attempts) {
    if (p.cancelRequested != 0 || p.ioError != 0) return 0;
    HANDLE h = source;
    DWORD limit = want;
    if (fromArchive) {
      // With volume 1 empty and the bases wrapping, no position has a volume to be read from.
      if (!s.volumes.Valid()) {
        Fail(p, format::kIoReadFailed);
        return 0;
      }
      h = AsHandle(p.archiveFile);
      if (p.archiveFile == format::kNoArchiveFile) {
        if (!NextVolume(s, false)) return 0;
        continue;
      }
      std::uint64_t end = OpenVolumeEnd(s);
      if (p.archivePosition >= end) {
        if (!NextVolume(s, true)) return 0;
        continue;
      }
      limit = static_cast<DWORD>(std::min<std::uint64_t>(want, end - p.archivePosition));
    }
    DWORD got = 0;
    if (!ReadFile(h, buf, limit, &got, nullptr)) {
      Fail(p, format::kIoReadFailed);
      return 0;
    }
    if (got > 0) {
      p.archivePosition += got;
      return got;
    }
    // The file ends before the item: another volume may hold the rest.
    if (!fromArchive) {
      Fail(p, format::kIoReadFailed);
      return 0;
    }
    if (!NextVolume(s, true)) return 0;
  }
  Fail(p, format::kIoReadFailed);  // volumes that keep coming back empty
  return 0;
}

bool WriteAll(HANDLE destination, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(destination, data, static_cast<DWORD>(size), &written, nullptr) || written == 0) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

void SetUpReader(const ReaderSetup& setup) {
  ReaderState& st = State();
  st.setup = setup;
  st.in.resize(kBufferSize);
  st.out.resize(kBufferSize);
  st.runningCrc = 0;
}

void WINAPI ReadItem(HANDLE source, HANDLE destination, DWORD storedLength, DWORD* checksumInOut) {
  ReaderState& st = State();
  const ReaderSetup& s = st.setup;
  if (!s.params) return;
  HostParams& p = *s.params;
  // The engine passes archiveFile, which may be "no volume open" (-1); a package file is read as is.
  const bool fromArchive = source == INVALID_HANDLE_VALUE || source == AsHandle(p.archiveFile);

  std::uint8_t* target = destination ? nullptr : reinterpret_cast<std::uint8_t*>(
                                                     static_cast<std::uintptr_t>(p.readTarget));
  const std::uint64_t capacity = p.readTargetCapacity;
  if (!destination && !target && storedLength != 0) {
    Fail(p, format::kIoReadFailed);
    return;
  }

  ItemDecoder decoder(storedLength);
  std::uint32_t crc = 0;
  std::uint64_t written = 0;
  std::size_t inPos = 0, inLen = 0;
  DWORD lastRefresh = GetTickCount();
  bool complete = decoder.done();

  while (!complete) {
    if (p.cancelRequested != 0) return;  // the run stops at the next instruction
    if (inPos == inLen && decoder.inputWanted() > 0) {
      DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(st.in.size(), decoder.inputWanted()));
      DWORD got = ReadStored(s, source, fromArchive, st.in.data(), want);
      if (got == 0) return;  // ioError or cancelRequested says why
      inPos = 0;
      inLen = got;
    }
    std::size_t consumed = 0, produced = 0;
    ItemStatus status = decoder.Decode(st.in.data() + inPos, inLen - inPos, consumed, st.out.data(),
                                       st.out.size(), produced);
    inPos += consumed;
    if (status == ItemStatus::kCorrupt) {
      Fail(p, format::kIoReadFailed);
      return;
    }
    if (produced > 0) {
      if (destination) {
        if (!WriteAll(destination, st.out.data(), produced)) {
          Fail(p, format::kIoWriteFailed);
          return;
        }
      } else {
        if (produced > capacity - written) {  // more than the engine made room for
          Fail(p, format::kIoReadFailed);
          return;
        }
        std::memcpy(target + written, st.out.data(), produced);
      }
      written += produced;
      // Under the bytes measure the progress display counts what the reader writes; the engine
      // clears the option for the items it counts itself (package files, uncounted files).
      if (p.options & format::options::kProgressByBytes) p.bytesDone += static_cast<std::uint32_t>(produced);
      if (checksumInOut) crc = format::Crc32(st.out.data(), produced, crc);
    }
    complete = status == ItemStatus::kDone;
    if (!complete && consumed == 0 && produced == 0 && inPos < inLen) {
      Fail(p, format::kIoReadFailed);  // no progress on data in hand: never spin
      return;
    }
    if (s.updateScreen && GetTickCount() - lastRefresh >= kRefreshMillis) {
      s.updateScreen(0);
      lastRefresh = GetTickCount();
    }
  }

  if (checksumInOut) {
    if (*checksumInOut != 0 && *checksumInOut != crc) Fail(p, format::kIoReadFailed);
    *checksumInOut = crc;
  }
}

DWORD WINAPI Checksum(const void* buffer, DWORD length) {
  ReaderState& st = State();
  if (!buffer) {
    st.runningCrc = 0;
    return 0;
  }
  st.runningCrc = format::Crc32(buffer, length, st.runningCrc);
  return st.runningCrc;
}

}  // namespace vask::host
