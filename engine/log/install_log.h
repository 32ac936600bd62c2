// The installation log: what an uninstaller reads to undo the installation. Records go first to a
// temporary file and are appended to the final log (INSTALL.LOG by default) when it is closed.
// Every writer below does nothing while no log is open or logging is paused, unless it says so.
#pragma once

#include <cstdint>

#include "vask/format/instruction_view.h"

namespace vask::engine {

// Start of the run: opens the run's temporary log unless the run is a test or the header turns
// the log off.
void StartInstallLog();
// Delivers the open log (appended to the final file) and closes it; nothing when none is open.
void CloseInstallLog();

// The record of the running instruction, chosen by its opcode. The arguments mean:
//   Install File:  path, backup marker (non-null: a Backup record), existed-before marker
//                  (non-null: "Overwrite" instead of "Copy"), -, -
//   Program Manager: the DDE command, -, -, -, -
//   Edit INI:      file path, section, key, previous value ("" when none), new value
//   Edit Registry: key path, new data, previous strings (each NUL-terminated, ended by an empty
//                  one; null or "" for none), value name, previous type digit ("0" to "4");
//                  the delete form of the instruction (from its root byte) writes Remove Key.
// Fields that hold CR or LF are written with those characters replaced, so that a value typed by
// a user cannot forge records.
void WriteLogRecord(const vask::format::InstructionView& running, const char* first, const char* second,
                    const char* third, const char* fourth, const char* fifth);

// `text` and CR LF.
void LogWriteLine(const char* text);
// "Made Dir: path".
void LogMadeDir(const char* path);

// True while a log is open and logging is not paused.
bool LogWritable();

}  // namespace vask::engine
