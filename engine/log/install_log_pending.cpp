// Placeholder until the log is built: no log is ever open, so every record is dropped, as the
// log's own rules say for a run without a log.
#include "log/install_log.h"

namespace vask::engine {

void StartInstallLog() {}
void CloseInstallLog() {}
void WriteLogRecord(const vask::format::InstructionView&, const char*, const char*, const char*, const char*,
                    const char*) {}
void LogWriteLine(const char*) {}
void LogMadeDir(const char*) {}
bool LogWritable() { return false; }

}  // namespace vask::engine
