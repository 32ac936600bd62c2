// Errors of the authoring tools: every message names where in the sources it arose, in the form
// editors and build systems understand (file:line:column: message).
#pragma once

#include <stdexcept>
#include <string>

namespace vask::tools {

struct SourceLoc {
  std::string file;
  int line = 0;
  int column = 0;
};

class CompileError : public std::runtime_error {
 public:
  CompileError(SourceLoc loc, const std::string& message)
      : std::runtime_error(message), loc_(std::move(loc)) {}
  const SourceLoc& loc() const { return loc_; }
  // "file:line:column: message"; without a file just the message.
  std::string formatted() const {
    if (loc_.file.empty()) return what();
    return loc_.file + ":" + std::to_string(loc_.line) + ":" + std::to_string(loc_.column) + ": " + what();
  }

 private:
  SourceLoc loc_;
};

}  // namespace vask::tools
