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

bool StartsWithNoCase(std::string_view word, std::string_view prefix) {
  return word.size() >= prefix.size() && SameText(word.substr(0, prefix.size()), prefix);
}

// The value of NAME=value: quoted, what lies between the quotes (to the end without a closing
// one); else the word as it stands.
std::string ValueOf(std::string_view value) {
  if (value.empty() || value[0] != '"') return std::string(value);
  value.remove_prefix(1);
  const std::size_t close = value.find('"');
  return std::string(value.substr(0, close));
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool IsFullDirectory(std::string_view dir) {
  if (dir.empty() || dir.size() > 255) return false;
  for (std::size_t i = 0; i < dir.size(); ++i) {
    const auto c = static_cast<unsigned char>(dir[i]);
    if (c < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') return false;
    if (c == ':' && i != 1) return false;
  }
  if (dir.size() >= 3 && std::isalpha(static_cast<unsigned char>(dir[0])) && dir[1] == ':' && IsSeparator(dir[2]))
    return true;
  // \\server\share: both named.
  if (dir.size() < 5 || !IsSeparator(dir[0]) || !IsSeparator(dir[1])) return false;
  const std::size_t server = 2;
  std::size_t i = server;
  while (i < dir.size() && !IsSeparator(dir[i])) ++i;
  if (i == server || i + 1 >= dir.size() || IsSeparator(dir[i + 1])) return false;
  return true;
}

std::string NormalDirectory(std::string_view dir) {
  std::string out(dir);
  for (char& c : out)
    if (c == '/') c = '\\';
  while (out.size() > 3 && out.back() == '\\') out.pop_back();
  return out;
}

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
    // A value switch quoted whole ("/D=C:\\Program Files\\App"), as programs that quote every
    // argument with blanks pass it, is that switch.
    std::string unquoted;
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"' &&
        word.substr(1, word.size() - 2).find('"') == std::string_view::npos &&
        (StartsWithNoCase(word.substr(1), "/D=") || StartsWithNoCase(word.substr(1), "/LOG=") ||
         StartsWithNoCase(word.substr(1), "/RESULT="))) {
      unquoted = std::string(word.substr(1, word.size() - 2));
      const std::size_t eq = unquoted.find('=');
      unquoted.insert(eq + 1, "\"");
      unquoted += '"';
      word = unquoted;
    }
    if (SameText(word, "/S") || SameText(word, "/SILENT")) {
      out.silent = true;
    } else if (SameText(word, "/NORESTART")) {
      out.noRestart = true;
    } else if (StartsWithNoCase(word, "/D=")) {
      if (word.size() > 3 && word[3] == '"') {
        out.destination = ValueOf(word.substr(3));
      } else {
        // Unquoted, the directory is the rest of the line: what follows is part of it.
        std::string_view rest = arguments.substr(start + 3);
        while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
        out.destination = std::string(rest);
        i = arguments.size();
      }
    } else if (StartsWithNoCase(word, "/LOG=")) {
      out.logFile = ValueOf(word.substr(5));
    } else if (StartsWithNoCase(word, "/RESULT=")) {
      out.resultFile = ValueOf(word.substr(8));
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
