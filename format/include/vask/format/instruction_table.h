// The instruction declarations: for every opcode its name, synopsis, fixed fields with their flag
// names, and strings. This table is the single source of what an instruction is; the size table
// that walks the image, the compiler, the disassembler, the engine's handler table and the tests
// are all derived from it. Layout constants live in layouts.h so that an offset is spelled once.
//
// Adding an instruction: a row here (and its layout namespace in layouts.h when it has fields),
// an Op name in opcodes.h, and its handler in the engine's instructions/ family file. A row wrapped
// in NotBuilt is declared (the compiler, the disassembler and the walk know it) but this engine
// build does not run it: the engine dispatches it to its not-supported handler, so it has no
// handler of its own, and vaskc refuses it unless --allow-unsupported is given.
#pragma once

#include <array>
#include <span>

#include "vask/format/instruction.h"
#include "vask/format/layouts.h"
#include "vask/format/opcodes.h"

namespace vask::format {
namespace decl {

constexpr std::uint8_t Code(Op op) { return static_cast<std::uint8_t>(op); }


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
    {"flags", layout::if_while::kFlags, "condition type (bits 0-3) and loop bits", kIfWhileFlags},
};
inline constexpr StringDecl kIfWhileStrings[] = {
    {"variable", P, 0, "variable name, not expanded"},
    {"operand", P, layout::if_while::kOperandLimit, "compared text, expanded"},
};

// ---- End Block (8), Else (13) ----------------------------------------------------------------
inline constexpr FieldDecl kEndBlockFields[] = {
    {"loop", layout::end_block::kLoop, "0 ends an If; nonzero ends a loop"},
};

// ---- Display Message (3) ---------------------------------------------------------------------
inline constexpr FlagName kStyleFlags[] = {
    {0x01, 0x01, "two-answers"},  {0x02, 0x02, "no-cancel"},
    {0x1C, 0x04, "icon-information"}, {0x1C, 0x08, "icon-exclamation"},
    {0x1C, 0x0C, "icon-question"},    {0x1C, 0x10, "icon-stop"},
    {0x40, 0x40, "alternate-captions"}, {0x80, 0x80, "cancel-at-once"},
};
inline constexpr FieldDecl kDisplayMessageFields[] = {
    {"style", layout::display_message::kStyle, "message box style; two-answers opens a block", kStyleFlags},
};
inline constexpr StringDecl kDisplayMessageStrings[] = {
    {"title", L, layout::display_message::kTitleLimit, "box title, expanded"},
    {"text", L, layout::display_message::kTextLimit, "box text, expanded"},
};

// ---- Call Function (9) -----------------------------------------------------------------------
inline constexpr FlagName kCallFlags[] = {
    {0x03, 0, "call"}, {0x03, 1, "call-or-abandon"}, {0x03, 2, "if"}, {0x03, 3, "while"},
    {0x04, 0x04, "close-progress"}, {0x08, 0x08, "built-in"},
    {0x10, 0x10, "first-pass"}, {0x20, 0x20, "run-marker"},
};
inline constexpr FieldDecl kCallFields[] = {
    {"flags", layout::call_function::kFlags, "form (bits 0-1) and call bits", kCallFlags},
};
inline constexpr StringDecl kCallStrings[] = {
    {"library", P, 256, "library path"},
    {"function", P, 256, "exported function name"},
    {"parameters", L, layout::call_function::kParameterLimit, "parameter string, fields split by 0x7F"},
};

// ---- Inert (2) -------------------------------------------------------------------------------
inline constexpr FieldDecl kInertFields[] = {{"byte1", Field{1, 1}, "not used"}};
inline constexpr StringDecl kInertStrings[] = {
    {"text", P, 0, "not used"},   {"text1", L, 0, "not used"}, {"text2", L, 0, "not used"},
    {"text3", L, 0, "not used"},  {"text4", L, 0, "not used"},
};

// ---- Install File (0), Install File From Source (18) ---------------------------------------
namespace inf = layout::install_file;
inline constexpr FlagName kFileFlags[] = {
    {inf::kVersionChecked, inf::kVersionChecked, "version-checked"},
    {inf::kShared, inf::kShared, "shared"},
    {inf::kSupport, inf::kSupport, "support"},
    {inf::kDateRuleMask, inf::kDateNewerOrEqual, "date-newer-or-equal"},
    {inf::kDateRuleMask, inf::kDateNewer, "date-newer"},
    {inf::kDateRuleMask, inf::kDateOnlyIfMissing, "only-if-missing"},
    {inf::kNoProgress, inf::kNoProgress, "no-progress"},
    {inf::kFromSource, inf::kFromSource, "from-source"},
};
inline constexpr FlagName kSourceFlags[] = {
    {inf::kRecurse, inf::kRecurse, "recurse"},
    {inf::kNoPackage, inf::kNoPackage, "no-package"},
    {inf::kSelfRegister, inf::kSelfRegister, "self-register"},
    {inf::kNoSystemDirRule, inf::kNoSystemDirRule, "no-system-dir-rule"},
    {inf::kNoPackageUncounted, inf::kNoPackageUncounted, "no-package-uncounted"},
    {inf::kWildcard, inf::kWildcard, "wildcard"},
};
inline constexpr FieldDecl kInstallFields[] = {
    {"fileFlags", inf::kFileFlags, "installation rules", kFileFlags},
    {"sourceFlags", inf::kSourceFlags, "source and registration bits", kSourceFlags},
    {"dataStart", inf::kDataStart, "stored data offset from the archive base (package: number | offset << 14)"},
    {"dataEnd", inf::kDataEnd, "end of the stored data (package: the stored length)"},
    {"fileDate", inf::kFileDate, "MS-DOS date of the file, local time"},
    {"fileTime", inf::kFileTime, "MS-DOS time of the file, local time"},
    {"fileSize", inf::kFileSize, "expanded size in bytes"},
    {"versionHigh", inf::kVersionHigh, "file version, high 32 bits; 0 = no version"},
    {"versionLow", inf::kVersionLow, "file version, low 32 bits"},
    {"versionOS", inf::kVersionOS, "operating system field of the version resource"},
    {"versionType", inf::kVersionType, "file type field of the version resource"},
    {"versionSubtype", inf::kVersionSubtype, "file subtype field of the version resource"},
    {"checksum", inf::kChecksum, "checksum of the expanded data; 0 = none"},
};
inline constexpr StringDecl kInstallStrings[] = {
    {"destination", P, inf::kPathLimit, "destination path (wildcard: the directory)"},
    {"description", L, 256, "progress description"},
    {"hook", P, 256, "hook module argument, usually empty"},
};
inline constexpr StringDecl kInstallSourceStrings[] = {
    {"destination", P, inf::kPathLimit, "destination path (wildcard: the directory)"},
    {"description", L, 256, "progress description"},
    {"hook", P, 256, "hook module argument, usually empty"},
    {"source", P, inf::kPathLimit, "source path, URL or wildcard pattern"},
};

// ---- Program Manager Command (4), Open (15), Close (16) ---------------------------------------
namespace pmc = layout::program_manager_command;
inline constexpr FlagName kProgmanFlags[] = {
    {pmc::kSuffixArgument, pmc::kSuffixArgument, "common-group"},
    {pmc::kGroupSuffix, pmc::kGroupSuffix, "group-suffix"},
};
inline constexpr FieldDecl kProgmanFields[] = {
    {"flags", pmc::kFlags, "group suffix and its second argument", kProgmanFlags},
};
inline constexpr StringDecl kProgmanStrings[] = {
    {"command", L, pmc::kCommandLimit, "DDE command text, expanded"},
};

// ---- Edit INI (5) ----------------------------------------------------------------------------
inline constexpr StringDecl kIniStrings[] = {
    {"file", P, layout::edit_ini::kFileLimit, "INI file; without a leading % it lies in %WIN%"},
    {"section", P, layout::edit_ini::kSectionLimit, "section name"},
    {"entries", P, layout::edit_ini::kEntriesLimit, "key=value lines split by CR LF; empty deletes the section"},
};

// ---- Display Billboard (6) -------------------------------------------------------------------
namespace bb = layout::display_billboard;
inline constexpr FlagName kBillboardFlags[] = {
    {bb::kEraseAll, bb::kEraseAll, "erase-all"},
    {bb::kTransparent, bb::kTransparent, "transparent"},
    {bb::kEraseOne, bb::kEraseOne, "erase-one"},
    {bb::kCenterX, bb::kCenterX, "center-x"},
    {bb::kCenterY, bb::kCenterY, "center-y"},
    {bb::kScale, bb::kScale, "scale"},
    {bb::kTile, bb::kTile, "tile"},
    {bb::kTransitionMask, bb::kTransitionDissolve << bb::kTransitionShift, "dissolve"},
    {bb::kTransitionMask, bb::kTransitionFromTop << bb::kTransitionShift, "slide-from-top"},
    {bb::kTransitionMask, bb::kTransitionFromBottom << bb::kTransitionShift, "slide-from-bottom"},
    {bb::kTransitionMask, bb::kTransitionFromLeft << bb::kTransitionShift, "slide-from-left"},
    {bb::kTransitionMask, bb::kTransitionFromRight << bb::kTransitionShift, "slide-from-right"},
    {bb::kMetafile, bb::kMetafile, "metafile"},
    {bb::kErasePairsMask, 1 << bb::kErasePairsShift, "erase-2"},
    {bb::kErasePairsMask, 2 << bb::kErasePairsShift, "erase-4"},
    {bb::kErasePairsMask, 3 << bb::kErasePairsShift, "erase-6"},
    {bb::kErasePairsMask, 4 << bb::kErasePairsShift, "erase-8"},
    {bb::kErasePairsMask, 5 << bb::kErasePairsShift, "erase-10"},
    {bb::kErasePairsMask, 6 << bb::kErasePairsShift, "erase-12"},
    {bb::kErasePairsMask, 7 << bb::kErasePairsShift, "erase-14"},
    {bb::kCloseProgress, bb::kCloseProgress, "close-progress"},
};
inline constexpr FlagName kBillboardX[] = {
    {bb::kAlignFar, bb::kAlignFar, "align-right"},
    {bb::kSeries, bb::kSeries, "series"},
};
inline constexpr FlagName kBillboardY[] = {
    {bb::kAlignFar, bb::kAlignFar, "align-bottom"},
};
inline constexpr FieldDecl kBillboardFields[] = {
    {"flags", bb::kFlags, "erase, placement, transition and kind bits", kBillboardFlags},
    {"x", bb::kX, "left edge in the 640-wide design space (bits 0-13)", kBillboardX},
    {"y", bb::kY, "top edge in the 480-high design space (bits 0-13)", kBillboardY},
};
constexpr Field Relative(Field f) {
  return Field{static_cast<std::uint16_t>(f.offset - bb::kLanguageGroup), f.width, f.isSigned};
}
inline constexpr FieldDecl kBillboardLanguageFields[] = {
    {"start", Relative(bb::kStart), "picture offset from the archive base"},
    {"end", Relative(bb::kEnd), "end of the stored picture"},
    {"size", Relative(bb::kSize), "expanded size; 0 or less = no picture for this language"},
};

// ---- Execute Program (7) ---------------------------------------------------------------------
namespace ex = layout::execute_program;
inline constexpr FlagName kExecuteFlags[] = {
    {ex::kMaximized, ex::kMaximized, "maximized"},
    {ex::kWait, ex::kWait, "wait"},
    {ex::kMinimized, ex::kMinimized, "minimized"},
};
inline constexpr FieldDecl kExecuteFields[] = {
    {"flags", ex::kFlags, "show mode and wait bits", kExecuteFlags},
};
inline constexpr StringDecl kExecuteStrings[] = {
    {"program", P, ex::kPathLimit, "program or document; empty: the parameters are the program"},
    {"parameters", P, ex::kPathLimit, "command-line parameters"},
    {"directory", P, ex::kPathLimit, "working directory, empty for none"},
};

// ---- Edit Registry (10) ----------------------------------------------------------------------
namespace reg = layout::edit_registry;
inline constexpr FlagName kRegistryRoot[] = {
    {reg::kRootMask, reg::kRootClassesRoot, "classes-root"},
    {reg::kRootMask, reg::kRootCurrentUser, "current-user"},
    {reg::kRootMask, reg::kRootLocalMachine, "local-machine"},
    {reg::kRootMask, reg::kRootUsers, "users"},
    {reg::kRootMask, reg::kRootCurrentConfig, "current-config"},
    {reg::kDeleteKey, reg::kDeleteKey, "delete"},
};
inline constexpr FlagName kRegistryType[] = {
    {0xFF, reg::kTypeString, "string"},
    {0xFF, reg::kTypeExpandString, "expand-string"},
    {0xFF, reg::kTypeMultiString, "multi-string"},
    {0xFF, reg::kTypeNumber, "number"},
    {0xFF, reg::kTypeBinary, "binary"},
};
inline constexpr FieldDecl kRegistryFields[] = {
    {"root", reg::kRoot, "root key index (bits 0-6); delete deletes the key tree", kRegistryRoot},
    {"valueType", reg::kValueType, "value type index", kRegistryType},
};
inline constexpr StringDecl kRegistryStrings[] = {
    {"key", P, reg::kKeyLimit, "key path below the root"},
    {"data", P, reg::kDataLimit, "value data as text"},
    {"valueName", P, reg::kNameLimit, "value name; empty: the default value"},
};

// ---- Delete File (11), Create Directory (17), Get Temporary File Name (22), Rename (29) -----
namespace del = layout::delete_file;
inline constexpr FlagName kDeleteFlags[] = {
    {del::kRunInTest, del::kRunInTest, "run-in-test"},
    {del::kRemoveDirectories, del::kRemoveDirectories, "remove-directories"},
    {del::kSubdirectories, del::kSubdirectories, "subdirectories"},
};
inline constexpr FieldDecl kDeleteFields[] = {
    {"deleteFlags", del::kDeleteFlags, "test-mode, directory and recursion bits", kDeleteFlags},
};
inline constexpr StringDecl kDeleteStrings[] = {
    {"path", P, del::kPathLimit, "file path, may end in a wildcard pattern"},
};
inline constexpr StringDecl kMkdirStrings[] = {
    {"path", P, layout::create_directory::kPathLimit, "directories before the last backslash are created"},
};
inline constexpr StringDecl kTempNameStrings[] = {
    {"variable", P, 0, "variable that receives the file name, not expanded"},
};
inline constexpr StringDecl kRenameStrings[] = {
    {"path", P, layout::rename_file::kPathLimit, "file or directory to rename"},
    {"newName", P, layout::rename_file::kPathLimit, "new name, without a directory"},
};

// ---- Custom Dialog (20) ----------------------------------------------------------------------
namespace cd = layout::custom_dialog;
inline constexpr FieldDecl kCustomDialogFields[] = {
    {"start", cd::kStart, "dialog set offset from the archive base"},
    {"end", cd::kEnd, "end of the stored dialog set"},
    {"size", cd::kSize, "expanded size of the dialog set"},
};
inline constexpr StringDecl kCustomDialogStrings[] = {
    {"conditionVariable", P, 0, "show only when this variable equals the value; empty: always"},
    {"conditionValue", P, 0, "compared without case, not expanded"},
};

// ---- Get System Information (21) -------------------------------------------------------------
namespace gsi = layout::get_system_information;
inline constexpr FlagName kSysinfoItems[] = {
    {0xFF, gsi::kItemDateTime, "date-time"},
    {0xFF, gsi::kItemWindowsVersion, "windows-version"},
    {0xFF, gsi::kItemVersionHighWord, "version-high-word"},
    {0xFF, gsi::kItemMemory, "memory-kb"},
    {0xFF, gsi::kItemFileDateTime, "file-date-time"},
    {0xFF, gsi::kItemFileVersion, "file-version"},
    {0xFF, gsi::kItemOwner, "owner"},
    {0xFF, gsi::kItemOrganization, "organization"},
    {0xFF, gsi::kItemDriveType, "drive-type"},
    {0xFF, gsi::kItemFirstNetworkDrive, "first-network-drive"},
    {0xFF, gsi::kItemFirstCdromDrive, "first-cdrom-drive"},
    {0xFF, gsi::kItemNone, "none"},
    {0xFF, gsi::kItemNetworkPath, "network-path"},
    {0xFF, gsi::kItemInstallerPath, "installer-path"},
    {0xFF, gsi::kItemFileSize, "file-size"},
    {0xFF, gsi::kItemVolumeSerial, "volume-serial"},
    {0xFF, gsi::kItemVolumeLabel, "volume-label"},
    {0xFF, gsi::kItemNetworkUser, "network-user"},
    {0xFF, gsi::kItemServicePack, "service-pack"},
};
inline constexpr FieldDecl kSysinfoFields[] = {
    {"item", gsi::kItem, "what to store", kSysinfoItems},
};
inline constexpr StringDecl kSysinfoStrings[] = {
    {"variable", P, 0, "variable to set, not expanded"},
    {"argument", P, gsi::kArgumentLimit, "file path or drive, expanded"},
};

// ---- Play Media (23) -------------------------------------------------------------------------
namespace pm = layout::play_media;
inline constexpr FlagName kMediaFlags[] = {
    {pm::kLoop, pm::kLoop, "loop"},
    {pm::kVideo, pm::kVideo, "video"},
};
inline constexpr FieldDecl kPlayMediaFields[] = {
    {"flags", pm::kFlags, "loop; video (clear: sound)", kMediaFlags},
    {"x", pm::kX, "video: left edge in the 640-wide design space"},
    {"y", pm::kY, "video: top edge in the 480-high design space"},
};
inline constexpr StringDecl kPlayMediaStrings[] = {
    {"file", P, pm::kFileLimit, "sound or video file; empty stops the sound"},
};

// ---- Install ODBC Driver (25), Configure ODBC Data Source (26) -------------------------------
namespace odbc = layout::install_odbc_driver;
namespace dsn = layout::configure_odbc_data_source;
inline constexpr FlagName kOdbcLibrary[] = {
    {0xFF, odbc::kLibraryOdbcinst, "odbcinst"},
    {0xFF, odbc::kLibraryOdbccp32, "odbccp32"},
};
inline constexpr FieldDecl kOdbcDriverFields[] = {
    {"library", odbc::kLibrary, "ODBC installer library; any value but 0 is ODBCCP32.DLL", kOdbcLibrary},
};
inline constexpr StringDecl kOdbcDriverStrings[] = {
    {"managerVariable", P, 0, "variable for the driver manager's directory"},
    {"driverVariable", P, 0, "variable for the driver's directory"},
    {"driver", P, odbc::kDriverLimit, "driver name and keyword=value pairs, split by 0x7F"},
};
inline constexpr FlagName kOdbcSourceFlags[] = {
    {dsn::kShowDialogs, dsn::kShowDialogs, "show-dialogs"},
    {dsn::kOdbccp32, dsn::kOdbccp32, "odbccp32"},
    {dsn::kSystemSource, dsn::kSystemSource, "system"},
};
inline constexpr FieldDecl kOdbcSourceFields[] = {
    {"flags", dsn::kFlags, "dialogs, library and system data source bits", kOdbcSourceFlags},
};
inline constexpr StringDecl kOdbcSourceStrings[] = {
    {"driver", P, 0, "driver name, not expanded"},
    {"attributes", P, dsn::kAttributesLimit, "keyword=value pairs, split by 0x7F"},
};

// ---- Add Log Text (28), Log Control (30) -----------------------------------------------------
inline constexpr StringDecl kLogTextStrings[] = {
    {"text", P, layout::add_log_text::kTextLimit, "text written to the log as is, no line end added"},
};
namespace lc = layout::log_control;
inline constexpr FlagName kLogModes[] = {
    {0xFF, lc::kResume, "resume"},
    {0xFF, lc::kPause, "pause"},
    {0xFF, lc::kNewLog, "new-log"},
};
inline constexpr FieldDecl kLogFields[] = {
    {"mode", lc::kMode, "resume, pause, or any other value: start a new log", kLogModes},
};
inline constexpr StringDecl kLogStrings[] = {
    {"path", P, lc::kPathLimit, "final path of the new log (new-log mode)"},
};

inline constexpr std::span<const FieldDecl> kNoFields{};
inline constexpr std::span<const StringDecl> kNoStrings{};

constexpr InstructionDecl Billboard() {
  InstructionDecl d{Code(Op::DisplayBillboard), "billboard", "show a billboard picture", kBillboardFields, kNoStrings};
  d.perLanguageFixed = kBillboardLanguageFields;
  d.perLanguageOffset = bb::kLanguageGroup;
  d.perLanguageStride = bb::kLanguageStride;
  return d;
}

// A row of an instruction this engine build does not carry yet.
constexpr InstructionDecl NotBuilt(InstructionDecl d) {
  d.carried = false;
  return d;
}

inline constexpr std::array kInstructionTable = {
    InstructionDecl{Code(Op::InstallFile), "install", "install a file from the archive", kInstallFields, kInstallStrings},
    InstructionDecl{Code(Op::Inert), "inert", "does nothing", kInertFields, kInertStrings},
    InstructionDecl{Code(Op::DisplayMessage), "message", "show a message box; with two answers, open a block", kDisplayMessageFields, kDisplayMessageStrings},
    InstructionDecl{Code(Op::ProgramManagerCommand), "progman", "send a Program Manager command", kProgmanFields, kProgmanStrings},
    InstructionDecl{Code(Op::EditIni), "ini", "write or delete INI keys, or delete a section", kNoFields, kIniStrings},
    NotBuilt(Billboard()),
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
    NotBuilt(InstructionDecl{Code(Op::GetSystemInformation), "sysinfo", "store system information in a variable", kSysinfoFields, kSysinfoStrings}),
    InstructionDecl{Code(Op::GetTempFileName), "tempname", "create a temporary file and name it in a variable", kNoFields, kTempNameStrings},
    NotBuilt(InstructionDecl{Code(Op::PlayMedia), "media", "play a sound or a video", kPlayMediaFields, kPlayMediaStrings}),
    InstructionDecl{Code(Op::ExitInstallation), "exit", "end the installation", kNoFields, kNoStrings},
    NotBuilt(InstructionDecl{Code(Op::InstallOdbcDriver), "odbc-driver", "install an ODBC driver", kOdbcDriverFields, kOdbcDriverStrings}),
    NotBuilt(InstructionDecl{Code(Op::ConfigureOdbcDataSource), "odbc-source", "add or configure an ODBC data source", kOdbcSourceFields, kOdbcSourceStrings}),
    InstructionDecl{Code(Op::Skip), "skip", "does nothing; runs of it pass in one step", kNoFields, kNoStrings},
    InstructionDecl{Code(Op::AddLogText), "log-text", "add text to the log", kNoFields, kLogTextStrings},
    InstructionDecl{Code(Op::RenameFile), "rename", "rename a file or directory", kNoFields, kRenameStrings},
    InstructionDecl{Code(Op::LogControl), "log", "pause, resume or restart the log", kLogFields, kLogStrings},
};


}  // namespace decl

