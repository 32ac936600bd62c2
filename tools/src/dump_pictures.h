// vaskdump's billboard pictures: what each Display Billboard of an installer shows, read from its
// archive, as comment lines after the script.
#pragma once

#include <ostream>
#include <string>

namespace vask::tools {

// Appends one comment line per billboard picture (each language's item): a bitmap's size and
// depth, a metafile's size, or why the engine would not show it. Throws std::runtime_error when
// the installer cannot be opened.
void DumpBillboardPictures(const std::string& installerPath, std::ostream& out);

}  // namespace vask::tools
