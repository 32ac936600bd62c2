// What the compiler, the setup program and the uninstaller agree on for an installation that
// registers itself for removal: where the chosen destination travels, and the names and values
// of the uninstall entry. Portable.
#pragma once

#include <string_view>

namespace vask::format::deployment {

// The setup program's /D=dir reaches the script through the environment of its own process,
// which the engine shares: a `destination VAR "default"` statement compiles to the built-in
// that reads an environment variable (f17, option "0": the value as it is) with this name and
// the default. The setup program sets the variable for /D= and removes it otherwise, so a value
// inherited from the caller's environment never counts.
inline constexpr std::string_view kDestinationEnvironment = "VASK_DESTINATION";

// The uninstall entry: its key below the root (HKEY_LOCAL_MACHINE for scope=machine,
// HKEY_CURRENT_USER for scope=user), the file names the `uninstall` statement gives the
// uninstaller and the log in the entry's directory.
inline constexpr std::string_view kUninstallKeyPrefix = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr std::string_view kUninstallerName = "UNINSTALL.EXE";
inline constexpr std::string_view kLogName = "INSTALL.LOG";
// The uninstaller's switch that names the entry; its silent switch.
inline constexpr std::string_view kKeySwitch = "/KEY=";
inline constexpr std::string_view kSilentSwitch = "/S";

// The entry's values, in the order the compiler writes them.
inline constexpr std::string_view kDisplayName = "DisplayName";
inline constexpr std::string_view kDisplayVersion = "DisplayVersion";
inline constexpr std::string_view kPublisher = "Publisher";
inline constexpr std::string_view kInstallLocation = "InstallLocation";
inline constexpr std::string_view kUninstallString = "UninstallString";
inline constexpr std::string_view kQuietUninstallString = "QuietUninstallString";
inline constexpr std::string_view kEstimatedSize = "EstimatedSize";
inline constexpr std::string_view kNoModify = "NoModify";
inline constexpr std::string_view kNoRepair = "NoRepair";
inline constexpr std::string_view kDisplayIcon = "DisplayIcon";

// Exit codes of the setup program and the uninstaller beyond those of a finished run (0, 1602,
// 1603, 3010): a command line that cannot be carried out (a /D= that is not a full path).
inline constexpr int kExitBadCommandLine = 1639;

}  // namespace vask::format::deployment
