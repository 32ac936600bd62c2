// vaskx: lists, extracts and verifies the files of an installer, without Windows.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "extract.h"
#include "lexer.h"

namespace {

using namespace vask::tools;
using namespace vask::tools::extract;

const char kUsage[] =
    "usage: vaskx list SETUP.EXE [--json]\n"
    "       vaskx extract SETUP.EXE -o DIR [--flat]\n"
    "       vaskx verify SETUP.EXE\n"
    "\n"
    "The files an installer carries, without running it. Volumes (SETUP.W02, ...) are read from\n"
    "the folder of SETUP.EXE; signed installers are read as they are.\n"
    "\n"
    "  list      every Install File record: size, stored size, date, checksum, name and the\n"
    "            destination as the script writes it (--json: one JSON document)\n"
    "  extract   write the files below DIR at their destinations, a leading variable becoming a\n"
    "            directory (%MAINDIR%\\BIN\\A.DLL as DIR/MAINDIR/BIN/A.DLL), with their recorded\n"
    "            dates; --flat writes DIR/A.DLL. Names that would leave DIR are refused, and a\n"
    "            later entry with the same destination replaces an earlier one (with a warning)\n"
    "  verify    expand every item and check its size and checksum\n"
    "\n"
    "  -o DIR         the target directory (made when missing)\n"
    "  -j, --jobs N   threads (default: one per core)\n"
    "  --codepage N   the installation's code page (default 1252), for the names\n"
    "  -q, --quiet    print errors only\n"
    "  --help, --version\n"
    "\n"
    "exit codes: 0 done; 1 the installer (or DIR) cannot be read or made; 2 usage;\n"
    "            3 some entries were refused, damaged or not written (the rest were done)\n";

// Ends with status 2, the usage error of the exit codes listed above.
[[noreturn]] void Usage(const std::string& message) {
  std::fprintf(stderr, "vaskx: %s\n%s", message.c_str(), kUsage);
  std::exit(2);
}

// The handler just records the signal. The run polls it through run.cancelled, and main ends the
// process afterwards; being atomic, it can also be read from other threads.
std::atomic<int> gSignal{0};
extern "C" void OnSignal(int sig) { gSignal = sig; }

std::string Hex8(std::uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", v);
  return b;
}

// Unpacks the DOS date and time fields, with years counted from 1980 and seconds stored halved.
// Date 0x5921 and time 0x6C10 give 2024-09-01 and 13:32:32. A pair that LocalUnixTime rejects
// gives an empty string, which List shows as null or "-".
std::string DateText(std::uint16_t date, std::uint16_t time, char between) {
  if (!LocalUnixTime(date, time)) return {};
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d%c%02d:%02d:%02d", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                between, time >> 11, (time >> 5) & 63, (time & 31) * 2);
  return b;
}

// A JSON string; bytes that are no UTF-8 are written as the text \xNN, as the listing does.
std::string Json(std::string_view s) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t bad = FindInvalidUtf8(s.substr(pos));
    // The stretch up to the next invalid byte, or the whole rest if there is none; it may be
    // empty.
    const std::string_view good = s.substr(pos, bad == std::string_view::npos ? s.size() - pos : bad);
    for (char c : good) {
      if (c == '"' || c == '\\') out += '\\', out += c;
      else if (static_cast<unsigned char>(c) < 0x20) {
        char b[8];
        std::snprintf(b, sizeof b, "\\u%04x", static_cast<unsigned char>(c));
        out += b;
      } else out += c;
    }
    // If anything is left, s[pos] is now the invalid byte. Stepping over just that one guarantees
    // progress, and the search starts afresh behind it.
    pos += good.size();
    if (pos < s.size()) {
      char b[8];
      // The JSON holds two backslashes, so a parser reads byte E9 as the four characters \xE9.
      std::snprintf(b, sizeof b, "\\\\x%02X", static_cast<unsigned char>(s[pos]));
      out += b;
      ++pos;
    }
  }
  return out + "\"";
}

// The first reason that applies wins: an entry whose data is not in the archive is described as
// such even if it was also refused or replaced. Empty means there is nothing to remark.
std::string Note(const Installer& in, const Entry& e) {
  if (e.source == Source::kFromSource) return "not in the archive: taken from the target machine";
  if (e.source == Source::kPackage) return "not in the archive: an item of a data package";
  if (!e.refusal.empty()) return "refused: " + e.refusal;
  // replacedBy is an index into in.entries, with the largest size_t standing for not replaced. The
  // note gives that entry's offset, which the reader can find in the script.
  if (e.replacedBy != static_cast<std::size_t>(-1))
    return "replaced by the entry at offset " + std::to_string(in.entries[e.replacedBy].offset);
  return {};
}

// The file name: the last part of where it is extracted, or of the destination as written.
std::string FileName(const Entry& e, const CodePage& cp) {
  // Without a '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  // Extraction paths use '/', destinations as written use '\'.
  if (!e.path.empty()) return e.path.substr(e.path.rfind('/') + 1);
  const std::size_t slash = e.destination.rfind('\\');
  return Printable(slash == std::string::npos ? e.destination : e.destination.substr(slash + 1), cp);
}