using decl::kInstructionTable;

// ---- The InstructionSizeTable, derived ----------------------------------------------------------

struct SizeRow {
  std::uint8_t fixedBytes;       // including the opcode byte; 0 = undefined opcode
  std::uint8_t plainStrings;     // strings that exist once
  std::uint8_t languageStrings;  // strings that exist once per language
};

inline constexpr int kBillboardLanguageBytes = 12;  // start, end, expanded size of one picture item

// The fixed part reaches to the end of its last field (at least the opcode byte) and, for Display
// Billboard, over language 0's item reference group.
constexpr SizeRow DeriveSizeRow(const InstructionDecl& d) {
  std::size_t fixed = 1;
  for (const FieldDecl& f : d.fields) fixed = f.field.end() > fixed ? f.field.end() : fixed;
  if (d.perLanguageStride != 0) {
    const std::size_t group = std::size_t(d.perLanguageOffset) + d.perLanguageStride;
    fixed = group > fixed ? group : fixed;
  }
  std::uint8_t plain = 0, perLanguage = 0;
  for (const StringDecl& s : d.strings) (s.kind == StringKind::Plain ? plain : perLanguage) += 1;
  return SizeRow{static_cast<std::uint8_t>(fixed), plain, perLanguage};
}

constexpr std::array<SizeRow, kSizeTableRows> DeriveSizeTable() {
  std::array<SizeRow, kSizeTableRows> rows{};
  for (const InstructionDecl& d : kInstructionTable) rows[d.opcode] = DeriveSizeRow(d);
  return rows;
}

