// Writing side of the installer archive: item compression, the archive image, installer files.
#include "vask/format/archive_writer.h"

#include <zlib.h>
#if VASK_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vask::format {

namespace {

// Compresses items, lays out the archive and writes it behind the host program into one or more
// files. ArchiveBuilder collects the parts, and each setter keeps the header's sizes and checksums
// in step with what it stores. Its Stream methods then emit the parts in a fixed order through a
// sink, which may append to memory or feed a VolumeSink. The script must be set before anything is
// streamed. Both WriteInstaller overloads end in WriteInstallerFrom, which checks the sizes first,
// because the volume split and the trailer depend on the total.
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// The method byte followed by the unchanged data, so the result is one byte longer than the input.
std::vector<std::uint8_t> StoredForm(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  out.reserve(data.size() + 1);
  out.push_back(kMethodStored);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Raw deflate of `data` behind a method byte; empty when it fails or does not shrink the data.
std::vector<std::uint8_t> DeflatedForm(std::span<const std::uint8_t> data, int level) {
#if VASK_HAVE_LIBDEFLATE
  // libdeflate: about 1.7 times as fast as zlib at level 9 with output no larger; one compressor
  // per thread and level, since making one costs more than compressing a small file.
  struct Compressors {
    // Indexed by level and filled on demand; entry 0 stays null because the level is raised to at
    // least 1.
    libdeflate_compressor* c[kMaxCompressionLevel + 1] = {};
    ~Compressors() {
      for (auto* p : c) libdeflate_free_compressor(p);
    }
  };
  thread_local Compressors cache;
  const int l = std::clamp(level, 1, kMaxCompressionLevel);
  if (!cache.c[l]) cache.c[l] = libdeflate_alloc_compressor(l);
  if (!cache.c[l]) return {};
  std::vector<std::uint8_t> out(1 + libdeflate_deflate_compress_bound(cache.c[l], data.size()));
  out[0] = kMethodDeflate;
  const std::size_t n = libdeflate_deflate_compress(cache.c[l], data.data(), data.size(), out.data() + 1, out.size() - 1);
  // libdeflate returns 0 when the output does not fit. Output as long as the data gains nothing
  // over the stored form, so an empty result sends CompressItem there.
  if (n == 0 || n >= data.size()) return {};
  out.resize(1 + n);
  return out;
#else
  z_stream z{};
  // Negative window bits write raw deflate, which is what the reader's inflateInit2 call expects.
  if (deflateInit2(&z, std::clamp(level, 1, 9), Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  std::vector<std::uint8_t> out(1 + deflateBound(&z, static_cast<uLong>(data.size())));
  out[0] = kMethodDeflate;
  z.next_in = const_cast<Bytef*>(data.data());
  z.next_out = out.data() + 1;
  // zlib moves next_in and next_out forward by itself; these two totals are kept here because its
  // own counters cover only the current piece.
  std::size_t inLeft = data.size();
  std::size_t outLeft = out.size() - 1;
  int rc = Z_OK;
  while (rc == Z_OK) {
    // zlib lengths are uInt: hand over at most 1 GiB at a time.
    std::size_t inPiece = std::min<std::size_t>(inLeft, 1u << 30);
    std::size_t outPiece = std::min<std::size_t>(outLeft, 1u << 30);
    z.avail_in = static_cast<uInt>(inPiece);
    z.avail_out = static_cast<uInt>(outPiece);
    // Z_FINISH may be given only with the last piece of input. For 2.5 GiB, the first two pieces
    // of 1 GiB go in with Z_NO_FLUSH and the last half with Z_FINISH.
    rc = deflate(&z, inPiece == inLeft ? Z_FINISH : Z_NO_FLUSH);
    inLeft -= inPiece - z.avail_in;
    outLeft -= outPiece - z.avail_out;
    if (rc == Z_BUF_ERROR && outLeft == 0) break;
  }
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return {};
  // What remains is the method byte plus the compressed bytes.
  out.resize(out.size() - outLeft);
  // Both sides include the method byte, so this is the same no-gain rule as in the libdeflate
  // branch.
  if (out.size() >= data.size() + 1) return {};
  return out;
#endif
}

// Splits the installer's byte stream over the volume files and writes the trailer into volume 1.
class VolumeSink {
 public:
  // `total` counts the host program and the archive but not the trailer, which Close adds on its
  // own.
  VolumeSink(std::string outPath, VolumeLayout layout, std::uint64_t total, std::uint32_t archiveOffset)
      : outPath_(std::move(outPath)), layout_(layout), total_(total), archiveOffset_(archiveOffset) {}
  // Covers a file left open by a failed write. It is closed without a trailer, since only Close
  // writes one.
  ~VolumeSink() {
    if (file_) std::fclose(file_);
  }

  bool Write(std::span<const std::uint8_t> bytes, std::string* error) {
    while (!bytes.empty()) {
      if (!file_ && !Open(VolumeNumberFor(layout_, static_cast<std::uint32_t>(pos_)), error)) return false;
      std::uint64_t room = end_ - pos_;
      if (room == 0) {
        SetError(error, "archive longer than announced");
        return false;
      }
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(room, bytes.size()));
      if (n && std::fwrite(bytes.data(), 1, n, file_) != n) {
        SetError(error, "cannot write " + path_ + ": " + std::strerror(errno));
        return false;
      }
      pos_ += n;
      bytes = bytes.subspan(n);
      // Closing at the exact end lets the next byte open the following volume, and no further file
      // is created when the stream stops here.
      if (pos_ == end_ && !Close(error)) return false;
    }
    return true;
  }

  bool Finish(std::string* error) { return !file_ || Close(error); }
  const std::vector<std::string>& written() const { return written_; }

 private:
  bool Open(std::uint32_t volume, std::string* error) {
    volume_ = volume;
    // Volume 1 keeps the path the caller gave, whatever its extension. Later volumes go into the
    // same directory under names from VolumeFileName.
    if (volume == 1) {
      path_ = outPath_;
    } else {
      std::size_t slash = outPath_.find_last_of("\\/");
      std::string dir = slash == std::string::npos ? "" : outPath_.substr(0, slash + 1);
      path_ = dir + VolumeFileName(outPath_, volume);
    }
    // The last volume ends with the stream, not at its nominal size.
    end_ = std::min(VolumeEndFor(layout_, volume), total_);
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) {
      SetError(error, "cannot create " + path_ + ": " + std::strerror(errno));
      return false;
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    // Recorded once the file exists, so the list also names files whose writing fails later.
    written_.push_back(path_);
    return true;
  }

  bool Close(std::string* error) {
    bool ok = true;
    if (volume_ == 1) {
      // The length covers only the part of the archive in volume 1, because the reader compares
      // offset, length and trailer with that file's size. With a 300-byte host and a volume end at
      // 800, it stores 300 and 500, and the file is 816 bytes long.
      ArchiveTrailer t{archiveOffset_, static_cast<std::uint32_t>(end_ - archiveOffset_)};
      std::uint8_t bytes[kTrailerSize];
      WriteTrailer(t, bytes);
      ok = std::fwrite(bytes, 1, kTrailerSize, file_) == kTrailerSize;
    }
    // fclose comes first in the expression so that it runs even after a failed write. It also
    // flushes the buffer, so a full disk may show up only here.
    ok = (std::fclose(file_) == 0) && ok;
    // Tells Write to open the next volume and keeps the destructor from closing the file twice.
    file_ = nullptr;
    if (!ok) SetError(error, "cannot write " + path_);
    return ok;
  }

  std::string outPath_;
  VolumeLayout layout_;
  std::uint64_t total_;
  std::uint32_t archiveOffset_;
  std::uint64_t pos_ = 0;
  std::uint64_t end_ = 0;
  std::uint32_t volume_ = 0;
  std::FILE* file_ = nullptr;
  std::string path_;
  std::vector<std::string> written_;
};

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) {
    SetError(error, "cannot open " + path + ": " + std::strerror(errno));
    return false;
  }
  out.clear();
  std::uint8_t buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.insert(out.end(), buf, buf + n);
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
  if (std::ferror(f.get())) {
    SetError(error, "cannot read " + path);
    return false;
  }
  return true;
}

using Sink = std::function<bool(std::span<const std::uint8_t>)>;

// Shared by both WriteInstaller overloads. `archiveSize` has to be known before streaming starts,
// and `dataBaseOffset` is where the item data begin within the archive.
bool WriteInstallerFrom(const std::string& stubExePath, std::uint64_t archiveSize,
                        std::uint64_t dataBaseOffset,
                        const std::function<bool(const Sink&, std::string*)>& streamArchive,
                        const std::string& outPath, const VolumeLayout& volumes, std::string* error,
                        std::vector<std::string>* written) {
  if (!volumes.Valid()) {
    SetError(error, "the first-volume offset must be smaller than the volume size");
    return false;
  }
  std::vector<std::uint8_t> stub;
  if (!ReadWholeFile(stubExePath, stub, error)) return false;
  std::uint64_t total = stub.size() + archiveSize;
  // Positions and the trailer's fields are 32 bits wide; this check is what allows the casts
  // further down.
  if (total > 0xFFFFFFFFull) {
    SetError(error, "installer larger than 4 GiB");
    return false;
  }
  // Everything before the item data has to lie in volume 1. With a host of 300 bytes and a data
  // offset of 600, a first volume ending at 800 is refused, since 900 bytes are needed.
  if (volumes.MultiVolume() && stub.size() + dataBaseOffset > VolumeEndFor(volumes, 1)) {
    SetError(error, "the host program, script and support items do not fit in the first volume");
    return false;
  }
  VolumeSink sink(outPath, volumes, total, static_cast<std::uint32_t>(stub.size()));
  // A sink can only return false, so the reason is kept here. It replaces the general message from
  // the streaming side with the one naming the file.
  std::string sinkError;
  bool ok = sink.Write(stub, error) &&
            streamArchive([&](std::span<const std::uint8_t> piece) { return sink.Write(piece, &sinkError); },
                          error);
  if (ok) ok = sink.Finish(error);
  else if (!sinkError.empty()) SetError(error, sinkError);
  // Filled after a failed write too, so the caller can see which files were created. The early
  // returns above leave it untouched.
  if (written) *written = sink.written();
  return ok;
}

}  // namespace

