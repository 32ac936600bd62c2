// The installation log's record grammar: the record kinds, the fixed words every record is made
// of, and a reader of a delivered log (an INSTALL.LOG may hold several installations' logs one
// after another, each from its Start record). Portable.
//
// The engine writes the records (engine/log/log_records.cpp builds them from the words below);
// an uninstaller and the tests read them back through ParseInstallLog. docs/install-log.md
// shows every record's text.
//
// What the reader relies on: every record ends with CR LF (the Version refusal's blank excepted),
// and no text field holds a CR or an LF (the writer replaces each by a blank). A line that is not
// a whole record of a known kind is Text, as it stands: the script's own lines (Add Log Text), the
// unsuccessful end's message, whatever an extension function appended. A script text that spells
// a record reads as that record; one without a line end runs into the record after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vask/format/dos_time.h"

namespace vask::format::install_log {

// The words. A field follows a word that ends in ": " and runs to the line end.
inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr std::string_view kStartedOpen = "***  Installation Started ";
inline constexpr std::string_view kStartedClose = "  ***";
inline constexpr std::string_view kTitle = "Title: ";
inline constexpr std::string_view kSource = "Source: ";
inline constexpr std::string_view kUninstallMif = "Uninstall MIF: ";
inline constexpr std::string_view kManufacturer = "Manufacturer: ";
inline constexpr std::string_view kProduct = "Product: ";
inline constexpr std::string_view kVersionNumber = "Version Number: ";
inline constexpr std::string_view kSerialNumber = "Serial Number: ";
inline constexpr std::string_view kMadeDir = "Made Dir: ";
inline constexpr std::string_view kFileCopy = "File Copy: ";
inline constexpr std::string_view kFileOverwrite = "File Overwrite: ";
inline constexpr std::string_view kBackupCopy = "Backup Copy: ";
inline constexpr std::string_view kInUse = "In Use: ";
inline constexpr std::string_view kNotCopied = " Not Copied";
inline constexpr std::string_view kDateRefusal = "Date/Time: Following file not copied.";
inline constexpr std::string_view kVersionRefusal = "Version: Following file not copied.";
// What the refusals put before the line after them: the Date refusal's " File Copy: path", the
// Version refusal's blank without a line end that the next record then starts with.
inline constexpr std::string_view kRefusalBlank = " ";
inline constexpr std::string_view kIconGroup = "Icon Group: ";
inline constexpr std::string_view kIconName = "Icon Name: ";
inline constexpr std::string_view kIconCmd = "Icon Cmd: ";
inline constexpr std::string_view kIniNew = "INI New: Created INI";
inline constexpr std::string_view kIniFile = "INI File: ";
inline constexpr std::string_view kIniSect = "INI Sect: ";
inline constexpr std::string_view kIniItem = "INI Item: ";
inline constexpr std::string_view kIniVal = "INI Val: ";
inline constexpr std::string_view kIniOld = "INI Old: ";
inline constexpr std::string_view kRemoveKey = "Remove Key: ";
inline constexpr std::string_view kRegKey = "RegDB Key: ";
inline constexpr std::string_view kRegVal = "RegDB Val: ";
inline constexpr std::string_view kRegName = "RegDB Name: ";
inline constexpr std::string_view kRegType = "RegDB Type: ";
inline constexpr std::string_view kRegRoot = "RegDB Root: ";
inline constexpr std::string_view kRegOld = "RegDB Old: ";
inline constexpr std::string_view kSelfRegistered = "Self-Register: ";
inline constexpr std::string_view kNotSelfRegistered = "Could not Self-Register: ";
inline constexpr std::string_view kFileEdit = "File Edit: ";  // then a Backup Copy line
inline constexpr std::string_view kAddDevice = "Add Device: ";
inline constexpr std::string_view kDirectXOpen = "DirectX: Could not install, error ";
inline constexpr std::string_view kDirectXClose = ".";
inline constexpr std::string_view kUserRights = "User Rights: Admin";
// The final log's name when the script names none: beside the first installed file.
inline constexpr std::string_view kDefaultLogName = "INSTALL.LOG";

// A text field as written: each CR and each LF replaced by a blank.
std::string Field(std::string_view text);
// The Start record's moment, "MM/DD/YY H:MM": two-digit month, day and year (modulo 100), the
// hour without a leading zero, no seconds.
std::string DateText(const CivilTime& t);

// The records, one type per kind, with the fields as the log spells them.
struct Start {
  std::string date, title, source;  // date: DateText's form, as written
  friend bool operator==(const Start&, const Start&) = default;
};
struct UninstallMif {
  std::string name, manufacturer, product, version, serial;
  friend bool operator==(const UninstallMif&, const UninstallMif&) = default;
};
struct MadeDir {
  std::string path;
  friend bool operator==(const MadeDir&, const MadeDir&) = default;
};
struct FileInstalled {
  bool overwrite = false;  // "File Overwrite": the destination existed before
  std::string path;
  friend bool operator==(const FileInstalled&, const FileInstalled&) = default;
};
struct Backup {
  std::string path;
  friend bool operator==(const Backup&, const Backup&) = default;
};
struct InUse {
  std::string path;
  friend bool operator==(const InUse&, const InUse&) = default;
};
// The date rule kept the existing file; no path for a shared, counted file.
struct DateRefusal {
  std::optional<std::string> path;
  friend bool operator==(const DateRefusal&, const DateRefusal&) = default;
};
// The version rule kept the existing file. Not shared-counted: the blank was there, and the
// record after it (read without the blank) is the file's File record.
struct VersionRefusal {
  bool sharedCounted = false;
  friend bool operator==(const VersionRefusal&, const VersionRefusal&) = default;
};
struct IconGroup {
  std::string name;
  friend bool operator==(const IconGroup&, const IconGroup&) = default;
};
struct IconItem {
  std::string name, command;
  friend bool operator==(const IconItem&, const IconItem&) = default;
};
struct IniNew {
  friend bool operator==(const IniNew&, const IniNew&) = default;
};
struct IniEntry {
  std::string file, section, item, value;
  std::optional<std::string> old;  // only when the entry had a value before
  friend bool operator==(const IniEntry&, const IniEntry&) = default;
};
struct RemoveKey {
  std::string key;
  friend bool operator==(const RemoveKey&, const RemoveKey&) = default;
};
struct RegistryValue {
  std::string key, data;
  std::string name;                 // empty: the key's default value (no Name line)
  std::uint32_t oldType = 0;        // the previous value's type index, 0 string to 4 binary (no line for 0)
  std::uint32_t root = 0;           // the instruction's root byte (no line for 0)
  std::vector<std::string> old;     // the previous value's strings, one line each
  friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};
struct SelfRegister {
  bool registered = false;
  std::string path;
  friend bool operator==(const SelfRegister&, const SelfRegister&) = default;
};
struct FileEdit {
  std::string edited, backup;
  friend bool operator==(const FileEdit&, const FileEdit&) = default;
};
struct AddDevice {
  std::string path;
  friend bool operator==(const AddDevice&, const AddDevice&) = default;
};
struct DirectX {
  std::int32_t error = 0;
  friend bool operator==(const DirectX&, const DirectX&) = default;
};
struct UserRights {
  friend bool operator==(const UserRights&, const UserRights&) = default;
};
// Bytes that are no record, as they stand, line ends included; consecutive such lines together.
struct Text {
  std::string text;
  friend bool operator==(const Text&, const Text&) = default;
};

using Record = std::variant<Start, UninstallMif, MadeDir, FileInstalled, Backup, InUse, DateRefusal, VersionRefusal,
                            IconGroup, IconItem, IniNew, IniEntry, RemoveKey, RegistryValue, SelfRegister, FileEdit,
                            AddDevice, DirectX, UserRights, Text>;

// The records of `log`, in order. Never fails: what is not a record is Text. A record of several
// lines is read only when all its required lines are there (else its lines are Text); its
// optional lines are taken while they follow in their order.
std::vector<Record> ParseInstallLog(std::string_view log);

}  // namespace vask::format::install_log
