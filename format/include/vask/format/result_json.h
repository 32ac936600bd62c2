// The result file that deployment tools read after a setup or uninstall run (/RESULT=file): one
// UTF-8 JSON object, built here whole so that the caller writes it to a temporary file and renames
// that into place (a reader never sees half a result). Portable.
//
//   {"outcome": "success", "exitCode": 3010, "restartNeeded": true,
//    "queuedForRestart": ["C:\\APP\\A.DLL"], "log": "...", "installLog": "...", "error": "",
//    "kept": [{"path": "...", "reason": "..."}], "failed": []}
//
// "kept" and "failed" are written only when the run fills them in (the uninstaller does).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vask::format::result {

inline constexpr std::string_view kSuccess = "success";
inline constexpr std::string_view kCancelled = "cancelled";
inline constexpr std::string_view kFailed = "failed";

struct PathReason {
  std::string path, reason;
};

// Every text is UTF-8; a byte that does not start a valid UTF-8 sequence is read as Windows-1252
// (the Western ANSI code page), so that a caller handing ANSI text unconverted still gets valid JSON.
struct RunResult {
  std::string outcome{kFailed};
  int exitCode = 0;
  bool restartNeeded = false;
  std::vector<std::string> queuedForRestart;
  std::string log, installLog, error;
  std::optional<std::vector<PathReason>> kept, failed;
};

// The object's text, ending in a line end.
std::string ResultJson(const RunResult& result);

// One JSON string literal, quotes included.
std::string JsonString(std::string_view text);

// UTF-16 code units (as the system's wide calls give them) to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace vask::format::result
