// The extractor behind vaskx: an installer's files without Windows. It opens an installer (signed
// or not, one file or volumes) through the format library, lists its Install File records, maps
// their destinations to safe relative paths, and expands and checks their items.
//
// Every byte of the installer is untrusted: names that would leave the target directory are
// refused, items are expanded with bounded memory, and nothing is written outside the target
// directory, nor through a symbolic link found in it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "code_page.h"
#include "vask/format/archive.h"
#include "vask/format/archive_volumes.h"
#include "vask/format/pe_image.h"
#include "vask/format/script_header.h"

namespace vask::tools::extract {

// The installer's files: volume 1 is the installer itself, 2 and up the files beside it.
// Thread-safe: items are read from several threads.
class VolumeReader {
 public:
  virtual ~VolumeReader() = default;
  // The size of volume `volume`'s file; nullopt with `error` when it cannot be opened.
  virtual std::optional<std::uint64_t> Size(std::uint32_t volume, std::string& error) = 0;
  // Exactly `size` bytes at `offset` of volume `volume`; false with `error` otherwise.
  virtual bool Read(std::uint32_t volume, std::uint64_t offset, std::size_t size, std::uint8_t* out,
                    std::string& error) = 0;
  // The file's name in messages.
  virtual std::string Name(std::uint32_t volume) const = 0;
};

// The installer file at `path` and its volumes beside it (SETUP.EXE, SETUP.W02, ...; a volume
// whose name differs only in case is found too, as the engine on Windows finds it).
std::unique_ptr<VolumeReader> OpenVolumeFiles(const std::string& path);
// An installer held in memory, without volumes (tests, fuzzing).
std::unique_ptr<VolumeReader> MemoryVolume(std::span<const std::uint8_t> file, std::string name);

// Why an Install File record has no data to extract.
enum class Source : std::uint8_t {
  kArchive,      // an item of this installer's archive
  kFromSource,   // install-from or from-source: a file of the target machine (or an address)
  kPackage,      // an item of a separate data package
};

// One Install File record and what vaskx makes of it.
struct Entry {
  std::size_t offset = 0;        // the instruction's offset in the ScriptImage
  std::uint8_t opcode = 0;
  std::string destination;       // as the script writes it (code page bytes)
  Source source = Source::kArchive;
  std::uint32_t dataStart = 0, dataEnd = 0;  // relative to DataBase
  std::uint32_t fileSize = 0;
  std::uint32_t checksum = 0;    // CRC-32 of the data; 0 = none recorded
  std::uint16_t fileDate = 0, fileTime = 0;
  // Where extraction puts it, below the target directory ('/' between parts, UTF-8 where the code
  // page converts); empty when the name is refused (then `refusal` says why).
  std::string path;
  std::string refusal;
  // Index of a later entry with the same path (which is extracted instead), or npos.
  std::size_t replacedBy = static_cast<std::size_t>(-1);

  bool HasData() const { return source == Source::kArchive; }
  std::uint32_t StoredSize() const { return dataEnd >= dataStart ? dataEnd - dataStart : 0; }
  bool Extracted() const { return HasData() && refusal.empty() && replacedBy == static_cast<std::size_t>(-1); }
};

struct Installer {
  format::InstallerEnd end;
  format::ArchiveTrailer trailer;
  format::ArchiveHeader header;
  format::ScriptHeader script;
  std::vector<std::uint8_t> image;
  format::VolumeLayout volumes;
  std::uint64_t dataBase = 0;     // logical position of DataBase
  std::uint64_t volume1End = 0;   // logical position where volume 1's archive bytes end
  std::vector<Entry> entries;     // in script order
  std::vector<std::string> warnings;  // duplicate destinations and the like
  bool scriptDamaged = false;     // an instruction could not be decoded: entries after it are missing
};

struct OpenOptions {
  int codePage = kDefaultCodePage;  // the destinations' code page
  bool flat = false;                // names only, no directories
};

// Reads the trailer (through the certificate table of a signed installer), the archive header and
// the script, and plans every entry; throws std::runtime_error when the installer cannot be read.
Installer OpenInstaller(VolumeReader& volumes, const OpenOptions& options);

// The relative path for `destination`: the parts below the target directory, or the reason it
// is refused. A leading variable becomes a directory (%MAINDIR%\BIN\A.DLL gives MAINDIR/BIN/A.DLL),
// `%%` stands for `%`; with `flat` only the file name is kept.
struct MappedPath {
  std::vector<std::string> parts;
  std::string refusal;
};
MappedPath MapDestination(std::string_view destination, const CodePage& codePage, bool flat);

// Case-insensitive duplicates (the target machine's file system ignores case): a later entry with
// the same path replaces an earlier one (warned), directories take the spelling they first had,
// and a file where another entry needs a directory is refused. Called by OpenInstaller.
void ResolveClashes(std::vector<Entry>& entries, std::vector<std::string>& warnings);

// Receives an item's expanded bytes in order; false stops the work (its own error).
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;

// Memory that whole-item expansion may take at once, shared by the threads that expand items.
// A request larger than the whole budget waits until nothing else is held.
class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t bytes) : limit_(bytes) {}
  void Acquire(std::uint64_t bytes);
  void Release(std::uint64_t bytes);

 private:
  std::uint64_t limit_;
  std::uint64_t used_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
};

