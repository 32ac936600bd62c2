#include "default_messages.h"

namespace vask::tools {

// The placeholders are those the engine fills: %s a path or name, %d an error number, and for
// entry 11 the missing kilobytes and the drive letter.
const std::array<const char*, format::kMessageCount> kDefaultMessages = {{
    /*  0 */ "Unable to create the file %s.",
    /*  1 */ "The installation was not completed.",
    /*  2 */ "Unable to write to the destination. The disk may be full or write-protected.",
    /*  3 */ "Copying file",
    /*  4 */ "(no description)",
    /*  5 */ "Unable to run the program %s.",
    /*  6 */ "Unable to call a function of %s.",
    /*  7 */ "Internal error: the installation data could not be read.",
    /*  8 */ "Please confirm the ",
    /*  9 */ " directory:",
    /* 10 */ "Directory",
    /* 11 */ "Not enough disk space: %ld more kilobytes are needed on drive %c:.",
    /* 12 */ "The directory %s already exists. Install into it anyway?",
    /* 13 */ "Downloading file",
    /* 14 */ "Checking file",
    /* 15 */ "The download failed (error %d).",
    /* 16 */ "Type a directory name or choose one below.",
    /* 17 */ "Installation Error",
    /* 18 */ "Installation",
    /* 19 */ "Select the files to extract:",
    /* 20 */ "The destination directory is not valid. Please enter a full path.",
    /* 21 */ "The destination directory cannot be created.",
    /* 22 */ "The file %s is in use. Close the programs that use it and try again, or skip this file.",
    /* 23 */ "Windows must be restarted to complete the installation. Restart now?",
    /* 24 */ "",
    /* 25 */ "",
    /* 26 */ "An error occurred with the file %s.",
    /* 27 */ "OK",
    /* 28 */ "Cancel",
    /* 29 */ "Installing",
    /* 30 */ "",
    /* 31 */ "The installation is not complete. Do you really want to leave it?",
    /* 32 */ "",
    /* 33 */ "",
    /* 34 */ "",
    /* 35 */ "&Yes",
    /* 36 */ "&No",
    /* 37 */ "The installation data could not be read. Insert the correct disk and choose Retry, or Abort to stop.",
    /* 38 */ "&Abort",
    /* 39 */ "&Retry",
    /* 40 */ "&Ignore",
    /* 41 */ "",
    /* 42 */ "Processing file",
    /* 43 */ "The data package does not belong to this installation.",
    /* 44 */ "Unable to write to the registry.",
}};

const char* const kDefaultLanguageDialogTitle = "Language";
const char* const kDefaultLanguageDialogPrompt = "Choose the language of the installation:";

}  // namespace vask::tools
