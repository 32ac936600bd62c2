/*
 * Builds each log record as one finished string and keeps no state. Field values pass through
 * LogField, mostly by way of Line, so that a label and its field stay on one line. Records of
 * several lines are joined before they are returned, which lets the log write them whole. An empty
 * string means that there is nothing to record.
 */
#include "log/log_records.h"

#include <cstdio>
#include <cstring>

namespace vask::engine {
namespace {

constexpr std::string_view kEnd = "\r\n";

std::string Line(std::string_view label, std::string_view field) {
  std::string s(label);
  s += LogField(field);
  s += kEnd;
  return s;
}

}  // namespace

std::string LogTargetBeside(std::string_view installedPath) {
  // Without a backslash the directory part is empty and the result is plain INSTALL.LOG. In
  // C:\X.EXE it is at 2, so three characters are kept and the result is C:\INSTALL.LOG.
  const std::size_t slash = installedPath.rfind('\\');
  return std::string(installedPath.substr(0, slash == std::string_view::npos ? 0 : slash + 1)) + "INSTALL.LOG";
}

std::string LogField(std::string_view text) {
  // Characters are replaced one for one, so the length stays: a CR LF pair becomes two blanks.
  std::string s(text);
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string LogDateText(const vask::format::CivilTime& t) {
  char text[32];
  // The remainders keep the fields short enough for the buffer: 7 March 2004, 9:05 gives 03/07/04
  // 9:05.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %d:%02d", t.month % 100, t.day % 100, t.year % 100, t.hour % 100,
                t.minute % 100);
  return text;
}

std::string StartRecord(const vask::format::CivilTime& now, std::string_view title, std::string_view source) {
  return "***  Installation Started " + LogDateText(now) + "  ***\r\n" + Line("Title: ", title) +
         Line("Source: ", source);
}

std::string UninstallMifRecord(const MifFields& f) {
  return Line("Uninstall MIF: ", f.name) + Line("Manufacturer: ", f.manufacturer) + Line("Product: ", f.product) +
         Line("Version Number: ", f.version) + Line("Serial Number: ", f.serial);
}

std::string MadeDirRecord(std::string_view path) { return Line("Made Dir: ", path); }

std::string FileRecord(bool overwrite, std::string_view path) {
  return Line(overwrite ? "File Overwrite: " : "File Copy: ", path);
}

std::string BackupRecord(std::string_view path) { return Line("Backup Copy: ", path); }

std::string InUseRecord(std::string_view path) { return "In Use: " + LogField(path) + " Not Copied\r\n"; }

std::string DateRefusalRecord(const char* pathOrNull) {
  std::string s = "Date/Time: Following file not copied.\r\n";
  if (pathOrNull) s += Line(" File Copy: ", pathOrNull);
  return s;
}

std::string VersionRefusalRecord(bool sharedCounted) {
  // The trailing blank runs into the next record, which then reads " File Copy: ...", the form of
  // the second line in DateRefusalRecord.
  return sharedCounted ? "Version: Following file not copied.\r\n" : "Version: Following file not copied.\r\n ";
}

std::string ProgmanRecord(std::string_view command) {
  // command[1] is read below, so a shorter text has to end here.
  if (command.size() < 2) return {};
  const std::size_t open = command.find('(');
  // Without an opening bracket args is empty and the record gets an empty name.
  // [CreateGroup(Tools,1)] leaves "Tools,1)]", which is cut at the comma to Tools.
  const std::size_t from = open == std::string_view::npos ? command.size() : open + 1;
  const std::string_view args = command.substr(from);
  if (command[1] == 'C') return Line("Icon Group: ", args.substr(0, args.find_first_of(",)")));
  if (command[1] != 'A') return {};
  // "(command,name,...)". A name closed by the bracket, not a comma, ends at the last ")" so that
  // the command's closing ")]" is not taken for part of it.
  const std::size_t comma = args.find(',');
  std::string_view cmd = args, name;
  if (comma != std::string_view::npos) {
    cmd = args.substr(0, comma);
    name = args.substr(comma + 1);
    // [AddItem(C:\X.EXE,Tool (x))] leaves "Tool (x))]" as the name; it has no further comma, its
    // last closing bracket is at 8, and the name becomes "Tool (x)".
    const std::size_t second = name.find(',');
    if (second != std::string_view::npos)
      name = name.substr(0, second);
    else if (const std::size_t close = name.rfind(')'); close != std::string_view::npos)
      name = name.substr(0, close);
  } else if (const std::size_t close = cmd.rfind(')'); close != std::string_view::npos) {
    // Without a comma the whole argument is the command, and Icon Name is written with an empty
    // field.
    cmd = cmd.substr(0, close);
  }
  return Line("Icon Name: ", name) + Line("Icon Cmd: ", cmd);
}

std::string IniNewRecord() { return "INI New: Created INI\r\n"; }

std::string IniRecord(std::string_view file, std::string_view section, std::string_view item,
                      std::string_view oldValue, std::string_view newValue) {
  // The last line is left without its line end, so that the old value can follow as a line of its
  // own.
  std::string s = Line("INI File: ", file) + Line("INI Sect: ", section) + Line("INI Item: ", item) +
                  "INI Val: " + LogField(newValue);
  if (!oldValue.empty()) s += "\r\nINI Old: " + LogField(oldValue);
  return s + "\r\n";
}

std::string RemoveKeyRecord(std::string_view key) { return Line("Remove Key: ", key); }

std::string RegistryValueRecord(std::string_view key, std::string_view data, const char* oldStrings,
                                std::string_view name, const char* typeDigit, unsigned root) {
  std::string s = Line("RegDB Key: ", key) + "RegDB Val: " + LogField(data);
  if (!name.empty()) s += "\r\nRegDB Name: " + LogField(name);
  // A null, empty or "0" type writes no line, and neither does root 0 below.
  if (typeDigit && typeDigit[0] && std::strcmp(typeDigit, "0") != 0) s += "\r\nRegDB Type: " + LogField(typeDigit);
  if (root != 0) s += "\r\nRegDB Root: " + std::to_string(root);
  s += kEnd;
  // Steps over each string and its NUL until it meets an empty one: "a", "b", "" gives two lines.
  // Without that closing empty string the walk would run past the data.
  for (const char* old = oldStrings; old && *old; old += std::strlen(old) + 1) s += Line("RegDB Old: ", old);
  return s;
}

std::string SelfRegisterRecord(bool registered, std::string_view path) {
  return Line(registered ? "Self-Register: " : "Could not Self-Register: ", path);
}

std::string FileEditRecord(std::string_view edited, std::string_view backup) {
  return Line("File Edit: ", edited) + Line("Backup Copy: ", backup);
}

std::string AddDeviceRecord(std::string_view driverPath) { return Line("Add Device: ", driverPath); }

// The number keeps its sign: -5 is written as "error -5."
std::string DirectXRecord(int error) { return "DirectX: Could not install, error " + std::to_string(error) + ".\r\n"; }

std::string UserRightsRecord() { return "User Rights: Admin\r\n"; }

}  // namespace vask::engine
