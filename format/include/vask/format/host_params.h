// HostParams: the 152-byte block through which the host program and the engine DLL meet.
//
// A binary interface between two 32-bit Windows programs. It is declared here with fixed-width
// fields so that its offsets are checked on every build, native ones included; handles and
// pointers are stored as 32-bit values and converted where they are used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vask::format {

struct HostParams {
  std::uint32_t mainWindow;        //   0 host: background window (HWND)
  std::uint32_t hostInstance;      //   4 host: host module (HINSTANCE)
  std::uint32_t archivePosition;   //   8 both: logical archive position of the next stored byte
  std::uint32_t volumeBase;        //  12 engine: logical position where the open volume begins
  std::uint32_t unused16;          //  16
  std::uint32_t bytesDone;         //  20 engine: bytes processed, for the progress display
  std::uint32_t archiveFile;       //  24 host, engine: open volume (HANDLE), 0xFFFFFFFF = none
  std::uint32_t cancelRequested;   //  28 both
  std::uint8_t ioError;            //  32 both: 0 none, 1 write failed, 2 archive read failed
  std::uint8_t unused33[3];        //  33
  std::uint32_t screenWidth;       //  36 host
  std::uint32_t screenHeight;      //  40 host
  std::uint32_t timerWait;         //  44 both
  std::uint32_t silent;            //  48 host
  std::uint32_t options;           //  52 host
  std::uint8_t displayState;       //  56 engine
  std::uint8_t unused57[3];        //  57
  std::uint32_t palette;           //  60 engine (HPALETTE)
  std::uint32_t scriptLength;      //  64 host
  // 68: the interface leaves these 8 bytes unused. This system keeps the capacity of the memory
  // at readTarget here, so that the host never writes past what the engine allocated.
  std::uint32_t readTargetCapacity;  //  68 engine
  std::uint32_t unused72;            //  72
  std::uint32_t supportItemSizes[8];  //  76 host: stored sizes of support items 3 to 10
  std::uint32_t promptDialogStoredSize;  // 108 host
  std::uint32_t promptDialogSize;        // 112 host
  // 116: unused by the interface. The engine writes the run's outcome here before it destroys
  // mainWindow, so that the host can set its exit code (RunOutcome).
  std::uint32_t runOutcome;            // 116 engine
  std::uint32_t exitHandlerOffset;     // 120 host
  std::uint32_t abortHandlerOffset;    // 124 host
  std::uint32_t scriptMemory;          // 128 host (HGLOBAL)
  std::uint32_t script;                // 132 host: first byte of the ScriptImage
  std::uint32_t readTarget;            // 136 engine: memory destination of a read to memory
  std::uint32_t readItem;              // 140 host: ReadItemFn
  std::uint32_t checksum;              // 144 host: ChecksumFn
  std::uint32_t messageTable;          // 148 engine: char*[45] of the selected language
};

static_assert(sizeof(HostParams) == 152);
static_assert(offsetof(HostParams, ioError) == 32);
static_assert(offsetof(HostParams, displayState) == 56);
static_assert(offsetof(HostParams, readTargetCapacity) == 68);
static_assert(offsetof(HostParams, supportItemSizes) == 76);
static_assert(offsetof(HostParams, runOutcome) == 116);
static_assert(offsetof(HostParams, messageTable) == 148);

inline constexpr std::uint32_t kNoArchiveFile = 0xFFFFFFFFu;

// Values of HostParams::runOutcome.
enum RunOutcome : std::uint32_t {
  kOutcomeSuccess = 0,
  kOutcomeCancelled = 1,
  kOutcomeFailed = 2,
};

// Values of HostParams::ioError.
enum IoError : std::uint8_t {
  kIoNone = 0,
  kIoWriteFailed = 1,
  kIoReadFailed = 2,
};

// Values the engine stores at VaskMain's outAction.
enum OutAction : std::uint32_t {
  kActionNone = 0,          // after /Z
  kActionDefault = 1,       // set on entry
  kActionRestartWindows = 0x42,
  kActionRestartComputer = 0x43,
};

// VaskMain's restartProgram and restartArguments: the host's buffers hold this many bytes with the
// NUL. The engine fills them only as far as a whole text fits (a cut command would run another).
inline constexpr std::size_t kRestartProgramBytes = 260;
inline constexpr std::size_t kRestartArgumentsBytes = 1024;

// Bits of HostParams::options.
// The disk-prompt dialog item is a small dialog set: an expanded size above this is damage, refused
// before any memory is asked for it.
inline constexpr std::uint32_t kMaxPromptDialogBytes = 1u << 20;

namespace options {
inline constexpr std::uint32_t kProgmanTopmost = 0x4;
inline constexpr std::uint32_t kOwnCtl3d = 0x10;
inline constexpr std::uint32_t kProgressByPosition = 0x40;
inline constexpr std::uint32_t kFontModeMask = 0x600;
inline constexpr unsigned kFontModeShift = 9;
inline constexpr std::uint32_t kBeepForDisk = 0x800;
inline constexpr std::uint32_t kBillboardDisplayBit = 0x1000;
inline constexpr std::uint32_t kReplaceAtRestart = 0x2000;
inline constexpr std::uint32_t kHookModule = 0x8000;
inline constexpr std::uint32_t kProgressByBytes = 0x10000;
inline constexpr std::uint32_t kSelfRegister = 0x20000;
inline constexpr std::uint32_t kAlwaysAskLanguage = 0x100000;
inline constexpr std::uint32_t kPackageItems = 0x400000;
}  // namespace options

// Bits of HostParams::displayState, read by the host's painter.
namespace display_state {
inline constexpr std::uint8_t kBackdropShown = 0x01;  // a tiled opaque billboard was shown (set, never cleared)
inline constexpr std::uint8_t kPaintNewOnly = 0x02;   // only billboards added since the last paint
inline constexpr std::uint8_t kVideoLoops = 0x04;
}  // namespace display_state

// Main-window timer that ends the engine's timed waits.
inline constexpr unsigned kWaitTimerId = 8297;
// Timer the engine sets on mainWindow while the download module runs.
inline constexpr unsigned kDownloadTimerId = 1234;

}  // namespace vask::format
