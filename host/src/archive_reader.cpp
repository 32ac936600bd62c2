// readItem and checksum: the host's side of every stored byte the engine reads.
#include "vask/host/archive_reader.h"
#include "vask/host/file_position.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "item_prefetch.h"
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
  ItemPrefetch prefetch;
  std::uint32_t readAheadItems = 0;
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

// Where the expanded bytes of one read go: the destination file or readTarget.
struct Delivery {
  HostParams& p;
  HANDLE destination;
  std::uint8_t* target;
  std::uint64_t capacity;
  std::uint64_t written = 0;

  // False (with ioError set) when the bytes cannot be delivered.
  bool Put(const std::uint8_t* data, std::size_t size) {
    if (destination) {
      if (!WriteAll(destination, data, size)) {
        Fail(p, format::kIoWriteFailed);
        return false;
      }
    } else {
      if (size > capacity - written) {  // more than the engine made room for
        Fail(p, format::kIoReadFailed);
        return false;
      }
      std::memcpy(target + written, data, size);
    }
    written += size;
    // Under the bytes measure the progress display counts what the reader writes; the engine
    // clears the option for the items it counts itself (package files, uncounted files).
    if (p.options & format::options::kProgressByBytes) p.bytesDone += static_cast<std::uint32_t>(size);
    return true;
  }
};

// Whether the read-ahead may serve or follow a read of the open archive volume: only the first
// volume's, which the worker reads through its own handle.
bool ReadAheadApplies(const ReaderState& st, bool fromArchive) {
  const HostParams& p = *st.setup.params;
  return fromArchive && st.prefetch.IsOpen() && p.volumeBase == 0 && p.archiveFile != format::kNoArchiveFile;
}

enum class Served { kComplete, kFailed, kGoOn };

// Takes the item at archivePosition from the read-ahead. kGoOn: the worker stopped inside the item
// and `decoder` (with `crc` over what was delivered) goes on from archivePosition, where the open
// volume is positioned.
Served ServeReadAhead(ReaderState& st, DWORD storedLength, Delivery& out, std::uint32_t& crc,
                      std::unique_ptr<ItemDecoder>& decoder) {
  const ReaderSetup& s = st.setup;
  HostParams& p = *s.params;
  const std::uint32_t itemStart = p.archivePosition;
  DWORD lastRefresh = GetTickCount();
  ItemPrefetch::Piece piece;
  for (;;) {
    if (p.cancelRequested != 0) {  // the run stops at the next instruction
      st.prefetch.Drop();
      return Served::kFailed;
    }
    ItemPrefetch::Next next = st.prefetch.Take(kRefreshMillis, piece);
    if (next == ItemPrefetch::Next::kChunk) {
      // The stream runs past the item's stored bytes: corrupt, as the reader itself would find.
      bool ok = piece.stored <= storedLength && out.Put(piece.bytes.data(), piece.length);
      if (piece.stored > storedLength) Fail(p, format::kIoReadFailed);
      crc = piece.crc;
      st.prefetch.Recycle(std::move(piece.bytes));
      if (!ok) {
        st.prefetch.Drop();
        return Served::kFailed;
      }
    } else if (next == ItemPrefetch::Next::kItemEnd || next == ItemPrefetch::Next::kHandOver) {
      crc = piece.crc;
      if (next == ItemPrefetch::Next::kItemEnd && piece.stored != storedLength) {
        Fail(p, format::kIoReadFailed);  // the stream ends before or after the item does
        st.prefetch.Drop();
        return Served::kFailed;
      }
      // The engine relies on the volume being left just after the bytes consumed.
      p.archivePosition = itemStart + piece.stored;
      if (!SeekFile(AsHandle(p.archiveFile), p.archivePosition - p.volumeBase)) {
        Fail(p, format::kIoReadFailed);
        st.prefetch.Drop();
        return Served::kFailed;
      }
      if (next == ItemPrefetch::Next::kItemEnd) return Served::kComplete;
      if (!piece.decoder) {
        Fail(p, format::kIoReadFailed);
        return Served::kFailed;
      }
      decoder = std::move(piece.decoder);
      decoder->SetStoredLength(storedLength);
      return Served::kGoOn;
    }
    if (s.updateScreen && GetTickCount() - lastRefresh >= kRefreshMillis) {
      s.updateScreen(0);
      lastRefresh = GetTickCount();
    }
  }
}

}  // namespace

