// Checks of what a build writes against what it reads, before anything is written: an output
// never replaces an input, and an output that cannot be written is reported up front.
#pragma once

#include <string>
#include <vector>

namespace vask::tools {

// Throws std::runtime_error when `path` is a directory or its directory does not exist. `what`
// names it in the message ("output", "archive").
void CheckWritable(const std::string& path, const char* what);

// The files of a build that outputs must not replace; `outputs` are checked against them.
class InputSet {
 public:
  void add(const std::string& path, const std::string& what);
  // Throws std::runtime_error naming the input that `output` would overwrite.
  void check(const std::string& output) const;

 private:
  struct Entry {
    unsigned long long device, inode;
    std::string path, what;
  };
  std::vector<Entry> entries_;
};

}  // namespace vask::tools
