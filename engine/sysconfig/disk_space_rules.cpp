#include "sysconfig/disk_space_rules.h"

#include <limits>
#include <vector>

namespace vask::engine {
namespace {

constexpr char kTab = '\t';
constexpr char kLineFeed = '\n';
constexpr char kFieldSeparator = 0x7F;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::uint64_t AddSaturating(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }

std::uint64_t AppendDigit(std::uint64_t n, char digit) {
  const auto d = static_cast<std::uint64_t>(digit - '0');
  return n > (kMax - d) / 10 ? kMax : n * 10 + d;
}

// A reader over the description that never steps past its end.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
  void Skip() {
    if (!AtEnd()) ++at_;
  }
  bool SkipIf(char c) {
    if (AtEnd() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  void SkipSpaces() {
    while (Peek() == ' ') Skip();
  }
  // Digits as an index; -1 when none are there.
  long Index() {
    if (!IsDigit(Peek())) return -1;
    std::uint64_t n = 0;
    while (IsDigit(Peek())) {
      n = AppendDigit(n, Peek());
      Skip();
    }
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<long>(n);
  }
  // Text up to (not including) a space, TAB, line feed, 0x7F or the end.
  std::string_view Word() {
    const std::size_t from = at_;
    while (!AtEnd()) {
      const char c = text_[at_];
      if (c == ' ' || c == kTab || c == kLineFeed || c == kFieldSeparator) break;
      ++at_;
    }
    return text_.substr(from, at_ - from);
  }
  void SkipLine() {
    while (!AtEnd() && text_[at_] != kLineFeed) ++at_;
  }
  // Whether the line from here is a selection line: one that opens with a TAB, with no digit,
  // or whose index is followed by letters rather than a size.
  bool SelectionAhead() const {
    std::size_t i = at_;
    if (i >= text_.size()) return false;
    if (text_[i] == kTab || !IsDigit(text_[i])) return true;
    while (i < text_.size() && IsDigit(text_[i])) ++i;
    if (i < text_.size() && text_[i] == ' ') ++i;
    return i < text_.size() && !IsDigit(text_[i]) && text_[i] != ' ' && text_[i] != kLineFeed;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

struct Destination {
  std::string value;
  int drive = -1;
};

class Pass {
 public:
  Pass(const DiskSpaceSeams& seams) : seams_(seams) {}

  DiskSpaceNeeds Run(std::string_view description) {
    Cursor c(description);
    ReadDestinations(c);
    SizePairs(c, /*alwaysCount=*/true);
    c.SkipIf(kLineFeed);
    while (!c.AtEnd()) {
      if (c.SelectionAhead()) {
        Selection(c);
        c.SkipSpaces();
      }
      SizePairs(c, false);
      c.SkipIf(kLineFeed);
      c.SkipIf(' ');
    }
    return needs_;
  }

 private:
  void ReadDestinations(Cursor& c) {
    while (!c.AtEnd() && c.Peek() != kTab && c.Peek() != kFieldSeparator && c.Peek() != kLineFeed) {
      const std::string_view name = c.Word();
      if (!name.empty()) {
        Destination d;
        d.value = seams_.value ? seams_.value(std::string(name)) : std::string();
        d.drive = DestinationDrive(d.value, seams_.windowsDrive);
        destinations_.push_back(std::move(d));
      }
      if (!c.SkipIf(' ') && name.empty()) break;
    }
    if (!c.SkipIf(kFieldSeparator)) c.SkipIf(kTab);
    c.SkipIf(' ');
  }

  void Selection(Cursor& c) {
    const bool indented = c.SkipIf(kTab);
    c.SkipSpaces();
    const long index = c.Index();
    c.SkipIf(' ');
    const std::string_view letters = c.Word();
    if (indented && skip_ > 0) ++skip_;
    const std::string* value = ValueOf(index);
    bool shared = false;
    if (value)
      for (char l : letters) shared = shared || value->find(l) != std::string::npos;
    if (!shared && skip_ == 0) skip_ = 1;
    if (index < 0) c.SkipLine();  // not a line this reader knows: its rest says nothing
  }

  // Pairs up to a line feed or the end of the text.
  void SizePairs(Cursor& c, bool alwaysCount) {
    for (;;) {
      c.SkipSpaces();
      if (c.AtEnd() || c.Peek() == kLineFeed) return;
      const long index = c.Index();
      if (index < 0) {  // not a pair: the rest of the line is passed over
        c.SkipLine();
        return;
      }
      c.SkipSpaces();
      const SizeToken token = ParseSizeToken(c.Word());
      if (!alwaysCount && skip_ > 0) {
        --skip_;
        continue;
      }
      Count(index, token);
    }
  }

  void Count(long index, const SizeToken& token) {
    if (index < 0 || static_cast<std::size_t>(index) >= destinations_.size()) return;  // no such destination
    const int drive = destinations_[static_cast<std::size_t>(index)].drive;
    if (drive < 0) return;
    int cls = seams_.clusterClass ? seams_.clusterClass(drive) : 1;
    if (cls < 1 || cls > kClusterClasses) cls = 1;
    needs_.kilobytes[static_cast<std::size_t>(drive)] =
        AddSaturating(needs_.kilobytes[static_cast<std::size_t>(drive)], token.kilobytes[static_cast<std::size_t>(cls - 1)]);
    needs_.bytes = AddSaturating(needs_.bytes, token.bytes);
  }

  const std::string* ValueOf(long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= destinations_.size()) return nullptr;
    return &destinations_[static_cast<std::size_t>(index)].value;
  }

  const DiskSpaceSeams& seams_;
  std::vector<Destination> destinations_;
  DiskSpaceNeeds needs_;
  unsigned skip_ = 0;
};

bool IsNumberPlaceholder(char c) { return c == 'd' || c == 'i' || c == 'u'; }

}  // namespace

int ClusterClass(std::uint64_t clusterBytes) {
  std::uint64_t limit = 1024;
  for (int cls = 1; cls < kClusterClasses; ++cls, limit *= 2)
    if (clusterBytes <= limit) return cls;
  return kClusterClasses;
}

SizeToken ParseSizeToken(std::string_view token) {
  SizeToken t;
  std::size_t number = 0;  // 0: bytes; 1 to 7: the classes
  std::uint64_t n = 0;
  auto store = [&] {
    if (number == 0)
      t.bytes = n;
    else if (number <= kClusterClasses)
      t.kilobytes[number - 1] = n;
  };
  for (char c : token) {
    if (c == ',') {
      store();
      ++number;
      n = 0;
    } else if (IsDigit(c)) {
      n = AppendDigit(n, c);
    } else {
      break;
    }
  }
  store();
  return t;
}

int DestinationDrive(std::string_view value, char windowsDrive) {
  char letter = value.size() >= 2 && IsLetter(value[0]) && value[1] == ':' ? value[0] : windowsDrive;
  if (!IsLetter(letter)) return -1;
  return Upper(letter) - 'A';
}

DiskSpaceNeeds MeasureNeeds(std::string_view description, const DiskSpaceSeams& seams) {
  return Pass(seams).Run(description);
}

Shortage FindShortage(const DiskSpaceNeeds& needs, int fromDrive,
                      const std::function<std::uint64_t(int drive)>& freeKilobytes) {
  for (int drive = fromDrive < 0 ? 0 : fromDrive; drive < kDriveCount; ++drive) {
    const std::uint64_t need = needs.kilobytes[static_cast<std::size_t>(drive)];
    if (need == 0) continue;
    const std::uint64_t free = freeKilobytes(drive);
    if (need > free) return Shortage{drive, need - free, need};
  }
  return Shortage{};
}

std::string ShortageText(std::string_view format, std::uint64_t missingKilobytes, char driveLetter) {
  std::string out;
  bool numberUsed = false, letterUsed = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    if (format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    std::size_t k = i + 1;
    if (format[k] == 'l' && k + 1 < format.size()) ++k;
    if (!numberUsed && IsNumberPlaceholder(format[k])) {
      out += std::to_string(missingKilobytes);
      numberUsed = true;
      i = k;
    } else if (!letterUsed && k == i + 1 && format[k] == 'c') {
      out += driveLetter;
      letterUsed = true;
      i = k;
    } else {
      out += c;  // stands as written
    }
  }
  return out;
}

}  // namespace vask::engine
