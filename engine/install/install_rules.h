// The parts of installing one file that need no file system: the data package's name, whether a
// source is an address, the progress status text and the paths a wildcard pattern gives its
// files and directories. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vask::engine {

// The longest path the engine's 256-byte buffers hold.
inline constexpr std::size_t kPathLimit = 255;

// `base` followed by the package number in three base-36 digits (0-9, then a-z): 35 gives "00z",
// 1297 "101". Numbers take 14 bits, so the first digit stays below "d".
std::string PackageName(std::string_view base, std::uint32_t number);

// True for a source that begins with "ftp://" or "http://" (any case).
bool IsDownloadAddress(std::string_view source);

// A destination names one place only when it starts at a drive's root ("C:\...") or at a share
// ("\\SERVER\SHARE..."). Anything else ("\APP", "APP\F.TXT", "C:F.TXT", or the empty text a
// mistyped variable leaves) depends on the current drive and directory of the moment.
bool IsFullDestination(std::string_view path);

// The progress text of a file: the caption, the description (or, when it is empty, the caption
// suffix), ":\n", the destination.
std::string StatusText(std::string_view caption, std::string_view description, std::string_view suffix,
                       std::string_view destination);

// The fixed directory part of a pattern: the index of its last backslash (0 when it has none).
std::size_t PatternBaseLength(std::string_view pattern);

// A text that expands to `text` itself: each '%' doubled.
std::string EscapePercent(std::string_view text);

// The destination template of a file a pattern found: the instruction's unexpanded destination,
// then the file's path from the pattern's base length on (backslash first), written so that
// expansion leaves it as it is. Nothing when the file's path passes 255 characters; the caller
// refuses an expansion that does not fit either (a cut path names another file).
std::optional<std::string> PatternFileDestination(std::string_view destinationTemplate, std::string_view entryPath,
                                                  std::size_t baseLength);

// The pattern of a subdirectory: its path, then the pattern's last component with its backslash.
// Nothing when that would pass 255 characters.
std::optional<std::string> SubdirectoryPattern(std::string_view directoryPath, std::string_view pattern);

// The path of an entry a search found: the pattern up to and including its last backslash, then
// the name. Nothing when it would pass 255 characters.
std::optional<std::string> PatternEntryPath(std::string_view pattern, std::string_view name);

}  // namespace vask::engine
