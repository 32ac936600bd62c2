#include "package.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "outputs.h"
#include "vask/format/builtin_table.h"
#include "vask/format/host_params.h"
#include "vask/format/layouts.h"
#include "vask/format/opcodes.h"
#include "vask/format/archive.h"
#include "vask/format/archive_volumes.h"
#include "vask/format/bytes.h"
#include "vask/format/dos_time.h"
#include "vask/format/version_info.h"

namespace vask::tools {

namespace fs = std::filesystem;

namespace {

// Deletes a temporary file or directory unless released.
struct TempGuard {
  fs::path path;
  ~TempGuard() {
    if (path.empty()) return;
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

volatile std::sig_atomic_t gSignal = 0;
extern "C" void OnBuildSignal(int sig) { gSignal = sig; }

// SIGINT and SIGTERM only set a flag while the output is being made; the build stops at its next
// check and removes what it wrote.
class SignalScope {
 public:
  SignalScope() {
    struct sigaction sa {};
    sa.sa_handler = OnBuildSignal;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &sa, &old_[i]);
  }
  ~SignalScope() {
    for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
  }
  SignalScope(const SignalScope&) = delete;
  SignalScope& operator=(const SignalScope&) = delete;
  static constexpr int kSignals[2] = {SIGINT, SIGTERM};

 private:
  struct sigaction old_[2];
};

// Blocks the two signals while the outputs are renamed into place, so that all or none move.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : SignalScope::kSignals) sigaddset(&set, s);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalBlock() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

std::string SelfDir(const std::string& argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) self = fs::absolute(argv0, ec);
  return self.parent_path().string();
}

}  // namespace

bool BuildInterrupted() { return gSignal != 0; }

std::vector<std::uint8_t> BitmapToStoredPicture(const std::vector<std::uint8_t>& bmp, std::string* error) {
  // A bitmap file: "BM", u32 file size, u32 reserved, u32 offset of the bits; then the packed DIB.
  constexpr std::size_t kFileHeader = 14, kInfoHeader = 40;
  if (bmp.size() < 2 || bmp[0] != 'B' || bmp[1] != 'M') return bmp;
  if (bmp.size() < kFileHeader + kInfoHeader) {
    if (error) *error = "bitmap file too short";
    return {};
  }
  format::ByteReader r(bmp.data(), bmp.size(), 10);
  const std::uint32_t bitsOffset = r.u32();
  const std::uint32_t infoSize = r.u32();
  const std::int32_t width = r.i32();
  const std::int32_t height = r.i32();
  r.skip(2);
  const std::uint16_t bitCount = r.u16();
  r.skip(16);
  std::uint32_t used = r.u32();
  if (!r.ok() || infoSize != kInfoHeader || width <= 0 || width > 0xFFFF || height == 0 ||
      std::abs(height) > 0xFFFF || bitsOffset < kFileHeader + kInfoHeader || bitsOffset > bmp.size()) {
    if (error) *error = "unsupported bitmap (a BITMAPINFOHEADER bitmap is needed)";
    return {};
  }
  if (used == 0 && bitCount <= 8) used = 1u << bitCount;
  if (bitCount > 8) used = 0;
  format::ByteWriter w;
  w.u16(static_cast<std::uint32_t>(width));
  w.u16(static_cast<std::uint32_t>(std::abs(height)));
  w.u32(bitsOffset - kFileHeader);  // from the DIB's start, which is byte 10 of the stored picture
  w.u16(used);
  w.bytes(bmp.data() + kFileHeader, bmp.size() - kFileHeader);
  return std::move(w.buffer());
}

namespace {

// The source directory a CMake build tree was configured from, or "" when `tree` is none.
std::string SourceOfBuildTree(const fs::path& tree) {
  std::ifstream in(tree / "CMakeCache.txt");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("CMAKE_HOME_DIRECTORY:INTERNAL=", 0) == 0) return line.substr(line.find('=') + 1);
  return {};
}

// The build trees of the source tree that `dir` (the compiler's folder, <tree>/tools) belongs to:
// its own tree first, then its sibling trees configured from the same sources, build/mingw first.
std::vector<fs::path> SiblingBuildTrees(const fs::path& dir) {
  const fs::path own = dir.parent_path();
  const std::string source = SourceOfBuildTree(own);
  if (source.empty()) return {};
  std::vector<fs::path> trees = {own};
  std::vector<fs::path> others;
  std::error_code ec;
  for (auto it = fs::directory_iterator(own.parent_path(), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path() != own && SourceOfBuildTree(it->path()) == source) others.push_back(it->path());
  std::sort(others.begin(), others.end(), [](const fs::path& a, const fs::path& b) {
    if ((a.filename() == "mingw") != (b.filename() == "mingw")) return a.filename() == "mingw";
    return a < b;
  });
  trees.insert(trees.end(), others.begin(), others.end());
  return trees;
}

}  // namespace

std::string FindStub(const std::string& given, const std::string& argv0) {
  if (!given.empty()) return given;
  std::error_code ec;
  const fs::path dir = SelfDir(argv0);
  // Installed: beside vaskc, or in <prefix>/share/vask for a vaskc in <prefix>/bin.
  std::vector<fs::path> candidates = {dir / "vasksetup.exe", dir.parent_path() / "share" / "vask" / "vasksetup.exe"};
  if (const char* env = std::getenv("VASK_STUB"); env && *env) candidates.push_back(env);
  // The build tree that holds vaskc (build/<native>/tools/vaskc) and the trees configured from
  // the same sources beside it: never any other folder.
  for (const auto& t : SiblingBuildTrees(dir)) {
    candidates.push_back(t / "host" / "setup" / "vasksetup.exe");
    candidates.push_back(t / "host" / "vasksetup.exe");
  }
  for (const auto& c : candidates)
    if (fs::is_regular_file(c, ec)) return c.string();
  return {};
}

std::string FindEngine(const std::string& given, const std::string& stub) {
  if (!given.empty()) return given;
  std::error_code ec;
  if (const char* env = std::getenv("VASK_ENGINE"); env && *env) return env;
  // Beside the host program, or in the engine folder of the build tree that holds it.
  const fs::path d = fs::absolute(stub, ec).parent_path();
  if (fs::is_regular_file(d / "VASK0132.dll", ec)) return (d / "VASK0132.dll").string();
  for (fs::path tree = d; tree.has_relative_path() && tree != tree.parent_path(); tree = tree.parent_path()) {
    if (SourceOfBuildTree(tree).empty()) continue;
    if (fs::is_regular_file(tree / "engine" / "VASK0132.dll", ec)) return (tree / "engine" / "VASK0132.dll").string();
    break;
  }
  return {};
}

bool NeedsRegistrationProgram(const Program& program) {
  namespace L = format::layout;
  for (const auto& pi : program.instructions) {
    const auto op = static_cast<format::Op>(pi.insn.opcode);
    if ((op == format::Op::InstallFile || op == format::Op::InstallFileFromSource) &&
        L::install_file::kSourceFlags.offset < pi.insn.fixed.size() &&
        (L::install_file::kSourceFlags.get(pi.insn.fixed.data()) & L::install_file::kSelfRegister))
      return true;
    if (op == format::Op::CallFunction && L::call_function::kFlags.offset < pi.insn.fixed.size() &&
        (pi.insn.fixed[L::call_function::kFlags.offset] & L::call_function::kBuiltIn) && pi.insn.plain.size() > 1) {
      const format::BuiltInDecl* b = format::FindBuiltIn(std::string_view(pi.insn.plain[1]));
      if (b && b->number == 29) return true;
    }
  }
  return false;
}

std::string FindRegistrationProgram(const std::string& argv0, const std::string& stub) {
  std::error_code ec;
  std::vector<fs::path> candidates;
  if (const char* env = std::getenv("VASK_REGISTER"); env && *env) candidates.push_back(env);
  if (!stub.empty()) candidates.push_back(fs::absolute(stub, ec).parent_path() / "vaskregister.exe");
  const fs::path dir = SelfDir(argv0);
  candidates.push_back(dir / "vaskregister.exe");
  candidates.push_back(dir.parent_path() / "share" / "vask" / "vaskregister.exe");
  for (const auto& t : SiblingBuildTrees(dir)) candidates.push_back(t / "host" / "register" / "vaskregister.exe");
  for (const auto& c : candidates)
    if (fs::is_regular_file(c, ec)) return c.string();
  return {};
}

std::string FindUninstaller(const std::string& argv0, const std::string& stub) {
  std::error_code ec;
  std::vector<fs::path> candidates;
  if (const char* env = std::getenv("VASK_UNINSTALL"); env && *env) candidates.push_back(env);
  if (!stub.empty()) candidates.push_back(fs::absolute(stub, ec).parent_path() / "vaskuninstall.exe");
  const fs::path dir = SelfDir(argv0);
  candidates.push_back(dir / "vaskuninstall.exe");
  candidates.push_back(dir.parent_path() / "share" / "vask" / "vaskuninstall.exe");
  for (const auto& t : SiblingBuildTrees(dir)) candidates.push_back(t / "host" / "uninstall" / "vaskuninstall.exe");
  for (const auto& c : candidates)
    if (fs::is_regular_file(c, ec)) return c.string();
  return {};
}

namespace {

std::string Mib(std::uint64_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(bytes) / (1 << 20));
  return buf;
}

std::vector<std::string> BuildOutputs(const BuildSettings& s) {
  using Clock = std::chrono::steady_clock;
  CheckWritable(s.output, s.raw ? "image" : "output");
  if (!s.rawArchive.empty()) CheckWritable(s.rawArchive, "archive");
  Program program = ParseProgram(s.script, s.parse);
  if (s.verbosity >= 2)
    std::fprintf(stderr, "vaskc: %zu instructions, %zu payload files, %zu languages\n", program.instructions.size(),
                 program.payloads.size(), program.languages.size());

  std::string stub, engine;
  std::uint64_t stubSize = 0;
  std::error_code ec;
  if (!s.raw) {
    CheckItemsStored(program);
    stub = FindStub(s.stub, s.argv0);
    if (stub.empty())
      throw std::runtime_error("the host program vasksetup.exe was not found: give --stub PATH or set VASK_STUB");
    if (s.engineMode != EngineMode::kNone) {
      engine = FindEngine(s.engine, stub);
      if (engine.empty())
        throw std::runtime_error(s.engineMode == EngineMode::kCarry
                                     ? "the engine VASK0132.dll was not found: give --engine PATH, or --no-engine to "
                                       "ship it beside the installer yourself"
                                     : "the engine VASK0132.dll was not found: give --engine PATH");
    }
    if (s.verbosity >= 2)
      std::fprintf(stderr, "vaskc: host program %s\nvaskc: engine %s\n", fs::absolute(stub).c_str(),
                   engine.empty() ? "(none)" : fs::absolute(engine).c_str());
    const std::string name = fs::path(s.output).filename().string();
    const bool exe = name.size() > 4 && (name.substr(name.size() - 4) == ".exe" || name.substr(name.size() - 4) == ".EXE");
    if (program.header.volumeSize > 0 && (name.size() < 5 || name[name.size() - 4] != '.'))
      throw std::runtime_error("the installer '" + s.output + "' is split into volumes, which are named by replacing "
                               "the last three characters of its name (setup.exe, setup.W02): give it a name "
                               "that ends in a three-letter extension such as .exe");
    if (!exe)
      program.warnings.add(warn::kOutputExtension, {}, "the installer '" + s.output +
                                                          "' does not end in .exe, which Windows needs to run it");
    stubSize = fs::file_size(stub, ec);
    if (ec) throw std::runtime_error("cannot read the host program '" + stub + "': " + ec.message());
  }
  // Self-registering components need the registration program (support item 5): the project's
  // own unless the script names another with `support self-register`. A bare ScriptImage and its
  // archive carry no support item unless the script names it (the program that runs them is told
  // the item sizes).
  if (SupportFile& reg = program.support[kRegistrationItem - 3];
      !reg.given && !s.raw && NeedsRegistrationProgram(program)) {
    reg.path = FindRegistrationProgram(s.argv0, stub);
    if (reg.path.empty())
      throw std::runtime_error("the registration program vaskregister.exe, which the self-registering components "
                               "need, was not found: set VASK_REGISTER or name one with support self-register \"file\"");
    reg.given = true;
    program.options |= format::options::kSelfRegister;
  }
  // The uninstaller that `uninstall` installs: found as the registration program is.
  if (program.uninstallerPayload) {
    PayloadFile& p = program.payloads[*program.uninstallerPayload];
    p.path = FindUninstaller(s.argv0, stub);
    if (p.path.empty())
      throw CompileError(p.loc, "the uninstaller vaskuninstall.exe, which 'uninstall' installs, was not found (beside "
                                "the host program or vaskc, or in the build tree's host/uninstall): set VASK_UNINSTALL");
  }
  WriteTieTableItem(program);
  if (s.verbosity >= 1 || s.warningsAsErrors)
    for (const auto& w : program.warnings.list()) std::fprintf(stderr, "%s\n", w.formatted().c_str());
  if (s.warningsAsErrors && !program.warnings.list().empty())
    throw std::runtime_error(std::to_string(program.warnings.list().size()) + " warning" +
                             (program.warnings.list().size() == 1 ? "" : "s") + " treated as errors (-Werror)");

  // No output may replace a file the build reads.
  InputSet inputs;
  inputs.add(s.script, "script");
  for (const auto& src : program.sources) inputs.add(src, "included file");
  for (const auto& p : program.payloads)
    if (p.kind != PayloadKind::Generated) inputs.add(p.path, "payload file");
  if (!stub.empty()) inputs.add(stub, "host program");
  if (!engine.empty()) inputs.add(engine, "engine");
  inputs.check(s.output);
  if (!s.rawArchive.empty()) inputs.check(s.rawArchive);
  if (!s.rawArchive.empty() && fs::weakly_canonical(s.rawArchive) == fs::weakly_canonical(s.output))
    throw std::runtime_error("the image and the archive are both '" + s.output + "'");

  // Everything goes to a temporary directory beside the output and is renamed into place at the
  // end, so that a failed or interrupted build leaves no partial file. The stored items wait in a
  // spill file there until the script, which comes before them, is known.
  const fs::path out = fs::absolute(s.output);
  const fs::path dir = out.parent_path();
  SignalScope signals;
  TempGuard tmp{dir / ("." + out.filename().string() + ".vaskc-" + std::to_string(::getpid()))};
  fs::create_directory(tmp.path, ec);
  if (ec) {
    tmp.path.clear();
    throw std::runtime_error("cannot create a temporary directory in '" + dir.string() + "': " + ec.message());
  }

  format::ArchiveBuilder archive;
  auto last = Clock::now() - std::chrono::seconds(1);
  auto progress = [&](std::size_t files, std::size_t totalFiles, std::uint64_t bytes, std::uint64_t totalBytes) {
    if (!s.progress) return;
    const bool end = files == totalFiles && bytes == totalBytes;
    auto now = Clock::now();
    if (!end && now - last < std::chrono::milliseconds(100)) return;
    last = now;
    std::fprintf(stderr, "\rvaskc: compressing %zu/%zu files, %s/%s MiB (%d%%)", files, totalFiles,
                 Mib(bytes).c_str(), Mib(totalBytes).c_str(),
                 totalBytes ? static_cast<int>(bytes * 100 / totalBytes) : 100);
    if (end) std::fprintf(stderr, "\n");
  };
  // The engine first: the room the payload has depends on its size.
  if (!s.raw && s.engineMode == EngineMode::kCarry) {
    // At the best level whatever the payload's: every installer downloads it, and deflating its
    // few hundred KB at 12 takes a fraction of a second.
    CarryEngine(archive, engine, format::kMaxCompressionLevel);
    if (s.verbosity >= 2) std::fprintf(stderr, "vaskc: engine %s carried in the archive\n", engine.c_str());
  }
  // The support items come before the payload in the archive and count towards its room.
  if (!s.raw || !s.rawArchive.empty()) PackSupportItems(program, archive, s.level);
  // The disk-prompt set follows them in every installer. A raw archive has none: the program that
  // runs it is told the sizes of what precedes DataBase, and raw archives carry none of it.
  if (!s.raw) archive.SetPromptDialog(program.promptDialog, s.level ? s.level : 9);
  PackOptions pack;
  pack.spillPath = (tmp.path / "items").string();
  pack.pagesLast = s.storePagesLast;
  // Room for the host program, the archive header and engine (DataBaseOffset so far), the script
  // (its length does not depend on the items' facts; stored, it is one byte longer at most) and
  // the trailer.
  const std::uint64_t scriptRoom = EncodeProgram(program, {}).bytes.size() + 1;
  const std::uint64_t fixed = stubSize + archive.DataBaseOffset() + scriptRoom +
                              (s.raw ? 0 : format::kTrailerSize);
  pack.limit = fixed < 0xFFFFFFFFull ? 0xFFFFFFFFull - fixed : 0;
  const auto t0 = Clock::now();
  std::vector<PayloadFacts> facts = PackPayload(program, archive, s.level, s.threads, progress, pack);
  if (s.verbosity >= 2)
    std::fprintf(stderr, "vaskc: payload compressed to %u bytes in %.2f s\n", archive.DataSize(),
                 std::chrono::duration<double>(Clock::now() - t0).count());

  EncodedImage image = EncodeProgram(program, facts);
  archive.SetOptions(program.options);
  archive.SetHandlerOffsets(image.exitHandlerOffset, image.abortHandlerOffset);
  archive.SetScript(image.bytes, s.level ? s.level : 9);

  std::vector<std::pair<fs::path, fs::path>> moves;  // temporary -> final
  std::string err;
  auto check = [&](bool ok) {
    if (BuildInterrupted()) throw BuildInterruption();
    if (!ok) throw std::runtime_error(err);
  };
  if (s.raw) {
    const fs::path t = tmp.path / "image";
    check(format::WriteBytesToFile(t.string(), image.bytes, &err));
    moves.push_back({t, out});
    if (!s.rawArchive.empty()) {
      const fs::path ta = tmp.path / "archive";
      std::FILE* f = std::fopen(ta.c_str(), "wb");
      if (!f) throw std::runtime_error("cannot create " + ta.string() + ": " + std::strerror(errno));
      bool ok = archive.StreamRaw([&](std::span<const std::uint8_t> piece) {
        return piece.empty() || std::fwrite(piece.data(), 1, piece.size(), f) == piece.size();
      }, &err);
      ok = (std::fclose(f) == 0) && ok;
      if (!ok && err.empty()) err = "cannot write " + ta.string();
      check(ok);
      moves.push_back({ta, fs::absolute(s.rawArchive)});
    }
  } else {
    format::VolumeLayout volumes;
    volumes.volumeSize = program.header.volumeSize;
    volumes.firstVolumeOffset = program.header.firstVolumeOffset;
    if (!volumes.Valid()) throw std::runtime_error("the first-volume offset must be smaller than the volume size");
    if (volumes.MultiVolume()) {
      // The first volume holds the host program, the archive header, the script and the support
      // items; say how much that is, so that a volume size can be chosen.
      const std::uint64_t need = stubSize + archive.DataBaseOffset();
      if (need > format::VolumeEndFor(volumes, 1))
        throw std::runtime_error("volume-size " + std::to_string(volumes.volumeSize) +
                                 " is too small: the first volume must hold the host program, script and support items (" +
                                 std::to_string(need) + " bytes with first-volume-offset " +
                                 std::to_string(volumes.firstVolumeOffset) + ")");
    }
    // The host program with the manifest level the script asks for.
    const std::string levelStub = (tmp.path / "stub").string();
    WriteStubWithLevel(stub, program.executionLevel, levelStub);
    if (s.verbosity >= 2)
      std::fprintf(stderr, "vaskc: host program %s, execution level %s\n", stub.c_str(),
                   std::string(format::ExecutionLevelName(program.executionLevel)).c_str());
    std::vector<std::string> written;
    const fs::path firstVolume = tmp.path / out.filename();
    const fs::path unsignedPath = s.sign.certificate.empty() ? firstVolume : tmp.path / "unsigned";
    check(format::WriteInstaller(levelStub, archive, unsignedPath.string(), volumes, &err, &written));
    if (!s.sign.certificate.empty()) {
      SignInstaller(unsignedPath.string(), firstVolume.string(), s.sign);
      written.front() = firstVolume.string();
    }
    for (const auto& w : written) moves.push_back({w, dir / fs::path(w).filename()});
    // An engine that already lies where it would be copied to stays as it is.
    if (s.engineMode == EngineMode::kBeside && !fs::equivalent(engine, dir / fs::path(engine).filename(), ec)) {
      const fs::path te = tmp.path / "engine";
      fs::copy_file(engine, te, fs::copy_options::overwrite_existing, ec);
      if (ec) throw std::runtime_error("cannot copy the engine '" + engine + "': " + ec.message());
      moves.push_back({te, dir / fs::path(engine).filename()});
    }
  }
  for (const auto& [from, to] : moves) inputs.check(to.string());
  std::vector<std::string> result;
  {
    SignalBlock block;
    check(true);
    for (const auto& [from, to] : moves) {
      fs::rename(from, to, ec);
      if (ec) throw std::runtime_error("cannot move the output into place as '" + to.string() + "': " + ec.message());
      result.push_back(to.string());
    }
  }
  if (s.verbosity >= 2)
    for (std::size_t i = 1; i < result.size(); ++i) std::fprintf(stderr, "vaskc: wrote %s\n", result[i].c_str());
  return result;
}

}  // namespace

std::vector<std::string> Build(const BuildSettings& s) {
  gSignal = 0;
  try {
    return BuildOutputs(s);
  } catch (...) {
    // The temporary directory is gone by now; end as the signal would have ended the program.
    if (const int sig = gSignal) {
      std::fprintf(stderr, "\nvaskc: interrupted; no output written\n");
      std::signal(sig, SIG_DFL);
      std::raise(sig);
    }
    throw;
  }
}

}  // namespace vask::tools
