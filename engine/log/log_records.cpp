#include "log/log_records.h"

#include <cstring>

namespace vask::engine {
namespace {

namespace words = vask::format::install_log;
using words::Field;
constexpr std::string_view kEnd = words::kLineEnd;

std::string Line(std::string_view label, std::string_view field) {
  std::string s(label);
  s += Field(field);
  s += kEnd;
  return s;
}

std::string Line(std::string_view text) { return std::string(text) + std::string(kEnd); }

}  // namespace

std::string LogTargetBeside(std::string_view installedPath) {
  const std::size_t slash = installedPath.rfind('\\');
  return std::string(installedPath.substr(0, slash == std::string_view::npos ? 0 : slash + 1)) +
         std::string(words::kDefaultLogName);
}

std::string StartRecord(const vask::format::CivilTime& now, std::string_view title, std::string_view source) {
  return std::string(words::kStartedOpen) + words::DateText(now) + std::string(words::kStartedClose) +
         std::string(kEnd) + Line(words::kTitle, title) + Line(words::kSource, source);
}

std::string UninstallMifRecord(const MifFields& f) {
  return Line(words::kUninstallMif, f.name) + Line(words::kManufacturer, f.manufacturer) +
         Line(words::kProduct, f.product) + Line(words::kVersionNumber, f.version) +
         Line(words::kSerialNumber, f.serial);
}

std::string MadeDirRecord(std::string_view path) { return Line(words::kMadeDir, path); }

std::string FileRecord(bool overwrite, std::string_view path) {
  return Line(overwrite ? words::kFileOverwrite : words::kFileCopy, path);
}

std::string BackupRecord(std::string_view path) { return Line(words::kBackupCopy, path); }

std::string InUseRecord(std::string_view path) {
  return std::string(words::kInUse) + Field(path) + Line(words::kNotCopied);
}

std::string DateRefusalRecord(const char* pathOrNull) {
  std::string s = Line(words::kDateRefusal);
  if (pathOrNull) s += std::string(words::kRefusalBlank) + Line(words::kFileCopy, pathOrNull);
  return s;
}

std::string VersionRefusalRecord(bool sharedCounted) {
  return Line(words::kVersionRefusal) + (sharedCounted ? std::string() : std::string(words::kRefusalBlank));
}

namespace {

// `text` with every character inside double quotes (the quotes too) replaced by a blank, so that
// commas and brackets of a quoted argument are not taken for the command's own.
std::string OutsideQuotes(std::string_view text) {
  std::string shape(text);
  bool quoted = false;
  for (char& ch : shape) {
    const bool quote = ch == '"';
    if (quoted || quote) ch = ' ';
    if (quote) quoted = !quoted;
  }
  return shape;
}

// An argument as the uninstaller wants it: a quoted one without its quotes.
std::string_view Unquoted(std::string_view argument) {
  if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
    return argument.substr(1, argument.size() - 2);
  return argument;
}

}  // namespace

std::string ProgmanRecord(std::string_view command) {
  if (command.size() < 2) return {};
  // Delimiters are looked for outside double quotes only; the fields are cut from the command.
  const std::string shape = OutsideQuotes(command);
  const std::size_t open = shape.find('(');
  const std::size_t from = open == std::string::npos ? command.size() : open + 1;
  const std::string_view args = command.substr(from);
  const std::string_view argShape = std::string_view(shape).substr(from);
  if (command[1] == 'C') return Line(words::kIconGroup, Unquoted(args.substr(0, argShape.find_first_of(",)"))));
  if (command[1] != 'A') return {};
  // "(command,name,...)". A name closed by the bracket, not a comma, ends at the last ")" so that
  // the command's closing ")]" is not taken for part of it.
  const std::size_t comma = argShape.find(',');
  std::string_view cmd = args, name;
  if (comma != std::string_view::npos) {
    cmd = args.substr(0, comma);
    name = args.substr(comma + 1);
    const std::string_view nameShape = argShape.substr(comma + 1);
    const std::size_t second = nameShape.find(',');
    if (second != std::string_view::npos)
      name = name.substr(0, second);
    else if (const std::size_t close = nameShape.rfind(')'); close != std::string_view::npos)
      name = name.substr(0, close);
  } else if (const std::size_t close = argShape.rfind(')'); close != std::string_view::npos) {
    cmd = cmd.substr(0, close);
  }
  return Line(words::kIconName, Unquoted(name)) + Line(words::kIconCmd, Unquoted(cmd));
}

std::string IniNewRecord() { return Line(words::kIniNew); }

std::string IniRecord(std::string_view file, std::string_view section, std::string_view item,
                      std::string_view oldValue, std::string_view newValue) {
  std::string s = Line(words::kIniFile, file) + Line(words::kIniSect, section) + Line(words::kIniItem, item) +
                  Line(words::kIniVal, newValue);
  if (!oldValue.empty()) s += Line(words::kIniOld, oldValue);
  return s;
}

std::string RemoveKeyRecord(std::string_view key) { return Line(words::kRemoveKey, key); }

std::string RegistryValueRecord(std::string_view key, std::string_view data, const char* oldStrings,
                                std::string_view name, const char* typeDigit, unsigned root) {
  std::string s = Line(words::kRegKey, key) + Line(words::kRegVal, data);
  if (!name.empty()) s += Line(words::kRegName, name);
  if (typeDigit && typeDigit[0] && std::strcmp(typeDigit, "0") != 0) s += Line(words::kRegType, typeDigit);
  if (root != 0) s += Line(words::kRegRoot, std::to_string(root));
  for (const char* old = oldStrings; old && *old; old += std::strlen(old) + 1) s += Line(words::kRegOld, old);
  return s;
}

std::string SelfRegisterRecord(bool registered, std::string_view path) {
  return Line(registered ? words::kSelfRegistered : words::kNotSelfRegistered, path);
}

std::string FileEditRecord(std::string_view edited, std::string_view backup) {
  return Line(words::kFileEdit, edited) + Line(words::kBackupCopy, backup);
}

std::string AddDeviceRecord(std::string_view driverPath) { return Line(words::kAddDevice, driverPath); }

std::string DirectXRecord(int error) {
  return std::string(words::kDirectXOpen) + std::to_string(error) + Line(words::kDirectXClose);
}

std::string UserRightsRecord() { return Line(words::kUserRights); }

}  // namespace vask::engine
