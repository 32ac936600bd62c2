// The packager: reads and compresses the payload (in parallel), lays out the archive, encodes the
// ScriptImage and writes the installer or the raw forms, atomically.
#pragma once

#include <functional>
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
};

// One payload file read, converted where needed, checksummed and compressed.
struct PreparedItem {
  std::vector<std::uint8_t> stored;
  PayloadFacts facts;
  std::string error;  // empty on success
};
PreparedItem PrepareItem(const PayloadFile& file, int level);

// The engine's stored picture form of a .bmp file's bytes (the file header replaced by the
// picture's own 10-byte header); the bytes unchanged when they are not a bitmap file.
std::vector<std::uint8_t> BitmapToStoredPicture(const std::vector<std::uint8_t>& bmp, std::string* error);

// Compresses every payload of `program` on `threads` threads, adds the items to `archive` in
// payload order and returns their facts. `progress(done, total)` is called from the calling thread.
std::vector<PayloadFacts> PackPayload(const Program& program, format::ArchiveBuilder& archive, int level,
                                      unsigned threads,
                                      const std::function<void(std::size_t, std::size_t)>& progress);

// Compiles and writes; throws CompileError or std::runtime_error. Returns the files written.
std::vector<std::string> Build(const BuildSettings& settings);

// The host program to use: the given path, or vasksetup.exe next to the compiler, $VASK_STUB, or
// the mingw build tree beside the compiler's own build tree. Empty when none exists.
std::string FindStub(const std::string& given, const std::string& argv0);
std::string FindEngine(const std::string& given, const std::string& stub);

}  // namespace vask::tools
