// Reading side of the installer archive: trailer, header, CRC-32 and item expansion.
#include "vask/format/archive.h"

#include <zlib.h>
#if VASK_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <cstring>

#include "vask/format/bytes.h"

namespace vask::format {

namespace {

// A null `error` means the caller wants only the return value, so the text is dropped.
void SetError(std::string* error, const char* text) {
  if (error) *error = text;
}
void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

// ---- Trailer ----

bool ParseTrailer(std::span<const std::uint8_t> last16, std::uint64_t fileSize, ArchiveTrailer& out,
                  std::string* error) {
  if (last16.size() < kTrailerSize || fileSize < kTrailerSize) {
    SetError(error, "file too short for an installer trailer");
    return false;
  }
  if (std::memcmp(last16.data() + 8, kTrailerMagic, 8) != 0) {
    SetError(error, "no installer archive at the end of the file");
    return false;
  }
  ArchiveTrailer t;
  t.archiveOffset = LoadLE(last16.data(), 4);
  t.archiveLength = LoadLE(last16.data() + 4, 4);
  // The three parts must fill the file exactly: offset 600, length 384 and a 16-byte trailer fit a
  // file of 1000 bytes and no other size. The sum is taken in 64 bits because two 32-bit values
  // near their limit would wrap and could match by chance.
  if (std::uint64_t(t.archiveOffset) + t.archiveLength + kTrailerSize != fileSize ||
      t.archiveLength < kArchiveHeaderSize) {
    SetError(error, "installer trailer does not match the file size (truncated file?)");
    return false;
  }
  // `out` is assigned only once every check has passed, so a failed call leaves the caller's
  // trailer as it was.
  out = t;
  return true;
}

void WriteTrailer(const ArchiveTrailer& trailer, std::uint8_t out[kTrailerSize]) {
  StoreLE(out, trailer.archiveOffset, 4);
  StoreLE(out + 4, trailer.archiveLength, 4);
  std::memcpy(out + 8, kTrailerMagic, 8);
}

// ---- Header ----

std::uint64_t ArchiveHeader::SupportBytes() const {
  // Summed in 64 bits, since several 32-bit sizes together can exceed 32 bits.
  std::uint64_t total = promptDialogStoredSize;
  for (std::uint32_t size : supportItemSizes) total += size;
  return total;
}

// `bytes` may run on past the header; ReadArchiveStart passes the whole archive. The order of
// checks matters: the magic and version are read first, the version then fixes the header's size,
// and only that size tells where the checksum lies.
bool ParseArchiveHeader(std::span<const std::uint8_t> bytes, ArchiveHeader& out, std::string* error) {
  if (bytes.size() < kArchiveHeaderSize) {
    SetError(error, "archive header truncated");
    return false;
  }
  const std::uint8_t* p = bytes.data();
  if (std::memcmp(p + kArchiveMagicOffset, kArchiveMagic, 8) != 0) {
    SetError(error, "not an installer archive (bad magic)");
    return false;
  }
  const std::uint32_t version = LoadLE(p + kArchiveVersionOffset, 2);
  if (version != kArchiveFormatVersion && version != kArchiveFormatVersionEngine) {
    SetError(error, "unsupported archive format version");
    return false;
  }
  const std::size_t size = version == kArchiveFormatVersion ? kArchiveHeaderSize : kArchiveHeaderSizeV2;
  if (LoadLE(p + kArchiveHeaderSizeOffset, 2) != size) {
    SetError(error, "unexpected archive header size");
    return false;
  }
  // The first length check covered only kArchiveHeaderSize; the size that belongs to the version
  // found must fit as well before the checksum reads up to its end.
  if (bytes.size() < size) {
    SetError(error, "archive header truncated");
    return false;
  }
  // The checksum takes the header's last bytes and covers everything before them, so no field is
  // used until the whole header has proved intact.
  if (Crc32(p, size - kArchiveHeaderCrcSize) != LoadLE(p + size - kArchiveHeaderCrcSize, 4)) {
    SetError(error, "archive header checksum mismatch");
    return false;
  }
  ArchiveHeader h;
  for (const ArchiveHeaderField& f : kArchiveHeaderFields) {
    // A field introduced after this header's version is not in the bytes, so its member keeps the
    // value ArchiveHeader gives it. A field with a count of 3 at offset 20 is read from 20, 24 and
    // 28 into three consecutive members.
    if (f.since > version) continue;
    std::uint32_t* to = f.member(h);
    for (unsigned i = 0; i < f.count; ++i) to[i] = LoadLE(p + f.offset + 4 * i, 4);
  }
  // These limits bound the later work: ReadArchiveStart passes scriptLength to ExpandItem as the
  // most output it accepts.
  if (h.scriptLength == 0 || h.scriptLength > kMaxScriptLength || h.scriptStoredLength == 0 ||
      h.scriptStoredLength > kMaxScriptStoredLength) {
    SetError(error, "archive header gives an invalid script length");
    return false;
  }
  // Handler offsets index the expanded script, so the largest valid one is scriptLength - 1.
  if (h.exitHandlerOffset >= h.scriptLength || h.abortHandlerOffset >= h.scriptLength) {
    SetError(error, "archive header gives a handler offset outside the script");
    return false;
  }
  // A version 2 header always carries an engine: the writer uses version 1 otherwise.
  if (version == kArchiveFormatVersionEngine &&
      (h.engineStoredSize == 0 || h.engineStoredSize > kMaxEngineStoredSize || h.engineSize == 0 ||
       h.engineSize > kMaxEngineSize)) {
    SetError(error, "archive header gives an invalid engine size");
    return false;
  }
  out = h;
  return true;
}

// The caller always provides room for the largest header, but only HeaderSize() bytes of it belong
// to the result. Whether the header has an engine decides the version, and with it which fields
// are written.
void WriteArchiveHeader(const ArchiveHeader& header, std::uint8_t out[kMaxArchiveHeaderSize]) {
  const std::size_t size = header.HeaderSize();
  const std::uint16_t version = header.HasEngine() ? kArchiveFormatVersionEngine : kArchiveFormatVersion;
  std::memcpy(out + kArchiveMagicOffset, kArchiveMagic, 8);
  StoreLE(out + kArchiveVersionOffset, version, 2);
  StoreLE(out + kArchiveHeaderSizeOffset, static_cast<std::uint32_t>(size), 2);
  ArchiveHeader h = header;  // the field list reaches the members through a writable header
  for (const ArchiveHeaderField& f : kArchiveHeaderFields) {
    if (f.since > version) continue;
    const std::uint32_t* from = f.member(h);
    for (unsigned i = 0; i < f.count; ++i) StoreLE(out + f.offset + 4 * i, from[i], 4);
  }
  // This has to come last, because it covers the version, the size and all fields stored above.
  StoreLE(out + size - kArchiveHeaderCrcSize, Crc32(out, size - kArchiveHeaderCrcSize), 4);
}

// ---- CRC-32 ----

std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t previous) {
#if VASK_HAVE_LIBDEFLATE
  // The same CRC (start 0, final complement), several times faster than zlib's on x86.
  return size ? libdeflate_crc32(previous, data, size) : previous;
#else
  auto p = static_cast<const Bytef*>(data);
  // With size 0 the loop does not run and `previous` comes back unchanged, even for null data, for
  // which zlib's crc32 would return its start value instead.
  uLong crc = previous;
  // zlib takes uInt lengths; feed huge buffers in pieces.
  while (size > 0) {
    uInt n = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    crc = crc32(crc, p, n);
    p += n;
    size -= n;
  }
  return static_cast<std::uint32_t>(crc);
#endif
}

// Passing an earlier result as `previous` continues it: Crc32(b, Crc32(a)) equals the CRC of a
// followed by b.
std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t previous) {
  return Crc32(data.data(), data.size(), previous);
}