// Compresses one piece of a longer stream so that the pieces, joined in order, form a single raw
// deflate stream. `dictionary` is the data just before this piece; the reader has it in its window
// by then, so matches may reach back into it. Only the final piece passes `last`. The result has
// no method byte, and an empty result means failure.
std::vector<std::uint8_t> DeflatePiece(std::span<const std::uint8_t> dictionary,
                                       std::span<const std::uint8_t> data, bool last, int level) {
  z_stream z{};
  if (deflateInit2(&z, std::clamp(level, 1, 9), Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  if (!dictionary.empty()) {
    // Deflate cannot refer further back than its window, so only the end of the preceding data is
    // of use.
    const auto window = dictionary.last(std::min(dictionary.size(), kDeflateWindow));
    if (deflateSetDictionary(&z, window.data(), static_cast<uInt>(window.size())) != Z_OK) {
      deflateEnd(&z);
      return {};
    }
  }
  // Pieces are small (the packer's chunks): one call with room for the worst case.
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // Z_SYNC_FLUSH ends the piece on a byte boundary without marking the stream as finished, so the
  // next piece can follow directly. Z_FINISH writes the final block.
  const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  // For a flush, Z_OK alone is not enough: zlib may still hold output when the buffer is full, so
  // some room must be left over.
  const bool ok = last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0 && z.avail_out > 0);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  if (!ok) return {};
  return out;
}

// Gives the CRC of two joined blocks from their separate CRCs and the second block's length,
// without reading the data again.
std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength) {
  // z_off_t is 32 bits in some builds: shift `first` past the length in steps (combining with 0
  // only moves it), then add `second`.
  uLong crc = first;
  // For a second block of 2.5 GiB this loop runs twice and leaves 0.5 GiB for the last call. Each
  // step fits even a 32-bit z_off_t.
  for (; secondLength > (1u << 30); secondLength -= 1u << 30) crc = crc32_combine(crc, 0, z_off_t{1} << 30);
  return static_cast<std::uint32_t>(crc32_combine(crc, second, static_cast<z_off_t>(secondLength)));
}

