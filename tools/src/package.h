// The packager: reads and compresses the payload (in parallel), lays out the archive, encodes the
// ScriptImage and writes the installer or the raw forms, atomically.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "installer_parts.h"
#include "program.h"
#include "vask/format/archive_writer.h"

namespace vask::tools {

struct BuildSettings {
  std::string script;
  std::string output;
  bool raw = false;           // write the bare ScriptImage (and --archive) instead of an installer
  std::string rawArchive;     // raw mode: where the raw archive goes; empty = not written
  std::string stub;           // host program; empty = look in the usual places
  std::string engine;         // engine DLL (carried or copied); empty = look for it
  EngineMode engineMode = EngineMode::kCarry;
  SignSettings sign;          // Authenticode signing of the installer; no certificate = unsigned
  int level = 9;
  unsigned threads = 0;       // 0 = one per core
  int verbosity = 1;          // 0 quiet, 1 normal, 2 verbose
  bool progress = false;      // a progress line on stderr
  bool warningsAsErrors = false;  // -Werror
  ParseSettings parse;
  std::string argv0;          // for finding the stub next to the program
  // Tests: store the dialog sets and pictures after the files (normally they come first, so that
  // the pages of a multi-volume installation are on its first volumes).
  bool storePagesLast = false;
};

// The engine's stored picture form of a .bmp file's bytes (the file header replaced by the
// picture's own 10-byte header); the bytes unchanged when they are not a bitmap file.
std::vector<std::uint8_t> BitmapToStoredPicture(const std::vector<std::uint8_t>& bmp, std::string* error);

// Where PackPayload keeps the stored items, and how much room they have.
struct PackOptions {
  std::string spillPath;                // a file for the stored items; empty = memory
  std::uint64_t limit = 0xFFFFFFFFull;  // most bytes the data items may take
  std::size_t chunkSize = 1 << 20;      // bytes of a file deflated as one piece
  // Files up to this size are deflated whole (libdeflate, faster and smaller); larger ones in
  // chunks through zlib, so that one file of any size takes bounded memory on every core.
  std::uint64_t wholeItemLimit = 8 << 20;
  // Most bytes of payload read and not yet written at a time (the memory bound with whole items).
  std::uint64_t inflightLimit = 64 << 20;
  // The order of the stored items: pages (dialog sets, the wizard's picture, billboard pictures)
  // before the files, so that a page rarely waits for another volume; with pagesLast after them.
  bool pagesLast = false;
};
// Called from the calling thread: files and bytes done, of the totals (after identical files are
// merged, the bytes count each content once).
using PackProgress = std::function<void(std::size_t files, std::size_t totalFiles, std::uint64_t bytes,
                                        std::uint64_t totalBytes)>;

// Compresses every payload of `program` on `threads` threads in chunks, stores the items in
// payload order (identical contents once) and gives them to `archive` as its data; returns their
// facts. Throws CompileError (a file's error, or a payload too large, before any compression) or
// BuildInterruption.
std::vector<PayloadFacts> PackPayload(const Program& program, format::ArchiveBuilder& archive, int level,
                                      unsigned threads, const PackProgress& progress,
                                      const PackOptions& options = {});

// SIGINT or SIGTERM arrived while a build was under way (see Build): the work stops, the
// temporary files go, and the signal is raised again.
bool BuildInterrupted();
struct BuildInterruption : std::runtime_error {
  BuildInterruption() : std::runtime_error("interrupted") {}
};

// Compiles and writes; throws CompileError or std::runtime_error. Returns the files written.
std::vector<std::string> Build(const BuildSettings& settings);

// The host program to use: the given path, or vasksetup.exe next to the compiler, $VASK_STUB, or
// the mingw build tree beside the compiler's own build tree. Empty when none exists.
std::string FindStub(const std::string& given, const std::string& argv0);
std::string FindEngine(const std::string& given, const std::string& stub);
// Whether the script queues components for self-registration (an Install File with self-register,
// or a call of f29), which the registration program of support item 5 carries out.
bool NeedsRegistrationProgram(const Program& program);
inline constexpr int kRegistrationItem = 5;
// The project's registration program: $VASK_REGISTER, beside the host program or vaskc, or in the
// build tree beside vaskc's; empty when none is found.
std::string FindRegistrationProgram(const std::string& argv0, const std::string& stub);
// The project's uninstaller, which `uninstall` installs: $VASK_UNINSTALL, beside the host program
// or vaskc, or in the build tree beside vaskc's (host/uninstall); empty when none is found.
std::string FindUninstaller(const std::string& argv0, const std::string& stub);

}  // namespace vask::tools
