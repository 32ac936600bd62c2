// The header's progress total that vaskc writes when the script gives no `total-bytes`: the
// count the engine's progress display reaches at the end of the run, in the unit of the measure
// the script's options choose.
#pragma once

#include <cstdint>

#include "program.h"

namespace vask::tools {

// Walks the instructions once, in order, as a run that takes every instruction would, and adds
// up what the engine counts for each stored item:
// - default measure (the archive read so far plus the bytes counted): the position in the
//   archive after the item (its stored end; a package's item moves it on by its stored length),
//   plus what a package's fetch counts and the size given to a file taken from the machine;
//   the largest value reached is the total, so the bar never passes 100 %;
// - `progress-by-bytes`: the expanded size of every item read from the archive (the setup
//   program counts what it writes) except the files marked `no-package-uncounted`, of the files
//   of a package already fetched and of files taken from the machine, and what a fetch counts;
// - `progress-by-position` does not use the total: the default measure's value is written.
// A package's fetch counts what the download module counts: the bytes it fetches (the package's
// identifier and its items, as the script's items describe them), at most the first file's size.
// Support items are read before the count starts and count in neither measure.
std::uint32_t ComputeProgressTotal(const Program& program);

}  // namespace vask::tools