bool HaveLibdeflate() {
#if VASK_HAVE_LIBDEFLATE
  return true;
#else
  return false;
#endif
}

std::vector<std::uint8_t> CompressItem(std::span<const std::uint8_t> data, int level) {
  // No method byte here: the readers treat a stored length of 0 as the empty item.
  if (data.empty()) return {};
  // Level 0 or below asks for the stored form. Above that, deflate is kept only when it is
  // shorter, so an item grows by one byte at most.
  if (level > 0) {
    std::vector<std::uint8_t> deflated = DeflatedForm(data, level);
    if (!deflated.empty()) return deflated;
  }
  return StoredForm(data);
}

bool ArchiveBuilder::SetSupportItem(int item, std::span<const std::uint8_t> data, int level) {
  return SetSupportItemStored(item, CompressItem(data, level));
}

bool ArchiveBuilder::SetSupportItemStored(int item, std::vector<std::uint8_t> stored) {
  // Support items are numbered 3 to 10 and use slots 0 to 7; item 5 goes into slot 2.
  if (item < 3 || item > 10) return false;
  // The size has to be taken before the move on the next line empties `stored`.
  header_.supportItemSizes[item - 3] = static_cast<std::uint32_t>(stored.size());
  support_[item - 3] = std::move(stored);
  return true;
}

