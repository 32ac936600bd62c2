// vaskdump's dialog sets: the set of every Custom Dialog instruction of an installer, read from
// its archive and printed as a `dialogs` block (dialog_language.h).
#pragma once

#include <ostream>
#include <string>

namespace vask::tools {

// Appends a `dialogs dialogN` block for each distinct set the installer's Custom Dialog
// instructions show, with a comment naming the instructions; a set that cannot be read is a
// comment saying why, and a damaged one is printed as comment lines after its first fault.
// Pictures: with `picturePath` (the dump's own path), the files of a set with pictures are written
// beside it, named after it ("setup.vsk" gives "setup-dialog1-p0-1.bmp", ...), and the set is
// printed in the language; without, such a set is printed as bytes. Throws std::runtime_error
// when the installer cannot be opened or a picture file cannot be written.
void DumpDialogSets(const std::string& installerPath, int codePage, std::ostream& out,
                    const std::string& picturePath = {});

}  // namespace vask::tools
