#include "sysconfig/ini_edit.h"

#include <cstring>
#include <string>

#include "core/engine.h"
#include "files/file_missing.h"
#include "log/install_log.h"
#include "sysconfig/ini_entries.h"
#include "sysconfig/ini_profile.h"
#include "variables/whole_expansion.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {
namespace {

namespace ini = vask::format::layout::edit_ini;

// The previous value of a key: at most 511 characters.
constexpr std::size_t kPreviousValueSize = 512;

// Ends cut entries before their last line, which lost its end. True when any line is left.
bool DropCutLine(char* text) {
  // With "a=1", CR LF, "b=2" the scan stops after the LF and keeps the first line; without a line
  // break it reaches the start and leaves nothing.
  char* end = text + std::strlen(text);
  while (end > text && end[-1] != '\r' && end[-1] != '\n') --end;
  *end = 0;
  return text[0] != 0;
}

}  // namespace

bool EditIni(const vask::format::InstructionView& running, char* work, std::size_t workSize) {
  const VariableTable& variables = g_engine.variables;
  char section[ini::kSectionLimit];
  const bool sectionFits = ExpandWhole(variables, section, running.String("section"), sizeof section);
  const bool entriesFit =
      ExpandWhole(variables, work, running.String("entries"), workSize < ini::kEntriesLimit ? workSize : ini::kEntriesLimit);
  const char* file = running.String("file");
  const std::string named = file[0] == '%' ? std::string(file) : "%WIN%\\" + std::string(file);
  char path[ini::kFileLimit];
  const bool pathFits = ExpandWhole(variables, path, named.c_str(), sizeof path);
  if (!pathFits || !sectionFits) return false;

  if (FileMissing(path)) LogIniCreated();

  if (!entriesFit) {
    if (!DropCutLine(work)) return false;
  } else if (work[0] == 0) {
    return DeleteIniSection(path, section);
  }

  bool allWritten = entriesFit;
  char* cursor = work;
  IniEntry entry;
  while (NextIniEntry(cursor, entry)) {
    char previous[kPreviousValueSize];
    ReadIniValue(path, section, entry.key, previous, sizeof previous);
    if (!WriteIniValue(path, section, entry.key, entry.value)) {
      allWritten = false;
      continue;
    }
    LogIniEntry(path, section, entry.key, previous, entry.value);
  }
  return allWritten;
}

}  // namespace vask::engine
