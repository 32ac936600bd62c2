#include "lifecycle/command_line.h"

#include "core/ascii_text.h"

namespace vask::engine {
namespace {

std::string Cut(std::string_view s) { return std::string(s.substr(0, kMaxSwitchText)); }

// A quoted name runs to the closing quote and may hold spaces; an unquoted one stops at the first
// space. With host directory C:\A, "my answers.txt" in quotes becomes C:\A\my answers.txt.
std::string AnswerFileName(std::string_view rest, std::string_view hostDirectory) {
  std::string_view name;
  if (!rest.empty() && rest[0] == '"') {
    rest.remove_prefix(1);
    name = rest.substr(0, rest.find('"'));
  } else {
    name = rest.substr(0, rest.find(' '));
  }
  std::string kept = Cut(name);
  if (kept.find('\\') != std::string::npos) return kept;
  std::string path(hostDirectory);
  if (!path.empty() && path.back() != '\\') path += '\\';
  path += kept;
  return Cut(path);
}

}  // namespace

// The result is a view into the argument, so it must not outlive that text; without a backslash it
// is empty.
std::string_view DirectoryOf(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

CommandLineSwitch ParseCommandLine(std::string_view commandLine, std::string_view hostDirectory) {
  CommandLineSwitch out;
  if (commandLine.size() < 2 || commandLine[0] != '/') return out;
  switch (AsciiUpper(commandLine[1])) {
    case 'T':
      out.mode = RunMode::Test;
      break;
    case 'X':
    case 'Z': {
      out.mode = AsciiUpper(commandLine[1]) == 'X' ? RunMode::Extract : RunMode::ExtractZero;
      std::string_view rest = commandLine.substr(2);
      while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
      out.extractTarget = Cut(rest);
      break;
    }
    case 'M':
      if (commandLine.size() > 2 && commandLine[2] == '=')
        out.answerFile = AnswerFileName(commandLine.substr(3), hostDirectory);
      else
        out.mode = RunMode::AskDirectories;
      break;
    default:
      break;
  }
  return out;
}

}  // namespace vask::engine
