// The opcodes by name. An instruction is one opcode byte, further fixed bytes, then NUL-terminated
// strings: some that exist once and some once per language. What each opcode carries is declared
// in instruction_table.h, which also derives the InstructionSizeTable from it.
#pragma once

#include <cstdint>

namespace vask::format {

enum class Op : std::uint8_t {
  InstallFile = 0,
  Inert = 2,
  DisplayMessage = 3,
  ProgramManagerCommand = 4,
  EditIni = 5,
  DisplayBillboard = 6,
  ExecuteProgram = 7,
  EndBlock = 8,
  CallFunction = 9,
  EditRegistry = 10,
  DeleteFile = 11,
  IfWhile = 12,
  Else = 13,
  OpenProgramManager = 15,
  CloseProgramManager = 16,
  CreateDirectory = 17,
  InstallFileFromSource = 18,
  CustomDialog = 20,
  GetSystemInformation = 21,
  GetTempFileName = 22,
  PlayMedia = 23,
  ExitInstallation = 24,
  InstallOdbcDriver = 25,
  ConfigureOdbcDataSource = 26,
  Skip = 27,
  AddLogText = 28,
  RenameFile = 29,
  LogControl = 30,
  EndOfScript = 0x3F,  // '?': written by the engine after the last instruction; never stepped over
};

inline constexpr int kSizeTableRows = 32;  // opcodes 0 to 31 may be declared (instruction_table.h)

// Languages as instructions see them: a count of 0 or less carries no per-language strings.
constexpr int InstructionLanguages(int languageCount) { return languageCount > 0 ? languageCount : 0; }

}  // namespace vask::format
