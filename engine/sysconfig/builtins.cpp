// The built-in functions of this engine build. Each reads its fields from the parameter string
// with NextField, makes its system calls and sets its variables through the engine's table; the
// rules between the fields and the values are in builtin_rules.
#include "sysconfig/builtins.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "install/delete_guard.h"
#include "install/file_walk.h"
#include "install/matching_files.h"
#include "install/path_names.h"
#include "install/path_too_long.h"
#include "install/paths.h"
#include "lifecycle/engine.h"
#include "script/messages.h"
#include "sysconfig/admin_rights.h"
#include "sysconfig/builtin_rules.h"
#include "sysconfig/ini_profile.h"
#include "sysconfig/line_reader.h"
#include "sysconfig/registry_access.h"
#include "ui/errors.h"
#include "ui/message_box.h"
#include "ui/message_format.h"
#include "variables/expand.h"
#include "variables/variables.h"
#include "vask/format/layouts.h"
#include "vask/format/parameter_string.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

// Every assigned built-in, in number order, with its function once this engine build carries it
// (and exports it in engine.def).
struct BuiltInName {
  unsigned number;
  BuiltInFunction function;
};
constexpr BuiltInName kBuiltIns[] = {
    {0, nullptr},  {1, nullptr},  {2, nullptr},  {3, nullptr},  {8, f8},
    {9, f9},       {10, nullptr}, {11, f11},     {12, f12},     {13, nullptr},
    {15, f15},     {16, f16},     {17, f17},     {19, nullptr}, {20, f20},
    {21, nullptr}, {22, nullptr}, {23, nullptr}, {25, nullptr}, {27, f27},
    {28, f28},     {29, nullptr}, {30, nullptr}, {31, nullptr}, {33, nullptr},
    {34, nullptr},
};

// By number: "f" and decimal digits without a leading zero, as the names are written.
const BuiltInName* FindBuiltIn(const char* name) {
  if (!name || name[0] != 'f' || name[1] < '0' || name[1] > '9' || (name[1] == '0' && name[2] != 0)) return nullptr;
  unsigned number = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9' || number > 100) return nullptr;
    number = number * 10 + static_cast<unsigned>(*p - '0');
  }
  for (const BuiltInName& b : kBuiltIns)
    if (b.number == number) return &b;
  return nullptr;
}

// The fields of one call, taken in order.
class Fields {
 public:
  explicit Fields(const fmt::DllCallInfo44* info)
      : rest_(info ? reinterpret_cast<const char*>(static_cast<std::uintptr_t>(info->parameters)) : nullptr) {
    if (!rest_) rest_ = "";
  }
  // The next field into `out` (`size` bytes).
  void Next(char* out, std::size_t size) { rest_ = fmt::NextField(out, size, rest_); }
  // The same, false when the field was cut to fit: a cut key or path would name another one.
  bool NextWhole(char* out, std::size_t size) {
    std::size_t length = 0;
    while (rest_[length] != 0 && rest_[length] != fmt::kFieldSeparator) ++length;
    Next(out, size);
    return length < size;
  }
  std::int32_t Number() {
    char field[kVariableValueSlot];
    Next(field, sizeof field);
    return fmt::NumericField(field);
  }
  const char* rest() const { return rest_; }

 private:
  const char* rest_;
};

bool TestRun(const fmt::DllCallInfo44* info) {
  return info && info->runMode == static_cast<std::uint8_t>(RunMode::Test);
}

void Upper(char* text) { CharUpperA(text); }
void Lower(char* text) { CharLowerA(text); }
constexpr BuiltinSeams kSeams{LongPath, ShortPath, Upper, Lower};

// Message 26 with the file's long path; the built-in then returns 1.
std::uint32_t ReportFileError(const char* path) {
  char longPath[kPathBuffer];
  CopyCut(longPath, sizeof longPath, path);
  LongPath(longPath);
  ReportFailureText(FormatMessageText(Message(fmt::MessageId::FileError), longPath).c_str());
  return 1;
}

