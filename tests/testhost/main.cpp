// vasktesthost: runs the engine the way the setup program does, with a raw ScriptImage and a raw
// archive from files or with a compiled installer (--installer: opened through the host core as
// the setup program opens its own file), answers its dialogs from an answers file, and records
// what it showed.
// Usage and formats: docs/testing.md.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "answers.h"
#include "dialog_driver.h"
#include "help_viewer.h"
#include "json_writer.h"
#include "transcript.h"
#include "window_watch.h"
#include "vask/host/host_core.h"
#include "vask/host/installer_file.h"
#include "vask/host/library_search.h"

namespace {

using namespace vask::testhost;

// Exit codes besides 0 (the engine ran, whatever its outcome).
constexpr int kExitUsage = 2;
// Returned both when the installer file can't be opened and when the engine run reports that it
// did not start.
constexpr int kExitNotStarted = 3;
// This code and the next are set by TerminateProcess, so such a run ends without the result file
// that main writes after the engine returns.
constexpr int kExitTimeout = 124;
constexpr int kExitCrash = 125;

// Global because the watchdog thread and the crash filter write to it from outside main.
Transcript g_transcript;
// Read by the watchdog thread, so ParseArgs must have set it before that thread starts.
DWORD g_timeoutSeconds = 60;

struct Options {
  std::string script, archive, installer, answers, transcript, result, engine;
  std::string commandLine;
  std::uint32_t options = 0, exitHandler = 0, abortHandler = 0;
  bool silent = false;
  int screenWidth = 0, screenHeight = 0;
  std::vector<std::uint32_t> supportSizes;
  std::uint32_t promptStored = 0, promptSize = 0;
  DWORD idleCancelMs = 3000;
  DWORD answerDelayMs = 0;
};

// Returns the exit code so that a caller can report and leave in one statement. main also uses it
// when a file can't be opened or a hook can't be installed.
int Usage(const std::string& why) {
  std::fprintf(stderr,
               "vasktesthost: %s\n"
               "usage: vasktesthost (--script FILE [--archive FILE] | --installer FILE) [--cmdline TEXT | --cmdline-file FILE]\n"
               "  [--options HEX] [--exit-handler N] [--abort-handler N] [--silent] [--screen WxH]\n"
               "  [--answers FILE] [--transcript FILE] [--result FILE] [--engine PATH]\n"
               "  [--support-sizes a,b,...] [--prompt-dialog STORED,SIZE] [--idle-cancel MS] [--answer-delay MS] [--timeout S]\n",
               why.c_str());
  return kExitUsage;
}

bool ReadFile(const std::string& path, std::string& out) {
  // Binary mode keeps every byte, carriage returns included; ParseAnswers strips those itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Decimal, or hexadecimal with 0x (a leading zero is not octal: offsets are often written 0100).
bool ParseUnsigned(const char* text, std::uint32_t& out, int base = 0) {
  // "0100" gives 100 and "0x100" gives 256. A caller that passes base 16 gets hexadecimal with or
  // without the prefix.
  if (base == 0) base = (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ? 16 : 10;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, base);
  // Refuses an empty text, trailing characters and values over 32 bits. "-1" fails as well,
  // because strtoull wraps it to a huge number.
  if (!*text || *end || v > 0xFFFFFFFFull) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

// An empty part between commas fails, as in "1,,2", and so does an empty text. A single comma at
// the end is accepted, since getline yields no part after it.
bool ParseList(const std::string& text, std::vector<std::uint32_t>& out) {
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    std::uint32_t v = 0;
    if (!ParseUnsigned(part.c_str(), v)) return false;
    out.push_back(v);
  }
  return !out.empty();
}

std::string ExeDirectory() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s = path;
  auto slash = s.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : s.substr(0, slash);
}

bool ParseArgs(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves `i` on to the value, so the loop does not read the value as the next option.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) { error = a + " needs a value"; return nullptr; }
      return argv[++i];
    };
    const char* v = nullptr;
    if (a == "--silent") { o.silent = true; continue; }
    // Every option except --silent takes a value, and it is fetched before the name is looked up.
    // An unknown name in last place is therefore reported as needing a value.
    if (!(v = value())) return false;
    std::uint32_t n = 0;
    if (a == "--script") o.script = v;
    else if (a == "--archive") o.archive = v;
    else if (a == "--installer") o.installer = v;
    else if (a == "--answers") o.answers = v;
    else if (a == "--transcript") o.transcript = v;
    else if (a == "--result") o.result = v;
    else if (a == "--engine") o.engine = v;
    else if (a == "--cmdline") o.commandLine = v;
    else if (a == "--cmdline-file") {
      if (!ReadFile(v, o.commandLine)) { error = std::string("cannot read ") + v; return false; }
    } else if (a == "--options") {
      // Base 16 is forced here, unlike the other numbers: "10" means 16.
      if (!ParseUnsigned(v, o.options, 16)) { error = "--options takes a hex number"; return false; }
    } else if (a == "--exit-handler") {
      if (!ParseUnsigned(v, o.exitHandler)) { error = "--exit-handler takes a number"; return false; }
    } else if (a == "--abort-handler") {
      if (!ParseUnsigned(v, o.abortHandler)) { error = "--abort-handler takes a number"; return false; }
    } else if (a == "--screen") {
      if (std::sscanf(v, "%dx%d", &o.screenWidth, &o.screenHeight) != 2 || o.screenWidth <= 0 || o.screenHeight <= 0) {
        error = "--screen takes WIDTHxHEIGHT";
        return false;
      }
    } else if (a == "--support-sizes") {
      // main copies the list into the request by index without a check, so the count has to be
      // limited here.
      if (!ParseList(v, o.supportSizes) || o.supportSizes.size() > 8) {
        error = "--support-sizes takes up to 8 numbers separated by commas";
        return false;
      }
    } else if (a == "--prompt-dialog") {
      std::vector<std::uint32_t> two;
      if (!ParseList(v, two) || two.size() != 2) { error = "--prompt-dialog takes STORED,SIZE"; return false; }
      o.promptStored = two[0];
      o.promptSize = two[1];
    } else if (a == "--idle-cancel") {
      if (!ParseUnsigned(v, n)) { error = "--idle-cancel takes milliseconds"; return false; }
      o.idleCancelMs = n;
    } else if (a == "--answer-delay") {
      if (!ParseUnsigned(v, n)) { error = "--answer-delay takes milliseconds"; return false; }
      o.answerDelayMs = n;
    } else if (a == "--timeout") {
      // Zero is refused because the watchdog would end the run at once.
      if (!ParseUnsigned(v, n) || n == 0) { error = "--timeout takes seconds"; return false; }
      g_timeoutSeconds = n;
    } else {
      error = "unknown argument " + a;
      return false;
    }
  }
  // The two are equal when both are given or both are missing, so exactly one of them passes.
  if (o.script.empty() == o.installer.empty()) { error = "give --script or --installer"; return false; }
  if (!o.installer.empty() && !o.archive.empty()) { error = "--archive goes with --script"; return false; }
  if (o.engine.empty()) o.engine = ExeDirectory() + "\\VASK0132.dll";
  // Loaded by its full path, as the setup program loads its engine, never through a search.
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(o.engine.c_str(), sizeof full, full, nullptr);
  // GetFullPathNameA returns 0 on failure and the size it needs when the buffer is too small, so
  // both cases must be caught before `full` is used.
  if (n == 0 || n >= sizeof full) { error = "--engine: cannot make a full path of " + o.engine; return false; }
  o.engine = full;
  return true;
}

