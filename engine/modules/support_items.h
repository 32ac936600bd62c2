// Writing the support items at the start of the archive to files, and stepping over those a run
// does not need. The items follow one another, so each call reads from where the last one ended.
#pragma once

namespace vask::engine {

// Writes support item `item` (3 to 10) from the archive's current position into a new file:
// with a `letter`, a temporary file with the prefix "NP" + letter (for '_' its name ends in EXE);
// with 0, the first free "~NPH%04x.TMP" in the Windows directory. `pathOut` (256 bytes) names the
// file as soon as it exists, so that a failure can still delete it. False after reporting
// "Internal Error".
bool ExtractSupportItem(char* pathOut, char letter, int item);

// Moves the archive past the item's stored bytes. False after reporting "Internal Error" when its
// size runs past the end of any archive.
bool SkipSupportItem(int item);

}  // namespace vask::engine
