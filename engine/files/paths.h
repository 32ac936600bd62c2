// Short and long forms of paths on the running system (the file layer's ShortPath and LongPath).
#pragma once

namespace vask::engine {

// `path` holds at most 255 characters and is changed in place.
void ShortPath(char* path);
void LongPath(char* path);

}  // namespace vask::engine
