// The parts of an installer beyond the script and payload: the engine carried in the archive, the
// host program's manifest level, and the Authenticode signature.
#pragma once

#include <string>

#include "vask/format/archive_writer.h"
#include "vask/format/manifest.h"

namespace vask::tools {

// How the engine reaches the user.
enum class EngineMode {
  kCarry,   // in the archive (one file to ship); the default
  kBeside,  // copied beside the installer, as VASK0132.dll
  kNone,    // neither: the author ships VASK0132.dll beside the installer
};

struct SignSettings {
  std::string certificate;   // PEM or DER certificate (chain) file; empty = do not sign
  std::string key;           // its private key file
  std::string passwordFile;  // the key's password, read by the signing tool; empty = none
  std::string timestampUrl;  // RFC 3161 time-stamp server; empty = none
};

// Reads the engine DLL and adds it to the archive; throws std::runtime_error.
void CarryEngine(format::ArchiveBuilder& archive, const std::string& enginePath, int level);

// Copies the host program `stub` to `out` with the manifest's execution level set to `level`;
// throws std::runtime_error when the host program cannot be read or has no manifest.
void WriteStubWithLevel(const std::string& stub, format::ExecutionLevel level, const std::string& out);

// Signs `in` into `out` with osslsigncode (run directly, never through a shell) and checks that
// the signed file still leads to its archive; throws std::runtime_error.
void SignInstaller(const std::string& in, const std::string& out, const SignSettings& sign);

}  // namespace vask::tools
