/*
 * Prepares the pieces around an installer's script and payload: it loads the engine into the
 * archive, writes a host program with the wanted execution level, and signs a finished installer.
 * The first two read their whole input into memory through one size-limited reader. Signing runs
 * osslsigncode as a child process, waits for it, and then parses the output again to prove that
 * the archive can still be found. Failures are reported as std::runtime_error, with the file or
 * the tool named where that helps.
 */
#include "installer_parts.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "vask/format/pe_image.h"

extern char** environ;

namespace vask::tools {

namespace {

// The limit is tested before the buffer is allocated, so an oversized file costs no memory. `what`
// only words the messages.
std::vector<std::uint8_t> ReadFile(const std::string& path, std::uint64_t limit, const char* what) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot open ") + what + " '" + path + "': " + std::strerror(errno));
  in.seekg(0, std::ios::end);
  // A failed tellg gives -1, which turns into the largest 64-bit value and ends in the "too large"
  // error.
  const auto size = static_cast<std::uint64_t>(in.tellg());
  if (size > limit) throw std::runtime_error(std::string(what) + " '" + path + "' is too large");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (size && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    throw std::runtime_error(std::string("cannot read ") + what + " '" + path + "'");
  return bytes;
}

// The signed file must lead to an archive header as the setup program finds it.
void CheckSignedLayout(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::uint64_t>(in.tellg());
  // Only the head and later a tail are read, so the check stays cheap for large installers.
  std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(size, format::kPeHeadBytes)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  format::InstallerEnd where;
  std::string error;
  format::ArchiveTrailer trailer;
  // Testing `in` here catches a failed open or a short read. An output without a signature is
  // refused too, even if its archive could be found.
  bool ok = in && format::FindInstallerEnd(head, size, where, &error) && where.isSigned;
  if (ok) {
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(std::min<std::uint64_t>(where.end, format::kTrailerSearchBytes)));
    // The tail ends at where.end, not at the end of the file: with an end of 5000 and a tail of
    // 1000 bytes, reading starts at 4000. The min above keeps this subtraction from going below
    // zero.
    in.seekg(static_cast<std::streamoff>(where.end - tail.size()));
    in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
    ok = in && format::ParseTrailerBefore(tail, where, trailer, &error);
  }
  if (!ok) throw std::runtime_error("the signed installer does not lead to its archive" + (error.empty() ? "" : ": " + error));
}

}  // namespace

void CarryEngine(format::ArchiveBuilder& archive, const std::string& enginePath, int level) {
  const std::vector<std::uint8_t> dll = ReadFile(enginePath, format::kMaxEngineSize, "the engine");
  // The size test comes first so that an empty or one-byte file is not indexed.
  if (dll.size() < 2 || dll[0] != 'M' || dll[1] != 'Z')
    throw std::runtime_error("the engine '" + enginePath + "' is not a Windows DLL");
  std::string error;
  if (!archive.SetEngine(dll, level, &error)) throw std::runtime_error(error + " ('" + enginePath + "')");
}

// The level is changed in memory, and `out` is written only once that has succeeded.
void WriteStubWithLevel(const std::string& stub, format::ExecutionLevel level, const std::string& out) {
  std::vector<std::uint8_t> bytes = ReadFile(stub, 0xFFFFFFFFu, "the host program");
  std::string error;
  if (!format::SetExecutionLevel(bytes, level, &error))
    throw std::runtime_error(error + " ('" + stub + "'; is it vasksetup.exe of this version?)");
  if (!format::WriteBytesToFile(out, bytes, &error)) throw std::runtime_error(error);
}

void SignInstaller(const std::string& in, const std::string& out, const SignSettings& sign) {
  // Each value is an argument of its own, so paths with spaces need no quoting.
  std::vector<std::string> args = {"osslsigncode", "sign", "-certs", sign.certificate, "-key", sign.key};
  // The password stays out of the command line (where other users could read it).
  if (!sign.passwordFile.empty()) args.insert(args.end(), {"-readpass", sign.passwordFile});
  if (!sign.timestampUrl.empty()) args.insert(args.end(), {"-ts", sign.timestampUrl});
  args.insert(args.end(), {"-in", in, "-out", out});
  std::vector<char*> argv;
  // argv points into the strings of `args`, which must not change or go away until the process has
  // been spawned.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Its report of success goes nowhere; its errors reach the user's stderr.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, which is why the message uses `rc` and not
  // errno.
  const int rc = posix_spawnp(&pid, "osslsigncode", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    throw std::runtime_error(std::string("cannot run osslsigncode: ") + std::strerror(rc) +
                             " (install it: apt-get install osslsigncode)");
  int status = 0;
  // A signal may interrupt the wait; only EINTR is retried.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error(std::string("waiting for osslsigncode: ") + std::strerror(errno));
  }
  // A child killed by a signal counts as a failure, just like a nonzero exit code.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("osslsigncode could not sign the installer (see its message above)");
  CheckSignedLayout(out);
}

}  // namespace vask::tools