// Expands the item of `entry` (which HasData) and checks its size and checksum, giving the bytes
// to `sink`. Small items are read and expanded whole (libdeflate), larger ones stream in pieces
// through zlib; `budget` bounds what the whole ones take. False with `error` saying what is wrong.
inline constexpr std::uint64_t kWholeItemLimit = 16u << 20;
bool ExpandEntry(VolumeReader& volumes, const Installer& installer, const Entry& entry, const ByteSink& sink,
                 MemoryBudget* budget, std::string& error, const std::function<bool()>& cancelled = {});

// The whole expanded item of `entry`, in memory (the pictures and dialog sets vaskdump describes).
bool ExpandToMemory(VolumeReader& volumes, const Installer& installer, const Entry& entry,
                    std::vector<std::uint8_t>& bytes, std::string& error);

// Reads `size` bytes at logical position `position` over the volumes.
bool ReadLogical(VolumeReader& volumes, const Installer& installer, std::uint64_t position, std::size_t size,
                 std::uint8_t* out, std::string& error);

// The other stored items (engine, support items, disk-prompt dialog): each expands (the engine to
// its size and checksum, the dialog to its size). One message per damaged item.
std::vector<std::string> VerifyArchiveItems(VolumeReader& volumes, const Installer& installer);

// Text for messages and listings: the destination in UTF-8, with control characters and bytes the
// code page does not give as \xNN.
std::string Printable(std::string_view bytes, const CodePage& codePage);

// The recorded MS-DOS date and time as seconds since 1970 in this machine's local time zone;
// nullopt when no date is recorded or it is no real date.
std::optional<std::int64_t> LocalUnixTime(std::uint16_t date, std::uint16_t time);

// ---- Running over every entry on several threads ----

struct RunOptions {
  unsigned threads = 0;                 // 0 = one per core
  std::uint64_t memoryBudget = 256u << 20;  // for items expanded whole
  // Called about five times a second from the calling thread while the work goes on.
  std::function<void(std::size_t files, std::size_t totalFiles, std::uint64_t bytes, std::uint64_t totalBytes)> progress;
  std::function<bool()> cancelled;      // true stops the work (SIGINT)
};

// What happened to each entry: empty for done (or not attempted), else the message.
struct RunResult {
  std::vector<std::string> errors;  // per entry, in script order
  std::size_t done = 0, failed = 0;
};

// Checks the item of every entry with data (refused names and replaced entries included).
RunResult VerifyEntries(VolumeReader& volumes, const Installer& installer, const RunOptions& options);

// Writes every entry that is Extracted() below `target` (created when missing), each through a
// temporary file renamed into place once its data are complete and checked; a failed entry
// leaves no file. Directories are opened one at a time without following symbolic links, so
// nothing is written outside `target`. With `keepDates`, files get the recorded date as their
// modification time. Throws std::runtime_error when `target` cannot be made or opened.
RunResult ExtractEntries(VolumeReader& volumes, const Installer& installer, const std::string& target,
                         const RunOptions& options, bool keepDates = true);

}  // namespace vask::tools::extract