// Ends a run that hangs, leaving a note in the transcript.
DWORD WINAPI Watchdog(LPVOID) {
  // Runs beside main for the whole wait. If main returns first, the process ends and this thread
  // goes with it.
  Sleep(g_timeoutSeconds * 1000);
  g_transcript.WriteLine("{\"event\": \"timeout\", \"seconds\": " + std::to_string(g_timeoutSeconds) + "}");
  TerminateProcess(GetCurrentProcess(), kExitTimeout);
  return 0;
}

// Called for an exception that nothing else handled. The note must be written before
// TerminateProcess, which ends the process without returning to main.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* info) {
  char extra[96];
  std::snprintf(extra, sizeof extra, "{\"event\": \"crash\", \"code\": \"0x%08lx\", \"address\": \"%p\"}",
                static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode), info->ExceptionRecord->ExceptionAddress);
  g_transcript.WriteLine(extra);
  TerminateProcess(GetCurrentProcess(), kExitCrash);
  return EXCEPTION_EXECUTE_HANDLER;
}

// Why the run stopped, as the engine's test build reports it (`exportName`: the shown text or its
// detail); "" from an engine without the export.
std::string EngineLastError(const std::string& enginePath, const char* exportName) {
  // Finds the module only if it is still loaded and never loads it. This is why main asks after
  // the run, and why a missing engine gives an empty string.
  HMODULE engine = GetModuleHandleA(enginePath.empty() ? "VASK0132.dll" : enginePath.c_str());
  if (!engine) return "";
  using LastErrorFn = const char*(WINAPI*)();
  // The cast passes through void* because GetProcAddress returns a pointer to a function of
  // another type.
  auto fn = reinterpret_cast<LastErrorFn>(reinterpret_cast<void*>(GetProcAddress(engine, exportName)));
  const char* text = fn ? fn() : nullptr;
  // Copies the text, so the result no longer depends on the engine's memory.
  return text ? std::string(text) : std::string();
}

