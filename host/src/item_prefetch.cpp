// The read-ahead worker of the host's reader (see item_prefetch.h).
#include "item_prefetch.h"

#include <algorithm>
#include <utility>

#include "vask/host/file_position.h"

namespace vask::host {

namespace {

using format::ItemDecoder;
using format::ItemStatus;

// Holds the section for a scope, also when an exception leaves it. Take and Work leave and
// re-enter the section by hand around their waits, and must hold it again by the end of the scope,
// because the destructor leaves it once.
class Locked {
 public:
  explicit Locked(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
  ~Locked() { LeaveCriticalSection(&cs_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CRITICAL_SECTION& cs_;
};

}  // namespace

bool ItemPrefetch::Open(const std::string& path, std::uint64_t volumeEnd) {
  Close();
  file_ = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) return false;
  InitializeCriticalSection(&lock_);
  wakeWorker_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  dataReady_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  volumeEnd_ = volumeEnd;
  quit_ = false;
  // The worker starts last, when the members it uses are set. `thread_` stays null if an event or
  // the thread could not be created, so the one check below undoes all of these cases.
  if (wakeWorker_ && dataReady_) {
    DWORD id = 0;
    thread_ = CreateThread(nullptr, 0, WorkerMain, this, 0, &id);
  }
  if (!thread_) {
    if (wakeWorker_) CloseHandle(wakeWorker_);
    if (dataReady_) CloseHandle(dataReady_);
    wakeWorker_ = dataReady_ = nullptr;
    DeleteCriticalSection(&lock_);
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    return false;
  }
  return true;
}

void ItemPrefetch::Close() {
  if (!thread_) return;
  {
    Locked l(lock_);
    quit_ = true;
  }
  // Set without looking at `workerWaiting_`: a worker that is not waiting sees `quit_` the next
  // time it takes the lock. The wait for the thread must come before the handles, the lock and the
  // queue go, since the worker uses them until it returns.
  SetEvent(wakeWorker_);
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  CloseHandle(wakeWorker_);
  CloseHandle(dataReady_);
  CloseHandle(file_);
  DeleteCriticalSection(&lock_);
  thread_ = wakeWorker_ = dataReady_ = nullptr;
  file_ = INVALID_HANDLE_VALUE;
  queue_.clear();
  free_.clear();
  chunks_ = 0;
  started_ = aheadKnown_ = workerWaiting_ = readerWaiting_ = full_ = broken_ = false;
}

// Only chunk buffers are kept; a queued hand-over's decoder is destroyed with its entry.
void ItemPrefetch::ClearQueue() {
  for (Piece& piece : queue_) {
    if (piece.kind == Next::kChunk) free_.push_back(std::move(piece.bytes));
  }
  queue_.clear();
  chunks_ = 0;
  full_ = false;
}

void ItemPrefetch::StartAt(std::uint32_t position) {
  if (!thread_) return;
  bool wake = false;
  {
    Locked l(lock_);
    if (broken_) return;
    // A new generation makes Publish refuse whatever the worker is still expanding for the old
    // start, so stale pieces cannot enter the queue cleared below.
    ++generation_;
    started_ = true;
    startPosition_ = position;
    aheadKnown_ = true;
    aheadPosition_ = position;
    ClearQueue();
    wake = workerWaiting_;
  }
  if (wake) SetEvent(wakeWorker_);
}

void ItemPrefetch::Drop() {
  if (!thread_) return;
  Locked l(lock_);
  if (!started_) return;
  ++generation_;
  started_ = false;
  aheadKnown_ = false;
  ClearQueue();
}

// The position moves only when an item's end is taken: after StartAt(1000) and an item of 300
// stored bytes it becomes 1300. While the item's chunks are being taken it is still 1000.
bool ItemPrefetch::StartsAt(std::uint32_t position) {
  if (!thread_) return false;
  Locked l(lock_);
  return started_ && aheadKnown_ && aheadPosition_ == position;
}

bool ItemPrefetch::Ready() {
  if (!thread_) return false;
  Locked l(lock_);
  return !queue_.empty() || (begunGeneration_ == generation_ && begunPosition_ == aheadPosition_);
}

bool ItemPrefetch::WaitUntilReady(DWORD millis) {
  if (!thread_) return false;
  const DWORD start = GetTickCount();
  for (;;) {
    {
      Locked l(lock_);
      if (!queue_.empty() || (begunGeneration_ == generation_ && begunPosition_ == aheadPosition_)) return true;
      if (!started_ || !aheadKnown_) return false;  // nothing is being read ahead
    }
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32 ms.
    if (GetTickCount() - start >= millis) return false;
    Sleep(1);
  }
}

ItemPrefetch::Next ItemPrefetch::Take(DWORD waitMillis, Piece& piece) {
  bool wake = false;
  {
    Locked l(lock_);
    if (queue_.empty()) {
      // The lock is released during the wait, or the worker could never publish. The event may
      // still be set from an earlier wait, so the queue is looked at again, and an empty one gives
      // kWait even before the time is up.
      readerWaiting_ = true;
      LeaveCriticalSection(&lock_);
      WaitForSingleObject(dataReady_, waitMillis);
      EnterCriticalSection(&lock_);
      readerWaiting_ = false;
      if (queue_.empty() && broken_) {
        piece = Piece{};
        piece.kind = Next::kHandOver;  // without a decoder: the item cannot be finished
        return piece.kind;
      }
      if (queue_.empty()) return Next::kWait;
    }
    piece = std::move(queue_.front());
    queue_.pop_front();
    switch (piece.kind) {
      case Next::kChunk:
        --chunks_;
        break;
      case Next::kItemEnd:
        aheadPosition_ += piece.stored;
        break;
      default:
        // After a hand-over the worker does not know where the next item begins, so StartsAt
        // answers false until the next StartAt.
        aheadKnown_ = false;
        break;
    }
    // Only a worker stopped by a full queue waits for room; any other waits for StartAt.
    wake = workerWaiting_ && full_ && chunks_ <= kMaxChunks / 2 && queue_.size() <= kMaxEntries / 2;
  }
  if (wake) SetEvent(wakeWorker_);
  return piece.kind;
}

void ItemPrefetch::Recycle(std::vector<std::uint8_t>&& bytes) {
  if (!thread_ || bytes.size() != kChunkSize) return;
  Locked l(lock_);
  if (free_.size() < kMaxChunks) free_.push_back(std::move(bytes));
}

// Allocates outside the lock, so the reader is not held up. An allocation that fails here throws
// and ends the worker through WorkerMain.
std::vector<std::uint8_t> ItemPrefetch::FreeBuffer() {
  {
    Locked l(lock_);
    if (!free_.empty()) {
      std::vector<std::uint8_t> bytes = std::move(free_.back());
      free_.pop_back();
      return bytes;
    }
  }
  return std::vector<std::uint8_t>(kChunkSize);
}

bool ItemPrefetch::Publish(std::uint32_t generation, Piece&& piece) {
  bool wake = false;
  {
    Locked l(lock_);
    if (generation != generation_) {
      if (piece.kind == Next::kChunk) free_.push_back(std::move(piece.bytes));
      return false;
    }
    if (piece.kind == Next::kChunk) ++chunks_;
    queue_.push_back(std::move(piece));
    wake = readerWaiting_;
  }
  if (wake) SetEvent(dataReady_);
  return true;
}

bool ItemPrefetch::WorkerHasWork(std::uint32_t generation, bool active) {
  // Tested first, so that Close can end a worker that is idle, stopped or held by a full queue.
  if (quit_) return true;
  if (!started_) return false;
  if (generation != generation_) return true;  // a new start
  if (!active) return false;                   // stopped after a hand-over
  // A full queue is left to drain to half before the worker goes on, so that the reader wakes it
  // once for many pieces rather than for every one.
  if (chunks_ >= kMaxChunks || queue_.size() >= kMaxEntries) full_ = true;
  // Between the two limits `full_` keeps its value: the worker stops at 128 chunks or 512 entries
  // and goes on at 64 chunks and 256 entries or fewer. Take wakes it by the same half limits,
  // which must stay in step with these.
  if (chunks_ <= kMaxChunks / 2 && queue_.size() <= kMaxEntries / 2) full_ = false;
  return !full_;
}

DWORD WINAPI ItemPrefetch::WorkerMain(LPVOID self) {
  auto* prefetch = static_cast<ItemPrefetch*>(self);
  try {
    prefetch->Work();
  } catch (...) {
    // Out of memory: no more read-ahead. A reader in the middle of an item gets a read failure
    // (Take), which the engine offers to retry; the retry reads the item itself.
    Locked l(prefetch->lock_);
    prefetch->broken_ = true;
    prefetch->started_ = false;
    prefetch->aheadKnown_ = false;
    if (prefetch->readerWaiting_) SetEvent(prefetch->dataReady_);
  }
  return 0;
}

// Each round takes orders under the lock, then reads and expands one piece without it, so StartAt
// and Drop need not wait for the disk. The locals belong to one generation and are reset when it
// changes.
void ItemPrefetch::Work() {
  std::uint32_t generation = 0;
  bool active = false;
  std::vector<std::uint8_t> in(kChunkSize);
  std::size_t inPos = 0, inLen = 0;
  std::uint64_t readPosition = 0;  // logical position of the next byte to read
  bool seek = false;
  std::uint32_t itemPosition = 0;
  std::uint32_t crc = 0;
  std::unique_ptr<ItemDecoder> decoder;

  for (;;) {
    {
      Locked l(lock_);
      while (!WorkerHasWork(generation, active)) {
        workerWaiting_ = true;
        LeaveCriticalSection(&lock_);
        WaitForSingleObject(wakeWorker_, INFINITE);
        EnterCriticalSection(&lock_);
        workerWaiting_ = false;
      }
      if (quit_) return;
      if (generation != generation_) {
        generation = generation_;
        active = true;
        itemPosition = startPosition_;
        readPosition = itemPosition;
        seek = true;
        inPos = inLen = 0;
        decoder.reset();
      }
      if (!decoder) {  // the reader waits for an item the worker has begun, and takes the others
        begunGeneration_ = generation;
        begunPosition_ = itemPosition;
      }
    }

    if (!decoder) {
      // Never past the open volume's data: what lies beyond is the reader's, through DiskPrompt.
      std::uint64_t limit = volumeEnd_ > itemPosition ? volumeEnd_ - itemPosition : 0;
      // The decoder gets only the bytes left in the volume: with the end at 1000, an item at 900
      // gets 100, and one at or past 1000 gets 0.
      decoder = std::make_unique<ItemDecoder>(static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, 0xFFFFFFFFu)),
                                              ItemDecoder::UntilStreamEnd{});
      crc = 0;
    }

