// f19: a question about a file, a directory, a directory's writability or a loaded module.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/engine.h"
#include "files/file_io.h"
#include "sysconfig/builtins.h"
#include "sysconfig/system_info_rules.h"
#include "ui/message_box.h"
#include "vask/format/host_params.h"

namespace vask::engine {
namespace {

constexpr int kProbeAttempts = 64;

// Whether a file can be created in `directory`. The probe is created only new, under a name that
// nothing holds yet, so that no file of the user's is replaced, and it is deleted at once. The
// system's critical-error boxes (a drive without a disk) stay away meanwhile.
bool DirectoryWritable(const char* directory) {
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  bool writable = false;
  for (int attempt = 0; attempt < kProbeAttempts; ++attempt) {
    char probe[MAX_PATH + 32];
    const std::size_t n = std::strlen(directory);
    const char* separator = n > 0 && directory[n - 1] == '\\' ? "" : "\\";
    if (attempt == 0)
      std::snprintf(probe, sizeof probe, "%s%sNPVQINST.%%$D", directory, separator);
    else
      std::snprintf(probe, sizeof probe, "%s%sNPVQ%04X.%%$D", directory, separator, static_cast<unsigned>(attempt));
    const HANDLE file = CreateFileA(probe, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      DeleteFileA(probe);
      writable = true;
      break;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;  // not writable
  }
  SetErrorMode(oldMode);
  return writable;
}

bool Evaluate(FileTest test, const char* path) {
  const DWORD attributes = path[0] ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  switch (test) {
    case FileTest::Exists: return exists;
    case FileTest::Missing: return !exists;
    case FileTest::IsFile: return exists && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    case FileTest::IsDirectory: return exists && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    case FileTest::NotWritable: return !DirectoryWritable(path);
    case FileTest::ModuleLoaded: return path[0] && GetModuleHandleA(path) != nullptr;
    default: return false;
  }
}

}  // namespace
}  // namespace vask::engine

using namespace vask::engine;

// f19: fields test number, path or module, message text, message caption. 1 when the test holds
// (after the message, when one is given; cancelling it ends the installation), else 0.
VASK_BUILT_IN(19) {
  const auto test = static_cast<std::uint32_t>(args.Number("test number"));
  char path[kPathBuffer], text[vask::format::kParameterStringSize], caption[kVariableValueSlot];
  args.Copy("path or module", path, sizeof path);
  args.Copy("message text", text, sizeof text);
  args.Copy("message caption", caption, sizeof caption);
  if (!Evaluate(F19Test(test), path)) return 0;
  if (text[0] && ShowMessageBox(nullptr, text, caption, F19MessageStyle(test)) == 2 && g_engine.host.params)
    g_engine.host.params->cancelRequested = 1;
  return 1;
}
