// The OS-free rules behind the predefined variables: which directory goes into which reserved slot
// under what label, how a queried path becomes a value, and where FONTS points. Portable.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vask::engine {

struct PredefinedDirectory {
  int slot;
  const char* name;   // without its percent signs
  const char* label;  // shown between messages 8 and 9 of the /M prompt
};

// Slots 3 to 7, in the order they are filled and asked for.
inline constexpr PredefinedDirectory kPredefinedDirectories[] = {
    {3, "WIN", "Windows"}, {4, "SYS", "System"}, {5, "SYS32", "System32"},
    {6, "TEMP", "Temp"},   {7, "INST", "Source"},
};

// Text up to the last backslash ("C:\SETUP\SETUP.EXE" -> "C:\SETUP", "C:\SETUP.EXE" -> "C:"); a
// text without a backslash is returned whole.
std::string_view CutAtLastBackslash(std::string_view path);

// One trailing backslash removed ("C:\" -> "C:", "C:\WINDOWS\" -> "C:\WINDOWS").
std::string_view WithoutTrailingBackslash(std::string_view path);

// The /M prompt's label: message 8, the directory's label, message 9, cut to 255 characters.
std::string PathPromptLabel(std::string_view before, std::string_view label, std::string_view after);

// Name of the file that tests whether the shared directory's Fonts folder takes new files.
inline constexpr std::string_view kFontsProbeName = "NPVQINST.%$E";

struct FontsInputs {
  std::string_view sys;  // the current values of SYS and WIN
  std::string_view win;
  bool windows4OrLater = false;
  const std::string* sharedDir = nullptr;  // the Setup key's SharedDir, null when it cannot be read
};

// FONTS: SYS below version 4; else SharedDir\Fonts when `canCreate` can create the probe file
// SharedDir\Fonts\NPVQINST.%$E (and removes it again), otherwise WIN\Fonts. A SharedDir that ends
// in a backslash does not double it; a probe path longer than 255 characters counts as not created.
std::string FontsDirectory(const FontsInputs& in, const std::function<bool(const std::string& probe)>& canCreate);

}  // namespace vask::engine
