// Opcodes and the InstructionSizeTable: how far each instruction reaches.
//
// An instruction is one opcode byte, further fixed bytes (fixedBytes counts the opcode too), then
// NUL-terminated strings: plainStrings that exist once and languageStrings for each language.
// Display Billboard also carries a 12-byte item reference for each language after the first.
#pragma once

#include <array>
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

struct SizeRow {
  std::uint8_t fixedBytes;       // including the opcode byte; 0 = undefined opcode
  std::uint8_t plainStrings;     // strings that exist once
  std::uint8_t languageStrings;  // strings that exist once per language
};

inline constexpr int kSizeTableRows = 32;
inline constexpr int kBillboardLanguageBytes = 12;  // start, end, expanded size of one picture item

inline constexpr std::array<SizeRow, kSizeTableRows> kInstructionSizeTable = {{
    {43, 2, 1},  //  0 Install File
    {0, 0, 0},   //  1 undefined
    {2, 1, 4},   //  2 Inert
    {2, 0, 2},   //  3 Display Message
    {2, 0, 1},   //  4 Program Manager Command
    {1, 3, 0},   //  5 Edit INI
    {19, 0, 0},  //  6 Display Billboard (+12 bytes per further language)
    {2, 3, 0},   //  7 Execute Program
    {2, 0, 0},   //  8 End Block
    {2, 2, 1},   //  9 Call Function
    {3, 3, 0},   // 10 Edit Registry
    {2, 1, 0},   // 11 Delete File
    {2, 2, 0},   // 12 If/While
    {1, 0, 0},   // 13 Else
    {0, 0, 0},   // 14 undefined
    {1, 0, 0},   // 15 Open Program Manager
    {1, 0, 0},   // 16 Close Program Manager
    {1, 1, 0},   // 17 Create Directory
    {43, 3, 1},  // 18 Install File From Source
    {0, 0, 0},   // 19 undefined
    {13, 2, 0},  // 20 Custom Dialog
    {2, 2, 0},   // 21 Get System Information
    {1, 1, 0},   // 22 Get Temporary File Name
    {6, 1, 0},   // 23 Play Media
    {1, 0, 0},   // 24 Exit Installation
    {2, 3, 0},   // 25 Install ODBC Driver
    {2, 2, 0},   // 26 Configure ODBC Data Source
    {1, 0, 0},   // 27 Skip
    {1, 1, 0},   // 28 Add Log Text
    {1, 2, 0},   // 29 Rename File
    {2, 1, 0},   // 30 Log Control
    {0, 0, 0},   // 31 undefined
}};

// True for the opcodes that have a size (a row with nonzero fixedBytes). '?' is not one of them.
constexpr bool HasSize(std::uint8_t op) {
  return op < kSizeTableRows && kInstructionSizeTable[op].fixedBytes != 0;
}

// Languages as instructions see them: a count of 0 or less carries no per-language strings.
constexpr int InstructionLanguages(int languageCount) { return languageCount > 0 ? languageCount : 0; }

// Fixed bytes of an instruction including Display Billboard's per-language item references.
constexpr int FixedLength(std::uint8_t op, int languageCount) {
  int n = kInstructionSizeTable[op].fixedBytes;
  if (op == static_cast<std::uint8_t>(Op::DisplayBillboard) && languageCount > 1)
    n += kBillboardLanguageBytes * (languageCount - 1);
  return n;
}

}  // namespace vask::format