// Why the answer file at `path` cannot be used, or empty once `file` is open on it. A device
// (COM1 or AUX would wait for input that never comes) and a directory are not files of answers
// and are never opened as such.
std::string OpenAnswerFile(const char* path, HANDLE& file) {
  char reason[96];
  if (IsDeviceName(FileNamePart(path))) return "names a device, not a file";
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return "does not exist";
    std::snprintf(reason, sizeof reason, "cannot be opened (error %lu)", static_cast<unsigned long>(error));
    return reason;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "is a directory, not a file";
  file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::snprintf(reason, sizeof reason, "cannot be opened (error %lu)",
                  static_cast<unsigned long>(GetLastError()));
    return reason;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    return "is not a regular file";
  }
  return std::string();
}

// A named answer file that cannot be read ends the run: installing with the script's defaults
// instead of the answers given would be a silent wrong result. Reported once (message 26 with the
// path, then why); later reads, in the abort handler, find no answers.
void AnswerFileFailed(const char* path, const std::string& reason) {
  g_engine.sysconfig.answerFileFailed = true;
  g_engine.calls.abandonRun = true;
  // One line: the shown text is also the status file's reason.
  const std::string shown =
      FormatMessageText(Message(fmt::MessageId::FileError), path) + " The answer file " + reason + ".";
  ReportFailureText(shown.c_str(), "The answer file %s %s", path, reason.c_str());
}

// The first line of the /M= answer file that names `variable`, expanded once more, into `out`.
bool AnswerFileValue(const char* variable, char* out) {
  const char* path = g_engine.host.answerFile;
  if (!path[0] || g_engine.sysconfig.answerFileFailed) return false;
  HANDLE file = INVALID_HANDLE_VALUE;
  const std::string problem = OpenAnswerFile(path, file);
  if (!problem.empty()) {
    AnswerFileFailed(path, problem);
    return false;
  }
  WorkBuffer::Lease buffer = g_engine.work.Acquire("the answer file");
  bool found = false;
  DWORD readError = ERROR_SUCCESS;
  if (buffer) {
    LineReader reader(buffer.data(), buffer.size(), [file, &readError](char* into, std::size_t n) -> std::size_t {
      DWORD got = 0;
      if (ReadFile(file, into, static_cast<DWORD>(n), &got, nullptr)) return got;
      readError = GetLastError();
      return 0;
    });
    char line[256];
    while (!found && reader.Read(line, sizeof line)) {
      if (auto value = AnswerLineValue(line, variable)) {
        const std::string text(*value);
        ExpandVariables(g_engine.variables, out, text.c_str(), kVariableValueSlot);
        found = true;
      }
    }
  } else {
    ReportFailure(Problem::Internal, "The work buffer is in use by %s", g_engine.work.holder());
  }
  CloseHandle(file);
  if (!found && readError != ERROR_SUCCESS) {
    char reason[64];
    std::snprintf(reason, sizeof reason, "cannot be read (error %lu)", static_cast<unsigned long>(readError));
    AnswerFileFailed(path, reason);
  }
  return found;
}

}  // namespace

BuiltInFunction FindBuiltInFunction(const char* name) {
  const BuiltInName* b = FindBuiltIn(name);
  return b ? b->function : nullptr;
}

bool IsAssignedBuiltIn(const char* name) { return FindBuiltIn(name) != nullptr; }

}  // namespace vask::engine

using namespace vask::engine;
namespace fmt = vask::format;

