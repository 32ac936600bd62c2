// Field layouts of the instructions, by instruction. Offsets count from the opcode byte.
// The InstructionDecl table in layouts.cpp names these same constants, so an offset is spelled
// once. Keep each namespace in the order of the instruction's bytes.
#pragma once

#include "vask/format/instruction.h"

namespace vask::format::layout {

// Every instruction starts with its opcode byte.
inline constexpr Field kOpcode{0, 1};

// If/While (12): byte 1 condition and loop bits; strings: variable name, operand.
namespace if_while {
inline constexpr Field kFlags{1, 1};
inline constexpr std::uint8_t kConditionMask = 0x0F;
inline constexpr std::uint8_t kWhile = 0x10;
inline constexpr std::uint8_t kFirstPassUntested = 0x20;
inline constexpr std::uint8_t kRunMarker = 0x40;
inline constexpr std::uint16_t kOperandLimit = 256;
}  // namespace if_while

// End Block (8): byte 1 is 0 for the end of an If, nonzero for the end of a loop.
namespace end_block {
inline constexpr Field kLoop{1, 1};
}

// Display Message (3): byte 1 is the message box style; per language: title, text.
namespace display_message {
inline constexpr Field kStyle{1, 1};
inline constexpr std::uint8_t kTwoButtons = 0x01;  // makes the instruction a block opener
inline constexpr std::uint16_t kTitleLimit = 256;
inline constexpr std::uint16_t kTextLimit = 1024;
}  // namespace display_message

// Call Function (9): byte 1 form and flags; strings: library, function, per language parameters.
namespace call_function {
inline constexpr Field kFlags{1, 1};
inline constexpr std::uint8_t kFormMask = 0x03;
inline constexpr std::uint8_t kFormCall = 0;
inline constexpr std::uint8_t kFormCallOrAbandon = 1;
inline constexpr std::uint8_t kFormIf = 2;
inline constexpr std::uint8_t kFormWhile = 3;
inline constexpr std::uint8_t kCloseProgress = 0x04;
inline constexpr std::uint8_t kBuiltIn = 0x08;
inline constexpr std::uint8_t kFirstPassUncalled = 0x10;
inline constexpr std::uint8_t kRunMarker = 0x20;
inline constexpr std::uint16_t kParameterLimit = 1024;
}  // namespace call_function

// Install File (0) and Install File From Source (18); strings: destination, per language
// description, hook argument, and for 18 the source path or pattern.
namespace install_file {
inline constexpr Field kFileFlags{1, 1};
inline constexpr Field kSourceFlags{2, 1};
inline constexpr Field kDataStart{3, 4};
inline constexpr Field kDataEnd{7, 4};
inline constexpr Field kFileDate{11, 2};
inline constexpr Field kFileTime{13, 2};
inline constexpr Field kFileSize{15, 4};
inline constexpr Field kVersionHigh{19, 4};
inline constexpr Field kVersionLow{23, 4};
inline constexpr Field kVersionOS{27, 4};
inline constexpr Field kVersionType{31, 4};
inline constexpr Field kVersionSubtype{35, 4};
inline constexpr Field kChecksum{39, 4};
inline constexpr std::uint16_t kFixedBytes = 43;
// fileFlags
inline constexpr std::uint8_t kVersionChecked = 0x01;
inline constexpr std::uint8_t kShared = 0x02;
inline constexpr std::uint8_t kSupport = 0x04;
inline constexpr std::uint8_t kDateRuleMask = 0x18;
inline constexpr std::uint8_t kDateNewerOrEqual = 0x08;
inline constexpr std::uint8_t kDateNewer = 0x10;
inline constexpr std::uint8_t kDateOnlyIfMissing = 0x18;
inline constexpr std::uint8_t kNoProgress = 0x20;
inline constexpr std::uint8_t kFromSource = 0x40;
// sourceFlags
inline constexpr std::uint8_t kRecurse = 0x01;
inline constexpr std::uint8_t kNoPackage = 0x08;
inline constexpr std::uint8_t kSelfRegister = 0x10;
inline constexpr std::uint8_t kNoSystemDirRule = 0x20;
inline constexpr std::uint8_t kNoPackageUncounted = 0x40;
inline constexpr std::uint8_t kWildcard = 0x80;
// Package items: dataStart holds the package number and the offset inside the package.
inline constexpr std::uint32_t kPackageNumberMask = 0x3FFF;
inline constexpr unsigned kPackageOffsetShift = 14;
inline constexpr std::uint16_t kPathLimit = 256;
}  // namespace install_file

// Program Manager Command (4): byte 1 suffix bits; per language: the command text.
namespace program_manager_command {
inline constexpr Field kFlags{1, 1};
inline constexpr std::uint8_t kSuffixArgument = 0x01;  // the suffix's second argument (NT: common group)
inline constexpr std::uint8_t kGroupSuffix = 0x02;
inline constexpr std::uint16_t kCommandLimit = 256;
}  // namespace program_manager_command

// Edit INI (5): no fixed fields; strings: file name, section, edit text (key=value lines).
namespace edit_ini {
inline constexpr std::uint16_t kFileLimit = 256;
inline constexpr std::uint16_t kSectionLimit = 256;
inline constexpr std::uint16_t kEntriesLimit = 30720;  // the shared work buffer
}  // namespace edit_ini

// Display Billboard (6): flags, x, y, then one item reference (start, end, size) per language:
// language L's group begins at kLanguageGroup + 12 * L.
namespace display_billboard {
inline constexpr Field kFlags{1, 2};
inline constexpr Field kX{3, 2};
inline constexpr Field kY{5, 2};
inline constexpr std::uint16_t kLanguageGroup = 7;
inline constexpr Field kStart{7, 4};
inline constexpr Field kEnd{11, 4};
inline constexpr Field kSize{15, 4, true};  // 0 or less: this language has no picture
inline constexpr std::uint16_t kLanguageStride = 12;
// flags
inline constexpr std::uint16_t kEraseAll = 0x0001;
inline constexpr std::uint16_t kTransparent = 0x0002;
inline constexpr std::uint16_t kEraseOne = 0x0004;
inline constexpr std::uint16_t kCenterX = 0x0008;
inline constexpr std::uint16_t kCenterY = 0x0010;
inline constexpr std::uint16_t kScale = 0x0020;
inline constexpr std::uint16_t kTile = 0x0040;
inline constexpr std::uint16_t kTransitionMask = 0x0380;
inline constexpr unsigned kTransitionShift = 7;
inline constexpr std::uint16_t kMetafile = 0x0400;
inline constexpr std::uint16_t kErasePairsMask = 0x3800;  // (flags >> 11) & 7 pairs of billboards
inline constexpr unsigned kErasePairsShift = 11;
inline constexpr std::uint16_t kCloseProgress = 0x4000;
// transitions, (flags & kTransitionMask) >> kTransitionShift
inline constexpr std::uint8_t kTransitionNone = 0;
inline constexpr std::uint8_t kTransitionDissolve = 1;
inline constexpr std::uint8_t kTransitionFromTop = 2;
inline constexpr std::uint8_t kTransitionFromBottom = 3;
inline constexpr std::uint8_t kTransitionFromLeft = 4;
inline constexpr std::uint8_t kTransitionFromRight = 5;
// x and y
inline constexpr std::uint16_t kPositionMask = 0x3FFF;
inline constexpr std::uint16_t kAlignFar = 0x4000;  // x: right edge; y: bottom edge
inline constexpr std::uint16_t kSeries = 0x8000;    // x only

// Language `language`'s copy of one of kStart, kEnd, kSize.
constexpr Field ForLanguage(Field f, int language) {
  return Field{static_cast<std::uint16_t>(f.offset + kLanguageStride * language), f.width, f.isSigned};
}
}  // namespace display_billboard

// Execute Program (7): byte 1 show and wait bits; strings: program, parameters, directory.
namespace execute_program {
inline constexpr Field kFlags{1, 1};
inline constexpr std::uint8_t kMaximized = 0x01;
inline constexpr std::uint8_t kWait = 0x02;
inline constexpr std::uint8_t kMinimized = 0x04;
inline constexpr std::uint16_t kPathLimit = 256;
}  // namespace execute_program

// Edit Registry (10): byte 1 root index and delete bit, byte 2 value type; strings: key path,
// data, value name.
namespace edit_registry {
inline constexpr Field kRoot{1, 1};
inline constexpr Field kValueType{2, 1};
inline constexpr std::uint8_t kRootMask = 0x7F;
inline constexpr std::uint8_t kDeleteKey = 0x80;
inline constexpr std::uint8_t kRootClassesRoot = 0;
inline constexpr std::uint8_t kRootCurrentUser = 1;
inline constexpr std::uint8_t kRootLocalMachine = 2;
inline constexpr std::uint8_t kRootUsers = 3;
inline constexpr std::uint8_t kRootCurrentConfig = 4;
inline constexpr std::uint8_t kTypeString = 0;
inline constexpr std::uint8_t kTypeExpandString = 1;
inline constexpr std::uint8_t kTypeMultiString = 2;  // fields split by 0x7F in the script
inline constexpr std::uint8_t kTypeNumber = 3;
inline constexpr std::uint8_t kTypeBinary = 4;
inline constexpr std::uint16_t kKeyLimit = 512;
inline constexpr std::uint16_t kDataLimit = 30720;  // the shared work buffer
inline constexpr std::uint16_t kNameLimit = 256;
}  // namespace edit_registry

// Delete File (11): byte 1 deleteFlags; string: path or pattern.
namespace delete_file {
inline constexpr Field kDeleteFlags{1, 1};
inline constexpr std::uint8_t kRunInTest = 0x01;
inline constexpr std::uint8_t kRemoveDirectories = 0x04;
inline constexpr std::uint8_t kSubdirectories = 0x08;  // also guards the Windows and system directories
inline constexpr std::uint16_t kPathLimit = 256;
}  // namespace delete_file

// Create Directory (17): string: path (the part after the last backslash is not created).
namespace create_directory {
inline constexpr std::uint16_t kPathLimit = 256;
}

// Custom Dialog (20): the stored dialog set's item reference; strings: condition variable
// (empty: none) and condition value (compared as stored).
namespace custom_dialog {
inline constexpr Field kStart{1, 4};
inline constexpr Field kEnd{5, 4};
inline constexpr Field kSize{9, 4};
}  // namespace custom_dialog

// Get System Information (21): byte 1 item; strings: variable name (as stored), argument.
namespace get_system_information {
inline constexpr Field kItem{1, 1};
inline constexpr std::uint8_t kItemDateTime = 0;
inline constexpr std::uint8_t kItemWindowsVersion = 1;
inline constexpr std::uint8_t kItemVersionHighWord = 2;
inline constexpr std::uint8_t kItemMemory = 3;
inline constexpr std::uint8_t kItemFileDateTime = 4;
inline constexpr std::uint8_t kItemFileVersion = 5;
inline constexpr std::uint8_t kItemOwner = 6;
inline constexpr std::uint8_t kItemOrganization = 7;
inline constexpr std::uint8_t kItemDriveType = 8;
inline constexpr std::uint8_t kItemFirstNetworkDrive = 9;
inline constexpr std::uint8_t kItemFirstCdromDrive = 10;
inline constexpr std::uint8_t kItemNone = 11;
inline constexpr std::uint8_t kItemNetworkPath = 12;
inline constexpr std::uint8_t kItemInstallerPath = 13;
inline constexpr std::uint8_t kItemFileSize = 14;
inline constexpr std::uint8_t kItemVolumeSerial = 15;
inline constexpr std::uint8_t kItemVolumeLabel = 16;
inline constexpr std::uint8_t kItemNetworkUser = 17;
inline constexpr std::uint8_t kItemServicePack = 18;
inline constexpr std::uint16_t kArgumentLimit = 256;
}  // namespace get_system_information

// Play Media (23): byte 1 flags, video position; string: file name (empty: stop).
namespace play_media {
inline constexpr Field kFlags{1, 1};
inline constexpr Field kX{2, 2};
inline constexpr Field kY{4, 2};
inline constexpr std::uint8_t kLoop = 0x01;
inline constexpr std::uint8_t kVideo = 0x02;
inline constexpr std::uint16_t kFileLimit = 256;
}  // namespace play_media

// Install ODBC Driver (25): byte 1 library; strings: manager directory variable, driver
// directory variable, driver description (0x7F-separated).
namespace install_odbc_driver {
inline constexpr Field kLibrary{1, 1};
inline constexpr std::uint8_t kLibraryOdbcinst = 0;  // any other value: ODBCCP32.DLL
inline constexpr std::uint8_t kLibraryOdbccp32 = 1;
inline constexpr std::uint16_t kDriverLimit = 30720;  // the shared work buffer
}  // namespace install_odbc_driver

// Configure ODBC Data Source (26): byte 1 flags; strings: driver name (as stored), attributes.
namespace configure_odbc_data_source {
inline constexpr Field kFlags{1, 1};
inline constexpr std::uint8_t kShowDialogs = 0x01;
inline constexpr std::uint8_t kOdbccp32 = 0x02;
inline constexpr std::uint8_t kSystemSource = 0x04;
inline constexpr std::uint16_t kAttributesLimit = 30720;  // the shared work buffer
}  // namespace configure_odbc_data_source

// Add Log Text (28): string: the text, written without an added line end.
namespace add_log_text {
inline constexpr std::uint16_t kTextLimit = 256;
}

// Rename File (29): strings: path, new name (a name only).
namespace rename_file {
inline constexpr std::uint16_t kPathLimit = 256;
}

// Log Control (30): byte 1 mode; string: the new log's path.
namespace log_control {
inline constexpr Field kMode{1, 1};
inline constexpr std::uint8_t kResume = 0;
inline constexpr std::uint8_t kPause = 1;
inline constexpr std::uint8_t kNewLog = 2;  // any value but 0 and 1
inline constexpr std::uint16_t kPathLimit = 256;
}  // namespace log_control

// Message box style bits (Display Message's byte 1 and the engine's own boxes).
namespace message_style {
inline constexpr std::uint8_t kTwoAnswers = 0x01;
inline constexpr std::uint8_t kNoCancel = 0x02;
inline constexpr std::uint8_t kIconMask = 0x1C;
inline constexpr std::uint8_t kIconInformation = 0x04;
inline constexpr std::uint8_t kIconExclamation = 0x08;
inline constexpr std::uint8_t kIconQuestion = 0x0C;
inline constexpr std::uint8_t kIconStop = 0x10;
inline constexpr std::uint8_t kAlternateCaptions = 0x40;
inline constexpr std::uint8_t kCancelAtOnce = 0x80;
}  // namespace message_style

}  // namespace vask::format::layout
