// The built-in functions of this engine build. Each receives its fields by the names of its row in
// format/builtin_table.h, makes its system calls and sets its variables through the engine's
// table; the rules between the fields and the values are in builtin_rules.
#include "sysconfig/builtins.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "core/admin_rights.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "files/delete_guard.h"
#include "files/drives.h"
#include "files/file_walk.h"
#include "files/matching_files.h"
#include "files/path_names.h"
#include "files/path_too_long.h"
#include "files/paths.h"
#include "files/system_library.h"
#include "sysconfig/builtin_rules.h"
#include "sysconfig/ini_profile.h"
#include "sysconfig/line_reader.h"
#include "sysconfig/registry_access.h"
#include "ui/message_box.h"
#include "variables/expand.h"
#include "variables/variables.h"
#include "vask/format/builtin_table.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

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

std::string_view ParameterText(const fmt::DllCallInfo44* info) {
  const char* text = info ? reinterpret_cast<const char*>(static_cast<std::uintptr_t>(info->parameters)) : nullptr;
  if (!text) return {};
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return std::string_view(text, n);
}

}  // namespace vask::engine

using namespace vask::engine;
namespace fmt = vask::format;

// f8: fields option, variable, INI file, section, key, default. The variable receives the value
// (its directory part unless the option is "0"), or the default as it stands when the value is
// empty. The file goes to the profile function as it is (a bare name lies in the Windows
// directory).
VASK_BUILT_IN(8) {
  char option[kVariableValueSlot], name[kVariableValueSlot], path[kPathBuffer], section[kVariableValueSlot],
      key[kVariableValueSlot], fallback[kVariableValueSlot];
  args.Copy("option", option, sizeof option);
  args.Copy("variable", name, sizeof name);
  bool whole = args.Copy("INI file", path, sizeof path);
  whole = args.Copy("section", section, sizeof section) && whole;
  whole = args.Copy("key", key, sizeof key) && whole;
  args.Copy("default", fallback, sizeof fallback);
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
VASK_BUILT_IN(9) {
  const auto mode = static_cast<std::uint32_t>(args.Number("mode"));
  char name[kVariableValueSlot], key[vask::format::layout::edit_registry::kKeyLimit], fallback[kVariableValueSlot],
      valueName[kVariableValueSlot];
  args.Copy("variable", name, sizeof name);
  const bool keyWhole = args.Copy("key path", key, sizeof key);
  args.Copy("default", fallback, sizeof fallback);
  const bool nameWhole = args.Copy("value name", valueName, sizeof valueName);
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

// f11: field variable. The variable receives the Windows system directory.
VASK_BUILT_IN(11) {
  char name[kVariableValueSlot];
  args.Copy("variable", name, sizeof name);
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
    case SystemProperty::Memory:
      f.physicalBytes = PhysicalMemoryBytes();
      break;
    case SystemProperty::WaveOutput:
    case SystemProperty::MidiOutput:
    case SystemProperty::WaveAndMidiOutput: {
      // Looked up when asked: an engine that needs no sound does not load the multimedia library.
      if (HMODULE winmm = LoadSystemLibrary("winmm.dll")) {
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
VASK_BUILT_IN(12) {
  const auto test = static_cast<std::uint32_t>(args.Number("test number"));
  char text[fmt::kParameterStringSize];
  char caption[kVariableValueSlot];
  args.Copy("message text", text, sizeof text);
  args.Copy("message caption", caption, sizeof caption);
  const bool answer = F12Answer(test, MeasureSystem(F12Property(test)));
  if (answer && text[0] != 0) ShowMessageBox(nullptr, text, caption, kErrorStyle);
  return answer ? 1 : 0;
}

// f15: fields flags, file, variable, byte offset, length. Reads text at a byte offset of an
// existing file into the variable, or writes the variable's text there (not in a test run).
VASK_BUILT_IN(15) {
  const std::uint32_t flags = static_cast<std::uint32_t>(args.Number("flags"));
  char path[kPathBuffer], name[kVariableValueSlot];
  args.Copy("file", path, sizeof path);
  args.Copy("variable", name, sizeof name);
  const std::int32_t offset = args.Number("byte offset");
  const std::int32_t length = args.Number("length");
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

namespace {

// A counter counting up (its current value, nothing appended, add one) goes up where it lies,
// found by the field as it stands (a name too long for a slot names no variable, cut or not).
// The three fields are read in place, as BuiltInArguments<16> splits them: this runs on every
// pass of a counting loop.
bool CountUp(std::string_view parameters) {
  std::size_t at = 0;
  auto next = [&]() {
    const std::size_t start = at;
    while (at < parameters.size() && parameters[at] != 0 && parameters[at] != fmt::kFieldSeparator) ++at;
    const std::string_view field = parameters.substr(start, at - start);
    if (at < parameters.size() && parameters[at] == fmt::kFieldSeparator)
      ++at;
    else
      at = parameters.size();  // ended: the later fields are empty
    return field;
  };
  const std::string_view flagsField = next();
  const std::string_view variable = next();
  const std::string_view value = next();
  const std::uint32_t flags =
      (flagsField.size() == 1 && flagsField[0] >= '0' && flagsField[0] <= '9')
          ? static_cast<std::uint32_t>(flagsField[0] - '0')
          : static_cast<std::uint32_t>(fmt::NumericField(flagsField.substr(0, 255))) & 0xFF;
  const bool countsUp = (flags & (kF16StartFromCurrent | kF16CutAtLastBackslash | kF16FromAnswerFile)) ==
                            kF16StartFromCurrent &&
                        F16OperationOf(flags) == F16Operation::AddOne && value.empty();
  if (!countsUp) return false;
  VariableTable& table = g_engine.variables;
  const int slot = FindVariable(table, variable);
  return slot >= 0 && IncrementPlainCounter(table.values[slot]);
}

}  // namespace

bool vask::engine::F16CountsUp(const char* parameters) {
  std::size_t n = 0;
  while (parameters[n] != 0) ++n;
  return CountUp(std::string_view(parameters, n));
}

// f16: fields flags, variable, value. Sets the variable, from its current value, the /M= answer
// file or the text, with an optional operation.
VASK_BUILT_IN(16) {
  if (CountUp(ParameterText(info))) return 0;
  const std::uint32_t flags = static_cast<std::uint32_t>(args.Number("flags")) & 0xFF;
  VariableTable& table = g_engine.variables;
  char name[kVariableValueSlot], text[kVariableValueSlot], current[kVariableValueSlot];
  args.Copy("variable", name, sizeof name);
  args.Copy("value", text, sizeof text);
  if ((flags & kF16FromAnswerFile) == 0) {
    // Nothing runs between reading the variable and setting it, so its slot is looked up once.
    const int slot = FindVariable(table, name);
    char value[kVariableValueSlot];
    F16BuildValue(value, flags, slot >= 0 ? table.values[slot] : "", text, nullptr, kSeams);
    if (slot >= 0)
      CopyValue(table.values[slot], value);
    else
      SetVariable(name, value);
    return 0;
  }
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
VASK_BUILT_IN(17) {
  char option[kVariableValueSlot], name[kVariableValueSlot], environment[kVariableValueSlot],
      fallback[kVariableValueSlot];
  args.Copy("option", option, sizeof option);
  args.Copy("variable", name, sizeof name);
  args.Copy("environment variable", environment, sizeof environment);
  args.Copy("default", fallback, sizeof fallback);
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
VASK_BUILT_IN(20) {
  if (TestRun(info)) return 0;
  const std::uint32_t flags = static_cast<std::uint32_t>(args.Number("flags"));
  char path[kExpandedPathRoom];
  args.Copy("path", path, sizeof path);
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

// f27: fields flags, source text, pattern, left variable, right variable.
VASK_BUILT_IN(27) {
  const std::uint32_t flags = static_cast<std::uint32_t>(args.Number("flags"));
  char source[kVariableValueSlot], pattern[kVariableValueSlot], leftName[kVariableValueSlot],
      rightName[kVariableValueSlot];
  args.Copy("source text", source, sizeof source);
  args.Copy("pattern", pattern, sizeof pattern);
  args.Copy("left variable", leftName, sizeof leftName);
  args.Copy("right variable", rightName, sizeof rightName);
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
VASK_BUILT_IN(28) {
  if (TestRun(info)) return 0;
  fmt::HostParams* params = g_engine.host.params;
  const HANDLE file = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(params->archiveFile));
  if (file != INVALID_HANDLE_VALUE && file != nullptr) CloseHandle(file);
  params->archiveFile = fmt::kNoArchiveFile;
  return 0;
}

namespace vask::engine {
namespace {

// The export of every row, null for the ones this build does not carry.
template <std::size_t kRow>
BuiltInFunction ExportOfRow() {
  if constexpr (fmt::kBuiltInTable[kRow].carried)
    return BuiltInExport<fmt::kBuiltInTable[kRow].number>();
  else
    return nullptr;
}

template <std::size_t... kRows>
std::array<BuiltInFunction, fmt::kBuiltInTable.size()> ExportsOfRows(std::index_sequence<kRows...>) {
  return {{ExportOfRow<kRows>()...}};
}

const std::array<BuiltInFunction, fmt::kBuiltInTable.size()> kExports =
    ExportsOfRows(std::make_index_sequence<fmt::kBuiltInTable.size()>{});

}  // namespace

BuiltInFunction FindBuiltInFunction(const char* name) {
  const fmt::BuiltInDecl* b = name ? fmt::FindBuiltIn(std::string_view(name)) : nullptr;
  return b ? kExports[static_cast<std::size_t>(b - fmt::kBuiltInTable.data())] : nullptr;
}

bool IsAssignedBuiltIn(const char* name) { return name && fmt::FindBuiltIn(std::string_view(name)) != nullptr; }

}  // namespace vask::engine
