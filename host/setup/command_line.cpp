// Splitting the setup program's command line (portable).
#include "command_line.h"

#include <cctype>

namespace vask::host {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

SetupSwitches ParseSetupSwitches(std::string_view arguments) {
  // The engine gets the rest of the line as the user typed it (CMDLINE holds it whole): only the
  // setup program's own words, with the blanks after them, are cut out.
  SetupSwitches out;
  std::size_t i = 0;
  while (i < arguments.size()) {
    std::size_t blanks = i;
    while (i < arguments.size() && IsBlank(arguments[i])) ++i;
    if (i >= arguments.size()) {
      break;
    }
    out.engineLine += arguments.substr(blanks, i - blanks);
    std::size_t start = i;
    bool quoted = false;
    while (i < arguments.size() && (quoted || !IsBlank(arguments[i]))) {
      if (arguments[i] == '"') quoted = !quoted;
      ++i;
    }
    std::string_view word = arguments.substr(start, i - start);
    if (SameText(word, "/S") || SameText(word, "/SILENT")) {
      out.silent = true;
    } else if (SameText(word, "/NORESTART")) {
      out.noRestart = true;
    } else {
      out.engineLine += word;
      continue;
    }
    while (i < arguments.size() && IsBlank(arguments[i])) ++i;  // the blanks after a cut switch
  }
  // Blanks at either end carry nothing (the engine reads a switch only at the very start).
  std::size_t first = 0, last = out.engineLine.size();
  while (first < last && IsBlank(out.engineLine[first])) ++first;
  while (last > first && IsBlank(out.engineLine[last - 1])) --last;
  out.engineLine = out.engineLine.substr(first, last - first);
  return out;
}

std::string_view ArgumentsOf(std::string_view commandLine) {
  std::size_t i = 0;
  if (i < commandLine.size() && commandLine[i] == '"') {
    ++i;
    while (i < commandLine.size() && commandLine[i] != '"') ++i;
    if (i < commandLine.size()) ++i;
  }
  while (i < commandLine.size() && !IsBlank(commandLine[i])) ++i;
  while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
  return commandLine.substr(i);
}

}  // namespace vask::host