// Prints the entries in their stored order, either as one JSON document or as a table. Both show
// the same absent values, as null in the one and "-" in the other.
void List(const Installer& in, const CodePage& cp, bool json, const std::string& source) {
  if (json) {
    // A volumeSize of 0 stands for an installer in a single file.
    std::printf("{\"installer\": %s, \"signed\": %s, \"volumeSize\": %d, \"entries\": [", Json(source).c_str(),
                in.end.isSigned ? "true" : "false", in.volumes.MultiVolume() ? in.volumes.volumeSize : 0);
    // Written before each entry and changed after the first, so no comma follows the last one and
    // an empty list is still valid JSON.
    const char* sep = "\n";
    for (const Entry& e : in.entries) {
      const std::string dest = Printable(e.destination, cp), date = DateText(e.fileDate, e.fileTime, 'T'),
                        note = Note(in, e);
      // The temporary strings behind the c_str() calls live until the end of this statement, so
      // they may be used here but not kept. A checksum of 0 is shown as absent, and others are
      // written as text such as "0x0012ABCD".
      std::printf("%s  {\"offset\": %zu, \"name\": %s, \"destination\": %s, \"path\": %s, \"size\": %u, "
                  "\"stored\": %s, \"dataStart\": %u, \"dataEnd\": %u, \"date\": %s, \"checksum\": %s, "
                  "\"extractable\": %s, \"note\": %s}",
                  sep, e.offset, Json(FileName(e, cp)).c_str(), Json(dest).c_str(),
                  e.Extracted() ? Json(e.path).c_str() : "null", e.fileSize,
                  e.HasData() ? std::to_string(e.StoredSize()).c_str() : "null", e.dataStart, e.dataEnd,
                  date.empty() ? "null" : Json(date).c_str(), e.checksum ? Json("0x" + Hex8(e.checksum)).c_str() : "null",
                  e.Extracted() ? "true" : "false", note.empty() ? "null" : Json(note).c_str());
      sep = ",\n";
    }
    std::printf("\n]}\n");
    return;
  }
  std::printf("%10s %10s  %-19s  %-8s  %-20s %s\n", "SIZE", "STORED", "DATE", "CHECKSUM", "NAME", "DESTINATION");
  for (const Entry& e : in.entries) {
    const std::string dest = Printable(e.destination, cp), date = DateText(e.fileDate, e.fileTime, ' '),
                      note = Note(in, e);
    // The widths are minimums: a longer name pushes the later columns to the right and is not cut.
    std::printf("%10u %10s  %-19s  %-8s  %-20s %s%s\n", e.fileSize,
                e.HasData() ? std::to_string(e.StoredSize()).c_str() : "-", date.empty() ? "-" : date.c_str(),
                e.checksum ? Hex8(e.checksum).c_str() : "-", FileName(e, cp).c_str(), dest.c_str(),
                note.empty() ? "" : ("  (" + note + ")").c_str());
  }
}

}  // namespace

