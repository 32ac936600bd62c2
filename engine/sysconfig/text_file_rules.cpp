#include "sysconfig/text_file_rules.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace vask::engine {
namespace {

constexpr std::string_view kCrLf = "\r\n";

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}
std::string_view TrimStart(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  return s;
}
std::string_view Trim(std::string_view s) { return TrimStart(TrimEnd(s)); }

std::string Upper(std::string_view s, UpperFn upper) {
  std::string u(s);
  if (!u.empty()) upper(u.data(), u.size());
  return u;
}

bool EqualNoCase(std::string_view a, std::string_view b, UpperFn upper) {
  return a.size() == b.size() && Upper(a, upper) == Upper(b, upper);
}

bool BeginsNoCase(std::string_view s, std::string_view word, UpperFn upper) {
  return s.size() >= word.size() && EqualNoCase(s.substr(0, word.size()), word, upper);
}

bool WriteLine(const TextSink& out, std::string_view text) { return out(text) && out(kCrLf); }

// Reads every line of `old` from its start through `each` (which returns false to stop with a
// failed write); false when a read or a write failed.
template <typename Each>
bool EachLine(TextSource& old, Each each) {
  if (!old.Rewind()) return false;
  std::string line;
  while (old.Next(line))
    if (!each(line)) return false;
  return !old.Failed();
}

}  // namespace

