// The installer archive: trailer, archive header and stored items (reading side and shared layout).
//
// An installer file is the host program, the archive appended to it, and a 16-byte trailer:
//
//   installer file:  [host EXE][archive ........................................][trailer]
//   archive:         [header][script item][engine item][support items 3..10][prompt dialog][DataBase: data items]
//
// The header is 80 bytes (format version 1, no engine item) or 92 (version 2: the engine DLL is
// carried as a stored item after the script).
//
// Logical archive positions (HostParams::archivePosition) are file offsets in the installer file;
// DataBase is the position of the first data item. docs/archive-format.md gives the full layout.
//
// A stored item is self-describing: stored length 0 is the empty item; otherwise its first byte is
// the method (kMethodStored: the rest is the data; kMethodDeflate: the rest is one raw deflate stream
// that ends exactly at the item's end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vask::format {

// ---- Trailer: the last 16 bytes of the installer file (the first volume) ----
//   0  u32  archiveOffset  file offset of the archive header
//   4  u32  archiveLength  bytes from archiveOffset to the trailer
//   8  8    magic "VaskTail"
inline constexpr std::size_t kTrailerSize = 16;
inline constexpr char kTrailerMagic[8] = {'V', 'a', 's', 'k', 'T', 'a', 'i', 'l'};

struct ArchiveTrailer {
  std::uint32_t archiveOffset = 0;
  std::uint32_t archiveLength = 0;
};

// Reads the trailer from the last kTrailerSize bytes of a file of `fileSize` bytes and checks that
// archiveOffset + archiveLength + kTrailerSize == fileSize.
bool ParseTrailer(std::span<const std::uint8_t> last16, std::uint64_t fileSize, ArchiveTrailer& out,
                  std::string* error = nullptr);
void WriteTrailer(const ArchiveTrailer& trailer, std::uint8_t out[kTrailerSize]);

// ---- Archive header at archiveOffset, then the script item ----
// The magic "VaskArch", formatVersion (1, 2) and headerSize (80, 92), then the fields of
// kArchiveHeaderFields (below), then the CRC-32 of every header byte before it. Version 2 adds
// the engine item's three fields.
inline constexpr std::size_t kArchiveHeaderSize = 80;      // version 1, and the least a reader needs
inline constexpr std::size_t kArchiveHeaderSizeV2 = 92;
inline constexpr std::size_t kMaxArchiveHeaderSize = kArchiveHeaderSizeV2;
inline constexpr std::uint16_t kArchiveFormatVersion = 1;
inline constexpr std::uint16_t kArchiveFormatVersionEngine = 2;
inline constexpr char kArchiveMagic[8] = {'V', 'a', 's', 'k', 'A', 'r', 'c', 'h'};
// Largest ScriptImage a reader accepts; a header claiming more is corrupt. The engine, the host and
// the tools share this bound, so that nothing sized by a header is allocated before it is checked.
inline constexpr std::uint32_t kMaxScriptLength = 64u << 20;
// A stored item is at most one method byte longer than its data (the writer stores rather than
// deflate when deflating does not make it smaller).
inline constexpr std::uint32_t kMaxScriptStoredLength = kMaxScriptLength + 1;
// Largest engine DLL an archive may carry (the engine is about 300 KB).
inline constexpr std::uint32_t kMaxEngineSize = 16u << 20;
inline constexpr std::uint32_t kMaxEngineStoredSize = kMaxEngineSize + 1;

struct ArchiveHeader {
  std::uint32_t options = 0;
  std::uint32_t exitHandlerOffset = 0;
  std::uint32_t abortHandlerOffset = 0;
  std::uint32_t supportItemSizes[8] = {};  // stored sizes of support items 3 to 10; 0 = absent
  std::uint32_t promptDialogStoredSize = 0;
  std::uint32_t promptDialogSize = 0;
  std::uint32_t scriptLength = 0;          // expanded ScriptImage length
  std::uint32_t scriptStoredLength = 0;    // stored item length of the script
  std::uint32_t scriptCrc = 0;             // CRC-32 of the expanded ScriptImage
  // The engine item (version 2 only; all 0 = the archive carries no engine).
  std::uint32_t engineStoredSize = 0;
  std::uint32_t engineSize = 0;            // expanded size of VASK0132.dll
  std::uint32_t engineCrc = 0;

  // Version 2 exactly when an engine is carried (so that archives without one stay version 1).
  bool HasEngine() const { return engineStoredSize != 0; }
  std::size_t HeaderSize() const { return HasEngine() ? kArchiveHeaderSizeV2 : kArchiveHeaderSize; }
  // Bytes from the first support item to DataBase (support items + prompt dialog).
  std::uint64_t SupportBytes() const;
  // Bytes from the archive header to the end of the script item.
  std::uint64_t ScriptEnd() const { return HeaderSize() + std::uint64_t(scriptStoredLength); }
  // Bytes from the archive header to the first support item (after the engine item, if any).
  std::uint64_t SupportStart() const { return ScriptEnd() + engineStoredSize; }
  // Bytes from the archive header to DataBase.
  std::uint64_t DataBaseOffset() const { return SupportStart() + SupportBytes(); }
};

