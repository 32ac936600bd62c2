// DllCallInfo: the block that a called function (an extension library's export, a built-in
// function, the progress module) receives as its one argument.
//
// A binary interface that existing extension libraries rely on, in two layouts told apart by the
// size in the first field: 44 bytes (16-bit counts) and 52 bytes (32-bit counts). Handles and
// pointers are stored as 32-bit values, so the layouts are checked on every build, native ones
// included. All integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vask::format {

// The variable table as the block describes it.
inline constexpr std::uint32_t kCallVariableCapacity = 250;
inline constexpr std::uint32_t kCallNameSlotSize = 17;    // "%NAME%" and its NUL
inline constexpr std::uint32_t kCallValueSlotSize = 256;  // 255 characters and the NUL
// The expanded parameter string of one call, its NUL included.
inline constexpr std::uint32_t kParameterStringSize = 1024;
// Message table entries that the 52-byte layout points at directly.
inline constexpr unsigned kCallCaptionMessage = 17;
inline constexpr unsigned kCallRegistryFailureMessage = 44;
inline constexpr unsigned kCallMessageCount = 45;
// LogHandle when no installation log is open.
inline constexpr std::uint32_t kCallNoLog = 0xFFFFFFFFu;

// Given to built-in functions, to an extension library that only the second load attempt could
// load, and to the progress module.
struct DllCallInfo44 {
  std::uint16_t size;                   //  0: 44
  std::uint16_t reserved2;              //  2: 0
  std::uint32_t mainWindow;             //  4 (HWND)
  std::uint16_t variableCapacity;       //  8: 250
  std::uint16_t nameSlotSize;           // 10: 17
  std::uint16_t valueSlotSize;          // 12: 256
  std::uint16_t variableCount;          // 14: read back after an extension call
  std::uint32_t names;                  // 16: char[capacity][17]
  std::uint32_t values;                 // 20: char[capacity][256]
  std::uint8_t runMode;                 // 24: 0 Install, 1 Test, 2 AskDirectories
  std::uint8_t reserved25[3];           // 25: 0
  std::uint32_t logHandle;              // 28 (HANDLE), kCallNoLog when none
  std::uint32_t parameters;             // 32: the expanded ParameterString
  std::uint32_t messageTable;           // 36: const char*[45] of the selected language
  std::uint16_t startupFileBackupMask;  // 40: 1 AUTOEXEC.BAT, 2 CONFIG.SYS, 4 SYSTEM.INI
  std::uint16_t reserved42;             // 42: 0
};

// Given to an extension library loaded by the first attempt.
struct DllCallInfo52 {
  std::uint32_t size;                   //  0: 52
  std::uint32_t mainWindow;             //  4 (HWND)
  std::uint32_t variableCapacity;       //  8: 250
  std::uint32_t nameSlotSize;           // 12: 17
  std::uint32_t valueSlotSize;          // 16: 256
  std::uint32_t variableCount;          // 20: read back after the call
  std::uint32_t names;                  // 24
  std::uint32_t values;                 // 28
  std::uint32_t runMode;                // 32
  std::uint32_t logHandle;              // 36
  std::uint32_t parameters;             // 40
  std::uint32_t captionMessage;         // 44: text of message 17
  std::uint32_t registryFailureMessage; // 48: text of message 44
};

static_assert(sizeof(DllCallInfo44) == 44);
static_assert(offsetof(DllCallInfo44, mainWindow) == 4);
static_assert(offsetof(DllCallInfo44, variableCapacity) == 8);
static_assert(offsetof(DllCallInfo44, variableCount) == 14);
static_assert(offsetof(DllCallInfo44, names) == 16);
static_assert(offsetof(DllCallInfo44, values) == 20);
static_assert(offsetof(DllCallInfo44, runMode) == 24);
static_assert(offsetof(DllCallInfo44, logHandle) == 28);
static_assert(offsetof(DllCallInfo44, parameters) == 32);
static_assert(offsetof(DllCallInfo44, messageTable) == 36);
static_assert(offsetof(DllCallInfo44, startupFileBackupMask) == 40);

static_assert(sizeof(DllCallInfo52) == 52);
static_assert(offsetof(DllCallInfo52, variableCount) == 20);
static_assert(offsetof(DllCallInfo52, names) == 24);
static_assert(offsetof(DllCallInfo52, runMode) == 32);
static_assert(offsetof(DllCallInfo52, logHandle) == 36);
static_assert(offsetof(DllCallInfo52, parameters) == 40);
static_assert(offsetof(DllCallInfo52, captionMessage) == 44);
static_assert(offsetof(DllCallInfo52, registryFailureMessage) == 48);

// Both layouts begin with their size, as 16 bits followed by a zero half or as 32 bits: the first
// 32-bit word is the size in either case.
inline constexpr std::uint32_t kDllCallInfo44Size = sizeof(DllCallInfo44);
inline constexpr std::uint32_t kDllCallInfo52Size = sizeof(DllCallInfo52);

}  // namespace vask::format