bool WriteResult(const std::string& path, const vask::host::RunResult& r, const std::string& lastError,
                 const std::string& lastErrorDetail, const std::string& logPath, const std::string& failureReason) {
  // Without --result there is nothing to write, and that counts as success.
  if (path.empty()) return true;
  std::ofstream out(path, std::ios::binary);
  out << "started=" << (r.started ? 1 : 0) << "\n"
      << "error=" << r.error << "\n"
      << "return=" << r.returnValue << "\n"
      << "outcome=" << r.outcome << "\n"
      << "outAction=" << r.outAction << "\n"
      << "restartProgram=" << r.restartProgram << "\n"
      << "restartArguments=" << r.restartArguments << "\n"
      << "lastError=" << lastError << "\n"
      << "lastErrorDetail=" << lastErrorDetail << "\n"
      << "logPath=" << logPath << "\n"
      << "failureReason=" << failureReason << "\n";
  // What this process was told about Windows: lets tests check the version personalities.
  OSVERSIONINFOA v{};
  // GetVersionExA needs the structure's size filled in before the call, or it fails.
  v.dwOSVersionInfoSize = sizeof v;
  if (GetVersionExA(&v))
    out << "hostVersion=" << v.dwMajorVersion << "." << v.dwMinorVersion << "." << (v.dwBuildNumber & 0xFFFF) << "\n"
        << "hostPlatform=" << v.dwPlatformId << "\n";
  // The stream remembers an earlier failure, so this one test covers a file that could not be
  // opened as well as a failed write.
  return static_cast<bool>(out.flush());
}

}  // namespace