// ---- Item expansion ----

struct ItemDecoder::Inflater {
  // zlib's internal state keeps a pointer back to this structure, so it must not move once
  // initialised; holding the Inflater through a pointer keeps its address fixed.
  z_stream z{};
  // Set only after inflateInit2 succeeds, so that the destructor never ends a stream that was not
  // set up.
  bool ready = false;
  ~Inflater() {
    if (ready) inflateEnd(&z);
  }
};

// The stored length includes the method byte. A length of 0 has not even that, so the item is
// complete before any input arrives.
ItemDecoder::ItemDecoder(std::uint32_t storedLength) : remaining_(storedLength) {
  if (storedLength == 0) done_ = true;  // the empty item
}

// Here `storedLimit` is only an upper bound. The item ends where its deflate stream does, or where
// SetStoredLength later says.
ItemDecoder::ItemDecoder(std::uint32_t storedLimit, UntilStreamEnd) : remaining_(storedLimit), open_(true) {}

// Defined here, where Inflater is a complete type, because destroying the pointer to it needs its
// destructor.
ItemDecoder::~ItemDecoder() = default;

// Closes an open decoder once the real length is known; on a closed or corrupt one it does
// nothing. With 100 bytes taken, a length of 140 leaves 40 to read, while 90 marks the item
// corrupt, as does any length other than 100 if the stream has already ended.
void ItemDecoder::SetStoredLength(std::uint32_t storedLength) {
  if (!open_ || corrupt_) return;
  open_ = false;
  if (taken_ > storedLength || (done_ && taken_ != storedLength)) {
    done_ = false;
    corrupt_ = true;
    return;
  }
  remaining_ = storedLength - taken_;
  // A stored item with no payload left is finished now. A deflate item with nothing left to read
  // is not, because zlib may still hold output that further Decode calls must fetch.
  if (storedLength == 0 || (method_ == kMethodStored && remaining_ == 0)) done_ = true;
}

