// The texts of the installation log's records, byte for byte, as an uninstaller reads them, made
// of the words of the log's grammar (vask/format/log_grammar.h, which also reads them back).
// Every record ends with CR LF unless it says otherwise. Portable.
//
// The text fields (paths, INI and registry data, names) are written with each CR and LF replaced
// by a blank, so that a value that holds a line break cannot pass for further records. Only the
// script's own text (Add Log Text) reaches the log unchanged.
#pragma once

#include <string>
#include <string_view>

#include "vask/format/dos_time.h"
#include "vask/format/log_grammar.h"

namespace vask::engine {

// The default final log: INSTALL.LOG in the directory of `installedPath` (C:\APP\BIN\X.DLL gives
// C:\APP\BIN\INSTALL.LOG).
std::string LogTargetBeside(std::string_view installedPath);

// "***  Installation Started DATE  ***" (the date as install_log::DateText gives it), "Title: ...", "Source: ..." (the installer program).
std::string StartRecord(const vask::format::CivilTime& now, std::string_view title, std::string_view source);

struct MifFields {
  std::string_view name, manufacturer, product, version, serial;
};
std::string UninstallMifRecord(const MifFields& f);

std::string MadeDirRecord(std::string_view path);
// "File Copy: path" or, for a destination that existed, "File Overwrite: path".
std::string FileRecord(bool overwrite, std::string_view path);
std::string BackupRecord(std::string_view path);
std::string InUseRecord(std::string_view path);
// "Date/Time: Following file not copied." and " File Copy: path"; a shared, counted file (no
// path) gets the first line only.
std::string DateRefusalRecord(const char* pathOrNull);
// "Version: Following file not copied." and a blank without a line end, so that the File record
// after it starts with that blank; a shared, counted file gets no blank.
std::string VersionRefusalRecord(bool sharedCounted);

// The record of a Program Manager DDE command: "Icon Group: NAME" after a command whose second
// character is C, "Icon Name: NAME" and "Icon Cmd: COMMAND" after one whose second character is A,
// nothing after any other. Commas and brackets inside a double-quoted argument belong to it, and
// a quoted argument is recorded without its quotes.
std::string ProgmanRecord(std::string_view command);

std::string IniNewRecord();
// File, section, item and new value; "INI Old: ..." only when the entry had a value before.
std::string IniRecord(std::string_view file, std::string_view section, std::string_view item,
                      std::string_view oldValue, std::string_view newValue);

std::string RemoveKeyRecord(std::string_view key);
// `oldStrings`: the previous value's strings, each NUL-terminated, ended by an empty one (null for
// none). `typeDigit`: the previous value's type ("0" to "4", null as "0"); `root`: the root index.
std::string RegistryValueRecord(std::string_view key, std::string_view data, const char* oldStrings,
                                std::string_view name, const char* typeDigit, unsigned root);

std::string SelfRegisterRecord(bool registered, std::string_view path);
std::string FileEditRecord(std::string_view edited, std::string_view backup);
std::string AddDeviceRecord(std::string_view driverPath);
std::string DirectXRecord(int error);
std::string UserRightsRecord();

}  // namespace vask::engine
