// One file being installed: the instruction's record, and what the steps decide on the way.
#pragma once

#include <cstdint>
#include <string>

#include "core/host_state.h"
#include "install/replace_rules.h"

namespace vask::engine {

struct InstallJob {
  // The record.
  std::uint8_t fileFlags = 0;
  std::uint8_t sourceFlags = 0;
  std::uint32_t dataStart = 0, dataEnd = 0;
  std::uint16_t fileDate = 0, fileTime = 0;
  std::uint32_t fileSize = 0;
  VersionRecord version;  // win32 and translation are not part of the record
  std::uint32_t checksum = 0;
  // Its strings, unexpanded: destination, the selected language's description, hook, source.
  std::string destination, description, hook, source;

  // Decided by the steps.
  bool fromSource = false, download = false, packageItem = false, support = false, versionChecked = false;
  bool sharedCounted = false;  // a shared file on Windows 4.0 and later
  bool skipped = false;
  bool existedBefore = false;  // the destination existed when the instruction began
  bool engineTemp = false;     // the working file was named by the engine (not a source path)
  bool backupsOn = false;
  char destinationPath[kPathBuffer] = {};  // D; the version installer may move it elsewhere
  char workFile[kPathBuffer] = {};         // T
  char hookArgument[kPathBuffer] = {};     // H
  std::string status;                      // the progress text
  std::size_t captionLength = 0;           // where its description begins
  std::uint32_t sourceLength = 0;          // stored length, or fileSize for a file from the machine
  // The installed data's size and checksum, for the backup comparison: the record's, or what a
  // copy from the machine really gave.
  std::uint32_t installedSize = 0, installedChecksum = 0;
  // The CRC-32 of the bytes the host's reader wrote into the work file (extracted files only).
  bool extractedCrcKnown = false;
  std::uint32_t extractedCrc = 0;
  // The backup of the replaced file.
  bool backupMade = false;
  char backupPath[kPathBuffer] = {};
  std::uint32_t backupSize = 0, backupChecksum = 0;
  bool finalExisted = false;  // the final destination existed just before it was put in place

  std::uint8_t dateRule() const;
};

}  // namespace vask::engine
