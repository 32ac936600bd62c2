// How MakeTempName names a file beside another: the same directory, the file name
// "~NPH%04x.TMP" with the run's counter. Portable.
#pragma once

#include <cstddef>
#include <string>

namespace vask::engine {

// `beside` with its file name part (after the last backslash, or all of it) replaced. Empty when the
// result would not fit in `size` - 1 characters: a cut name would be the same for every counter.
std::string TempNameBeside(const char* beside, unsigned counter, std::size_t size);

}  // namespace vask::engine