// Every declared opcode has a row of its own, inside the table.
constexpr bool DeclarationsWellFormed() {
  for (std::size_t i = 0; i < kInstructionTable.size(); ++i) {
    if (kInstructionTable[i].opcode >= kSizeTableRows) return false;
    for (std::size_t j = i + 1; j < kInstructionTable.size(); ++j)
      if (kInstructionTable[i].opcode == kInstructionTable[j].opcode) return false;
  }
  return true;
}
static_assert(DeclarationsWellFormed(), "an opcode is declared twice or lies outside the size table");

inline constexpr std::array<SizeRow, kSizeTableRows> kInstructionSizeTable = DeriveSizeTable();

// True for the opcodes that have a size (a declared instruction). '?' is not one of them.
constexpr bool HasSize(std::uint8_t op) {
  return op < kSizeTableRows && kInstructionSizeTable[op].fixedBytes != 0;
}

// True for a declared instruction that this engine build runs.
constexpr bool Carried(std::uint8_t op) {
  for (const InstructionDecl& d : kInstructionTable)
    if (d.opcode == op) return d.carried;
  return false;
}

// Fixed bytes of an instruction including Display Billboard's per-language item references; 0 for
// an opcode outside the table.
constexpr int FixedLength(std::uint8_t op, int languageCount) {
  if (op >= kSizeTableRows) return 0;
  int n = kInstructionSizeTable[op].fixedBytes;
  if (op == static_cast<std::uint8_t>(Op::DisplayBillboard) && languageCount > 1)
    n += kBillboardLanguageBytes * (languageCount - 1);
  return n;
}

}  // namespace vask::format
