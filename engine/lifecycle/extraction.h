// The extraction modes /X and /Z: list the files the script would take from the archive and copy
// them, unchanged and with their recorded date and time, into the directory the command line
// names or, one by one, to places the user picks. No instruction runs.
#pragma once

namespace vask::engine {

// Runs the extraction after start-up step 18. True when it ran (the outcome then follows
// cancelRequested and ioError as for an installation); false when nothing could be listed: the
// header was not read (the language dialog cancelled, a damaged header), the script is damaged,
// or the user cancelled the file list.
bool RunExtraction();

}  // namespace vask::engine