// Can be called repeatedly with pieces of any size; the caller advances by `consumed` and
// `produced`, which are set on every return. kOk with both at 0 means that the call could not go
// on without more input, more output room or the item's length.
ItemStatus ItemDecoder::Decode(const std::uint8_t* in, std::size_t inLength, std::size_t& consumed,
                               std::uint8_t* out, std::size_t outCapacity, std::size_t& produced) {
  consumed = 0;
  produced = 0;
  if (corrupt_) return ItemStatus::kCorrupt;
  if (done_) return ItemStatus::kDone;
  if (needsLength()) return ItemStatus::kOk;
  // Input beyond the item is never touched, so the buffer may run on into whatever follows it.
  std::size_t avail = std::min<std::size_t>(inLength, remaining_);

  if (method_ < 0) {
    if (avail == 0) return ItemStatus::kOk;
    method_ = in[0];
    ++in;
    --avail;
    consumed = 1;
    --remaining_;
    ++taken_;
    if (method_ == kMethodDeflate) {
      inflater_ = std::make_unique<Inflater>();
      // Negative window bits select raw deflate, without zlib's header or closing Adler-32. Damage
      // that still decodes goes unnoticed here, which is why ReadArchiveStart and ReadEngineItem
      // compare a CRC afterwards.
      if (inflateInit2(&inflater_->z, -MAX_WBITS) != Z_OK) {
        corrupt_ = true;
        return ItemStatus::kCorrupt;
      }
      inflater_->ready = true;
    } else if (method_ != kMethodStored) {
      corrupt_ = true;
      return ItemStatus::kCorrupt;
    }
  }

  if (method_ == kMethodStored) {
    if (open_) return ItemStatus::kOk;  // its end is not known
    std::size_t n = std::min(avail, outCapacity);
    if (n) std::memcpy(out, in, n);
    consumed += n;
    produced = n;
    remaining_ -= static_cast<std::uint32_t>(n);
    taken_ += static_cast<std::uint32_t>(n);
    // Tested even when nothing was copied: a stored item of length 1 is done on the call that
    // reads its method byte.
    if (remaining_ == 0) done_ = true;
    return done_ ? ItemStatus::kDone : ItemStatus::kOk;
  }

  // Deflate. zlib lengths are uInt; the callers' buffers are far below that, but clamp anyway.
  z_stream& z = inflater_->z;
  std::size_t inPiece = std::min<std::size_t>(avail, 1u << 30);
  std::size_t outPiece = std::min<std::size_t>(outCapacity, 1u << 30);
  // The cast only satisfies zlib's field type; inflate does not write to its input.
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(inPiece);
  z.next_out = out;
  z.avail_out = static_cast<uInt>(outPiece);
  int rc = inflate(&z, Z_NO_FLUSH);
  std::size_t used = inPiece - z.avail_in;
  consumed += used;
  produced = outPiece - z.avail_out;
  remaining_ -= static_cast<std::uint32_t>(used);
  taken_ += static_cast<std::uint32_t>(used);
  if (rc == Z_STREAM_END) {
    if (remaining_ != 0 && !open_) {  // bytes after the end of the stream
      corrupt_ = true;
      return ItemStatus::kCorrupt;
    }
    // An open decoder may have some of its limit left here. `consumed` stops at the stream's last
    // byte, which tells the caller where the item ended.
    done_ = true;
    return ItemStatus::kDone;
  }
  if (rc == Z_OK) return ItemStatus::kOk;
  // zlib can continue after this code, so it is an error only when nothing more can come. A
  // truncated stream is usually reported one call after its last byte was taken.
  if (rc == Z_BUF_ERROR) {
    // No progress possible. With all stored bytes given and room to write, the stream is cut short.
    if (remaining_ == 0 && outPiece > 0 && !open_) {
      corrupt_ = true;
      return ItemStatus::kCorrupt;
    }
    return ItemStatus::kOk;
  }
  corrupt_ = true;  // Z_DATA_ERROR, Z_MEM_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
  return ItemStatus::kCorrupt;
}