// The header's layout, declared once: the reader and the writer both walk this list. The fixed
// frame is the magic, the format version and the header size at the start and the header CRC in
// the last four bytes; every field between them is a u32 (an array of `count` u32s for the
// support item sizes), present from format version `since` on.
inline constexpr std::size_t kArchiveMagicOffset = 0;
inline constexpr std::size_t kArchiveVersionOffset = 8;      // u16
inline constexpr std::size_t kArchiveHeaderSizeOffset = 10;  // u16
inline constexpr std::size_t kArchiveFirstFieldOffset = 12;
inline constexpr std::size_t kArchiveHeaderCrcSize = 4;      // the last bytes of either version

struct ArchiveHeaderField {
  const char* name;
  std::uint16_t offset;
  std::uint8_t count;  // u32s
  std::uint16_t since;  // the first format version that carries it
  std::uint32_t* (*member)(ArchiveHeader&);
};

inline constexpr ArchiveHeaderField kArchiveHeaderFields[] = {
    {"options", 12, 1, 1, [](ArchiveHeader& h) { return &h.options; }},
    {"exitHandlerOffset", 16, 1, 1, [](ArchiveHeader& h) { return &h.exitHandlerOffset; }},
    {"abortHandlerOffset", 20, 1, 1, [](ArchiveHeader& h) { return &h.abortHandlerOffset; }},
    {"supportItemSizes", 24, 8, 1, [](ArchiveHeader& h) { return &h.supportItemSizes[0]; }},
    {"promptDialogStoredSize", 56, 1, 1, [](ArchiveHeader& h) { return &h.promptDialogStoredSize; }},
    {"promptDialogSize", 60, 1, 1, [](ArchiveHeader& h) { return &h.promptDialogSize; }},
    {"scriptLength", 64, 1, 1, [](ArchiveHeader& h) { return &h.scriptLength; }},
    {"scriptStoredLength", 68, 1, 1, [](ArchiveHeader& h) { return &h.scriptStoredLength; }},
    {"scriptCrc", 72, 1, 1, [](ArchiveHeader& h) { return &h.scriptCrc; }},
    {"engineStoredSize", 76, 1, kArchiveFormatVersionEngine, [](ArchiveHeader& h) { return &h.engineStoredSize; }},
    {"engineSize", 80, 1, kArchiveFormatVersionEngine, [](ArchiveHeader& h) { return &h.engineSize; }},
    {"engineCrc", 84, 1, kArchiveFormatVersionEngine, [](ArchiveHeader& h) { return &h.engineCrc; }},
};

// The list leaves no gap and no overlap: each version's fields run from the frame's start up to
// its CRC, in order.
constexpr bool ArchiveHeaderFieldsTile(std::uint16_t version, std::size_t headerSize) {
  std::size_t at = kArchiveFirstFieldOffset;
  for (const ArchiveHeaderField& f : kArchiveHeaderFields) {
    if (f.since > version) continue;
    if (f.offset != at || f.count == 0) return false;
    at += 4u * f.count;
  }
  return at + kArchiveHeaderCrcSize == headerSize;
}
static_assert(ArchiveHeaderFieldsTile(kArchiveFormatVersion, kArchiveHeaderSize));
static_assert(ArchiveHeaderFieldsTile(kArchiveFormatVersionEngine, kArchiveHeaderSizeV2));

// Checks magic, version, size, header CRC and the limits of the script and engine items (checked
// here, before anything is read or allocated for them). `bytes` must hold at least
// kArchiveHeaderSize bytes from the archive start, and the whole header for version 2 (reading
// kMaxArchiveHeaderSize bytes, or as many as the archive has, is always enough).
bool ParseArchiveHeader(std::span<const std::uint8_t> bytes, ArchiveHeader& out,
                        std::string* error = nullptr);
// Writes header.HeaderSize() bytes (the header CRC is computed here); `out` has room for
// kMaxArchiveHeaderSize.
void WriteArchiveHeader(const ArchiveHeader& header, std::uint8_t out[kMaxArchiveHeaderSize]);

// ---- CRC-32 (zlib's: polynomial 0xEDB88320, start 0) ----
std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t previous = 0);
std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t previous = 0);

// ---- Stored items ----
inline constexpr std::uint8_t kMethodStored = 0;
inline constexpr std::uint8_t kMethodDeflate = 1;