// Unlike the support items, the header records both the stored and the expanded size for this one.
void ArchiveBuilder::SetPromptDialog(std::span<const std::uint8_t> data, int level) {
  prompt_ = CompressItem(data, level);
  header_.promptDialogStoredSize = static_cast<std::uint32_t>(prompt_.size());
  header_.promptDialogSize = static_cast<std::uint32_t>(data.size());
}

std::optional<ItemRange> ArchiveBuilder::AddItem(std::span<const std::uint8_t> data, int level) {
  std::vector<std::uint8_t> stored = CompressItem(data, level);
  return AddStoredItem(stored);
}

// Appends an already compressed item and returns its half-open range, counted from the start of
// the item data. With 100 bytes present, an item of 50 gets 100 and 150; an empty one gets equal
// ends.
std::optional<ItemRange> ArchiveBuilder::AddStoredItem(std::span<const std::uint8_t> stored) {
  if (dataSource_) return std::nullopt;  // the items are kept elsewhere
  // Ranges are 32 bits wide, so an item that would end beyond that is refused before anything is
  // appended.
  if (std::uint64_t(data_.size()) + stored.size() > 0xFFFFFFFFull) return std::nullopt;
  ItemRange r{static_cast<std::uint32_t>(data_.size()),
              static_cast<std::uint32_t>(data_.size() + stored.size())};
  data_.insert(data_.end(), stored.begin(), stored.end());
  return r;
}

void ArchiveBuilder::SetScript(std::span<const std::uint8_t> image, int level) {
  script_ = CompressItem(image, level);
  header_.scriptLength = static_cast<std::uint32_t>(image.size());
  header_.scriptStoredLength = static_cast<std::uint32_t>(script_.size());
  // Taken over the uncompressed image, because ReadArchiveStart checks it after expanding.
  header_.scriptCrc = Crc32(image);
  haveScript_ = true;
}

bool ArchiveBuilder::SetEngine(std::span<const std::uint8_t> dll, int level, std::string* error) {
  // Checked before any member changes, so a refused DLL leaves an engine set earlier in place.
  if (dll.empty() || dll.size() > kMaxEngineSize) {
    SetError(error, dll.empty() ? "the engine DLL is empty" : "the engine DLL is larger than 16 MiB");
    return false;
  }
  engine_ = CompressItem(dll, level);
  header_.engineStoredSize = static_cast<std::uint32_t>(engine_.size());
  header_.engineSize = static_cast<std::uint32_t>(dll.size());
  header_.engineCrc = Crc32(dll);
  return true;
}

// Discards the items added so far and lets `stream` deliver the item data when the archive is
// written. From then on AddStoredItem refuses new items.
void ArchiveBuilder::SetDataSource(std::uint32_t size, std::function<bool(const Sink&, std::string*)> stream) {
  data_.clear();
  data_.shrink_to_fit();
  externalSize_ = size;
  dataSource_ = std::move(stream);
}