// `maxOutput` is a ceiling, not an expected size, so callers compare the final size themselves. On
// failure `out` may hold the part expanded so far.
ItemStatus ExpandItem(std::span<const std::uint8_t> stored, std::vector<std::uint8_t>& out,
                      std::size_t maxOutput, std::string* error) {
  out.clear();
  // ItemDecoder counts stored bytes in 32 bits, so a larger size would be cut off in the
  // conversion below.
  if (stored.size() > 0xFFFFFFFFu) {
    SetError(error, "stored item too large");
    return ItemStatus::kCorrupt;
  }
  ItemDecoder decoder(static_cast<std::uint32_t>(stored.size()));
  std::size_t pos = 0;
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    std::size_t consumed = 0, produced = 0;
    ItemStatus st = decoder.Decode(stored.data() + pos, stored.size() - pos, consumed, chunk,
                                   sizeof chunk, produced);
    pos += consumed;
    // Checked before appending, so `out` never grows past `maxOutput` and the subtraction cannot
    // wrap. With a limit of 100 and 80 bytes held, a piece of 30 fails because only 20 remain.
    if (produced > maxOutput - out.size()) {
      SetError(error, "stored item expands beyond the expected size");
      return ItemStatus::kCorrupt;
    }
    out.insert(out.end(), chunk, chunk + produced);
    // Tested after the append, because the call that reports kDone can also deliver the last
    // bytes.
    if (st == ItemStatus::kDone) return st;
    if (st == ItemStatus::kCorrupt) {
      SetError(error, "stored item is corrupt");
      return st;
    }
    if (consumed == 0 && produced == 0) {  // cannot happen with output space; guard the loop anyway
      SetError(error, "stored item is corrupt");
      return ItemStatus::kCorrupt;
    }
  }
}

// Expands straight into the caller's buffer, whose size is the exact size the item must have. Both
// too little and too much output are errors, and after a failure the buffer may be partly written.
bool ExpandItemExact(std::span<const std::uint8_t> stored, std::span<std::uint8_t> out, std::string* error) {
  if (stored.empty()) {
    if (out.empty()) return true;
    SetError(error, "the item is empty but its file is not");
    return false;
  }
  if (stored.size() > 0xFFFFFFFFu) {
    SetError(error, "stored item too large");
    return false;
  }
  const std::uint8_t method = stored[0];
  const auto payload = stored.subspan(1);
  if (method == kMethodStored) {
    if (payload.size() != out.size()) {
      SetError(error, "the stored item holds " + std::to_string(payload.size()) + " bytes, not " +
                          std::to_string(out.size()));
      return false;
    }
    // An empty span may have a null pointer, which memcpy must not be given even for 0 bytes.
    if (!out.empty()) std::memcpy(out.data(), payload.data(), out.size());
    return true;
  }
  if (method != kMethodDeflate) {
    SetError(error, "unknown storage method " + std::to_string(method));
    return false;
  }
#if VASK_HAVE_LIBDEFLATE
  // One decompressor per thread: they are not shared, and allocating one per item costs more
  // than inflating a small item.
  struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(d); }
  };
  thread_local Decompressor dec;
  if (!dec.d) {
    SetError(error, "out of memory");
    return false;
  }
  std::size_t usedIn = 0, produced = 0;
  // Because `produced` is requested, libdeflate reports success even when the output is shorter
  // than the buffer, so the size has to be compared separately below.
  const libdeflate_result rc = libdeflate_deflate_decompress_ex(dec.d, payload.data(), payload.size(), out.data(),
                                                                out.size(), &usedIn, &produced);
  if (rc == LIBDEFLATE_INSUFFICIENT_SPACE) {
    SetError(error, "the item expands to more than " + std::to_string(out.size()) + " bytes");
    return false;
  }
  if (rc != LIBDEFLATE_SUCCESS) {
    SetError(error, "the item's deflate data are corrupt");
    return false;
  }
  if (produced != out.size()) {
    SetError(error, "the item expands to " + std::to_string(produced) + " bytes, not " + std::to_string(out.size()));
    return false;
  }
  // Rejects extra bytes after the stream, as ItemDecoder does for an item of known length.
  if (usedIn != payload.size()) {
    SetError(error, "the item's deflate stream ends before its stored bytes do");
    return false;
  }
  return true;
