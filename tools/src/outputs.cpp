/*
 * Asks the file system about output paths and throws on a conflict. Inputs must be added before
 * check, which compares device and inode with those recorded so far, so a link or another spelling
 * of the path still matches.
 */
#include "outputs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace vask::tools {

namespace fs = std::filesystem;

void CheckWritable(const std::string& path, const char* what) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw std::runtime_error(std::string(what) + " '" + path + "' is a directory");
  // A bare name such as out.exe thus gets the current directory as parent, not an empty path that
  // stat refuses.
  const fs::path dir = fs::absolute(path, ec).parent_path();
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0)
    throw std::runtime_error("cannot write " + std::string(what) + " '" + path + "': directory '" + dir.string() +
                             "': " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode))
    throw std::runtime_error("cannot write " + std::string(what) + " '" + path + "': '" + dir.string() +
                             "' is not a directory");
}

void InputSet::add(const std::string& path, const std::string& what) {
  struct stat st {};
  // An input that stat cannot reach is left out without an error.
  if (::stat(path.c_str(), &st) != 0) return;
  entries_.push_back({static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino), path, what});
}

void InputSet::check(const std::string& output) const {
  struct stat st {};
  // An output that does not exist yet cannot be an input.
  if (::stat(output.c_str(), &st) != 0) return;
  for (const auto& e : entries_)
    if (e.device == static_cast<unsigned long long>(st.st_dev) && e.inode == static_cast<unsigned long long>(st.st_ino))
      throw std::runtime_error("the output '" + output + "' is the " + e.what + " '" + e.path +
                               "': writing it would destroy an input");
}

}  // namespace vask::tools