// f8: fields option, variable, INI file, section, key, default. The variable receives the value
// (its directory part unless the option is "0"), or the default as it stands when the value is
// empty. The file goes to the profile function as it is (a bare name lies in the Windows
// directory).
extern "C" std::uint32_t WINAPI f8(fmt::DllCallInfo44* info) {
  Fields fields(info);
  char option[kVariableValueSlot], name[kVariableValueSlot], path[kPathBuffer], section[kVariableValueSlot],
      key[kVariableValueSlot], fallback[kVariableValueSlot];
  fields.Next(option, sizeof option);
  fields.Next(name, sizeof name);
  bool whole = fields.NextWhole(path, sizeof path);
  whole = fields.NextWhole(section, sizeof section) && whole;
  whole = fields.NextWhole(key, sizeof key) && whole;
  fields.Next(fallback, sizeof fallback);
  char value[kVariableValueSlot] = {};
  if (whole) ReadIniValue(path, section, key, value, sizeof value);
  if (value[0])
    ApplyOptionCharacter(option, value);
  else
    CopyCut(value, sizeof value, fallback);
  SetVariable(name, value);
  return 0;
}

// f9: fields mode, variable, key path, default, and the value name: the rest of the text. Mode
// bit 0 asks for the directory part of the value; the mode shifted right by one is the root key
// index. The variable receives the value's text form, or the default as it stands when it cannot
// be read.
extern "C" std::uint32_t WINAPI f9(fmt::DllCallInfo44* info) {
  Fields fields(info);
  const auto mode = static_cast<std::uint32_t>(fields.Number());
  char name[kVariableValueSlot], key[vask::format::layout::edit_registry::kKeyLimit], fallback[kVariableValueSlot],
      valueName[kVariableValueSlot];
  fields.Next(name, sizeof name);
  const bool keyWhole = fields.NextWhole(key, sizeof key);
  fields.Next(fallback, sizeof fallback);
  const bool nameWhole = std::strlen(fields.rest()) < sizeof valueName;
  CopyCut(valueName, sizeof valueName, fields.rest());
  char value[kVariableValueSlot];
  char digit = '0';
  if (keyWhole && nameWhole && ReadRegistryValue(mode >> 1, key, value, valueName, digit, sizeof value, false)) {
    if (mode & 1) CutLastComponent(value);
  } else {
    CopyCut(value, sizeof value, fallback);
  }
  SetVariable(name, value);
  return 0;
}

// f11: field 1 variable. The variable receives the Windows system directory.
extern "C" std::uint32_t WINAPI f11(fmt::DllCallInfo44* info) {
  Fields fields(info);
  char name[kVariableValueSlot];
  fields.Next(name, sizeof name);
  char directory[kPathBuffer] = {};
  const UINT n = GetSystemDirectoryA(directory, sizeof directory);
  if (n == 0 || n >= sizeof directory) directory[0] = 0;
  SetVariable(name, directory);
  return 0;
}

namespace {

// The one fact test `property` needs, measured now.
SystemFacts MeasureSystem(SystemProperty property) {
  SystemFacts f;
  const Platform& platform = g_engine.host.platform;
  f.windowsNT = platform.windowsNT;
  f.windows95 = platform.windows95Family;
  f.windows4OrLater = platform.windows4OrLater;
  switch (property) {
    case SystemProperty::ColoursOf8Bits:
    case SystemProperty::Screen640x480:
    case SystemProperty::Screen800x600:
    case SystemProperty::Screen1024x768: {
      const HWND window = g_engine.host.mainWindow;
      if (HDC dc = GetDC(window)) {
        f.display = true;
        f.bitsPerPixel = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
        f.width = GetDeviceCaps(dc, HORZRES);
        f.height = GetDeviceCaps(dc, VERTRES);
        ReleaseDC(window, dc);
      }
      break;
    }
    case SystemProperty::Memory: {
      MEMORYSTATUS status{};
      status.dwLength = sizeof status;
      GlobalMemoryStatus(&status);
      f.physicalBytes = status.dwTotalPhys;
      break;
    }
    case SystemProperty::WaveOutput:
    case SystemProperty::MidiOutput:
    case SystemProperty::WaveAndMidiOutput: {
      // Looked up when asked: an engine that needs no sound does not load the multimedia library.
      if (HMODULE winmm = LoadLibraryA("winmm.dll")) {
        using CountFn = UINT(WINAPI*)();
        auto wave = reinterpret_cast<CountFn>(reinterpret_cast<void*>(GetProcAddress(winmm, "waveOutGetNumDevs")));
        auto midi = reinterpret_cast<CountFn>(reinterpret_cast<void*>(GetProcAddress(winmm, "midiOutGetNumDevs")));
        f.wave = wave && wave() != 0;
        f.midi = midi && midi() != 0;
        FreeLibrary(winmm);
      }
      break;
    }
    case SystemProperty::Administrator:
      f.administrator = UserHasAdministratorRights();
      break;
    default:
      break;
  }
  return f;
}

}  // namespace

