// The record of an Install File (0) or Install File From Source (18) instruction, read once from
// the instruction's view: every fixed field, the strings, and where the file's data come from.
//
// The engine installs from it, extraction mode (/X) lists from it and vaskx extracts from it, so
// the three agree on what a record holds. Its fields, flag bits and strings are the ones of the
// Install File rows of instruction_table.h (namespace layout::install_file, strings by name);
// nothing here reads a byte at an offset of its own.
#pragma once

#include <cstdint>
#include <optional>

#include "vask/format/instruction_view.h"
#include "vask/format/instruction_table.h"

namespace vask::format {

// The version fields of the record, as the version resource's fixed part gives them.
struct RecordVersion {
  std::uint32_t high = 0;  // 0: the record carries no version
  std::uint32_t low = 0;
  std::uint32_t os = 0;
  std::uint32_t type = 0;
  std::uint32_t subtype = 0;
};

// Where a record's data lie.
enum class FileDataForm : std::uint8_t {
  kArchive,     // an item of the installer's archive: dataStart and dataEnd are offsets from DataBase
  kPackage,     // an item of a separately stored data package: dataStart holds its number and offset
  kFromSource,  // a file of the target machine or an address (string 4), not stored at all
};

// The rules on the raw flag bytes, for whoever holds only those (the compiler checks a record it
// is building): where the data lie, given whether the installation keeps files in data packages
// (the host's option bit 22). A file from source is never stored; with packages, every record not
// marked as never a package item is one.
constexpr FileDataForm DataFormOf(std::uint8_t fileFlags, std::uint8_t sourceFlags, bool packageItems) {
  namespace inf = layout::install_file;
  if (fileFlags & inf::kFromSource) return FileDataForm::kFromSource;
  const bool neverPackage = sourceFlags & (inf::kNoPackage | inf::kNoPackageUncounted);
  return packageItems && !neverPackage ? FileDataForm::kPackage : FileDataForm::kArchive;
}
// The package form of dataStart: its low 14 bits are the package number, the rest the item's
// offset inside the package.
constexpr std::uint32_t PackageNumberOf(std::uint32_t dataStart) {
  return dataStart & layout::install_file::kPackageNumberMask;
}
constexpr std::uint32_t PackageOffsetOf(std::uint32_t dataStart) {
  return dataStart >> layout::install_file::kPackageOffsetShift;
}

struct InstallFileRecord {
  Op op = Op::InstallFile;
  std::uint8_t fileFlags = 0;
  std::uint8_t sourceFlags = 0;
  std::uint32_t dataStart = 0;
  std::uint32_t dataEnd = 0;
  std::uint16_t fileDate = 0;  // MS-DOS date and time, local
  std::uint16_t fileTime = 0;
  std::uint32_t fileSize = 0;  // expanded size
  RecordVersion version;
  std::uint32_t checksum = 0;  // of the expanded data; 0 = none
  // The strings as stored (not expanded), NUL-terminated inside the image; never null. The
  // description is the selected language's; `source` is empty but for opcode 18.
  const char* destination = "";
  const char* description = "";
  const char* hook = "";
  const char* source = "";

  // fileFlags
  bool versionChecked() const { return fileFlags & layout::install_file::kVersionChecked; }
  bool shared() const { return fileFlags & layout::install_file::kShared; }
  bool support() const { return fileFlags & layout::install_file::kSupport; }
  std::uint8_t dateRule() const { return fileFlags & layout::install_file::kDateRuleMask; }
  bool noProgress() const { return fileFlags & layout::install_file::kNoProgress; }
  bool fromSource() const { return fileFlags & layout::install_file::kFromSource; }
  // sourceFlags
  bool recurse() const { return sourceFlags & layout::install_file::kRecurse; }
  bool selfRegister() const { return sourceFlags & layout::install_file::kSelfRegister; }
  bool noSystemDirRule() const { return sourceFlags & layout::install_file::kNoSystemDirRule; }
  // Read without the host counting its bytes (and never a package item).
  bool uncounted() const { return sourceFlags & layout::install_file::kNoPackageUncounted; }
  // Bit 3 alone, the mark that extraction mode (/X) asks for when packages are in use.
  bool noPackageMark() const { return sourceFlags & layout::install_file::kNoPackage; }
  // Either of the two bits that keep a record out of the data packages.
  bool neverPackage() const {
    return sourceFlags & (layout::install_file::kNoPackage | layout::install_file::kNoPackageUncounted);
  }
  // String 4 is a wildcard pattern: only Install File From Source carries one.
  bool wildcard() const { return op == Op::InstallFileFromSource && (sourceFlags & layout::install_file::kWildcard); }

  // Where the data lie (DataFormOf).
  FileDataForm Form(bool packageItems) const { return DataFormOf(fileFlags, sourceFlags, packageItems); }

  // The package form: the package number and the item's offset in it; dataEnd is the stored
  // length itself.
  std::uint32_t packageNumber() const { return PackageNumberOf(dataStart); }
  std::uint32_t packageOffset() const { return PackageOffsetOf(dataStart); }
  std::uint32_t packageStoredLength() const { return dataEnd; }
  // The archive form: the stored length dataEnd - dataStart, none when the item would end before
  // it starts (a damaged record).
  std::optional<std::uint32_t> archiveStoredLength() const {
    if (dataEnd < dataStart) return std::nullopt;
    return dataEnd - dataStart;
  }
};

// The record of `insn`; none when it is neither Install File nor Install File From Source.
std::optional<InstallFileRecord> ReadInstallFileRecord(const InstructionView& insn);

}  // namespace vask::format
