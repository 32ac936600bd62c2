// Short and long forms of paths on the running system (the file layer's ShortPath and LongPath).
#pragma once

#include <string>

#include "files/path_forms.h"

namespace vask::engine {

// The platform's file search as ConvertPathForm's lookup: the entry `path` names, long and short.
bool LookUpEntry(const std::string& path, FoundEntry& entry);

// `path` holds at most 255 characters and is changed in place.
void ShortPath(char* path);
void LongPath(char* path);

}  // namespace vask::engine