// Reads and checks the arguments, opens the installer, then either lists it and returns or runs a
// verify or extract and reports entry by entry. The usage text gives the meaning of the exit
// codes.
int main(int argc, char** argv) {
  std::string command, file, target;
  bool json = false, flat = false, quiet = false;
  unsigned threads = 0;
  int codePage = kDefaultCodePage;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Advances the loop's index, so the value is not read again as an argument of its own.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage("option " + a + " needs a value");
      return argv[++i];
    };
    // The limits are checked in 64 bits, so the casts at the two callers cannot cut off digits.
    const auto number = [&](std::int64_t lo, std::int64_t hi) {
      const std::string v = value();
      std::int64_t n = 0;
      if (!ParseNumber(v, n) || n < lo || n > hi) Usage("bad number '" + v + "' for " + a);
      return n;
    };
    if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); return 0; }
    if (a == "--version") { std::printf("vaskx %s\n", VASK_VERSION); return 0; }
    if (a == "-o" || a == "--output") target = value();
    else if (a == "--json") json = true;
    else if (a == "--flat") flat = true;
    else if (a == "-q" || a == "--quiet") quiet = true;
    else if (a == "-j" || a == "--jobs") threads = static_cast<unsigned>(number(1, 1024));
    else if (a == "--codepage") codePage = static_cast<int>(number(1, 65535));
    else if (a.size() > 1 && a[0] == '-') Usage("unknown option " + a);
    else if (command.empty()) command = a;
    else if (file.empty()) file = a;
    else Usage("more than one installer given");
  }
  // The first bare word is the command and the second the installer. They are checked after the
  // loop so that options may stand before, between or after them.
  if (command.empty()) Usage("no command given");
  if (command != "list" && command != "extract" && command != "verify") Usage("unknown command '" + command + "'");
  if (file.empty()) Usage("no installer given");
  if (command == "extract" && target.empty()) Usage("extract needs -o DIR");
  // An option that would have no effect on the chosen command is an error and is not silently
  // ignored.
  if (command != "extract" && (!target.empty() || flat)) Usage("-o and --flat go with extract");
  if (command != "list" && json) Usage("--json goes with list");

  std::string cpError;
  const auto cp = CodePage::Open(codePage, &cpError);
  // An unknown code page counts as a usage error and ends the run before the installer is opened.
  if (!cp) Usage(cpError);
  const auto volumes = OpenVolumeFiles(file);
  // Declared outside the try block because the rest of main works on it.
  Installer in;
  try {
    in = OpenInstaller(*volumes, {codePage, flat});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vaskx: %s\n", e.what());
    return 1;
  }
  // -q hides warnings, except when the script is damaged, since the result is then incomplete and
  // the exit code will be 3.
  for (const std::string& w : in.warnings)
    if (!quiet || in.scriptDamaged) std::fprintf(stderr, "vaskx: warning: %s\n", w.c_str());
  if (command == "list") {
    List(in, *cp, json, file);
    // Output is buffered, so a write error may only surface at the flush; ferror is asked after
    // it.
    std::fflush(stdout);
    if (std::ferror(stdout)) return 1;
    return in.scriptDamaged ? 3 : 0;
  }

  // Installed only now: up to here nothing has been written, and the default action may end the
  // program at once.
  for (int sig : {SIGINT, SIGTERM}) std::signal(sig, OnSignal);
  RunOptions run;
  run.threads = threads;
  // Polled during the run, so a signal lets it stop in an orderly way instead of in the middle of
  // a file.
  run.cancelled = [] { return gSignal != 0; };
  bool shown = false;
  if (!quiet && ::isatty(2))
    run.progress = [&](std::size_t files, std::size_t total, std::uint64_t bytes, std::uint64_t totalBytes) {
      // The carriage return rewrites the same line, and the trailing blanks cover what a longer
      // line left behind.
      std::fprintf(stderr, "\rvaskx: %zu/%zu files, %llu/%llu MiB   ", files, total,
                   static_cast<unsigned long long>(bytes >> 20), static_cast<unsigned long long>(totalBytes >> 20));
      shown = true;
    };
  RunResult r;
  std::vector<std::string> other;
  try {
    if (command == "verify") {
      r = VerifyEntries(*volumes, in, run);
      // Items of the archive that are not Install File entries are checked separately, and their
      // problems are kept as finished messages.
      other = VerifyArchiveItems(*volumes, in);
    } else {
      r = ExtractEntries(*volumes, in, target, run);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vaskx: %s\n", e.what());
    return 1;
  }
  // Overwrites the progress line with 60 blanks and returns to its start, so that the messages
  // below begin on an empty line.
  if (shown) std::fprintf(stderr, "\r%*s\r", 60, "");
  // Checked before any totals, because a cancelled run has none worth reporting. Raising the
  // signal with its default action tells the calling shell that the program was interrupted.
  if (gSignal) {
    std::signal(gSignal, SIG_DFL);
    std::raise(gSignal);
  }

  std::size_t refused = 0, skipped = 0;
  // r.errors runs parallel to in.entries, so one index serves both; an empty text means no error.
  for (std::size_t i = 0; i < in.entries.size(); ++i) {
    const Entry& e = in.entries[i];
    const std::string dest = Printable(e.destination, *cp);
    // An entry without data in the archive is neither a failure nor a refusal. It is just counted,
    // and does not affect the exit code.
    if (!e.HasData()) {
      ++skipped;
      continue;
    }
    // Refusals concern where a file would be written, so they do not count when verifying.
    if (command == "extract" && !e.refusal.empty()) {
      ++refused;
      std::fprintf(stderr, "vaskx: refused '%s' (offset %zu): %s\n", dest.c_str(), e.offset, e.refusal.c_str());
    }
    if (!r.errors[i].empty())
      std::fprintf(stderr, "vaskx: '%s' (offset %zu): %s%s\n", dest.c_str(), e.offset, r.errors[i].c_str(),
                   command == "extract" ? "; not written" : "");
  }
  for (const std::string& p : other) std::fprintf(stderr, "vaskx: %s\n", p.c_str());
  if (!quiet) {
    // The archive's own items are added to the damaged count only: 10 done, 1 failed and 2
    // messages in other give "11 items verified, 3 damaged".
    if (command == "verify")
      std::printf("%zu items verified, %zu damaged%s\n", r.done + r.failed, r.failed + other.size(),
                  other.empty() ? "" : " (the archive's own items counted)");
    else
      std::printf("%zu files extracted to %s%s%s%s\n", r.done, target.c_str(),
                  r.failed ? (", " + std::to_string(r.failed) + " failed").c_str() : "",
                  refused ? (", " + std::to_string(refused) + " refused").c_str() : "",
                  skipped ? (", " + std::to_string(skipped) + " not in the archive").c_str() : "");
  }
  std::fflush(stdout);
  // The whole chain of || is the condition, so any one of these problems gives 3 although the
  // remaining entries were processed.
  return r.failed || refused || !other.empty() || in.scriptDamaged ? 3 : 0;
}
