// vaskdump's dialog sets: the set of every Custom Dialog instruction of an installer, read from
// its archive and printed as a `dialogs` block (dialog_language.h).
#pragma once

#include <ostream>
#include <string>

namespace vask::tools {

// Appends a `dialogs dialogN` block for each distinct set the installer's Custom Dialog
// instructions show, with a comment naming the instructions; a set that cannot be read is a
// comment saying why, and a damaged one is printed as comment lines after its first fault. Throws std::runtime_error when the installer cannot be opened.
void DumpDialogSets(const std::string& installerPath, int codePage, std::ostream& out);

}  // namespace vask::tools