// Prepares everything on this thread, runs the engine, then stops the helpers and writes the
// results. The dialog driver's hook and timer belong to the thread that installs them, so
// RunEngine has to be called from the same one.
int main(int argc, char** argv) {
  // As the setup program does, so that tests see the engine load as users get it.
  vask::host::RestrictLibrarySearch();
  Options o;
  std::string error;
  if (!ParseArgs(argc, argv, o, error)) return Usage(error);

  // Opened before the crash filter and the watchdog are set up, since both write to it.
  if (!g_transcript.Open(o.transcript)) return Usage("cannot write " + o.transcript);
  SetUnhandledExceptionFilter(CrashFilter);
  // Closing the handle does not stop the thread. The time counts from here, so it includes opening
  // the installer and reading the answers as well as the engine's run.
  CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));

  vask::host::RunRequest req;
  if (!o.installer.empty()) {
    // The archive's own options, handler offsets and item sizes; the engine is the one given.
    if (!vask::host::OpenInstallerFile(o.installer, req, error)) {
      std::fprintf(stderr, "vasktesthost: %s\n", error.c_str());
      return kExitNotStarted;
    }
    // The values go back into `o` so that the assignments below serve both kinds of input. With
    // --installer they replace what --options, the handler offsets, --support-sizes and
    // --prompt-dialog gave.
    o.options = req.options;
    o.exitHandler = req.exitHandlerOffset;
    o.abortHandler = req.abortHandlerOffset;
    o.supportSizes.assign(std::begin(req.supportItemSizes), std::end(req.supportItemSizes));
    o.promptStored = req.promptDialogStoredSize;
    o.promptSize = req.promptDialogSize;
  } else {
    std::string script;
    if (!ReadFile(o.script, script)) return Usage("cannot read " + o.script);
    req.script.assign(script.begin(), script.end());
  }
  // Set after the installer is opened, so the engine from the command line is the one that counts.
  req.enginePath = o.engine;
  req.commandLine = o.commandLine;
  req.options = o.options;
  req.exitHandlerOffset = o.exitHandler;
  req.abortHandlerOffset = o.abortHandler;
  req.silent = o.silent;
  req.screenWidth = o.screenWidth;
  req.screenHeight = o.screenHeight;
  // With a script, only the sizes given are set; the other entries keep the request's own values.
  for (std::size_t i = 0; i < o.supportSizes.size(); ++i) req.supportItemSizes[i] = o.supportSizes[i];
  req.promptDialogStoredSize = o.promptStored;
  req.promptDialogSize = o.promptSize;
  if (!o.archive.empty()) {
    req.archiveFile = CreateFileA(o.archive.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileA reports failure with INVALID_HANDLE_VALUE, not null, so a null test would miss
    // it.
    if (req.archiveFile == INVALID_HANDLE_VALUE) return Usage("cannot open " + o.archive);
    req.archivePath = o.archive;
  }

  DriverConfig driver;
  driver.transcript = &g_transcript;
  driver.idleCancelMs = o.idleCancelMs;
  driver.answerDelayMs = o.answerDelayMs;
  if (!o.answers.empty()) {
    std::string text;
    if (!ReadFile(o.answers, text)) return Usage("cannot read " + o.answers);
    if (!ParseAnswers(text, driver.answers, error)) return Usage(o.answers + ": " + error);
  }
  if (!StartDialogDriver(driver)) return Usage("cannot install the dialog hook and timer");
  if (!StartWindowWatch(&g_transcript)) return Usage("cannot install the window hooks");
  if (!StartHelpViewer(&g_transcript)) return Usage("cannot create the help viewer's window");

  // Blocks until the engine returns. Meanwhile the driver's timer fires from the message loops
  // that run on this thread.
  vask::host::RunResult result = vask::host::RunEngine(req);
  const std::size_t unused = UnusedAnswerGroups();
  StopDialogDriver();
  StopWindowWatch();
  StopHelpViewer();
  // Left-over groups are noted in the transcript but do not change the exit code.
  if (unused) g_transcript.WriteLine("{\"event\": \"unused-answers\", \"groups\": " + std::to_string(unused) + "}");
  // An engine that did not start is not asked, and the texts stay empty.
  const std::string lastError = result.started ? EngineLastError(req.enginePath, "VaskTestLastErrorText") : std::string();
  const std::string lastErrorDetail =
      result.started ? EngineLastError(req.enginePath, "VaskTestLastErrorDetail") : std::string();
  // What the setup program asks the engine for (its exports beside the test build's).
  const std::string logPath = result.started ? EngineLastError(req.enginePath, "VaskLogPath") : std::string();
  const std::string failureReason =
      result.started ? EngineLastError(req.enginePath, "VaskFailureReason") : std::string();
  // A result file that can't be written is only reported on stderr; the exit code still tells how
  // the engine run went.
  if (!WriteResult(o.result, result, lastError, lastErrorDetail, logPath, failureReason)) std::fprintf(stderr, "vasktesthost: cannot write %s\n", o.result.c_str());
  // Tested after the result is written, so a failed start also leaves a file, with started=0 and
  // the error.
  if (!result.started) {
    std::fprintf(stderr, "vasktesthost: %s\n", result.error.c_str());
    return kExitNotStarted;
  }
  std::printf("return=%d outcome=%u\n", result.returnValue, static_cast<unsigned>(result.outcome));
  return 0;
}
