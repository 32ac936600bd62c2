// The rules of the text-file edits (AUTOEXEC.BAT, CONFIG.SYS, SYSTEM.INI and any text file): which
// lines they match, what they write instead, and whether the file changes at all. Portable: the
// old file is a TextSource and the new one a TextSink, so the rules run on strings in the tests.
//
// Every edit writes a whole new copy. A line the edit leaves alone is copied whole, however long
// it is, and ends in CR LF; only the matching looks at a line's first characters (510 for the
// line editor and the search path, 254 for CONFIG.SYS and SYSTEM.INI), as the line buffers of
// these edits always did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sysconfig/line_reader.h"

namespace vask::engine {

inline constexpr std::size_t kLongMatch = 510;   // the line editor and the search path
inline constexpr std::size_t kShortMatch = 254;  // CONFIG.SYS minimums and SYSTEM.INI

// Upper-cases `size` bytes in place (the system's rule on Windows, ASCII in the tests).
using UpperFn = void (*)(char* text, std::size_t size);
void AsciiUpper(char* text, std::size_t size);

// The old file, line by line.
class TextSource {
 public:
  virtual ~TextSource() = default;
  // Back to the first line; false when the file cannot be read again.
  virtual bool Rewind() = 0;
  // The next whole line without its line end; false at the end (or after a read error).
  virtual bool Next(std::string& line) = 0;
  // A read failed: what was read is not the whole file, so it must not replace it.
  virtual bool Failed() const = 0;
};

// A TextSource over a LineReader and a seek to the file's start.
class ReaderSource : public TextSource {
 public:
  ReaderSource(LineReader& reader, std::function<bool()> seekToStart, const bool& readFailed)
      : reader_(reader), seek_(std::move(seekToStart)), failed_(readFailed) {}
  bool Rewind() override;
  bool Next(std::string& line) override { return reader_.ReadWhole(line); }
  bool Failed() const override { return failed_; }

 private:
  LineReader& reader_;
  std::function<bool()> seek_;
  const bool& failed_;
};

// Appends bytes to the new file; false when the write failed.
using TextSink = std::function<bool(std::string_view bytes)>;

// The line editor's flags.
inline constexpr std::uint32_t kEditMatchCase = 1;
inline constexpr std::uint32_t kEditTrim = 2;
inline constexpr std::uint32_t kEditBackup = 4;
inline constexpr std::uint32_t kEditPlacementMask = 24;
inline constexpr std::uint32_t kEditBefore = 0, kEditReplace = 8, kEditAfter = 16, kEditReplaceToo = 24;
inline constexpr std::uint32_t kEditKindMask = 96;
inline constexpr std::uint32_t kEditBegins = 0, kEditContains = 32, kEditEnds = 64, kEditBeginsToo = 96;

struct LineEdit {
  std::uint32_t flags = 0;
  std::string newLine;
  std::string search;  // as given; upper-cased here unless kEditMatchCase
  std::string prefix;
  std::int32_t lineNumber = 0;
};

enum class EditOutcome {
  Written,    // the new file is complete
  Unchanged,  // nothing to change: the old file stays, no backup, no RESTART
  Failed,     // a read or write failed: the new file is not to be used
};

// The line editor: `old` is null when the file does not exist (the new line is its only line).
// `duplicateTest`: the boot files are left alone when a line, trimmed, already equals the new line.
EditOutcome EditTextLines(TextSource* old, const LineEdit& edit, bool duplicateTest, const TextSink& out,
                          UpperFn upper = AsciiUpper);

// The search path on the Windows 95 family (AUTOEXEC.BAT). Unchanged when a search-path statement
// already names the directory; otherwise every PATH and SET PATH statement gets ";dir", and a file
// without one gets "SET PATH=dir;%PATH%".
EditOutcome AddToPathStatements(TextSource* old, std::string_view directory, const TextSink& out,
                                UpperFn upper = AsciiUpper);
// Whether `directory` is named in the value that starts at `valueStart` of `line`: after a space,
// ';' or '=' (or at the value's start), before the end, a space or ';'; compared without case.
bool PathValueNames(std::string_view line, std::size_t valueStart, std::string_view directory,
                    UpperFn upper = AsciiUpper);
// A directory the search path can take as one entry: not empty, without ';' or '"' (which would
// make it other entries than the one named).
bool SearchPathEntryAllowed(std::string_view directory);
// The registry's search path: whether one of its ';'-separated entries is `directory` (without case).
bool PathListNames(std::string_view path, std::string_view directory, UpperFn upper = AsciiUpper);

// SYSTEM.INI's [386Enh] device lines. `line` is the whole text to add ("device=..."), or ";..." to
// comment out the device lines of that key.
std::string DeviceLineKey(std::string_view line);
EditOutcome EditDeviceLines(TextSource& old, std::string_view line, const TextSink& out, UpperFn upper = AsciiUpper);
// The driver path the log names for an added "device=..." line: relative ones lie in `systemDir`.
std::string AddedDevicePath(std::string_view line, std::string_view systemDir);
bool IsDeviceLine(std::string_view line, UpperFn upper = AsciiUpper);

// CONFIG.SYS: FILES and BUFFERS raised to minimums (0 or less: no requirement). `old` null: no file.
EditOutcome RaiseConfigMinimums(TextSource* old, std::int32_t files, std::int32_t buffers, const TextSink& out,
                                UpperFn upper = AsciiUpper);

// The line loop: one piece of at most 255 characters from `bytes` (`got` bytes read at the
// position; read 257 so that a line end right after a full piece is seen). A line ends at CR LF,
// LF or CR (one line end each); a longer line comes in pieces, and only the last piece ends it.
inline constexpr std::size_t kLoopPiece = 255;
inline constexpr std::size_t kLoopRead = kLoopPiece + 2;
struct LoopPiece {
  std::size_t length = 0;    // characters of the piece
  std::size_t consumed = 0;  // with its line end
  bool endsLine = true;      // false: the line goes on in the next piece (no CR LF after it)
};
LoopPiece NextLoopPiece(const char* bytes, std::size_t got);

}  // namespace vask::engine