    bool stop = false;
    // Input left over from one item begins the next. If an item at 1000 used 300 bytes of the
    // buffer, `inPos` stands at logical 1300, where the next item starts, so a seek is needed only
    // after a new start.
    if (inPos == inLen && decoder->inputWanted() > 0) {
      DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(in.size(), decoder->inputWanted()));
      DWORD got = 0;
      if (seek && !SeekFile(file_, readPosition)) stop = true;
      seek = false;
      if (!stop && (!ReadFile(file_, in.data(), want, &got, nullptr) || got == 0)) stop = true;
      inPos = 0;
      inLen = got;
      readPosition += got;
    }

    Piece piece;
    ItemStatus status = ItemStatus::kOk;
    if (!stop) {
      piece.bytes = FreeBuffer();
      std::size_t consumed = 0;
      status = decoder->Decode(in.data() + inPos, inLen - inPos, consumed, piece.bytes.data(),
                               piece.bytes.size(), piece.length);
      inPos += consumed;
      // Corrupt data, a stored item (its end unknown) or the volume's end: the reader goes on.
      if (status == ItemStatus::kCorrupt || (status == ItemStatus::kOk && consumed == 0 && piece.length == 0)) {
        stop = true;
      }
    }
    // Output is queued before the status is acted on, so bytes from the call that finished or
    // broke the item come ahead of its end or hand-over entry.
    if (piece.length > 0) {
      crc = format::Crc32(piece.bytes.data(), piece.length, crc);
      piece.kind = Next::kChunk;
      piece.crc = crc;
      piece.stored = decoder->storedTaken();
      if (!Publish(generation, std::move(piece))) continue;
    } else if (!piece.bytes.empty()) {
      Recycle(std::move(piece.bytes));
    }

    if (status == ItemStatus::kDone) {
      Piece end;
      end.kind = Next::kItemEnd;
      end.crc = crc;
      end.stored = decoder->storedTaken();
      itemPosition += end.stored;
      decoder.reset();
      Publish(generation, std::move(end));
    } else if (stop) {
      Piece handOver;
      handOver.kind = Next::kHandOver;
      handOver.crc = crc;
      handOver.stored = decoder->storedTaken();
      handOver.decoder = std::move(decoder);
      // With `active` false the worker sleeps until the generation changes. A refused hand-over
      // means that has already happened, and the next round starts afresh or waits.
      if (Publish(generation, std::move(handOver))) active = false;
    }
  }
}

}  // namespace vask::host
