// The instruction declarations: for every opcode its name, synopsis, fixed fields (offset, width,
// flag names and values) and strings (by name, with their buffer limits). This file is the single
// source of what an instruction is: each offset, width and flag value is written once, in its row.
// The size table that walks the image, the compiler, the disassembler, the engine's handler table,
// the layout constants below and the tests are all derived from it.
//
// Adding an instruction: its Op name and a row here, and its handler in the engine's instructions/
// family file. The handler reads its fields through the layout constants derived at the end of
// this file (or the view's field of the row), and its strings by name (view.String("path")). A
// row wrapped in NotBuilt is declared (the compiler, the disassembler and the walk know it) but
// this engine build does not run it: the engine dispatches it to its not-supported handler, so it
// has no handler of its own, and vaskc refuses it unless --allow-unsupported is given.
#pragma once

#include <array>
#include <bit>
#include <span>
#include <string_view>

#include "vask/format/instruction.h"

namespace vask::format {

// The opcodes by name. An instruction is one opcode byte, further fixed bytes, then NUL-terminated
// strings: some that exist once and some once per language. What each opcode carries is its row
// below.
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

inline constexpr int kSizeTableRows = 32;  // opcodes 0 to 31 may be declared

// Languages as instructions see them: a count of 0 or less carries no per-language strings.
constexpr int InstructionLanguages(int languageCount) { return languageCount > 0 ? languageCount : 0; }

namespace decl {

// Turns hand-written rows of names, fields and strings into the sizes needed to step over an
// instruction, all at compile time. Flag names feed field rows, field and string rows feed an
// InstructionDecl, and kInstructionTable gathers the declarations. DeclarationsWellFormed checks
// their opcodes, DeriveSizeTable spreads them into one SizeRow per opcode, and HasSize and
// FixedLength answer from that array. Nothing changes at run time, so no set-up call is needed. A
// field that reaches past the old end, or an added string, changes the instruction's size, and
// images written with the earlier layout no longer match.
constexpr std::uint8_t Code(Op op) { return static_cast<std::uint8_t>(op); }

// The short aliases stay inside namespace decl; of this namespace only kInstructionTable is
// brought out by a using declaration below.
inline constexpr StringKind P = StringKind::Plain;
inline constexpr StringKind L = StringKind::PerLanguage;

// ---- If/While (12) ---------------------------------------------------------------------------
inline constexpr FlagName kIfWhileFlags[] = {
    {0x0F, 0, "equal"},           {0x0F, 1, "not-equal"},
    {0x0F, 2, "contains"},        {0x0F, 3, "not-contains"},
    {0x0F, 4, "equal-nocase"},    {0x0F, 5, "not-equal-nocase"},
    {0x0F, 6, "greater"},         {0x0F, 7, "greater-equal"},
    {0x0F, 8, "less"},            {0x0F, 9, "less-equal"},
    {0x0F, 10, "contains-any"},   {0x0F, 11, "contains-other"},
    {0x0F, 12, "length-equals"},  {0x10, 0x10, "while"},
    {0x20, 0x20, "first-pass"},   {0x40, 0x40, "run-marker"},
};
inline constexpr FieldDecl kIfWhileFields[] = {
    {"flags", Field{1, 1}, "condition type (bits 0-3) and loop bits", kIfWhileFlags},
};
inline constexpr StringDecl kIfWhileStrings[] = {
    {"variable", P, 0, "variable name, not expanded"},
    {"operand", P, 256, "compared text, expanded"},
};

// ---- End Block (8), Else (13) ----------------------------------------------------------------
inline constexpr FieldDecl kEndBlockFields[] = {
    {"loop", Field{1, 1}, "0 ends an If; nonzero ends a loop"},
};

// ---- Display Message (3) ---------------------------------------------------------------------
// The style bits are also those of the engine's own message boxes.
inline constexpr FlagName kStyleFlags[] = {
    {0x01, 0x01, "two-answers"},  {0x02, 0x02, "no-cancel"},
    {0x1C, 0x04, "icon-information"}, {0x1C, 0x08, "icon-exclamation"},
    {0x1C, 0x0C, "icon-question"},    {0x1C, 0x10, "icon-stop"},
    {0x40, 0x40, "alternate-captions"}, {0x80, 0x80, "cancel-at-once"},
};
inline constexpr FieldDecl kDisplayMessageFields[] = {
    {"style", Field{1, 1}, "message box style; two-answers opens a block", kStyleFlags},
};
inline constexpr StringDecl kDisplayMessageStrings[] = {
    {"title", L, 256, "box title, expanded"},
    {"text", L, 1024, "box text, expanded"},
};

// ---- Call Function (9) -----------------------------------------------------------------------
inline constexpr FlagName kCallFlags[] = {
    {0x03, 0, "call"}, {0x03, 1, "call-or-abandon"}, {0x03, 2, "if"}, {0x03, 3, "while"},
    {0x04, 0x04, "close-progress"}, {0x08, 0x08, "built-in"},
    {0x10, 0x10, "first-pass"}, {0x20, 0x20, "run-marker"},
};
inline constexpr FieldDecl kCallFields[] = {
    {"flags", Field{1, 1}, "form (bits 0-1) and call bits", kCallFlags},
};
inline constexpr StringDecl kCallStrings[] = {
    {"library", P, 256, "library path"},
    {"function", P, 256, "exported function name"},
    {"parameters", L, 1024, "parameter string, fields split by 0x7F"},
};

// ---- Inert (2) -------------------------------------------------------------------------------
inline constexpr FieldDecl kInertFields[] = {{"byte1", Field{1, 1}, "not used"}};
// These strings carry no meaning but occupy the stream, so they count in the size row: 1 plain and
// 4 per language. With two languages that is 1 + 4 * 2 = 9 strings to step over.
inline constexpr StringDecl kInertStrings[] = {
    {"text", P, 0, "not used"},   {"text1", L, 0, "not used"}, {"text2", L, 0, "not used"},
    {"text3", L, 0, "not used"},  {"text4", L, 0, "not used"},
};

// ---- Install File (0), Install File From Source (18) ---------------------------------------
inline constexpr FlagName kFileFlags[] = {
    {0x01, 0x01, "version-checked"},
    {0x02, 0x02, "shared"},
    {0x04, 0x04, "support"},
    {0x18, 0x08, "date-newer-or-equal"},
    {0x18, 0x10, "date-newer"},
    {0x18, 0x18, "only-if-missing"},
    {0x20, 0x20, "no-progress"},
    {0x40, 0x40, "from-source"},
};
inline constexpr FlagName kSourceFlags[] = {
    {0x01, 0x01, "recurse"},
    {0x08, 0x08, "no-package"},
    {0x10, 0x10, "self-register"},
    {0x20, 0x20, "no-system-dir-rule"},
    {0x40, 0x40, "no-package-uncounted"},
    {0x80, 0x80, "wildcard"},
};
inline constexpr FieldDecl kInstallFields[] = {
    {"fileFlags", Field{1, 1}, "installation rules", kFileFlags},
    {"sourceFlags", Field{2, 1}, "source and registration bits", kSourceFlags},
    {"dataStart", Field{3, 4}, "stored data offset from the archive base (package: number | offset << 14)"},
    {"dataEnd", Field{7, 4}, "end of the stored data (package: the stored length)"},
    {"fileDate", Field{11, 2}, "MS-DOS date of the file, local time"},
    {"fileTime", Field{13, 2}, "MS-DOS time of the file, local time"},
    {"fileSize", Field{15, 4}, "expanded size in bytes"},
    {"versionHigh", Field{19, 4}, "file version, high 32 bits; 0 = no version"},
    {"versionLow", Field{23, 4}, "file version, low 32 bits"},
    {"versionOS", Field{27, 4}, "operating system field of the version resource"},
    {"versionType", Field{31, 4}, "file type field of the version resource"},
    {"versionSubtype", Field{35, 4}, "file subtype field of the version resource"},
    {"checksum", Field{39, 4}, "checksum of the expanded data; 0 = none"},
};
inline constexpr StringDecl kInstallStrings[] = {
    {"destination", P, 256, "destination path (wildcard: the directory)"},
    {"description", L, 256, "progress description"},
    {"hook", P, 256, "hook module argument, usually empty"},
};
inline constexpr StringDecl kInstallSourceStrings[] = {
    {"destination", P, 256, "destination path (wildcard: the directory)"},
    {"description", L, 256, "progress description"},
    {"hook", P, 256, "hook module argument, usually empty"},
    {"source", P, 256, "source path, URL or wildcard pattern"},
};

// ---- Program Manager Command (4), Open (15), Close (16) ---------------------------------------
inline constexpr FlagName kProgmanFlags[] = {
    {0x01, 0x01, "common-group"},  // the suffix's second argument (NT: the common group)
    {0x02, 0x02, "group-suffix"},
};
inline constexpr FieldDecl kProgmanFields[] = {
    {"flags", Field{1, 1}, "group suffix and its second argument", kProgmanFlags},
};
inline constexpr StringDecl kProgmanStrings[] = {
    {"command", L, 256, "DDE command text, expanded"},
};

// ---- Edit INI (5) ----------------------------------------------------------------------------
// 30720: the shared work buffer.
inline constexpr StringDecl kIniStrings[] = {
    {"file", P, 256, "INI file; without a leading % it lies in %WIN%"},
    {"section", P, 256, "section name"},
    {"entries", P, 30720, "key=value lines split by CR LF; empty deletes the section"},
};

// ---- Display Billboard (6) -------------------------------------------------------------------
// flags, x, y, then one item reference (start, end, size) per language.
inline constexpr FlagName kBillboardFlags[] = {
    {0x0001, 0x0001, "erase-all"},
    {0x0002, 0x0002, "transparent"},
    {0x0004, 0x0004, "erase-one"},
    {0x0008, 0x0008, "center-x"},
    {0x0010, 0x0010, "center-y"},
    {0x0020, 0x0020, "scale"},
    {0x0040, 0x0040, "tile"},
    {0x0380, 1 << 7, "dissolve"},
    {0x0380, 2 << 7, "slide-from-top"},
    {0x0380, 3 << 7, "slide-from-bottom"},
    {0x0380, 4 << 7, "slide-from-left"},
    {0x0380, 5 << 7, "slide-from-right"},
    {0x0400, 0x0400, "metafile"},
    {0x3800, 1 << 11, "erase-2"},  // (flags >> 11) & 7 pairs of billboards
    {0x3800, 2 << 11, "erase-4"},
    {0x3800, 3 << 11, "erase-6"},
    {0x3800, 4 << 11, "erase-8"},
    {0x3800, 5 << 11, "erase-10"},
    {0x3800, 6 << 11, "erase-12"},
    {0x3800, 7 << 11, "erase-14"},
    {0x4000, 0x4000, "close-progress"},
};
inline constexpr FlagName kBillboardX[] = {
    {0x4000, 0x4000, "align-right"},
    {0x8000, 0x8000, "series"},
};
inline constexpr FlagName kBillboardY[] = {
    {0x4000, 0x4000, "align-bottom"},
};
inline constexpr FieldDecl kBillboardFields[] = {
    {"flags", Field{1, 2}, "erase, placement, transition and kind bits", kBillboardFlags},
    {"x", Field{3, 2}, "left edge in the 640-wide design space (bits 0-13)", kBillboardX},
    {"y", Field{5, 2}, "top edge in the 480-high design space (bits 0-13)", kBillboardY},
};
// Offsets inside one language's group.
inline constexpr FieldDecl kBillboardLanguageFields[] = {
    {"start", Field{0, 4}, "picture offset from the archive base"},
    {"end", Field{4, 4}, "end of the stored picture"},
    {"size", Field{8, 4, true}, "expanded size; 0 or less = no picture for this language"},
};

// ---- Execute Program (7) ---------------------------------------------------------------------
inline constexpr FlagName kExecuteFlags[] = {
    {0x01, 0x01, "maximized"},
    {0x02, 0x02, "wait"},
    {0x04, 0x04, "minimized"},
};
inline constexpr FieldDecl kExecuteFields[] = {
    {"flags", Field{1, 1}, "show mode and wait bits", kExecuteFlags},
};
inline constexpr StringDecl kExecuteStrings[] = {
    {"program", P, 256, "program or document; empty: the parameters are the program"},
    {"parameters", P, 256, "command-line parameters"},
    {"directory", P, 256, "working directory, empty for none"},
};

// ---- Edit Registry (10) ----------------------------------------------------------------------
inline constexpr FlagName kRegistryRoot[] = {
    {0x7F, 0, "classes-root"},
    {0x7F, 1, "current-user"},
    {0x7F, 2, "local-machine"},
    {0x7F, 3, "users"},
    {0x7F, 4, "current-config"},
    {0x80, 0x80, "delete"},
};
inline constexpr FlagName kRegistryType[] = {
    {0xFF, 0, "string"},
    {0xFF, 1, "expand-string"},
    {0xFF, 2, "multi-string"},  // fields split by 0x7F in the script
    {0xFF, 3, "number"},
    {0xFF, 4, "binary"},
};
inline constexpr FieldDecl kRegistryFields[] = {
    {"root", Field{1, 1}, "root key index (bits 0-6); delete deletes the key tree", kRegistryRoot},
    {"valueType", Field{2, 1}, "value type index", kRegistryType},
};
inline constexpr StringDecl kRegistryStrings[] = {
    {"key", P, 512, "key path below the root"},
    {"data", P, 30720, "value data as text"},
    {"valueName", P, 256, "value name; empty: the default value"},
};

// ---- Delete File (11), Create Directory (17), Get Temporary File Name (22), Rename (29) -----
inline constexpr FlagName kDeleteFlags[] = {
    {0x01, 0x01, "run-in-test"},
    {0x04, 0x04, "remove-directories"},
    {0x08, 0x08, "subdirectories"},  // also guards the Windows and system directories
};
inline constexpr FieldDecl kDeleteFields[] = {
    {"deleteFlags", Field{1, 1}, "test-mode, directory and recursion bits", kDeleteFlags},
};
inline constexpr StringDecl kDeleteStrings[] = {
    {"path", P, 256, "file path, may end in a wildcard pattern"},
};
inline constexpr StringDecl kMkdirStrings[] = {
    {"path", P, 256, "directories before the last backslash are created"},
};
inline constexpr StringDecl kTempNameStrings[] = {
    {"variable", P, 0, "variable that receives the file name, not expanded"},
};
inline constexpr StringDecl kRenameStrings[] = {
    {"path", P, 256, "file or directory to rename"},
    {"newName", P, 256, "new name, without a directory"},
};

// ---- Custom Dialog (20) ----------------------------------------------------------------------
inline constexpr FieldDecl kCustomDialogFields[] = {
    {"start", Field{1, 4}, "dialog set offset from the archive base"},
    {"end", Field{5, 4}, "end of the stored dialog set"},
    {"size", Field{9, 4}, "expanded size of the dialog set"},
};
inline constexpr StringDecl kCustomDialogStrings[] = {
    {"conditionVariable", P, 0, "show only when this variable equals the value; empty: always"},
    {"conditionValue", P, 0, "compared without case, not expanded"},
};

// ---- Get System Information (21) -------------------------------------------------------------
inline constexpr FlagName kSysinfoItems[] = {
    {0xFF, 0, "date-time"},
    {0xFF, 1, "windows-version"},
    {0xFF, 2, "version-high-word"},
    {0xFF, 3, "memory-kb"},
    {0xFF, 4, "file-date-time"},
    {0xFF, 5, "file-version"},
    {0xFF, 6, "owner"},
    {0xFF, 7, "organization"},
    {0xFF, 8, "drive-type"},
    {0xFF, 9, "first-network-drive"},
    {0xFF, 10, "first-cdrom-drive"},
    {0xFF, 11, "none"},
    {0xFF, 12, "network-path"},
    {0xFF, 13, "installer-path"},
    {0xFF, 14, "file-size"},
    {0xFF, 15, "volume-serial"},
    {0xFF, 16, "volume-label"},
    {0xFF, 17, "network-user"},
    {0xFF, 18, "service-pack"},
};
inline constexpr FieldDecl kSysinfoFields[] = {
    {"item", Field{1, 1}, "what to store", kSysinfoItems},
};
inline constexpr StringDecl kSysinfoStrings[] = {
    {"variable", P, 0, "variable to set, not expanded"},
    {"argument", P, 256, "file path or drive, expanded"},
};

// ---- Play Media (23) -------------------------------------------------------------------------
inline constexpr FlagName kMediaFlags[] = {
    {0x01, 0x01, "loop"},
    {0x02, 0x02, "video"},
};
inline constexpr FieldDecl kPlayMediaFields[] = {
    {"flags", Field{1, 1}, "loop; video (clear: sound)", kMediaFlags},
    {"x", Field{2, 2}, "video: left edge in the 640-wide design space"},
    {"y", Field{4, 2}, "video: top edge in the 480-high design space"},
};
inline constexpr StringDecl kPlayMediaStrings[] = {
    {"file", P, 256, "sound or video file; empty stops the sound"},
};

// ---- Install ODBC Driver (25), Configure ODBC Data Source (26) -------------------------------
inline constexpr FlagName kOdbcLibrary[] = {
    {0xFF, 0, "odbcinst"},
    {0xFF, 1, "odbccp32"},
};
inline constexpr FieldDecl kOdbcDriverFields[] = {
    {"library", Field{1, 1}, "ODBC installer library; any value but 0 is ODBCCP32.DLL", kOdbcLibrary},
};
inline constexpr StringDecl kOdbcDriverStrings[] = {
    {"managerVariable", P, 0, "variable for the driver manager's directory"},
    {"driverVariable", P, 0, "variable for the driver's directory"},
    {"driver", P, 30720, "driver name and keyword=value pairs, split by 0x7F"},
};
inline constexpr FlagName kOdbcSourceFlags[] = {
    {0x01, 0x01, "show-dialogs"},
    {0x02, 0x02, "odbccp32"},
    {0x04, 0x04, "system"},
};
inline constexpr FieldDecl kOdbcSourceFields[] = {
    {"flags", Field{1, 1}, "dialogs, library and system data source bits", kOdbcSourceFlags},
};
inline constexpr StringDecl kOdbcSourceStrings[] = {
    {"driver", P, 0, "driver name, not expanded"},
    {"attributes", P, 30720, "keyword=value pairs, split by 0x7F"},
};

// ---- Add Log Text (28), Log Control (30) -----------------------------------------------------
inline constexpr StringDecl kLogTextStrings[] = {
    {"text", P, 256, "text written to the log as is, no line end added"},
};
inline constexpr FlagName kLogModes[] = {
    {0xFF, 0, "resume"},
    {0xFF, 1, "pause"},
    {0xFF, 2, "new-log"},  // any value but 0 and 1
};
inline constexpr FieldDecl kLogFields[] = {
    {"mode", Field{1, 1}, "resume, pause, or any other value: start a new log", kLogModes},
};
inline constexpr StringDecl kLogStrings[] = {
    {"path", P, 256, "final path of the new log (new-log mode)"},
};

// Typed empty lists for instructions without fields or strings. DeriveSizeRow then loops zero
// times and leaves the fixed part at the opcode byte alone.
inline constexpr std::span<const FieldDecl> kNoFields{};
inline constexpr std::span<const StringDecl> kNoStrings{};

// Language L's item reference group begins at byte 7 + 12 * L.
constexpr InstructionDecl Billboard() {
  InstructionDecl d{Code(Op::DisplayBillboard), "billboard", "show a billboard picture", kBillboardFields, kNoStrings};
  d.perLanguageFixed = kBillboardLanguageFields;
  d.perLanguageOffset = 7;
  d.perLanguageStride = 12;
  return d;
}

// A row of an instruction this engine build does not carry yet.
constexpr InstructionDecl NotBuilt(InstructionDecl d) {
  d.carried = false;
  return d;
}

// The order of the rows does not affect the size table, since DeriveSizeTable places each row by
// its opcode. The rows hold spans, not copies, so the lists they refer to must have static
// storage, as the namespace-scope arrays above do. The array's length is deduced, so a new row
// needs no count changed.
inline constexpr std::array kInstructionTable = {
    InstructionDecl{Code(Op::InstallFile), "install", "install a file from the archive", kInstallFields, kInstallStrings},
    InstructionDecl{Code(Op::Inert), "inert", "does nothing", kInertFields, kInertStrings},
    InstructionDecl{Code(Op::DisplayMessage), "message", "show a message box; with two answers, open a block", kDisplayMessageFields, kDisplayMessageStrings},
    InstructionDecl{Code(Op::ProgramManagerCommand), "progman", "send a Program Manager command", kProgmanFields, kProgmanStrings},
    InstructionDecl{Code(Op::EditIni), "ini", "write or delete INI keys, or delete a section", kNoFields, kIniStrings},
    Billboard(),
    InstructionDecl{Code(Op::ExecuteProgram), "execute", "run a program or open a document", kExecuteFields, kExecuteStrings},
    InstructionDecl{Code(Op::EndBlock), "end", "close a block or a loop", kEndBlockFields, kNoStrings},
    InstructionDecl{Code(Op::CallFunction), "call", "call a function", kCallFields, kCallStrings},
    InstructionDecl{Code(Op::EditRegistry), "registry", "set a registry value or delete a key", kRegistryFields, kRegistryStrings},
    InstructionDecl{Code(Op::DeleteFile), "delete", "delete files", kDeleteFields, kDeleteStrings},
    InstructionDecl{Code(Op::IfWhile), "if", "test a variable; open a block or a loop", kIfWhileFields, kIfWhileStrings},
    InstructionDecl{Code(Op::Else), "else", "start the other branch of a block", kNoFields, kNoStrings},
    InstructionDecl{Code(Op::OpenProgramManager), "open-progman", "open the Program Manager conversation", kNoFields, kNoStrings},
    InstructionDecl{Code(Op::CloseProgramManager), "close-progman", "close the Program Manager conversation", kNoFields, kNoStrings},
    InstructionDecl{Code(Op::CreateDirectory), "mkdir", "create directories", kNoFields, kMkdirStrings},
    InstructionDecl{Code(Op::InstallFileFromSource), "install-from", "install a file from the machine or an address", kInstallFields, kInstallSourceStrings},
    InstructionDecl{Code(Op::CustomDialog), "dialog", "show a custom dialog set", kCustomDialogFields, kCustomDialogStrings},
    InstructionDecl{Code(Op::GetSystemInformation), "sysinfo", "store system information in a variable", kSysinfoFields, kSysinfoStrings},
    InstructionDecl{Code(Op::GetTempFileName), "tempname", "create a temporary file and name it in a variable", kNoFields, kTempNameStrings},
    InstructionDecl{Code(Op::PlayMedia), "media", "play a sound or a video", kPlayMediaFields, kPlayMediaStrings},
    InstructionDecl{Code(Op::ExitInstallation), "exit", "end the installation", kNoFields, kNoStrings},
    InstructionDecl{Code(Op::InstallOdbcDriver), "odbc-driver", "install an ODBC driver", kOdbcDriverFields, kOdbcDriverStrings},
    InstructionDecl{Code(Op::ConfigureOdbcDataSource), "odbc-source", "add or configure an ODBC data source", kOdbcSourceFields, kOdbcSourceStrings},
    InstructionDecl{Code(Op::Skip), "skip", "does nothing; runs of it pass in one step", kNoFields, kNoStrings},
    InstructionDecl{Code(Op::AddLogText), "log-text", "add text to the log", kNoFields, kLogTextStrings},
    InstructionDecl{Code(Op::RenameFile), "rename", "rename a file or directory", kNoFields, kRenameStrings},
    InstructionDecl{Code(Op::LogControl), "log", "pause, resume or restart the log", kLogFields, kLogStrings},
};

}  // namespace decl

using decl::kInstructionTable;

// ---- The InstructionSizeTable, derived ----------------------------------------------------------

struct SizeRow {
  // A declared opcode has at least 1 here, which leaves 0 free to mark the gaps. The opcode value
  // itself cannot serve as that mark.
  std::uint8_t fixedBytes;       // including the opcode byte; 0 = undefined opcode
  std::uint8_t plainStrings;     // strings that exist once
  // This is the count for one language; multiply it by the language count to get the strings in
  // the stream. Call Function has 2 plain and 1 per-language string, so three languages give 2 + 3
  // = 5.
  std::uint8_t languageStrings;  // strings that exist once per language
};

// The fixed part reaches to the end of its last field (at least the opcode byte) and, for an
// instruction with a per-language group (Display Billboard), over language 0's group.
constexpr SizeRow DeriveSizeRow(const InstructionDecl& d) {
  // Starting at 1 counts the opcode byte, so an instruction without fields, such as Else, still
  // differs from an undefined one.
  std::size_t fixed = 1;
  // Takes the furthest end rather than a sum, so fields may be listed in any order and gaps
  // between them are counted. Fields ending at 2 and at 4 give 4.
  for (const FieldDecl& f : d.fields) fixed = f.field.end() > fixed ? f.field.end() : fixed;
  if (d.perLanguageStride != 0) {
    // Only language 0's group is counted, because the number of languages is not known at compile
    // time; FixedLength adds the rest.
    const std::size_t group = std::size_t(d.perLanguageOffset) + d.perLanguageStride;
    fixed = group > fixed ? group : fixed;
  }
  std::uint8_t plain = 0, perLanguage = 0;
  // The conditional picks which of the two counters is incremented. For Inert it ends with plain 1
  // and perLanguage 4.
  for (const StringDecl& s : d.strings) (s.kind == StringKind::Plain ? plain : perLanguage) += 1;
  // The row stores the length in one byte, so a fixed part must not exceed 255 bytes; 256 would be
  // cut to 0 and read as an undefined opcode.
  return SizeRow{static_cast<std::uint8_t>(fixed), plain, perLanguage};
}

constexpr std::array<SizeRow, kSizeTableRows> DeriveSizeTable() {
  // Value-initialised, so opcodes without a declaration keep a row of zeros, which HasSize reports
  // as undefined.
  std::array<SizeRow, kSizeTableRows> rows{};
  // A second declaration of an opcode would replace the first without notice here, which is why
  // DeclarationsWellFormed tests for duplicates.
  for (const InstructionDecl& d : kInstructionTable) rows[d.opcode] = DeriveSizeRow(d);
  return rows;
}

// Every declared opcode has a row of its own, inside the table.
constexpr bool DeclarationsWellFormed() {
  // Compares opcodes only. Keywords are not checked, so a new row needs a name that no other row
  // uses.
  for (std::size_t i = 0; i < kInstructionTable.size(); ++i) {
    // Keeps the opcode a valid index for rows[d.opcode] in DeriveSizeTable.
    if (kInstructionTable[i].opcode >= kSizeTableRows) return false;
    // Starting at i + 1 tests each pair once and never compares a row with itself.
    for (std::size_t j = i + 1; j < kInstructionTable.size(); ++j)
      if (kInstructionTable[i].opcode == kInstructionTable[j].opcode) return false;
  }
  return true;
}
// Stands before the size table is built, so a bad row is reported with this message first.
static_assert(DeclarationsWellFormed(), "an opcode is declared twice or lies outside the size table");

// Computed by the compiler; inline makes all files that include this header share one table.
inline constexpr std::array<SizeRow, kSizeTableRows> kInstructionSizeTable = DeriveSizeTable();

// True for the opcodes that have a size (a declared instruction). '?' is not one of them.
constexpr bool HasSize(std::uint8_t op) {
  // The range test must come first: an opcode byte read from an image can be as large as 255, and
  // the index is valid only below kSizeTableRows.
  return op < kSizeTableRows && kInstructionSizeTable[op].fixedBytes != 0;
}

// The row of a declared opcode (null for the others), at compile time.
constexpr const InstructionDecl* DeclaredRow(std::uint8_t op) {
  for (const InstructionDecl& d : kInstructionTable)
    if (d.opcode == op) return &d;
  return nullptr;
}

// The lowest row of the size table that declares nothing (an undefined opcode), for the tests.
constexpr std::uint8_t LowestUndefinedOpcode() {
  std::uint8_t op = 0;
  while (op < kSizeTableRows && HasSize(op)) ++op;
  return op;
}

// True for a declared instruction that this engine build runs.
constexpr bool Carried(std::uint8_t op) {
  const InstructionDecl* d = DeclaredRow(op);
  return d && d->carried;
}

// Fixed bytes of an instruction including the per-language groups of the languages after the
// first (Display Billboard's item references); 0 for an opcode outside the table.
constexpr int FixedLength(std::uint8_t op, int languageCount) {
  if (op >= kSizeTableRows) return 0;
  int n = kInstructionSizeTable[op].fixedBytes;
  const InstructionDecl* d = DeclaredRow(op);
  if (d && d->perLanguageStride != 0 && languageCount > 1) n += d->perLanguageStride * (languageCount - 1);
  return n;
}

// Bytes of one language's item reference group of Display Billboard (start, end, expanded size).
inline constexpr int kBillboardLanguageBytes = DeclaredRow(decl::Code(Op::DisplayBillboard))->perLanguageStride;

// ---- Lookups by name, for the constants below -------------------------------------------------
// Each fails to compile (a call of a function that is not constexpr) when the name is not in the
// list, so a constant can only name what a row declares.

namespace decl {

inline void NotDeclared() {}

constexpr DeclaredField FieldNamed(std::span<const FieldDecl> fields, std::string_view name) {
  for (const FieldDecl& f : fields)
    if (name == f.name) return DeclaredField(f);
  NotDeclared();
  return DeclaredField(fields[0]);
}

// A field of a per-language group, placed where language 0's copy lies.
constexpr DeclaredField LanguageFieldNamed(const InstructionDecl& row, std::string_view name) {
  for (const FieldDecl& f : row.perLanguageFixed)
    if (name == f.name) return DeclaredField(f, PerLanguageField(row, f.field, 0));
  NotDeclared();
  return DeclaredField(row.perLanguageFixed[0]);
}

constexpr const FlagName& FlagNamed(std::span<const FlagName> flags, std::string_view name) {
  for (const FlagName& f : flags)
    if (name == f.name) return f;
  NotDeclared();
  return flags[0];
}
constexpr std::uint32_t FlagValue(std::span<const FlagName> flags, std::string_view name) {
  return FlagNamed(flags, name).value;
}
constexpr std::uint32_t FlagMask(std::span<const FlagName> flags, std::string_view name) {
  return FlagNamed(flags, name).mask;
}
// The value of a named group member as a number counted from the group's lowest bit.
constexpr std::uint32_t GroupNumber(std::span<const FlagName> flags, std::string_view name) {
  const FlagName& f = FlagNamed(flags, name);
  return f.value >> std::countr_zero(f.mask);
}

// The buffer limit of the named string (text + NUL).
constexpr DeclaredString StringNamed(std::span<const StringDecl> strings, std::string_view name) {
  std::uint8_t plain = 0, perLanguage = 0;
  for (const StringDecl& s : strings) {
    if (name == s.name) return {&s, s.kind == StringKind::Plain ? plain : perLanguage};
    (s.kind == StringKind::Plain ? plain : perLanguage) += 1;
  }
  NotDeclared();
  return {&strings[0], 0};
}

constexpr std::uint16_t StringLimit(std::span<const StringDecl> strings, std::string_view name) {
  for (const StringDecl& s : strings)
    if (name == s.name) return s.limit;
  NotDeclared();
  return 0;
}

}  // namespace decl

// ---- Layout constants, derived from the rows ----------------------------------------------------
// Offsets count from the opcode byte. The fields are DeclaredFields: the instruction view reads
// them and knows from which row they come.

namespace layout {

// Every instruction starts with its opcode byte.
inline constexpr Field kOpcode{0, 1};

namespace if_while {
inline constexpr DeclaredField kFlags = decl::FieldNamed(decl::kIfWhileFields, "flags");
inline constexpr std::uint8_t kConditionMask = decl::FlagMask(decl::kIfWhileFlags, "equal");
inline constexpr std::uint8_t kWhile = decl::FlagValue(decl::kIfWhileFlags, "while");
inline constexpr std::uint8_t kFirstPassUntested = decl::FlagValue(decl::kIfWhileFlags, "first-pass");
inline constexpr std::uint8_t kRunMarker = decl::FlagValue(decl::kIfWhileFlags, "run-marker");
inline constexpr std::uint16_t kOperandLimit = decl::StringLimit(decl::kIfWhileStrings, "operand");
inline constexpr DeclaredString kVariable = decl::StringNamed(decl::kIfWhileStrings, "variable");
inline constexpr DeclaredString kOperand = decl::StringNamed(decl::kIfWhileStrings, "operand");
}  // namespace if_while

namespace end_block {
inline constexpr DeclaredField kLoop = decl::FieldNamed(decl::kEndBlockFields, "loop");
}

// Message box style bits: Display Message's style and the engine's own boxes.
namespace message_style {
inline constexpr std::uint8_t kTwoAnswers = decl::FlagValue(decl::kStyleFlags, "two-answers");
inline constexpr std::uint8_t kNoCancel = decl::FlagValue(decl::kStyleFlags, "no-cancel");
inline constexpr std::uint8_t kIconMask = decl::FlagMask(decl::kStyleFlags, "icon-information");
inline constexpr std::uint8_t kIconInformation = decl::FlagValue(decl::kStyleFlags, "icon-information");
inline constexpr std::uint8_t kIconExclamation = decl::FlagValue(decl::kStyleFlags, "icon-exclamation");
inline constexpr std::uint8_t kIconQuestion = decl::FlagValue(decl::kStyleFlags, "icon-question");
inline constexpr std::uint8_t kIconStop = decl::FlagValue(decl::kStyleFlags, "icon-stop");
inline constexpr std::uint8_t kAlternateCaptions = decl::FlagValue(decl::kStyleFlags, "alternate-captions");
inline constexpr std::uint8_t kCancelAtOnce = decl::FlagValue(decl::kStyleFlags, "cancel-at-once");
}  // namespace message_style

namespace display_message {
inline constexpr DeclaredField kStyle = decl::FieldNamed(decl::kDisplayMessageFields, "style");
inline constexpr std::uint8_t kTwoButtons = message_style::kTwoAnswers;  // makes the instruction a block opener
inline constexpr std::uint16_t kTitleLimit = decl::StringLimit(decl::kDisplayMessageStrings, "title");
inline constexpr std::uint16_t kTextLimit = decl::StringLimit(decl::kDisplayMessageStrings, "text");
}  // namespace display_message

namespace call_function {
inline constexpr DeclaredField kFlags = decl::FieldNamed(decl::kCallFields, "flags");
inline constexpr std::uint8_t kFormMask = decl::FlagMask(decl::kCallFlags, "call");
inline constexpr std::uint8_t kFormCall = decl::FlagValue(decl::kCallFlags, "call");
inline constexpr std::uint8_t kFormCallOrAbandon = decl::FlagValue(decl::kCallFlags, "call-or-abandon");
inline constexpr std::uint8_t kFormIf = decl::FlagValue(decl::kCallFlags, "if");
inline constexpr std::uint8_t kFormWhile = decl::FlagValue(decl::kCallFlags, "while");
inline constexpr std::uint8_t kCloseProgress = decl::FlagValue(decl::kCallFlags, "close-progress");
inline constexpr std::uint8_t kBuiltIn = decl::FlagValue(decl::kCallFlags, "built-in");
inline constexpr std::uint8_t kFirstPassUncalled = decl::FlagValue(decl::kCallFlags, "first-pass");
inline constexpr std::uint8_t kRunMarker = decl::FlagValue(decl::kCallFlags, "run-marker");
inline constexpr std::uint16_t kParameterLimit = decl::StringLimit(decl::kCallStrings, "parameters");
inline constexpr DeclaredString kLibrary = decl::StringNamed(decl::kCallStrings, "library");
inline constexpr DeclaredString kFunction = decl::StringNamed(decl::kCallStrings, "function");
inline constexpr DeclaredString kParameters = decl::StringNamed(decl::kCallStrings, "parameters");
}  // namespace call_function

namespace install_file {
inline constexpr DeclaredField kFileFlags = decl::FieldNamed(decl::kInstallFields, "fileFlags");
inline constexpr DeclaredField kSourceFlags = decl::FieldNamed(decl::kInstallFields, "sourceFlags");
inline constexpr DeclaredField kDataStart = decl::FieldNamed(decl::kInstallFields, "dataStart");
inline constexpr DeclaredField kDataEnd = decl::FieldNamed(decl::kInstallFields, "dataEnd");
inline constexpr DeclaredField kFileDate = decl::FieldNamed(decl::kInstallFields, "fileDate");
inline constexpr DeclaredField kFileTime = decl::FieldNamed(decl::kInstallFields, "fileTime");
inline constexpr DeclaredField kFileSize = decl::FieldNamed(decl::kInstallFields, "fileSize");
inline constexpr DeclaredField kVersionHigh = decl::FieldNamed(decl::kInstallFields, "versionHigh");
inline constexpr DeclaredField kVersionLow = decl::FieldNamed(decl::kInstallFields, "versionLow");
inline constexpr DeclaredField kVersionOS = decl::FieldNamed(decl::kInstallFields, "versionOS");
inline constexpr DeclaredField kVersionType = decl::FieldNamed(decl::kInstallFields, "versionType");
inline constexpr DeclaredField kVersionSubtype = decl::FieldNamed(decl::kInstallFields, "versionSubtype");
inline constexpr DeclaredField kChecksum = decl::FieldNamed(decl::kInstallFields, "checksum");
inline constexpr std::uint16_t kFixedBytes = kInstructionSizeTable[decl::Code(Op::InstallFile)].fixedBytes;
// fileFlags
inline constexpr std::uint8_t kVersionChecked = decl::FlagValue(decl::kFileFlags, "version-checked");
inline constexpr std::uint8_t kShared = decl::FlagValue(decl::kFileFlags, "shared");
inline constexpr std::uint8_t kSupport = decl::FlagValue(decl::kFileFlags, "support");
inline constexpr std::uint8_t kDateRuleMask = decl::FlagMask(decl::kFileFlags, "date-newer");
inline constexpr std::uint8_t kDateNewerOrEqual = decl::FlagValue(decl::kFileFlags, "date-newer-or-equal");
inline constexpr std::uint8_t kDateNewer = decl::FlagValue(decl::kFileFlags, "date-newer");
inline constexpr std::uint8_t kDateOnlyIfMissing = decl::FlagValue(decl::kFileFlags, "only-if-missing");
inline constexpr std::uint8_t kNoProgress = decl::FlagValue(decl::kFileFlags, "no-progress");
inline constexpr std::uint8_t kFromSource = decl::FlagValue(decl::kFileFlags, "from-source");
// sourceFlags
inline constexpr std::uint8_t kRecurse = decl::FlagValue(decl::kSourceFlags, "recurse");
inline constexpr std::uint8_t kNoPackage = decl::FlagValue(decl::kSourceFlags, "no-package");
inline constexpr std::uint8_t kSelfRegister = decl::FlagValue(decl::kSourceFlags, "self-register");
inline constexpr std::uint8_t kNoSystemDirRule = decl::FlagValue(decl::kSourceFlags, "no-system-dir-rule");
inline constexpr std::uint8_t kNoPackageUncounted = decl::FlagValue(decl::kSourceFlags, "no-package-uncounted");
inline constexpr std::uint8_t kWildcard = decl::FlagValue(decl::kSourceFlags, "wildcard");
// Package items: dataStart holds the package number and the offset inside the package.
inline constexpr std::uint32_t kPackageNumberMask = 0x3FFF;
inline constexpr unsigned kPackageOffsetShift = 14;
inline constexpr std::uint16_t kPathLimit = decl::StringLimit(decl::kInstallStrings, "destination");
}  // namespace install_file

namespace program_manager_command {
inline constexpr DeclaredField kFlags = decl::FieldNamed(decl::kProgmanFields, "flags");
inline constexpr std::uint8_t kSuffixArgument = decl::FlagValue(decl::kProgmanFlags, "common-group");
inline constexpr std::uint8_t kGroupSuffix = decl::FlagValue(decl::kProgmanFlags, "group-suffix");
inline constexpr std::uint16_t kCommandLimit = decl::StringLimit(decl::kProgmanStrings, "command");
}  // namespace program_manager_command

namespace edit_ini {
inline constexpr std::uint16_t kFileLimit = decl::StringLimit(decl::kIniStrings, "file");
inline constexpr std::uint16_t kSectionLimit = decl::StringLimit(decl::kIniStrings, "section");
inline constexpr std::uint16_t kEntriesLimit = decl::StringLimit(decl::kIniStrings, "entries");
}  // namespace edit_ini

namespace display_billboard {
inline constexpr const InstructionDecl& kRow = *DeclaredRow(decl::Code(Op::DisplayBillboard));
inline constexpr DeclaredField kFlags = decl::FieldNamed(decl::kBillboardFields, "flags");
inline constexpr DeclaredField kX = decl::FieldNamed(decl::kBillboardFields, "x");
inline constexpr DeclaredField kY = decl::FieldNamed(decl::kBillboardFields, "y");
inline constexpr std::uint16_t kLanguageGroup = kRow.perLanguageOffset;
inline constexpr std::uint16_t kLanguageStride = kRow.perLanguageStride;
// The per-language group's fields where language 0's copy lies; the view reads the selected
// language's copy of them.
inline constexpr DeclaredField kStart = decl::LanguageFieldNamed(kRow, "start");
inline constexpr DeclaredField kEnd = decl::LanguageFieldNamed(kRow, "end");
inline constexpr DeclaredField kSize = decl::LanguageFieldNamed(kRow, "size");  // 0 or less: no picture
// flags
inline constexpr std::uint16_t kEraseAll = decl::FlagValue(decl::kBillboardFlags, "erase-all");
inline constexpr std::uint16_t kTransparent = decl::FlagValue(decl::kBillboardFlags, "transparent");
inline constexpr std::uint16_t kEraseOne = decl::FlagValue(decl::kBillboardFlags, "erase-one");
inline constexpr std::uint16_t kCenterX = decl::FlagValue(decl::kBillboardFlags, "center-x");
inline constexpr std::uint16_t kCenterY = decl::FlagValue(decl::kBillboardFlags, "center-y");
inline constexpr std::uint16_t kScale = decl::FlagValue(decl::kBillboardFlags, "scale");
inline constexpr std::uint16_t kTile = decl::FlagValue(decl::kBillboardFlags, "tile");
inline constexpr std::uint16_t kTransitionMask = decl::FlagMask(decl::kBillboardFlags, "dissolve");
inline constexpr unsigned kTransitionShift = std::countr_zero(unsigned{kTransitionMask});
inline constexpr std::uint16_t kMetafile = decl::FlagValue(decl::kBillboardFlags, "metafile");
inline constexpr std::uint16_t kErasePairsMask = decl::FlagMask(decl::kBillboardFlags, "erase-2");
inline constexpr unsigned kErasePairsShift = std::countr_zero(unsigned{kErasePairsMask});
inline constexpr std::uint16_t kCloseProgress = decl::FlagValue(decl::kBillboardFlags, "close-progress");
// transitions, (flags & kTransitionMask) >> kTransitionShift
inline constexpr std::uint8_t kTransitionNone = 0;
inline constexpr std::uint8_t kTransitionDissolve = decl::GroupNumber(decl::kBillboardFlags, "dissolve");
inline constexpr std::uint8_t kTransitionFromTop = decl::GroupNumber(decl::kBillboardFlags, "slide-from-top");
inline constexpr std::uint8_t kTransitionFromBottom = decl::GroupNumber(decl::kBillboardFlags, "slide-from-bottom");
inline constexpr std::uint8_t kTransitionFromLeft = decl::GroupNumber(decl::kBillboardFlags, "slide-from-left");
inline constexpr std::uint8_t kTransitionFromRight = decl::GroupNumber(decl::kBillboardFlags, "slide-from-right");
// x and y
inline constexpr std::uint16_t kPositionMask = 0x3FFF;
inline constexpr std::uint16_t kAlignFar = decl::FlagValue(decl::kBillboardX, "align-right");  // x: right; y: bottom
inline constexpr std::uint16_t kSeries = decl::FlagValue(decl::kBillboardX, "series");          // x only
static_assert(kAlignFar == decl::FlagValue(decl::kBillboardY, "align-bottom"));

// Where language `language`'s copy of one of kStart, kEnd, kSize lies in the instruction.
constexpr Field ForLanguage(Field languageZero, int language) {
  return Field{static_cast<std::uint16_t>(languageZero.offset + kLanguageStride * language), languageZero.width,
               languageZero.isSigned};
}
}  // namespace display_billboard

namespace execute_program {
inline constexpr DeclaredField kFlags = decl::FieldNamed(decl::kExecuteFields, "flags");
inline constexpr std::uint8_t kMaximized = decl::FlagValue(decl::kExecuteFlags, "maximized");
inline constexpr std::uint8_t kWait = decl::FlagValue(decl::kExecuteFlags, "wait");
inline constexpr std::uint8_t kMinimized = decl::FlagValue(decl::kExecuteFlags, "minimized");
inline constexpr std::uint16_t kPathLimit = decl::StringLimit(decl::kExecuteStrings, "program");
static_assert(kPathLimit == decl::StringLimit(decl::kExecuteStrings, "parameters") &&
              kPathLimit == decl::StringLimit(decl::kExecuteStrings, "directory"));
}  // namespace execute_program

namespace edit_registry {
inline constexpr DeclaredField kRoot = decl::FieldNamed(decl::kRegistryFields, "root");
inline constexpr DeclaredField kValueType = decl::FieldNamed(decl::kRegistryFields, "valueType");
inline constexpr std::uint8_t kRootMask = decl::FlagMask(decl::kRegistryRoot, "classes-root");
inline constexpr std::uint8_t kDeleteKey = decl::FlagValue(decl::kRegistryRoot, "delete");
inline constexpr std::uint8_t kRootClassesRoot = decl::FlagValue(decl::kRegistryRoot, "classes-root");
inline constexpr std::uint8_t kRootCurrentUser = decl::FlagValue(decl::kRegistryRoot, "current-user");
inline constexpr std::uint8_t kRootLocalMachine = decl::FlagValue(decl::kRegistryRoot, "local-machine");
inline constexpr std::uint8_t kRootUsers = decl::FlagValue(decl::kRegistryRoot, "users");
inline constexpr std::uint8_t kRootCurrentConfig = decl::FlagValue(decl::kRegistryRoot, "current-config");
inline constexpr std::uint8_t kTypeString = decl::FlagValue(decl::kRegistryType, "string");
inline constexpr std::uint8_t kTypeExpandString = decl::FlagValue(decl::kRegistryType, "expand-string");
inline constexpr std::uint8_t kTypeMultiString = decl::FlagValue(decl::kRegistryType, "multi-string");
inline constexpr std::uint8_t kTypeNumber = decl::FlagValue(decl::kRegistryType, "number");
inline constexpr std::uint8_t kTypeBinary = decl::FlagValue(decl::kRegistryType, "binary");
inline constexpr std::uint16_t kKeyLimit = decl::StringLimit(decl::kRegistryStrings, "key");
inline constexpr std::uint16_t kDataLimit = decl::StringLimit(decl::kRegistryStrings, "data");
inline constexpr std::uint16_t kNameLimit = decl::StringLimit(decl::kRegistryStrings, "valueName");
}  // namespace edit_registry

namespace delete_file {
inline constexpr DeclaredField kDeleteFlags = decl::FieldNamed(decl::kDeleteFields, "deleteFlags");
inline constexpr std::uint8_t kRunInTest = decl::FlagValue(decl::kDeleteFlags, "run-in-test");
inline constexpr std::uint8_t kRemoveDirectories = decl::FlagValue(decl::kDeleteFlags, "remove-directories");
inline constexpr std::uint8_t kSubdirectories = decl::FlagValue(decl::kDeleteFlags, "subdirectories");
inline constexpr std::uint16_t kPathLimit = decl::StringLimit(decl::kDeleteStrings, "path");
}  // namespace delete_file

namespace create_directory {
inline constexpr std::uint16_t kPathLimit = decl::StringLimit(decl::kMkdirStrings, "path");
}

namespace custom_dialog {
inline constexpr DeclaredField kStart = decl::FieldNamed(decl::kCustomDialogFields, "start");
inline constexpr DeclaredField kEnd = decl::FieldNamed(decl::kCustomDialogFields, "end");
inline constexpr DeclaredField kSize = decl::FieldNamed(decl::kCustomDialogFields, "size");
}  // namespace custom_dialog

namespace get_system_information {
inline constexpr DeclaredField kItem = decl::FieldNamed(decl::kSysinfoFields, "item");
inline constexpr std::uint8_t kItemDateTime = decl::FlagValue(decl::kSysinfoItems, "date-time");
inline constexpr std::uint8_t kItemWindowsVersion = decl::FlagValue(decl::kSysinfoItems, "windows-version");
inline constexpr std::uint8_t kItemVersionHighWord = decl::FlagValue(decl::kSysinfoItems, "version-high-word");
inline constexpr std::uint8_t kItemMemory = decl::FlagValue(decl::kSysinfoItems, "memory-kb");
inline constexpr std::uint8_t kItemFileDateTime = decl::FlagValue(decl::kSysinfoItems, "file-date-time");
inline constexpr std::uint8_t kItemFileVersion = decl::FlagValue(decl::kSysinfoItems, "file-version");
inline constexpr std::uint8_t kItemOwner = decl::FlagValue(decl::kSysinfoItems, "owner");
inline constexpr std::uint8_t kItemOrganization = decl::FlagValue(decl::kSysinfoItems, "organization");
inline constexpr std::uint8_t kItemDriveType = decl::FlagValue(decl::kSysinfoItems, "drive-type");
inline constexpr std::uint8_t kItemFirstNetworkDrive = decl::FlagValue(decl::kSysinfoItems, "first-network-drive");
inline constexpr std::uint8_t kItemFirstCdromDrive = decl::FlagValue(decl::kSysinfoItems, "first-cdrom-drive");
inline constexpr std::uint8_t kItemNone = decl::FlagValue(decl::kSysinfoItems, "none");
inline constexpr std::uint8_t kItemNetworkPath = decl::FlagValue(decl::kSysinfoItems, "network-path");
inline constexpr std::uint8_t kItemInstallerPath = decl::FlagValue(decl::kSysinfoItems, "installer-path");
inline constexpr std::uint8_t kItemFileSize = decl::FlagValue(decl::kSysinfoItems, "file-size");
inline constexpr std::uint8_t kItemVolumeSerial = decl::FlagValue(decl::kSysinfoItems, "volume-serial");
inline constexpr std::uint8_t kItemVolumeLabel = decl::FlagValue(decl::kSysinfoItems, "volume-label");
inline constexpr std::uint8_t kItemNetworkUser = decl::FlagValue(decl::kSysinfoItems, "network-user");
inline constexpr std::uint8_t kItemServicePack = decl::FlagValue(decl::kSysinfoItems, "service-pack");
inline constexpr std::uint16_t kArgumentLimit = decl::StringLimit(decl::kSysinfoStrings, "argument");
}  // namespace get_system_information

namespace play_media {
inline constexpr DeclaredField kFlags = decl::FieldNamed(decl::kPlayMediaFields, "flags");
inline constexpr DeclaredField kX = decl::FieldNamed(decl::kPlayMediaFields, "x");
inline constexpr DeclaredField kY = decl::FieldNamed(decl::kPlayMediaFields, "y");
inline constexpr std::uint8_t kLoop = decl::FlagValue(decl::kMediaFlags, "loop");
inline constexpr std::uint8_t kVideo = decl::FlagValue(decl::kMediaFlags, "video");
inline constexpr std::uint16_t kFileLimit = decl::StringLimit(decl::kPlayMediaStrings, "file");
}  // namespace play_media

namespace install_odbc_driver {
inline constexpr DeclaredField kLibrary = decl::FieldNamed(decl::kOdbcDriverFields, "library");
inline constexpr std::uint8_t kLibraryOdbcinst = decl::FlagValue(decl::kOdbcLibrary, "odbcinst");  // others: ODBCCP32.DLL
inline constexpr std::uint8_t kLibraryOdbccp32 = decl::FlagValue(decl::kOdbcLibrary, "odbccp32");
inline constexpr std::uint16_t kDriverLimit = decl::StringLimit(decl::kOdbcDriverStrings, "driver");
}  // namespace install_odbc_driver

namespace configure_odbc_data_source {
inline constexpr DeclaredField kFlags = decl::FieldNamed(decl::kOdbcSourceFields, "flags");
inline constexpr std::uint8_t kShowDialogs = decl::FlagValue(decl::kOdbcSourceFlags, "show-dialogs");
inline constexpr std::uint8_t kOdbccp32 = decl::FlagValue(decl::kOdbcSourceFlags, "odbccp32");
inline constexpr std::uint8_t kSystemSource = decl::FlagValue(decl::kOdbcSourceFlags, "system");
inline constexpr std::uint16_t kAttributesLimit = decl::StringLimit(decl::kOdbcSourceStrings, "attributes");
}  // namespace configure_odbc_data_source

namespace add_log_text {
inline constexpr std::uint16_t kTextLimit = decl::StringLimit(decl::kLogTextStrings, "text");
}

namespace rename_file {
inline constexpr std::uint16_t kPathLimit = decl::StringLimit(decl::kRenameStrings, "path");
}

namespace log_control {
inline constexpr DeclaredField kMode = decl::FieldNamed(decl::kLogFields, "mode");
inline constexpr std::uint8_t kResume = decl::FlagValue(decl::kLogModes, "resume");
inline constexpr std::uint8_t kPause = decl::FlagValue(decl::kLogModes, "pause");
inline constexpr std::uint8_t kNewLog = decl::FlagValue(decl::kLogModes, "new-log");  // any value but 0 and 1
inline constexpr std::uint16_t kPathLimit = decl::StringLimit(decl::kLogStrings, "path");
}  // namespace log_control

}  // namespace layout

}  // namespace vask::format
