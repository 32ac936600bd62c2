/*
 * Splits a command line into words and sets the switches they name. ArgumentsOf first drops the
 * program's name; ReadSwitches then takes words from NextWord until the line is used up, and goes
 * on after an error.
 */
#include "switches.h"

#include "pattern.h"

namespace vask::undo {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The next word: quotes group blanks and are dropped.
std::string NextWord(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && Blank(line[pos])) ++pos;
  std::string word;
  bool quoted = false;
  for (; pos < line.size() && (quoted || !Blank(line[pos])); ++pos) {
    if (line[pos] == '"') quoted = !quoted;
    else word += line[pos];
  }
  return word;
}

}  // namespace

std::string_view ArgumentsOf(std::string_view commandLine) {
  std::size_t pos = 0;
  if (!commandLine.empty() && commandLine[0] == '"') {
    pos = commandLine.find('"', 1);
    pos = pos == std::string_view::npos ? commandLine.size() : pos + 1;
  } else {
    while (pos < commandLine.size() && !Blank(commandLine[pos])) ++pos;
  }
  return commandLine.substr(pos);
}

Switches ReadSwitches(std::string_view line) {
  Switches s;
  std::size_t pos = 0;
  while (true) {
    const std::string word = NextWord(line, pos);
    if (word.empty()) {
      // An empty word is the end only when the line is used up; a pair of quotes with nothing
      // inside gives one too and is skipped.
      if (pos >= line.size()) break;
      continue;
    }
    const std::string upper = UpperAscii(word);
    auto value = [&](std::string_view name, std::string& into) {
      if (!upper.starts_with(name)) return false;
      // The name is compared in upper case but the value is cut from the original word, which
      // keeps its case. Both have the same length, so the position fits.
      into = word.substr(name.size());
      if (into.empty()) s.error = "no value after " + std::string(name);
      return true;
    };
    if (upper == "/S") s.silent = true;
    else if (upper == "/NORESTART") s.noRestart = true;
    else if (value("/KEY=", s.key) || value("/LOG=", s.log) || value("/RESULT=", s.result)) {
    } else if (s.error.empty()) s.error = "unknown switch " + word;
  }
  return s;
}

}  // namespace vask::undo
