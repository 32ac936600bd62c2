/*
 * Reads the text of an answers file line by line and collects the actions into one group per
 * dialog. For each line a single position moves forward through the optional selector, the verb,
 * the id and the arguments, and each helper starts where the last one stopped. The group being
 * built lives across lines until an ending action, or the end of the text, hands it to the caller.
 * The first bad line stops the parse, and groups finished before it stay in the output.
 */
#include "answers.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace vask::testhost {
namespace {

// The whole word must be a number. Base 0 lets the prefix choose: "16" and "0x10" both give 16,
// while "010" is octal and gives 8. On failure `out` is left as it was.
bool ParseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 0);
  if (*end) return false;
  out = static_cast<int>(v);
  return true;
}

// Splits off the next blank-separated word at `pos`.
std::string NextWord(const std::string& line, std::size_t& pos) {
  while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
  std::size_t start = pos;
  while (pos < line.size() && !std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
  return line.substr(start, pos - start);
}

// A quoted text with \" \\ \n \r \t escapes; pos is at the opening quote.
bool ReadQuoted(const std::string& line, std::size_t& pos, std::string& out) {
  ++pos;
  out.clear();
  while (pos < line.size() && line[pos] != '"') {
    char c = line[pos++];
    // The character after a backslash is taken here, so an escaped quote never reaches the loop
    // test and can't end the text. An escape with no special meaning yields the character itself.
    if (c == '\\' && pos < line.size()) {
      char e = line[pos++];
      c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
    }
    out += c;
  }
  if (pos >= line.size()) return false;
  ++pos;
  return true;
}

// Blank, or blank up to a trailing '#' comment.
bool TrimmedEmpty(const std::string& s) {
  for (char c : s) {
    if (c == '#') return true;
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

bool ParseAnswers(const std::string& text, std::vector<AnswerGroup>& out, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  AnswerGroup current;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t pos = 0;
    while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
    // Blank lines and comments; "#N" at the start selects a dialog by its template number.
    if (pos >= line.size()) continue;
    // A '#' before a digit is a selector, so a comment line must not begin with a digit right
    // after its '#'.
    if (line[pos] == '#' && (pos + 1 >= line.size() || !std::isdigit(static_cast<unsigned char>(line[pos + 1]))))
      continue;

    Selector sel;
    if (line[pos] == '#') {
      std::string w = NextWord(line, pos);
      int id = 0;
      if (!ParseInt(w.substr(1), id)) return fail("bad template selector '" + w + "'");
      sel.templateId = id;
    } else if (line[pos] == '"') {
      std::string title;
      if (!ReadQuoted(line, pos, title)) return fail("title selector without its closing quote");
      sel.title = title;
    }
    // A selector may stand on any line of the group and may be repeated, but it must be the same
    // one: "#5" followed by "#6", or by a title, before the ending action is an error.
    if (sel.templateId || sel.title) {
      const Selector& have = current.selector;
      if ((have.templateId || have.title) && (have.templateId != sel.templateId || have.title != sel.title))
        return fail("two different selectors for one dialog");
      current.selector = sel;
    }

    std::string verb = NextWord(line, pos);
    if (verb.empty()) return fail("selector without an action");
    Action a;
    a.line = number;
    std::string idWord = NextWord(line, pos);
    if (!ParseInt(idWord, a.id)) return fail("'" + verb + "' needs a control id");
    if (verb == "type") {
      while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
      if (pos < line.size() && line[pos] == '"') {
        if (!ReadQuoted(line, pos, a.text)) return fail("text without its closing quote");
        if (!TrimmedEmpty(line.substr(pos))) return fail("text after the quoted text");
      } else {
        // Unquoted text keeps its trailing blanks and any '#'. Only the quoted form can be
        // followed by a comment.
        a.text = line.substr(pos);  // the rest of the line, as it stands
      }
      a.kind = ActionKind::Type;
    } else if (verb == "check" || verb == "uncheck" || verb == "press") {
      a.kind = verb == "check" ? ActionKind::Check : verb == "uncheck" ? ActionKind::Uncheck : ActionKind::Press;
    } else if (verb == "syscommand") {
      a.kind = ActionKind::SysCommand;
    } else if (verb == "select" || verb == "dblclick") {
      a.kind = verb == "select" ? ActionKind::Select : ActionKind::DoubleClick;
      for (std::string w = NextWord(line, pos); !w.empty() && w[0] != '#'; w = NextWord(line, pos)) {
        int i = 0;
        if (!ParseInt(w, i)) return fail("bad entry index '" + w + "'");
        a.indices.push_back(i);
      }
      // The dialog driver takes the first index without checking, so an empty list must not get
      // through.
      if (a.indices.empty()) return fail("'" + verb + "' needs an entry index");
      if (a.kind == ActionKind::DoubleClick && a.indices.size() != 1) return fail("dblclick takes one entry index");
    } else {
      return fail("unknown action '" + verb + "'");
    }
    if (a.kind != ActionKind::Type && a.kind != ActionKind::Select && a.kind != ActionKind::DoubleClick &&
        !TrimmedEmpty(line.substr(pos)))
      return fail("unexpected text after '" + verb + " " + idWord + "'");
    current.actions.push_back(a);
    if (a.kind == ActionKind::Press || a.kind == ActionKind::DoubleClick || a.kind == ActionKind::SysCommand) {
      current.ends = true;
      out.push_back(std::move(current));
      // A fresh group also drops the selector, so the next line may name another dialog.
      current = AnswerGroup{};
    }
  }
  // Actions after the last ending one still form a group, with `ends` left false.
  if (!current.actions.empty()) out.push_back(std::move(current));
  return true;
}

}  // namespace vask::testhost
