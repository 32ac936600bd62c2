/*
 * Turns the script's instructions into a list of files to extract and decides under which names
 * they may be written. ListExtractEntries walks the instructions and keeps what ListedEntry
 * accepts; ExtractListLine formats such an entry for the list dialog. A name bound for a directory
 * goes through CheckExtractName, then ExtractNames::Claim, then ExtractTargetPath; one bound for a
 * save dialog goes through SaveDialogName instead. Claim does no checking of its own, and its
 * record of taken names lasts as long as the ExtractNames object.
 */
#include "lifecycle/extraction_rules.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/ascii_text.h"
#include "vask/format/install_file_record.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

// Folds ASCII letters only, so names that differ in the case of an accented letter count as
// different here; the extraction code finds those by comparing file identities on disk.
std::string UpperCased(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string_view WithoutTrailingDotsAndBlanks(std::string_view s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.remove_suffix(1);
  return s;
}

// The cast matters where char is signed: bytes from 0x80 up would be negative, and accented
// letters would pass for control characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

// Characters that no Windows file name holds, besides the separators and the colon.
bool IsForbidden(char c) {
  switch (c) {
    case '<':
    case '>':
    case '"':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return IsControl(c);
  }
}

// CON, NUL, COM1 ... name the device whatever extension follows (CON.TXT is the console too).
bool IsDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  const std::string upper = UpperCased(base);
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (std::string_view d : kDevices)
    if (upper == d) return true;
  // COM1 to COM9 and LPT1 to LPT9 match; COM0 and COM10 do not. The length is tested first so that
  // upper[3] exists.
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
}

}  // namespace

std::string ExtractName(std::string_view destination) {
  const std::size_t slash = destination.rfind('\\');
  if (slash != std::string_view::npos) destination.remove_prefix(slash + 1);
  return std::string(destination.substr(0, kExtractNameLimit));
}

std::optional<ExtractEntry> ListedEntry(const fmt::InstructionView& insn, bool packageItems) {
  const std::optional<fmt::InstallFileRecord> record = fmt::ReadInstallFileRecord(insn);
  if (!record || record->op != fmt::Op::InstallFile) return std::nullopt;
  if (record->support() || record->hook[0] != 0) return std::nullopt;
  // With packages in use, only records marked by bit 3 are listed; bit 6 alone is not enough.
  if (packageItems && !record->noPackageMark()) return std::nullopt;
  ExtractEntry e;
  e.name = ExtractName(record->destination);
  e.dataStart = record->dataStart;
  e.dataEnd = record->dataEnd;
  e.fileSize = record->fileSize;
  e.date = record->fileDate;
  e.time = record->fileTime;
  e.fileFlags = record->fileFlags;
  e.checksum = record->checksum;
  return e;
}

WalkFault ListExtractEntries(const ScriptView& view, std::uint8_t* first, bool packageItems,
                             const std::function<bool()>& stop, std::vector<ExtractEntry>& out,
                             std::uint8_t** at) {
  std::uint8_t* pc = first;
  // Entries already in `out` count towards the limit. A full list returns None just as the end
  // mark or a stop does, so the result alone does not tell a caller whether the list is complete.
  while (out.size() < kExtractTableLimit) {
    if (at) *at = pc;
    if (!InImage(view, pc)) return WalkFault::OutsideImage;
    if (AtEndOfScript(view, pc) || (stop && stop())) break;
    fmt::InstructionView insn;
    const WalkFault fault = ViewInstruction(view, pc, insn);
    if (fault != WalkFault::None) return fault;
    if (std::optional<ExtractEntry> entry = ListedEntry(insn, packageItems)) out.push_back(std::move(*entry));
    pc += insn.length();
  }
  return WalkFault::None;
}

std::string ExtractListLine(const ExtractEntry& e) {
  const int month = (e.date >> 5) & 0x0F;
  const int day = e.date & 0x1F;
  // The field counts from 1980: 19 gives 99 for 1999, and 24 gives 104 % 100 = 4, shown as 04.
  const int year = ((e.date >> 9) + 80) % 100;
  const int hour = e.time >> 11;
  const int minute = (e.time >> 5) & 0x3F;
  char line[96];
  // The size is unsigned: a file of 2 GiB or more must not show as negative.
  std::snprintf(line, sizeof line, "%.*s\t%02d/%02d/%02d\t   %02d:%02d\t%lu", static_cast<int>(kExtractNameLimit),
                e.name.c_str(), month, day, year, hour, minute, static_cast<unsigned long>(e.fileSize));
  return line;
}

NameCheck CheckExtractName(std::string_view name) {
  NameCheck out;
  const std::string_view kept = WithoutTrailingDotsAndBlanks(name);
  if (kept.empty()) {
    out.why = "names no file";
    return out;
  }
  for (char c : kept) {
    if (c == '/' || c == '\\') {
      out.why = "holds a path separator";
      return out;
    }
    if (c == ':') {
      out.why = "holds a drive or stream colon";
      return out;
    }
    // Tested before IsForbidden, which also covers control characters and would give the less
    // exact reason.
    if (IsControl(c)) {
      out.why = "holds a control character";
      return out;
    }
    if (IsForbidden(c)) {
      out.why = "holds a character file names cannot hold";
      return out;
    }
  }
  if (IsDeviceName(kept)) {
    out.why = "is a device name";
    return out;
  }
  out.ok = true;
  out.name = std::string(kept);
  return out;
}

std::string SaveDialogName(std::string_view name) {
  std::string out(WithoutTrailingDotsAndBlanks(name));
  for (char& c : out)
    if (c == '/' || c == '\\' || c == ':' || IsForbidden(c)) c = '_';
  if (!out.empty() && IsDeviceName(out)) out.insert(out.begin(), '_');
  return out;
}

bool ExtractNames::Take(std::string name) {
  auto at = std::lower_bound(taken_.begin(), taken_.end(), name);
  if (at != taken_.end() && *at == name) return false;
  taken_.insert(at, std::move(name));
  return true;
}

std::string ExtractNames::Claim(const std::string& name) {
  // Compared upper-cased but returned as spelled. Numbered names are recorded too, so a later
  // entry itself called "A (2).TXT" becomes "A (2) (2).TXT" if that name was handed out.
  if (Take(UpperCased(name))) return name;
  // The extension starts at the last dot that is not the first character.
  const std::size_t dot = name.rfind('.');
  // Without an extension the number goes last: README gives "README (2)", .profile gives ".profile
  // (2)".
  const std::size_t split = (dot == std::string::npos || dot == 0) ? name.size() : dot;
  for (unsigned n = 2;; ++n) {
    std::string numbered = name.substr(0, split) + " (" + std::to_string(n) + ")" + name.substr(split);
    if (Take(UpperCased(numbered))) return numbered;
  }
}

std::string ExtractTargetDirectory(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // The size test keeps a lone quote from counting as a pair. Blanks inside the quotes stay, and
  // an empty result makes the caller use dialogs.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return std::string(text);
}

std::optional<std::string> ExtractTargetPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += name;
  // 255 characters and the terminating null just fill a buffer of kPathBuffer bytes.
  if (path.size() > kExtractPathLimit) return std::nullopt;
  return path;
}

}  // namespace vask::engine