#else
  ItemDecoder decoder(static_cast<std::uint32_t>(stored.size()));
  std::size_t pos = 0, have = 0;
  std::uint8_t spare;  // room for one byte past the end: more output is an error
  for (;;) {
    // A full buffer does not end the loop, since the decoder may still have to read the end of the
    // stream. It then gets the one spare byte as room: for a 100-byte file, a 101st byte lands
    // there and proves the item too long.
    const bool full = have == out.size();
    std::size_t consumed = 0, produced = 0;
    const ItemStatus st = decoder.Decode(stored.data() + pos, stored.size() - pos, consumed,
                                         full ? &spare : out.data() + have, full ? 1 : out.size() - have, produced);
    pos += consumed;
    if (full && produced) {
      SetError(error, "the item expands to more than " + std::to_string(out.size()) + " bytes");
      return false;
    }
    have += produced;
    if (st == ItemStatus::kCorrupt) {
      SetError(error, "the item's deflate data are corrupt");
      return false;
    }
    if (st == ItemStatus::kDone) break;
    if (consumed == 0 && produced == 0 && !full) {
      SetError(error, "the item's deflate data are corrupt");
      return false;
    }
  }
  if (have != out.size()) {
    SetError(error, "the item expands to " + std::to_string(have) + " bytes, not " + std::to_string(out.size()));
    return false;
  }
  return true;
#endif
}

// `header` and `script` are assigned only after the length, size and checksum tests pass, so on
// failure both keep their former contents.
bool ReadArchiveStart(std::span<const std::uint8_t> archive, ArchiveHeader& header,
                      std::vector<std::uint8_t>& script, std::string* error) {
  ArchiveHeader h;
  if (!ParseArchiveHeader(archive, h, error)) return false;
  // Must precede the subspan below, which does not check its range.
  if (archive.size() < h.ScriptEnd()) {
    SetError(error, "archive ends inside the script");
    return false;
  }
  std::vector<std::uint8_t> image;
  if (ExpandItem(archive.subspan(h.HeaderSize(), h.scriptStoredLength), image, h.scriptLength,
                 error) != ItemStatus::kDone) {
    return false;
  }
  // ExpandItem stops output longer than scriptLength but accepts shorter output, so the size is
  // compared here along with the CRC.
  if (image.size() != h.scriptLength || Crc32(image) != h.scriptCrc) {
    SetError(error, "script checksum mismatch");
    return false;
  }
  header = h;
  script = std::move(image);
  return true;
}

bool ReadEngineItem(std::span<const std::uint8_t> stored, const ArchiveHeader& header,
                    std::vector<std::uint8_t>& engine, std::string* error) {
  // `stored` must be exactly the engine item, without bytes of its neighbours, since its size is
  // what the decoder takes as the item's length.
  if (!header.HasEngine() || stored.size() != header.engineStoredSize) {
    SetError(error, "the engine item does not match the archive header");
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (ExpandItem(stored, bytes, header.engineSize, error) != ItemStatus::kDone) return false;
  if (bytes.size() != header.engineSize || Crc32(bytes) != header.engineCrc) {
    SetError(error, "engine checksum mismatch");
    return false;
  }
  // Moved out only once size and CRC match, so a failed call leaves the caller's `engine`
  // untouched.
  engine = std::move(bytes);
  return true;
}

}  // namespace vask::format
