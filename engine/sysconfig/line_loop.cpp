#include "sysconfig/line_loop.h"

#include <windows.h>

#include <string>

#include "files/temp_names.h"
#include "core/engine.h"
#include "core/messages.h"
#include "sysconfig/builtins.h"
#include "sysconfig/text_file_rules.h"
#include "sysconfig/text_files.h"
#include "core/errors.h"
#include "core/message_format.h"
#include "variables/variables.h"
#include "vask/format/builtin_table.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

HANDLE Handle(void* h) { return h ? static_cast<HANDLE>(h) : INVALID_HANDLE_VALUE; }

std::uint32_t CurrentInstruction() {
  return static_cast<std::uint32_t>(g_engine.script.pc - g_engine.script.image);
}

LineLoop* FindLoop(std::uint32_t instruction) {
  for (LineLoop& loop : g_engine.sysconfig.lineLoops)
    if (loop.instruction == instruction) return &loop;
  return nullptr;
}

void CloseFiles(LineLoop& loop) {
  if (loop.input) CloseHandle(Handle(loop.input));
  if (loop.work) CloseHandle(Handle(loop.work));
  loop.input = loop.work = nullptr;
}

void Forget(std::uint32_t instruction) {
  auto& loops = g_engine.sysconfig.lineLoops;
  for (auto it = loops.begin(); it != loops.end(); ++it)
    if (it->instruction == instruction) {
      loops.erase(it);
      return;
    }
}

// A work file that cannot be written ends the run as a write failure.
std::uint32_t WriteFailed(LineLoop* loop, const char* what) {
  if (loop) {
    CloseFiles(*loop);
    if (!loop->workPath.empty()) DeleteFileA(loop->workPath.c_str());
    ReportFailure(Problem::WriteFailed, "The line loop's copy of %s cannot be %s", loop->path.c_str(), what);
    Forget(loop->instruction);
  }
  g_engine.host.params->ioError = fmt::kIoWriteFailed;
  return 0;
}

// A file that cannot be read ends the run as failed (message 26): the loop's work was not done.
std::uint32_t ReadFailed(const char* path, const char* why) {
  ReportFailureText(FormatMessageText(Message(fmt::MessageId::FileError), path).c_str(), "The line loop's file %s %s",
                    path, why);
  g_engine.calls.abandonRun = true;
  return 0;
}

}  // namespace

void CloseLineLoops() {
  for (LineLoop& loop : g_engine.sysconfig.lineLoops) {
    CloseFiles(loop);
    if (!loop.workPath.empty()) DeleteFileA(loop.workPath.c_str());
  }
  g_engine.sysconfig.lineLoops.clear();
}

}  // namespace vask::engine

using namespace vask::engine;
namespace fmt = vask::format;

// f33: fields flags (bit 0 rewrite, bit 1 keep a backup), line variable, file, and a field the
// engine leaves alone. Returns 1 with the next line in the variable, 0 at the end of the file (the
// next call starts again). In rewrite mode each call first writes the variable back; at the end
// the copy replaces the file. A test run reads the lines and rewrites nothing.
VASK_BUILT_IN(33) {
  const std::uint32_t instruction = CurrentInstruction();
  LineLoop* loop = FindLoop(instruction);
  if (!loop) {
    LineLoop started;
    started.instruction = instruction;
    const auto flags = static_cast<std::uint32_t>(args.Number("flags"));
    started.backup = (flags & 2) != 0;
    started.path = std::string(args.Text("file"));
    started.variable = std::string(args.Text("line variable"));
    if (started.path.size() >= static_cast<std::size_t>(kPathBuffer)) return ReadFailed(started.path.c_str(), "has too long a name");
    const HANDLE input = CreateFileA(started.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (input == INVALID_HANDLE_VALUE) return ReadFailed(started.path.c_str(), "cannot be opened");
    started.input = input;
    if ((flags & 1) && info->runMode != static_cast<std::uint8_t>(RunMode::Test)) {
      char work[kPathBuffer];
      HANDLE file = INVALID_HANDLE_VALUE;
      if (MakeTempName(work, started.path.c_str())) file = CreateNewFile(work);
      if (file == INVALID_HANDLE_VALUE) {
        CloseHandle(input);
        started.input = nullptr;
        g_engine.sysconfig.lineLoops.push_back(started);
        return WriteFailed(&g_engine.sysconfig.lineLoops.back(), "created");
      }
      started.work = file;
      started.workPath = work;
    }
    g_engine.sysconfig.lineLoops.push_back(std::move(started));
    loop = &g_engine.sysconfig.lineLoops.back();
  } else if (loop->work) {
    char value[kVariableValueSlot];
    GetVariable(loop->variable.c_str(), value);
    std::string line(value);
    if (loop->pieceEndsLine) line += "\r\n";
    if (!FileSink(Handle(loop->work))(line)) return WriteFailed(loop, "written");
  }

  char bytes[kLoopRead];
  DWORD got = 0;
  if (!ReadFile(Handle(loop->input), bytes, sizeof bytes, &got, nullptr)) {
    const std::string path = loop->path;
    CloseFiles(*loop);
    if (!loop->workPath.empty()) DeleteFileA(loop->workPath.c_str());
    Forget(instruction);
    return ReadFailed(path.c_str(), "cannot be read");
  }
  if (got == 0) {
    LineLoop ended = *loop;
    CloseFiles(*loop);
    Forget(instruction);
    if (ended.work && !ReplaceWithBackup(ended.path.c_str(), ended.workPath.c_str(), !ended.backup))
      ReportTextFileError(ended.path.c_str());
    return 0;
  }
  const LoopPiece piece = NextLoopPiece(bytes, got);
  SetFilePointer(Handle(loop->input), -static_cast<LONG>(got - piece.consumed), nullptr, FILE_CURRENT);
  loop->pieceEndsLine = piece.endsLine;
  SetVariable(loop->variable.c_str(), std::string(bytes, piece.length).c_str());
  return 1;
}
