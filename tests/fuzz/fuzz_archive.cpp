// Fuzzes the archive reader: trailer, archive header, the script item, item expansion whole and in
// pieces (with an output cap), and the volume arithmetic.
//
// Input: a 24-byte control block, then the payload.
//   0      flags: bit 0 repairs the header CRC of a payload that starts with the archive magic, so
//          that the fields behind it are reached
//   1..3   output cap (u24)          4, 5  input and output piece sizes for the streaming decoder
//   6..9   stored length given to the streaming decoder (at most the payload's size)
//   10..13 volumeSize (i32)          14..17 firstVolumeOffset     18..21 position
//   22..23 volume number
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "vask/format/archive.h"
#include "vask/format/archive_volumes.h"
#include "vask/format/bytes.h"

namespace {

namespace fmt = vask::format;

constexpr std::size_t kControlSize = 24;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Expands `length` stored bytes of `in` through ItemDecoder in small pieces, offering the whole of
// `in` each time (the decoder must not take more than `length`). False when the item is corrupt or
// expands beyond `cap`.
bool ExpandInPieces(std::span<const std::uint8_t> in, std::uint32_t length, std::size_t cap,
                    std::size_t inPiece, std::size_t outPiece, std::vector<std::uint8_t>& out) {
  fmt::ItemDecoder decoder(length);
  std::vector<std::uint8_t> buffer(outPiece);
  std::size_t taken = 0;
  for (;;) {
    const std::size_t offered = std::min(inPiece, in.size() - taken);
    std::size_t consumed = 0, produced = 0;
    const fmt::ItemStatus st =
        decoder.Decode(in.data() + taken, offered, consumed, buffer.data(), buffer.size(), produced);
    Check(consumed <= offered && produced <= buffer.size());
    taken += consumed;
    Check(taken <= length && decoder.inputWanted() == length - taken);
    if (produced > cap - out.size()) return false;
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(produced));
    if (st == fmt::ItemStatus::kDone) {
      Check(taken == length && decoder.done());
      return true;
    }
    if (st == fmt::ItemStatus::kCorrupt) return false;
    // With input and output space offered the decoder moves on.
    Check(consumed > 0 || produced > 0 || (offered == 0 && decoder.inputWanted() > 0));
    if (offered == 0 && decoder.inputWanted() > 0) return false;  // more input than there is
  }
}

// The host's read-ahead: the item expanded from the start of `in` before its length is known (up to
// the stream's end, the limit, or a stored item's method byte), then told `length`, must end as a
// decoder made with that length does, with the same bytes when both complete.
bool ExpandAhead(std::span<const std::uint8_t> in, std::uint32_t length, std::size_t cap,
                 std::size_t inPiece, std::size_t outPiece, std::uint32_t limit, std::vector<std::uint8_t>& out) {
  fmt::ItemDecoder decoder(limit, fmt::ItemDecoder::UntilStreamEnd{});
  std::vector<std::uint8_t> buffer(outPiece);
  std::size_t taken = 0;
  bool told = false;
  for (;;) {
    const std::size_t offered = std::min(inPiece, in.size() - taken);
    std::size_t consumed = 0, produced = 0;
    const fmt::ItemStatus st =
        decoder.Decode(in.data() + taken, offered, consumed, buffer.data(), buffer.size(), produced);
    Check(consumed <= offered && produced <= buffer.size());
    taken += consumed;
    // Told a length below what it took already, the decoder has nothing more than "corrupt".
    Check(taken == decoder.storedTaken() && taken <= limit &&
          (!told || taken <= length || st == fmt::ItemStatus::kCorrupt));
    if (produced > cap - out.size()) return false;
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(produced));
    if (st == fmt::ItemStatus::kCorrupt) return false;
    const bool stuck = st == fmt::ItemStatus::kOk && consumed == 0 && produced == 0;
    if (!told && (st == fmt::ItemStatus::kDone || stuck)) {
      decoder.SetStoredLength(length);  // the engine's read arrives
      told = true;
      if (decoder.done()) return taken == length;
      continue;
    }
    if (st == fmt::ItemStatus::kDone) return taken == length;
    if (stuck) return false;  // more input than there is
  }
}

void Items(std::span<const std::uint8_t> control, std::span<const std::uint8_t> payload) {
  const std::size_t cap = fmt::LoadLE(control.data() + 1, 3);
  const std::size_t inPiece = control[4] % 64 + 1;
  const std::size_t outPiece = control[5] % 64 + 1;
  const std::uint32_t length =
      static_cast<std::uint32_t>(std::min<std::size_t>(fmt::LoadLE(control.data() + 6, 4), payload.size()));

  std::vector<std::uint8_t> whole;
  std::string error;
  const fmt::ItemStatus st = fmt::ExpandItem(payload.first(length), whole, cap, &error);
  Check(st != fmt::ItemStatus::kOk);
  if (st == fmt::ItemStatus::kDone) Check(whole.size() <= cap);
  else Check(!error.empty());

  std::vector<std::uint8_t> pieces;
  const bool ok = ExpandInPieces(payload, length, cap, inPiece, outPiece, pieces);
  Check(ok == (st == fmt::ItemStatus::kDone));
  if (ok) Check(pieces == whole);

  // The read-ahead may go past the item (the next item's bytes follow) up to the volume's end. The
  // reader never asks it for an empty item, which takes no stored byte.
  if (length == 0) return;
  const std::uint32_t limit = static_cast<std::uint32_t>(
      std::max<std::size_t>(length, payload.size() - std::min<std::size_t>(payload.size(), control[4] % 8)));
  std::vector<std::uint8_t> ahead;
  const bool aheadOk = ExpandAhead(payload, length, cap, inPiece, outPiece, limit, ahead);
  Check(aheadOk == ok);
  if (aheadOk) Check(ahead == whole);
}

