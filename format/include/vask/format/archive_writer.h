// Writing installer archives (for the compiler and for tests).
//
// Typical use:
//   ArchiveBuilder b;
//   auto stored = CompressItem(fileBytes, 9);      // may run in parallel, one call per file
//   auto range = b.AddStoredItem(stored);           // {dataStart, dataEnd} for Install File
//   ... patch the instructions with the ranges and CRC-32s, then:
//   b.SetOptions(...); b.SetHandlerOffsets(...); b.SetPromptDialog(...); b.SetScript(image, 9);
//   WriteInstaller("vasksetup.exe", b, "SETUP.EXE", volumes, &error);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vask/format/archive.h"
#include "vask/format/archive_volumes.h"

namespace vask::format {

// An item's place relative to DataBase: the Install File fields dataStart and dataEnd.
struct ItemRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

class ArchiveBuilder {
 public:
  void SetOptions(std::uint32_t options) { header_.options = options; }
  void SetHandlerOffsets(std::uint32_t exitHandler, std::uint32_t abortHandler) {
    header_.exitHandlerOffset = exitHandler;
    header_.abortHandlerOffset = abortHandler;
  }

  // Support item 3 to 10 (see HostParams::supportItemSizes), from its content or already stored
  // (the output of CompressItem). Empty content leaves the item absent (size 0).
  bool SetSupportItem(int item, std::span<const std::uint8_t> data, int level);
  bool SetSupportItemStored(int item, std::vector<std::uint8_t> stored);

  // The built-in disk-prompt dialog set (expanded size is recorded as promptDialogSize).
  void SetPromptDialog(std::span<const std::uint8_t> data, int level);

  // Data items, appended in call order after DataBase. nullopt when the data would pass 4 GiB.
  std::optional<ItemRange> AddItem(std::span<const std::uint8_t> data, int level);
  std::optional<ItemRange> AddStoredItem(std::span<const std::uint8_t> stored);
  std::uint32_t DataSize() const {
    return static_cast<std::uint32_t>(dataSource_ ? externalSize_ : data_.size());
  }

  // The data items kept elsewhere (a spill file, for payloads larger than memory): `size` bytes
  // that `stream` gives to the sink in order, in pieces. Replaces the items added above.
  using Sink = std::function<bool(std::span<const std::uint8_t>)>;
  void SetDataSource(std::uint32_t size, std::function<bool(const Sink&, std::string*)> stream);

  // The engine DLL carried in the archive (header version 2), so that the installer is one file.
  // False with `error` when it is empty or larger than kMaxEngineSize.
  bool SetEngine(std::span<const std::uint8_t> dll, int level, std::string* error = nullptr);

  // The ScriptImage; set it last, once the instructions carry the item ranges.
  void SetScript(std::span<const std::uint8_t> image, int level = 9);

  // The header as it will be written (sizes and script fields filled in).
  const ArchiveHeader& Header() const { return header_; }
  // Bytes from the archive start to DataBase.
  std::uint64_t DataBaseOffset() const { return header_.DataBaseOffset(); }

  // The archive image (header to the last data item), given to `sink` in pieces; false when the sink
  // fails or the archive is not complete (no script).
  bool Stream(const Sink& sink, std::string* error = nullptr) const;
  // The raw archive form streamed (see BuildRaw).
  bool StreamRaw(const Sink& sink, std::string* error = nullptr) const;
  bool Build(std::vector<std::uint8_t>& out, std::string* error = nullptr) const;

  // The raw archive form for the test host: the bytes from the first support item to the end (the
  // engine item is left out with the header and script), so
  // that DataBase is header.SupportBytes() when it is read from offset 0. The raw ScriptImage is
  // simply the image given to SetScript.
  bool BuildRaw(std::vector<std::uint8_t>& out, std::string* error = nullptr) const;

 private:
  ArchiveHeader header_;
  std::vector<std::uint8_t> script_;  // stored script item
  bool haveScript_ = false;
  std::vector<std::uint8_t> support_[8];
  std::vector<std::uint8_t> prompt_;
  std::vector<std::uint8_t> engine_;  // stored engine item; empty = none
  std::vector<std::uint8_t> data_;
  std::function<bool(const Sink&, std::string*)> dataSource_;
  std::uint32_t externalSize_ = 0;
  bool StreamFrom(bool withHead, const Sink& sink, std::string* error) const;
};

// One piece of an item's raw deflate stream, so that a large item can be compressed in parallel
// pieces and still be one stream that any inflater reads: `data` deflated with the 32 KiB before it
// (`dictionary`, empty for the first piece) as the window, ended by a sync flush, or by the end of
// the stream when `last`. The pieces of an item concatenated, behind kMethodDeflate, are the item.
// Pieces are zlib's (levels above 9 act as 9), since a piece is primed with the window before it;
// an item of one piece is exactly zlib's deflate of the data. Empty on failure.
std::vector<std::uint8_t> DeflatePiece(std::span<const std::uint8_t> dictionary,
                                       std::span<const std::uint8_t> data, bool last, int level);
inline constexpr std::size_t kDeflateWindow = 32768;

// CRC-32 of two pieces of data from the CRCs of each (the second `secondLength` bytes long).
std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength);

// Writes the installer: the host program `stubExePath`, the archive, the trailer. With a
// multi-volume layout, volume 1 is `outPath` cut at V - F (the trailer follows), and the rest goes
// into VolumeFileName(outPath's name, n) beside it; everything up to DataBase must fit in volume 1.
// `written` receives the paths of the files written, in volume order.
bool WriteInstaller(const std::string& stubExePath, const ArchiveBuilder& archive,
                    const std::string& outPath, const VolumeLayout& volumes = {},
                    std::string* error = nullptr, std::vector<std::string>* written = nullptr);
// The same from an archive image already in memory.
bool WriteInstaller(const std::string& stubExePath, std::span<const std::uint8_t> archive,
                    const std::string& outPath, const VolumeLayout& volumes = {},
                    std::string* error = nullptr, std::vector<std::string>* written = nullptr);

// Writes a file from bytes (raw script / raw archive forms); false with `error` on failure.
bool WriteBytesToFile(const std::string& path, std::span<const std::uint8_t> bytes,
                      std::string* error = nullptr);

}  // namespace vask::format
