/*
 * Decides which support items a run writes, under which kind of name, and which 3-D controls
 * library it loads. The results depend on the arguments alone, with no engine state or archive
 * access. WritesSupportItem and ChooseCtl3d must agree, since a Carried library is loaded from the
 * file that item 3 or 8 left.
 */
#include "modules/support_rules.h"

#include "vask/format/host_params.h"

namespace vask::engine {

namespace opt = vask::format::options;

char SupportItemLetter(int item) {
  switch (item) {
    case kHookItem: return 'H';
    case kSelfRegisterItem: return 'J';
    case kProgressItem: return 'K';
    case kDownloadItem: return 'M';
    case kRestartProgramNtItem: return '_';
    default: return 0;  // the 3-D libraries and the restart program for other platforms
  }
}

bool WritesSupportItem(int item, std::uint32_t options, std::uint32_t storedSize, const SupportPlatform& platform) {
  switch (item) {
    case kCtl3d95Item: return (options & opt::kOwnCtl3d) && platform.windows95Family;
    case kCtl3dNtItem: return (options & opt::kOwnCtl3d) && platform.windowsNT;
    case kHookItem: return options & opt::kHookModule;
    case kSelfRegisterItem: return options & opt::kSelfRegister;
    // No option bit is consulted for these two; a stored size of 0 means there is nothing to
    // write.
    case kProgressItem:
    case kDownloadItem: return storedSize != 0;
    case kRestartProgramItem:
    case kRestartProgramNtItem: return options & opt::kReplaceAtRestart;
    default: return false;
  }
}

Ctl3dSource ChooseCtl3d(std::uint32_t options, const SupportPlatform& platform) {
  if (!(options & opt::kOwnCtl3d)) return Ctl3dSource::System;
  return platform.windows95Family || platform.windowsNT ? Ctl3dSource::Carried : Ctl3dSource::None;
}

bool Ctl3dAutoSubclasses(const SupportPlatform& platform) {
  return !platform.windows95Family && !platform.windows4OrLater;
}

bool PositionAfter(std::uint32_t position, std::uint32_t storedSize, std::uint32_t& after) {
  // Subtracting first keeps the test from wrapping: from position 0xFFFFFFF0, 15 bytes are
  // accepted and 16 are refused.
  if (storedSize > 0xFFFFFFFFu - position) return false;
  after = position + storedSize;
  return true;
}

std::string ExecutableTempName(const std::string& temporaryName) {
  const std::size_t dot = temporaryName.find_last_of('.');
  const std::size_t slash = temporaryName.find_last_of('\\');
  // Exactly three characters after a dot of the file name itself, as the platform's temporary
  // names have: anything else would be cut into a different name.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || temporaryName.size() - dot != 4)
    return {};
  // For C:\T\NP_1A2B.tmp the dot is at 12 and the size is 16, so 13 characters are kept and EXE is
  // added.
  return temporaryName.substr(0, dot + 1) + "EXE";
}

}  // namespace vask::engine