bool ArchiveBuilder::Stream(const Sink& sink, std::string* error) const { return StreamFrom(true, sink, error); }
bool ArchiveBuilder::StreamRaw(const Sink& sink, std::string* error) const { return StreamFrom(false, sink, error); }

// Emits header, script, engine, support items in slot order, prompt dialog and item data. The
// header stores mostly sizes, not positions, so this order is part of the format. Without the
// head, output starts at the support items, yet a script is still required.
bool ArchiveBuilder::StreamFrom(bool withHead, const Sink& sink, std::string* error) const {
  if (!haveScript_ || header_.scriptLength == 0) {
    SetError(error, "archive has no script");
    return false;
  }
  if (header_.scriptLength > kMaxScriptLength) {
    SetError(error, "script too large");
    return false;
  }
  std::uint8_t head[kMaxArchiveHeaderSize];
  // The header is encoded only now, after the setters have filled in their sizes and checksums.
  WriteArchiveHeader(header_, head);
  bool ok = !withHead ||
            (sink(std::span<const std::uint8_t>(head, header_.HeaderSize())) && sink(script_) && sink(engine_));
  // Once a sink call fails, `ok` keeps the remaining ones from running. Empty items still reach
  // the sink as empty spans.
  for (const auto& item : support_) ok = ok && sink(item);
  ok = ok && sink(prompt_);
  if (!ok) {
    SetError(error, "cannot write the archive");
    return false;
  }
  // The source sets its own error text, so its result is returned without the general message.
  if (dataSource_) return dataSource_(sink, error);
  if (!sink(data_)) {
    SetError(error, "cannot write the archive");
    return false;
  }
  return true;
}

// Builds the archive in memory. `out` is cleared first, and the whole size is reserved so that
// appending need not move the data repeatedly.
bool ArchiveBuilder::Build(std::vector<std::uint8_t>& out, std::string* error) const {
  out.clear();
  out.reserve(static_cast<std::size_t>(DataBaseOffset() + DataSize()));
  return Stream([&](std::span<const std::uint8_t> piece) {
    out.insert(out.end(), piece.begin(), piece.end());
    return true;
  }, error);
}

// The same as Build without header, script and engine.
bool ArchiveBuilder::BuildRaw(std::vector<std::uint8_t>& out, std::string* error) const {
  out.clear();
  return StreamRaw([&](std::span<const std::uint8_t> piece) {
    out.insert(out.end(), piece.begin(), piece.end());
    return true;
  }, error);
}

bool WriteInstaller(const std::string& stubExePath, const ArchiveBuilder& archive,
                    const std::string& outPath, const VolumeLayout& volumes, std::string* error,
                    std::vector<std::string>* written) {
  std::uint64_t size = archive.DataBaseOffset() + archive.DataSize();
  return WriteInstallerFrom(
      stubExePath, size, archive.DataBaseOffset(),
      [&](const Sink& sink, std::string* err) { return archive.Stream(sink, err); }, outPath, volumes,
      error, written);
}

// Takes a finished archive image. Its header is parsed to find where the item data start, which
// the first-volume check needs; the script is not expanded or verified here.
bool WriteInstaller(const std::string& stubExePath, std::span<const std::uint8_t> archive,
                    const std::string& outPath, const VolumeLayout& volumes, std::string* error,
                    std::vector<std::string>* written) {
  ArchiveHeader h;
  if (!ParseArchiveHeader(archive, h, error)) return false;
  // The image must at least reach its item data; it may end right there when there are no items.
  if (archive.size() < h.DataBaseOffset()) {
    SetError(error, "archive image ends before its data");
    return false;
  }
  return WriteInstallerFrom(
      stubExePath, archive.size(), h.DataBaseOffset(),
      [&](const Sink& sink, std::string* err) {
        if (sink(archive)) return true;
        SetError(err, "cannot write the archive");
        return false;
      },
      outPath, volumes, error, written);
}

bool WriteBytesToFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    SetError(error, "cannot create " + path + ": " + std::strerror(errno));
    return false;
  }
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may reach the disk only at fclose, so its result counts as part of the write.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) SetError(error, "cannot write " + path);
  return ok;
}

}  // namespace vask::format
