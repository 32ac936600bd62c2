// Read-ahead of stored items for the host's reader: while the engine writes and checks one file, a
// worker thread reads and expands the items that follow it in archive order, so that the next
// read finds its bytes expanded already.
//
// The worker reads the first volume through a handle of its own (never archiveFile, whose position
// the engine moves) and only up to that volume's end; it never calls the engine, whose windows
// belong to the engine's thread. What it has expanded waits in at most kMaxChunks pieces of
// kChunkSize bytes (32 MiB). Where it cannot go on by itself (the volume ends, a read fails, the
// data are corrupt, or the item is stored as is and so does not say where it ends), it stops and
// hands its decoder over: the reader finishes that item itself, as it would have without the
// read-ahead, and says where to read ahead from next.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "vask/format/archive.h"

namespace vask::host {

class ItemPrefetch {
 public:
  static constexpr std::size_t kChunkSize = 256 * 1024;
  static constexpr std::size_t kMaxChunks = 128;
  // Items that expand to nothing take no chunk: the queue's entries are bounded as well.
  static constexpr std::size_t kMaxEntries = 4 * kMaxChunks;

  ItemPrefetch() = default;
  ~ItemPrefetch() { Close(); }
  ItemPrefetch(const ItemPrefetch&) = delete;
  ItemPrefetch& operator=(const ItemPrefetch&) = delete;

  // Opens `path` (the first volume) for the worker and starts it, idle. `volumeEnd`: the logical
  // position where the volume's stored data end. False when it cannot (no read-ahead then).
  bool Open(const std::string& path, std::uint64_t volumeEnd);
  // Stops the worker and forgets everything.
  void Close();
  bool IsOpen() const { return thread_ != nullptr; }

  // Forgets what was read ahead and reads ahead from logical position `position`.
  void StartAt(std::uint32_t position);
  // Forgets what was read ahead; the worker waits for the next StartAt.
  void Drop();
  // Whether the next item read ahead (not yet taken) begins at `position`.
  bool StartsAt(std::uint32_t position);
  // Whether the worker has begun that item (or queued some of it already).
  bool Ready();
  // Waits until Ready, at most `millis` (for the host's checks, which read in a known order).
  bool WaitUntilReady(DWORD millis);

  enum class Next {
    kChunk,     // the item's next expanded bytes, `crc` and `stored` counting up to their end
    kItemEnd,   // the item is complete: `stored` is its stored length, `crc` the CRC of its bytes
    kHandOver,  // the worker stopped inside the item: `decoder` goes on after `stored` bytes (no
                // decoder: the worker is gone, and the item cannot be finished)
    kWait,      // nothing new within the time given
  };
  struct Piece {
    Next kind = Next::kWait;
    std::vector<std::uint8_t> bytes;  // kChunk: a buffer of kChunkSize bytes, `length` of them used
    std::size_t length = 0;
    std::uint32_t crc = 0;
    std::uint32_t stored = 0;
    std::unique_ptr<format::ItemDecoder> decoder;
  };
  // The next piece of the item at the front, waiting at most `waitMillis` for it. After kItemEnd
  // the read-ahead goes on with the item after it; after kHandOver it waits for StartAt.
  Next Take(DWORD waitMillis, Piece& piece);
  // Gives a chunk's buffer back for the worker to fill again.
  void Recycle(std::vector<std::uint8_t>&& bytes);

 private:
  static DWORD WINAPI WorkerMain(LPVOID self);
  void Work();
  // Under the lock: whether the worker has something to do.
  bool WorkerHasWork(std::uint32_t generation, bool active);
  // Queues `piece` for the reader unless the read-ahead was restarted since `generation`.
  bool Publish(std::uint32_t generation, Piece&& piece);
  // Under the lock: forgets the queue, its buffers kept for reuse.
  void ClearQueue();
  std::vector<std::uint8_t> FreeBuffer();

  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE thread_ = nullptr;
  HANDLE wakeWorker_ = nullptr;  // auto-reset: set when the worker may have something to do
  HANDLE dataReady_ = nullptr;   // auto-reset: set when an entry was queued for a waiting reader
  std::uint64_t volumeEnd_ = 0;

  // Shared with the worker, under lock_.
  CRITICAL_SECTION lock_{};
  std::uint32_t generation_ = 0;  // raised by every StartAt and Drop
  bool started_ = false;          // a StartAt is in force
  std::uint32_t startPosition_ = 0;
  bool aheadKnown_ = false;       // the first item not yet taken begins at aheadPosition_
  std::uint32_t begunGeneration_ = 0;  // the item the worker works on: its start and generation
  std::uint32_t begunPosition_ = 0;
  std::uint32_t aheadPosition_ = 0;
  bool quit_ = false;
  bool broken_ = false;           // the worker ran out of memory and is gone
  bool workerWaiting_ = false;
  bool readerWaiting_ = false;
  std::size_t chunks_ = 0;        // chunk entries in queue_
  bool full_ = false;             // the worker waits for the queue to drain to half
  std::deque<Piece> queue_;
  std::vector<std::vector<std::uint8_t>> free_;
};

}  // namespace vask::host