// f12: fields test number, message text, message caption. Answers a question about the system
// (1 true, 0 false), showing the message when the answer is true and a text is given.
extern "C" std::uint32_t WINAPI f12(fmt::DllCallInfo44* info) {
  Fields fields(info);
  const auto test = static_cast<std::uint32_t>(fields.Number());
  char text[fmt::kParameterStringSize];
  char caption[kVariableValueSlot];
  fields.Next(text, sizeof text);
  fields.Next(caption, sizeof caption);
  const bool answer = F12Answer(test, MeasureSystem(F12Property(test)));
  if (answer && text[0] != 0) ShowMessageBox(nullptr, text, caption, kErrorStyle);
  return answer ? 1 : 0;
}

// f15: fields flags, file, variable, offset, length. Reads text at a byte offset of an existing
// file into the variable, or writes the variable's text there (not in a test run).
extern "C" std::uint32_t WINAPI f15(fmt::DllCallInfo44* info) {
  Fields fields(info);
  const std::uint32_t flags = static_cast<std::uint32_t>(fields.Number());
  char path[kPathBuffer], name[kVariableValueSlot];
  fields.Next(path, sizeof path);
  fields.Next(name, sizeof name);
  const std::int32_t offset = fields.Number();
  const std::int32_t length = fields.Number();
  const bool read = (flags & kF15Read) != 0;
  if (!read && TestRun(info)) return 0;

  HANDLE file = CreateFileA(path, read ? GENERIC_READ : GENERIC_WRITE, read ? FILE_SHARE_READ : 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ReportFileError(path);
  char value[kVariableValueSlot];
  GetVariable(name, value);
  SetFilePointer(file, offset, nullptr, FILE_BEGIN);
  if (read) {
    char bytes[kF15MaxRead];
    DWORD got = 0;
    if (!ReadFile(file, bytes, static_cast<DWORD>(F15ReadLength(length)), &got, nullptr)) got = 0;
    char text[kVariableValueSlot];
    F15ReadValue(text, bytes, got);
    SetVariable(name, text);
  } else {
    const F15Write w = F15WriteRule(std::strlen(value), length, (flags & kF15WriteNul) != 0);
    DWORD written = 0;
    if (w.characters + (w.nul ? 1 : 0) > 0) WriteFile(file, value, static_cast<DWORD>(w.characters + (w.nul ? 1 : 0)), &written, nullptr);
  }
  CloseHandle(file);
  return 0;
}

// f16: fields flags, variable, value text. Sets the variable, from its current value, the /M=
// answer file or the text, with an optional operation.
extern "C" std::uint32_t WINAPI f16(fmt::DllCallInfo44* info) {
  Fields fields(info);
  const std::uint32_t flags = static_cast<std::uint32_t>(fields.Number()) & 0xFF;
  char name[kVariableValueSlot], text[kVariableValueSlot], current[kVariableValueSlot];
  fields.Next(name, sizeof name);
  fields.Next(text, sizeof text);
  GetVariable(name, current);
  char answer[kVariableValueSlot];
  const bool fromAnswers = (flags & kF16FromAnswerFile) != 0 && AnswerFileValue(name, answer);
  if (g_engine.calls.abandonRun) return 1;  // the answer file was named but cannot be read
  char value[kVariableValueSlot];
  F16BuildValue(value, flags, current, text, fromAnswers ? answer : nullptr, kSeams);
  SetVariable(name, value);
  return 0;
}

// f17: fields option, variable, environment variable, default.
extern "C" std::uint32_t WINAPI f17(fmt::DllCallInfo44* info) {
  Fields fields(info);
  char option[kVariableValueSlot], name[kVariableValueSlot], environment[kVariableValueSlot],
      fallback[kVariableValueSlot];
  fields.Next(option, sizeof option);
  fields.Next(name, sizeof name);
  fields.Next(environment, sizeof environment);
  fields.Next(fallback, sizeof fallback);
  // The whole value first: only its first 255 characters are kept, however long it is.
  std::string found;
  bool exists = false;
  const DWORD needed = GetEnvironmentVariableA(environment, nullptr, 0);
  if (needed > 0 && environment[0]) {
    found.resize(needed);
    const DWORD n = GetEnvironmentVariableA(environment, found.data(), needed);
    exists = n < needed;
    found.resize(exists ? n : 0);
  }
  char value[kVariableValueSlot];
  F17Value(value, option, exists ? found.c_str() : nullptr, fallback);
  SetVariable(name, value);
  return 0;
}

// f20: fields flags, path (wildcards allowed). Sets the attributes of the matching entries, with
// flags bit 3 through the subdirectories too (not in a test run). A path longer than 255
// characters is reported (message 26) and gives 1. A walk through subdirectories is guarded as
// Delete File's is: refused in a protected directory, a root or without a directory (1, nothing
// reported), and reported (message 26, 1) when a link on its directory leads to one.
extern "C" std::uint32_t WINAPI f20(fmt::DllCallInfo44* info) {
  if (TestRun(info)) return 0;
  Fields fields(info);
  const std::uint32_t flags = static_cast<std::uint32_t>(fields.Number());
  char path[kExpandedPathRoom];
  fields.Next(path, sizeof path);
  if (RefusedAsTooLong(path)) return 1;
  std::string walk = path;
  if ((flags & kWalkSubdirectories) != 0) {
    const WalkStart start = CheckWalkStart(path, walk);
    if (start == WalkStart::ThroughLink) ReportWalkThroughLink(path);
    if (start != WalkStart::Allowed) return 1;
  }
  SetMatchingAttributes(walk.c_str(), flags);
  return 0;
}

// f27: fields flags, source, pattern, left variable, right variable.
extern "C" std::uint32_t WINAPI f27(fmt::DllCallInfo44* info) {
  Fields fields(info);
  const std::uint32_t flags = static_cast<std::uint32_t>(fields.Number());
  char source[kVariableValueSlot], pattern[kVariableValueSlot], leftName[kVariableValueSlot],
      rightName[kVariableValueSlot];
  fields.Next(source, sizeof source);
  fields.Next(pattern, sizeof pattern);
  fields.Next(leftName, sizeof leftName);
  fields.Next(rightName, sizeof rightName);
  if (leftName[0]) SetVariable(leftName, "");
  if (rightName[0]) SetVariable(rightName, "");
  if (!F27Splits(source, pattern)) return 0;
  ExpandVariables(g_engine.variables, source, source, sizeof source);
  ExpandVariables(g_engine.variables, pattern, pattern, sizeof pattern);
  char left[kVariableValueSlot], right[kVariableValueSlot];
  F27Split(flags, source, pattern, left, right, kSeams);
  if (leftName[0]) SetVariable(leftName, left);
  if (rightName[0]) SetVariable(rightName, right);
  return 0;
}

// f28: closes the installation archive (not in a test run): nothing can be read from it after.
extern "C" std::uint32_t WINAPI f28(fmt::DllCallInfo44* info) {
  if (TestRun(info)) return 0;
  fmt::HostParams* params = g_engine.host.params;
  const HANDLE file = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(params->archiveFile));
  if (file != INVALID_HANDLE_VALUE && file != nullptr) CloseHandle(file);
  params->archiveFile = fmt::kNoArchiveFile;
  return 0;
}