// Compression levels: 0 stores, 1 to 9 are zlib's levels, 10 to 12 deflate harder still where the
// build has libdeflate (the native tools); elsewhere they act as 9. The output is plain raw
// deflate either way, which any inflater reads.
inline constexpr int kMaxCompressionLevel = 12;
inline constexpr int kMaxZlibLevel = 9;
// Whether whole items go through libdeflate (levels 10 to 12 then differ from 9).
bool HaveLibdeflate();

// Compresses one item: level 0 stores it, 1 to 12 deflate it (stored instead when deflate would
// not make it smaller). Empty data give an empty item. Pure and thread-safe, so that items can be
// compressed in parallel; deterministic for a given build.
std::vector<std::uint8_t> CompressItem(std::span<const std::uint8_t> data, int level);

enum class ItemStatus {
  kOk,         // more input or output space wanted
  kDone,       // the item is complete (all stored bytes consumed, stream ended)
  kCorrupt,    // unknown method, bad deflate data, stream ending early or late
};

// Streaming expansion of one stored item, fed with its stored bytes in pieces of any size. It
// never writes more than the output space it is given and never reads more than the item's stored
// length. Used by the host's reader (with big buffers) and by the in-memory helpers below.
class ItemDecoder {
 public:
  explicit ItemDecoder(std::uint32_t storedLength);
  // For a reader that expands an item before anyone has said how long it is (the host's read-ahead
  // of the next item in archive order): at most `storedLimit` bytes are taken, and a deflate item
  // ends where its stream ends (storedTaken() then is its stored length). A stored item (method 0)
  // does not say where it ends: after its method byte the decoder waits for SetStoredLength
  // (needsLength()).
  struct UntilStreamEnd {};
  ItemDecoder(std::uint32_t storedLimit, UntilStreamEnd);
  ~ItemDecoder();
  ItemDecoder(const ItemDecoder&) = delete;
  ItemDecoder& operator=(const ItemDecoder&) = delete;

  // Takes up to min(inLength, inputWanted()) bytes from `in` and writes up to `outCapacity` bytes to
  // `out`; reports both counts. Call again with the rest of the input and/or fresh output space
  // until it returns kDone or kCorrupt. With no input left to give (inputWanted() == 0) keep calling
  // with output space: kDone comes when all output has been delivered.
  ItemStatus Decode(const std::uint8_t* in, std::size_t inLength, std::size_t& consumed,
                    std::uint8_t* out, std::size_t outCapacity, std::size_t& produced);

  // Stored bytes of the item not yet consumed (the limit's rest before the length is known).
  std::uint32_t inputWanted() const { return needsLength() ? 0 : remaining_; }
  bool done() const { return done_; }
  // Stored bytes consumed so far, the method byte included.
  std::uint32_t storedTaken() const { return taken_; }
  // An UntilStreamEnd decoder on a stored item: nothing more comes out until SetStoredLength.
  bool needsLength() const { return open_ && method_ == kMethodStored; }

  // From now on the item is `storedLength` bytes long, as if the decoder had been made with it: an
  // item that has taken more, or whose stream ended elsewhere, is corrupt.
  void SetStoredLength(std::uint32_t storedLength);

 private:
  struct Inflater;
  std::uint32_t remaining_;
  std::uint32_t taken_ = 0;
  int method_ = -1;  // -1 until the method byte is read
  bool open_ = false;  // the stored length is not known yet
  bool done_ = false;
  bool corrupt_ = false;
  std::unique_ptr<Inflater> inflater_;
};

// Expands a whole stored item held in memory. More than `maxOutput` expanded bytes is an error
// (kCorrupt with `error` saying so); `out` is replaced.
ItemStatus ExpandItem(std::span<const std::uint8_t> stored, std::vector<std::uint8_t>& out,
                      std::size_t maxOutput, std::string* error = nullptr);

// Expands a whole stored item held in memory into exactly `out.size()` bytes (the size its Install
// File records): fewer or more expanded bytes, trailing bytes after the stream, an unknown method
// or bad data are an error with `error` saying which. The fast path of an extractor (libdeflate
// where the build has it); `out` may hold garbage on failure.
bool ExpandItemExact(std::span<const std::uint8_t> stored, std::span<std::uint8_t> out,
                     std::string* error = nullptr);

// Reads the header and the ScriptImage from the start of an archive image held in memory (at
// least up to the end of the script item). The script must expand to exactly scriptLength bytes
// with the recorded CRC.
bool ReadArchiveStart(std::span<const std::uint8_t> archive, ArchiveHeader& header,
                      std::vector<std::uint8_t>& script, std::string* error = nullptr);

// Expands the engine item (`stored`: its engineStoredSize bytes, which follow the script item) to
// exactly engineSize bytes with the recorded CRC.
bool ReadEngineItem(std::span<const std::uint8_t> stored, const ArchiveHeader& header,
                    std::vector<std::uint8_t>& engine, std::string* error = nullptr);

}  // namespace vask::format
