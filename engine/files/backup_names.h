// Where the copy routine puts a backup: the backup directory, a backslash and the file's name;
// while that name is taken, its extension becomes .001, .002, ... up to .999, which is used even
// when it exists. So the third backup of README.TXT is README.002. Portable.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vask::engine {

// `name` with its extension (from the last full stop of the name itself, or appended when it has
// none) replaced by ".%03d" of `number`.
std::string NumberedName(std::string_view name, int number);

// The first free backup path in `directory` for `name`; `exists` says whether a path is taken.
std::string BackupPath(std::string_view directory, std::string_view name,
                       const std::function<bool(const std::string&)>& exists);

}  // namespace vask::engine
