// The installation log: what an uninstaller reads to undo the installation. Records go first to a
// temporary file and are appended to the final log (INSTALL.LOG by default) when it is closed.
// Every writer below does nothing while no log is open or logging is paused, unless it says so.
// Each record kind has its own writer, called by the code that made the change.
// The record texts are in log/log_records.h; docs/install-log.md describes the file.
#pragma once


namespace vask::engine {

// Start of the run: the final path starts as the header's log name; opens the run's temporary
// log ("NPG" in the temporary directory) unless the run is a test or the header turns the log off.
void StartInstallLog();
// Creates (or empties) `tempPath` as the open log and writes the Start record and, when the
// header's uninstall MIF name expands to a text, the Uninstall MIF record. A file that cannot be
// created leaves no log open; nothing is reported.
void OpenInstallLog(const char* tempPath);
// Delivers the open log (appended to the final file) and closes it; nothing when none is open.
// The log is delivered when the final path is not empty (the header's log name is expanded now;
// a path taken from an installed file or from Log Control was expanded when it was stored), the run is not a test and
// logging is not paused; otherwise it is discarded. When the final file cannot be opened, created
// or fully written, it keeps what it held before and the temporary log is kept as the only copy:
// LastErrorText then names both files.
void CloseInstallLog();

// The last log closed: the final file it was delivered to, or the temporary log kept when it could
// not be; "" when no log was closed or it was discarded.
const char* DeliveredLogPath();

// `text` and CR LF (the text as it stands).
void LogWriteLine(const char* text);
// The last record of a run that did not end normally (message 1 and CR LF).
void LogUnsuccessfulEnd(const char* text);
// "Made Dir: path" is LogMadeDir, declared by the file layer (files/make_directories.h).

// True while a log is open and logging is not paused.
bool LogWritable();
// The open log's handle (for extension functions, which may append with FileWrite), or
// INVALID_HANDLE_VALUE; paused or not.
void* OpenLogHandle();

// Log Control: pause or resume; start a new log (the open one is delivered first) whose final
// path is `targetPath` (already expanded: it is used as it stands), in a new temporary file
// ("NPI"), not paused. Both in every run mode.
void PauseInstallLog(bool paused);
void StartNewInstallLog(const char* targetPath);

// For Install File: the final path, when still empty, becomes INSTALL.LOG beside the file about to
// be installed (`installedPath` is expanded already and is used as it stands) (not in a test run, not when the header turns the log off; paused or not). The
// caller leaves support files out.
void LogChooseTarget(const char* installedPath);
// In Use, Date/Time and Version records (see log_records.h); null path: a shared, counted file.
void LogInUse(const char* path);
void LogDateRefusal(const char* pathOrNull);
void LogVersionRefusal(bool sharedCounted);

// Install File: the installed file, "File Copy" or, for a destination that existed when the
// instruction began, "File Overwrite"; then the backup it kept of the replaced file.
void LogFileInstalled(const char* path, bool existedBefore);
void LogBackup(const char* backupPath);

// Program Manager: the record of a DDE command (Icon Group, Icon item, or nothing; see
// log_records.h).
void LogProgmanCommand(const char* command);

// Edit INI: one entry written; `oldValue` is "" when the entry had no value.
void LogIniEntry(const char* file, const char* section, const char* item, const char* oldValue,
                 const char* newValue);

// Edit Registry: a value set. `oldStrings`: the previous value's strings, each NUL-terminated,
// ended by an empty one (null or "" for none); `oldTypeDigit`: the previous value's type ("0" to
// "4"); `root`: the instruction's root number (written when not 0).
void LogRegistryValue(const char* key, const char* data, const char* oldStrings, const char* name,
                      const char* oldTypeDigit, unsigned root);
// Edit Registry: a key deleted.
void LogRemoveKey(const char* key);

// For the other instructions' records.
void LogIniCreated();  // "INI New: Created INI", not in the AskDirectories run mode
void LogSelfRegister(bool registered, const char* path);
void LogFileEdit(const char* edited, const char* backup);  // written even while paused
void LogAddDevice(const char* driverPath);
void LogDirectX(int error);

}  // namespace vask::engine