void Archive(std::span<const std::uint8_t> control, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> archive(payload.begin(), payload.end());
  if ((control[0] & 1) && archive.size() >= fmt::kArchiveHeaderSize &&
      std::memcmp(archive.data(), fmt::kArchiveMagic, 8) == 0) {
    // The CRC where the header's version puts it, so that the checks behind it are reached.
    const bool v2 = fmt::LoadLE(archive.data() + 8, 2) == fmt::kArchiveFormatVersionEngine &&
                    archive.size() >= fmt::kArchiveHeaderSizeV2;
    const std::size_t crcAt = (v2 ? fmt::kArchiveHeaderSizeV2 : fmt::kArchiveHeaderSize) - 4;
    fmt::StoreLE(archive.data() + crcAt, fmt::Crc32(archive.data(), crcAt), 4);
  }
  fmt::ArchiveHeader header;
  std::string error;
  const bool parsed = fmt::ParseArchiveHeader(archive, header, &error);
  Check(parsed || !error.empty());
  if (parsed) {
    Check(header.scriptLength > 0 && header.scriptLength <= fmt::kMaxScriptLength);
    Check(header.exitHandlerOffset < header.scriptLength && header.abortHandlerOffset < header.scriptLength);
    Check(header.DataBaseOffset() >= header.ScriptEnd());
  }
  fmt::ArchiveHeader read;
  std::vector<std::uint8_t> script;
  error.clear();
  const bool started = fmt::ReadArchiveStart(archive, read, script, &error);
  Check(started || !error.empty());
  if (started) {
    Check(parsed && read.scriptLength == header.scriptLength && read.ScriptEnd() <= archive.size());
    Check(script.size() == read.scriptLength && fmt::Crc32(script) == read.scriptCrc);
    Check(read.scriptStoredLength <= fmt::kMaxScriptStoredLength);
    if (read.HasEngine() && read.SupportStart() <= archive.size()) {
      std::vector<std::uint8_t> engine;
      if (fmt::ReadEngineItem(std::span(archive).subspan(read.ScriptEnd(), read.engineStoredSize), read, engine))
        Check(engine.size() == read.engineSize && fmt::Crc32(engine) == read.engineCrc);
    }
  }

  // The payload as a whole installer file: trailer, then the archive it points at.
  fmt::ArchiveTrailer trailer;
  error.clear();
  const std::span<const std::uint8_t> last16 =
      payload.size() >= fmt::kTrailerSize ? payload.last(fmt::kTrailerSize) : payload;
  if (fmt::ParseTrailer(last16, payload.size(), trailer, &error)) {
    Check(std::uint64_t(trailer.archiveOffset) + trailer.archiveLength + fmt::kTrailerSize == payload.size());
    Check(trailer.archiveLength >= fmt::kArchiveHeaderSize);
    std::vector<std::uint8_t> image;
    fmt::ReadArchiveStart(payload.subspan(trailer.archiveOffset, trailer.archiveLength), read, image);
  } else {
    Check(!error.empty());
  }
}

void Volumes(std::span<const std::uint8_t> control, std::span<const std::uint8_t> payload) {
  fmt::VolumeLayout layout;
  layout.volumeSize = static_cast<std::int32_t>(fmt::LoadLE(control.data() + 10, 4));
  layout.firstVolumeOffset = fmt::LoadLE(control.data() + 14, 4);
  const std::uint32_t position = fmt::LoadLE(control.data() + 18, 4);
  const std::uint32_t volume = fmt::LoadLE(control.data() + 22, 2);

  // Whatever the layout, nothing faults; with a valid one, the volume of a position holds it.
  const std::uint32_t n = fmt::VolumeNumberFor(layout, position);
  const std::uint64_t base = fmt::VolumeBaseFor(layout, n);
  const std::uint64_t end = fmt::VolumeEndFor(layout, n);
  fmt::VolumeBaseFor(layout, volume);
  fmt::VolumeEndFor(layout, volume);
  Check(n >= 1);
  const bool numbered = !layout.MultiVolume() || (std::uint64_t(position) + layout.firstVolumeOffset) /
                                                         std::uint32_t(layout.volumeSize) < 0xFFFFFFFEu;
  if (layout.Valid() && numbered) {
    Check(base <= position && position < end);
    if (layout.MultiVolume()) {
      Check(fmt::VolumeEndFor(layout, n) == fmt::VolumeBaseFor(layout, n + 1));
      Check(end - base <= std::uint32_t(layout.volumeSize));
    } else {
      Check(n == 1 && base == 0);
    }
  }

  const std::string host(reinterpret_cast<const char*>(payload.data()), std::min<std::size_t>(payload.size(), 40));
  const std::string name = fmt::VolumeFileName(host, volume);
  Check(name.size() >= 3 && name.size() <= host.size() + 6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kControlSize) return 0;
  const std::span<const std::uint8_t> control(data, kControlSize);
  const std::span<const std::uint8_t> payload(data + kControlSize, size - kControlSize);
  Items(control, payload);
  Archive(control, payload);
  Volumes(control, payload);
  return 0;
}