void SetUpReader(const ReaderSetup& setup) {
  ReaderState& st = State();
  st.prefetch.Close();
  st.setup = setup;
  st.in.resize(kBufferSize);
  st.out.resize(kBufferSize);
  st.runningCrc = 0;
  st.readAheadItems = 0;
  if (setup.params && !setup.firstVolumePath.empty()) {
    std::uint64_t end = format::VolumeEndFor(setup.volumes, 1);
    if (setup.firstVolumeDataEnd != 0) end = std::min<std::uint64_t>(end, setup.firstVolumeDataEnd);
    st.prefetch.Open(setup.firstVolumePath, end);
  }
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

  Delivery out{p, destination, target, capacity};
  std::uint32_t crc = 0;
  std::unique_ptr<ItemDecoder> decoder;
  // An empty item touches no volume: the read-ahead stays where it is.
  const bool readAhead = storedLength != 0 && ReadAheadApplies(st, fromArchive);
  bool complete = false;
  // A worker that has not begun the item yet (it was told late, or the machine is busy) is not
  // waited for: the reader expands this one itself and the worker goes on with the next, so that
  // the two share the work rather than take turns.
  if (readAhead && st.prefetch.StartsAt(p.archivePosition) && st.prefetch.Ready()) {
    ++st.readAheadItems;
    Served served = ServeReadAhead(st, storedLength, out, crc, decoder);
    if (served == Served::kFailed) return;
    complete = served == Served::kComplete;
  } else if (readAhead) {
    st.prefetch.Drop();  // a read elsewhere: what was read ahead is not wanted
  }
  if (!complete && !decoder) decoder = std::make_unique<ItemDecoder>(storedLength);
  // The reader reads this item itself: the worker can go on with the one after it meanwhile.
  const std::uint64_t itemEnd = std::uint64_t(p.archivePosition) + (decoder ? decoder->inputWanted() : 0);
  if (readAhead && !complete && itemEnd <= 0xFFFFFFFFu) st.prefetch.StartAt(static_cast<std::uint32_t>(itemEnd));

  std::size_t inPos = 0, inLen = 0;
  DWORD lastRefresh = GetTickCount();
  if (decoder) complete = decoder->done();

  while (!complete) {
    if (p.cancelRequested != 0) return;  // the run stops at the next instruction
    if (inPos == inLen && decoder->inputWanted() > 0) {
      DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(st.in.size(), decoder->inputWanted()));
      DWORD got = ReadStored(s, source, fromArchive, st.in.data(), want);
      if (got == 0) return;  // ioError or cancelRequested says why
      inPos = 0;
      inLen = got;
    }
    std::size_t consumed = 0, produced = 0;
    ItemStatus status = decoder->Decode(st.in.data() + inPos, inLen - inPos, consumed, st.out.data(),
                                        st.out.size(), produced);
    inPos += consumed;
    if (status == ItemStatus::kCorrupt) {
      Fail(p, format::kIoReadFailed);
      return;
    }
    if (produced > 0) {
      if (!out.Put(st.out.data(), produced)) return;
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
  // The next read is most likely the item after this one: have it expanded meanwhile.
  if (readAhead && ReadAheadApplies(st, fromArchive) && !st.prefetch.StartsAt(p.archivePosition)) {
    st.prefetch.StartAt(p.archivePosition);
  }

  if (checksumInOut) {
    if (*checksumInOut != 0 && *checksumInOut != crc) Fail(p, format::kIoReadFailed);
    *checksumInOut = crc;
  }
}

std::uint32_t ReadAheadItems() { return State().readAheadItems; }

bool WaitForReadAhead(DWORD millis) { return State().prefetch.WaitUntilReady(millis); }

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