void AsciiUpper(char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

bool ReaderSource::Rewind() {
  reader_.Reset();
  return seek_ && seek_();
}

EditOutcome EditTextLines(TextSource* old, const LineEdit& edit, bool duplicateTest, const TextSink& out,
                          UpperFn upper) {
  const bool matchCase = (edit.flags & kEditMatchCase) != 0;
  const std::uint32_t placement = edit.flags & kEditPlacementMask;
  const std::uint32_t kind = edit.flags & kEditKindMask;
  const std::string search = matchCase ? edit.search : Upper(edit.search, upper);
  bool placed = false;
  if (old) {
    if (duplicateTest) {
      bool duplicate = false;
      if (!EachLine(*old, [&](const std::string& line) {
            if (EqualNoCase(Trim(std::string_view(line).substr(0, kLongMatch)), edit.newLine, upper)) duplicate = true;
            return true;
          }))
        return EditOutcome::Failed;
      if (duplicate) return EditOutcome::Unchanged;
    }
    // The first line that matches, found before anything is written, so that the new file is
    // written once from its start.
    std::size_t matchAt = 0;  // 1-based; 0: none
    if (!search.empty()) {
      std::size_t i = 0;
      if (!EachLine(*old, [&](const std::string& line) {
            ++i;
            if (matchAt) return true;
            std::string copy = line.substr(0, kLongMatch);
            if (!matchCase) copy = Upper(copy, upper);
            const std::string_view m = (edit.flags & kEditTrim) ? Trim(copy) : std::string_view(copy);
            bool hit = false;
            if (kind == kEditContains)
              hit = m.find(search) != std::string_view::npos;
            else if (kind == kEditEnds)
              hit = m.size() >= search.size() && m.substr(m.size() - search.size()) == search;
            else
              hit = m.substr(0, search.size()) == search;
            if (hit) matchAt = i;
            return true;
          }))
        return EditOutcome::Failed;
    }
    std::size_t i = 0;
    const bool byNumber = matchAt == 0 && edit.lineNumber > 0;
    if (!EachLine(*old, [&](const std::string& line) {
          ++i;
          if (matchAt == i) {
            placed = true;
            if (placement == kEditAfter)
              return out(edit.prefix) && WriteLine(out, line) && WriteLine(out, edit.newLine);
            if (placement == kEditReplace || placement == kEditReplaceToo) return WriteLine(out, edit.newLine);
            return WriteLine(out, edit.newLine) && out(edit.prefix) && WriteLine(out, line);
          }
          if (byNumber && static_cast<std::size_t>(edit.lineNumber) == i) {
            placed = true;
            if (!WriteLine(out, edit.newLine)) return false;
            if (search.empty() && placement == kEditReplace) return true;  // the numbered line is replaced
          }
          return WriteLine(out, line);
        }))
      return EditOutcome::Failed;
  }
  if (!placed && !WriteLine(out, edit.newLine)) return EditOutcome::Failed;
  return EditOutcome::Written;
}

bool PathValueNames(std::string_view line, std::size_t valueStart, std::string_view directory, UpperFn upper) {
  if (directory.empty() || valueStart > line.size()) return false;
  const std::string l = Upper(line, upper), d = Upper(directory, upper);
  for (std::size_t at = l.find(d, valueStart); at != std::string::npos; at = l.find(d, at + 1)) {
    const bool before = at == valueStart || l[at - 1] == ' ' || l[at - 1] == ';' || l[at - 1] == '=';
    const std::size_t end = at + d.size();
    const bool after = end == l.size() || l[end] == ' ' || l[end] == ';';
    if (before && after) return true;
  }
  return false;
}

bool SearchPathEntryAllowed(std::string_view directory) {
  return !directory.empty() && directory.find_first_of(";\"") == std::string_view::npos;
}

bool PathListNames(std::string_view path, std::string_view directory, UpperFn upper) {
  while (true) {
    const std::size_t semi = path.find(';');
    if (EqualNoCase(path.substr(0, semi), directory, upper)) return true;
    if (semi == std::string_view::npos) return false;
    path.remove_prefix(semi + 1);
  }
}

EditOutcome AddToPathStatements(TextSource* old, std::string_view directory, const TextSink& out, UpperFn upper) {
  bool present = false, extended = false;
  if (old) {
    if (!EachLine(*old, [&](const std::string& whole) {
          std::string line = whole;
          // The statement is read in the line's first characters, as it always was; the line is kept whole.
          const std::string_view head = std::string_view(whole).substr(0, kLongMatch);
          std::size_t p = 0;
          while (p < head.size() && (Blank(head[p]) || head[p] == '@')) ++p;
          // The value of one statement: named already, or extended by the directory.
          auto test = [&](std::size_t value) {
            if (PathValueNames(head, value, directory, upper)) {
              present = true;
            } else {
              line += ';';
              line += directory;
              extended = true;
            }
          };
          if (BeginsNoCase(head.substr(p), "path", upper) && p + 4 < head.size() &&
              (Blank(head[p + 4]) || head[p + 4] == '=')) {
            p += 5;
            while (p < head.size() && Blank(head[p])) ++p;
            test(p);
          }
          // SET PATH=value (the variable named PATH only: SET PATHEXT and SET TEMP are other variables).
          if (BeginsNoCase(head.substr(p), "set", upper) && p + 3 < head.size() && Blank(head[p + 3])) {
            std::size_t q = p + 4;
            while (q < head.size() && Blank(head[q])) ++q;
            if (BeginsNoCase(head.substr(q), "path", upper) && (q + 4 == head.size() || Blank(head[q + 4]) || head[q + 4] == '=')) {
              q += 4;
              while (q < head.size() && Blank(head[q])) ++q;
              if (q < head.size() && head[q] == '=') ++q;
              while (q < head.size() && Blank(head[q])) ++q;
              test(q);
            }
          }
          return WriteLine(out, line);
        }))
      return EditOutcome::Failed;
  }
  if (present) return EditOutcome::Unchanged;
  if (!extended && !WriteLine(out, "SET PATH=" + std::string(directory) + ";%PATH%")) return EditOutcome::Failed;
  return EditOutcome::Written;
}

std::string DeviceLineKey(std::string_view line) {
  std::string_view s = TrimEnd(line);
  std::string key;
  if (!s.empty() && s.front() == ';') {
    key = std::string(s);
  } else {
    s = TrimEnd(s.substr(0, s.find(';')));
    key = std::string(s);
    const std::size_t slash = key.rfind('\\');
    const std::size_t equals = key.find('=');
    // A driver path counts by its file name alone.
    if (slash != std::string::npos && equals != std::string::npos && slash > equals)
      key = key.substr(0, equals + 1) + key.substr(slash + 1);
  }
  return std::string(TrimStart(key));
}

bool IsDeviceLine(std::string_view line, UpperFn upper) { return BeginsNoCase(line, "device=", upper); }

EditOutcome EditDeviceLines(TextSource& old, std::string_view param, const TextSink& out, UpperFn upper) {
  enum class State { Outside, Inside, After } state = State::Outside;
  const bool removal = !param.empty() && param.front() == ';';
  const std::string paramKey = DeviceLineKey(param);
  const std::string_view removed = removal ? param.substr(1) : std::string_view();
  bool changed = false;
  if (!EachLine(old, [&](const std::string& whole) {
        std::string line(TrimEnd(whole));
        const std::string key = DeviceLineKey(std::string_view(line).substr(0, kShortMatch));
        if (state == State::Inside) {
          if (!removal && EqualNoCase(key, paramKey, upper)) {
            if (!EqualNoCase(line, param, upper)) {
              line.insert(0, 1, ';');
              changed = true;
            } else {
              state = State::Outside;  // the line is there already
            }
          }
          if (state == State::Inside && removal && EqualNoCase(key, removed, upper)) {
            line.insert(0, 1, ';');
            changed = true;
          }
        }
        if (state == State::Inside && !key.empty() && key.front() == '[') {
          if (!removal) {
            if (!WriteLine(out, param)) return false;
            changed = true;
          }
          state = State::After;
        }
        if (!WriteLine(out, line)) return false;
        if (BeginsNoCase(key, "[386Enh]", upper)) state = State::Inside;
        return true;
      }))
    return EditOutcome::Failed;
  if (state == State::Inside && !removal) {
    if (!WriteLine(out, param)) return EditOutcome::Failed;
    changed = true;
  }
  return changed ? EditOutcome::Written : EditOutcome::Unchanged;
}

std::string AddedDevicePath(std::string_view line, std::string_view systemDir) {
  const std::string_view path = line.substr(std::min<std::size_t>(7, line.size()));
  const bool rooted = (line.size() > 8 && line[8] == ':') || (line.size() > 7 && line[7] == '\\');
  if (rooted) return std::string(path);
  return std::string(systemDir) + "\\" + std::string(path);
}

namespace {

// "FILES=30" with `word` "files": the number after the word raised to `minimum`; true when changed.
bool RaiseSetting(std::string& line, std::string_view word, std::int32_t minimum, UpperFn upper) {
  if (minimum <= 0) return false;
  std::size_t p = 0;
  while (p < line.size() && Blank(line[p])) ++p;
  if (!BeginsNoCase(std::string_view(line).substr(p, kShortMatch), word, upper)) return false;
  std::size_t digit = p + word.size();
  while (digit < line.size() && !(line[digit] >= '0' && line[digit] <= '9')) ++digit;
  if (digit >= line.size()) return false;
  long long n = 0;
  for (std::size_t i = digit; i < line.size() && line[i] >= '0' && line[i] <= '9' && n <= INT_MAX; ++i)
    n = n * 10 + (line[i] - '0');
  if (n >= minimum) return false;
  line = line.substr(0, digit) + std::to_string(minimum);
  return true;
}

bool BeginsAfterBlanks(std::string_view line, std::string_view word, UpperFn upper) {
  return BeginsNoCase(TrimStart(line.substr(0, kShortMatch)), word, upper);
}

}  // namespace

EditOutcome RaiseConfigMinimums(TextSource* old, std::int32_t files, std::int32_t buffers, const TextSink& out,
                                UpperFn upper) {
  const std::string filesLine = "Files=" + std::to_string(files), buffersLine = "Buffers=" + std::to_string(buffers);
  if (!old) {
    if (files > 0 && !WriteLine(out, filesLine)) return EditOutcome::Failed;
    if (buffers > 0 && !WriteLine(out, buffersLine)) return EditOutcome::Failed;
    return EditOutcome::Written;  // a new file counts as a change
  }
  bool hasFiles = false, hasBuffers = false;
  if (!EachLine(*old, [&](const std::string& line) {
        hasFiles = hasFiles || BeginsAfterBlanks(line, "files", upper);
        hasBuffers = hasBuffers || BeginsAfterBlanks(line, "buffers", upper);
        return true;
      }))
    return EditOutcome::Failed;
  bool changed = false;
  if (!hasFiles && files > 0) {
    if (!WriteLine(out, filesLine)) return EditOutcome::Failed;
    changed = true;
  }
  if (!hasBuffers && buffers > 0) {
    if (!WriteLine(out, buffersLine)) return EditOutcome::Failed;
    changed = true;
  }
  if (!EachLine(*old, [&](const std::string& whole) {
        std::string line = whole;
        changed = RaiseSetting(line, "files", files, upper) || changed;
        changed = RaiseSetting(line, "buffers", buffers, upper) || changed;
        return WriteLine(out, line);
      }))
    return EditOutcome::Failed;
  return changed ? EditOutcome::Written : EditOutcome::Unchanged;
}

LoopPiece NextLoopPiece(const char* bytes, std::size_t got) {
  LoopPiece piece;
  const std::size_t window = std::min(got, kLoopPiece);
  std::size_t i = 0;
  while (i < window && bytes[i] != '\r' && bytes[i] != '\n') ++i;
  piece.length = i;
  if (i == window && i < got && bytes[i] != '\r' && bytes[i] != '\n') {
    piece.consumed = i;  // a full piece, and the line goes on
    piece.endsLine = false;
    return piece;
  }
  piece.consumed = i;
  if (i < got) {  // a line end: CR LF is one, any other CR or LF is one of its own
    piece.consumed += (bytes[i] == '\r' && i + 1 < got && bytes[i + 1] == '\n') ? 2 : 1;
  }
  return piece;
}

}  // namespace vask::engine
