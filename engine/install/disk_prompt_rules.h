// The decisions of the disk prompt that need no window or file: what a call asks for, which volume
// holds the position and where it is looked for, whether an opened file can be the one wanted,
// and when the user gave up. The volume arithmetic itself is the format library's, which the host
// and vaskc share. Portable.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vask/format/archive_volumes.h"
#include "vask/format/dialog_set.h"

namespace vask::engine {

// What a call of DiskPrompt(at end, next volume) does before it looks for a volume.
enum class PromptStart : std::uint8_t {
  ReadPastEnd,   // the one volume is read past its end: a read failure, no volume opened
  KeepCurrent,   // the open volume stays; nothing is opened
  CloseAndLook,  // the open volume is closed, the one holding the position looked for
  Look,          // no volume is open: the one holding the position is looked for
};
// Before the script's header is read (start-up reads the support items and the prompt item from
// volume 1) neither the volume layout nor the source directory is known: nothing is opened and
// the read fails as it would without the export.
PromptStart DecidePromptStart(bool headerRead, bool volumeOpen, bool atEnd, bool nextVolume,
                              const vask::format::VolumeLayout& layout);

// The volume that holds a position: its number, its volumeBase and its file's name.
struct WantedVolume {
  std::uint32_t number = 1;
  std::uint32_t base = 0;
  std::string fileName;
};
// `hostPath` is the host program's file (its directory is dropped). A base past 32 bits (a layout
// that no archive position can reach) is kept to its lowest 32 bits, as volumeBase holds it.
WantedVolume VolumeFor(const vask::format::VolumeLayout& layout, std::uint32_t position, std::string_view hostPath);

// The path looked at: the directory (INST) with a backslash added when it ends in none, then the
// volume's name. Empty when it would not fit a path buffer of `capacity` bytes with its NUL.
std::string VolumePath(std::string_view directory, std::string_view fileName, std::size_t capacity);

// A file of the right name that ends at or before the position wanted (a copy cut short) cannot be
// the volume: it counts as not found.
bool VolumeReachesPosition(std::uint64_t fileSize, std::uint32_t position, std::uint32_t base);

// Whether a prompt item can serve: the whole set reads for `languages` languages and has a dialog
// 0. False with the first fault in `error`. Start-up checks the item with it, so that a damaged
// set is a damaged installer before anything is installed.
bool CheckPromptSet(std::span<const std::uint8_t> set, int languages, std::string* error);

// Whether the prompt's result means the user gave up: Cancel (ResultCancel), a negative result (no
// dialog could be shown), or the index of a control of the prompt's table whose ButtonAction is
// cancel. A result past the table's count names no control: the user did not give up.
bool GaveUpAtPrompt(int result, std::span<const vask::format::dialog_set::Control> controls);

}  // namespace vask::engine
