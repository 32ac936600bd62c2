#include "vask/format/log_grammar.h"

#include <charconv>
#include <cstdio>

namespace vask::format::install_log {
namespace {

// One line of the log: its text without the line end, and its bytes as they stand.
struct Line {
  std::string_view body;
  std::string_view raw;
  bool ended = false;
};

std::vector<Line> SplitLines(std::string_view log) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < log.size()) {
    const std::size_t end = log.find(kLineEnd, at);
    if (end == std::string_view::npos) {
      lines.push_back({log.substr(at), log.substr(at), false});
      break;
    }
    lines.push_back({log.substr(at, end - at), log.substr(at, end + kLineEnd.size() - at), true});
    at = end + kLineEnd.size();
  }
  return lines;
}

// Reads the lines from a position on; a missing line reads as one that matches nothing.
class Reader {
 public:
  explicit Reader(std::vector<Line> lines) : lines_(std::move(lines)) {}

  bool done() const { return at_ >= lines_.size(); }
  std::size_t at() const { return at_; }
  void rewind(std::size_t to) { at_ = to; }
  const Line& take() { return lines_[at_++]; }

  // A whole record line: ended, with no CR or LF of its own.
  std::optional<std::string_view> whole() const {
    if (done()) return std::nullopt;
    const Line& l = lines_[at_];
    if (!l.ended || l.body.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    return l.body;
  }
  // The field after `word` on the current line; the line is taken when it matches.
  std::optional<std::string> field(std::string_view word) {
    const auto body = whole();
    if (!body || !body->starts_with(word)) return std::nullopt;
    ++at_;
    return std::string(body->substr(word.size()));
  }
  // The field between `open` and `close`.
  std::optional<std::string> between(std::string_view open, std::string_view close) {
    const auto body = whole();
    if (!body || body->size() < open.size() + close.size() || !body->starts_with(open) || !body->ends_with(close))
      return std::nullopt;
    ++at_;
    return std::string(body->substr(open.size(), body->size() - open.size() - close.size()));
  }
  bool exactly(std::string_view text) {
    const auto body = whole();
    if (!body || *body != text) return false;
    ++at_;
    return true;
  }
  // Drops the blank that starts the current line (after a Version refusal); true when it was there.
  bool dropBlank() {
    if (done()) return false;
    Line& l = lines_[at_];
    if (!l.raw.starts_with(kRefusalBlank)) return false;
    l.raw.remove_prefix(kRefusalBlank.size());
    l.body.remove_prefix(kRefusalBlank.size());
    if (l.raw.empty()) ++at_;  // the blank was all there was: the log ends after it
    return true;
  }

 private:
  std::vector<Line> lines_;
  std::size_t at_ = 0;
};

template <typename Number>
std::optional<Number> Decimal(std::string_view text) {
  Number n{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// The record at the reader's position, its lines taken; nothing (and nothing taken) when the
// lines there are not a whole record.
std::optional<Record> ReadRecord(Reader& in) {
  const std::size_t from = in.at();
  auto fail = [&]() -> std::optional<Record> {
    in.rewind(from);
    return std::nullopt;
  };
  if (auto date = in.between(kStartedOpen, kStartedClose)) {
    auto title = in.field(kTitle);
    auto source = title ? in.field(kSource) : std::nullopt;
    if (!source) return fail();
    return Start{*date, *title, *source};
  }
  if (auto name = in.field(kUninstallMif)) {
    UninstallMif r;
    r.name = *name;
    for (auto [word, value] : {std::pair{kManufacturer, &r.manufacturer}, std::pair{kProduct, &r.product},
                               std::pair{kVersionNumber, &r.version}, std::pair{kSerialNumber, &r.serial}}) {
      auto text = in.field(word);
      if (!text) return fail();
      *value = *text;
    }
    return r;
  }
  if (auto path = in.field(kMadeDir)) return MadeDir{*path};
  if (auto path = in.field(kFileCopy)) return FileInstalled{false, *path};
  if (auto path = in.field(kFileOverwrite)) return FileInstalled{true, *path};
  if (auto path = in.field(kBackupCopy)) return Backup{*path};
  if (auto path = in.between(kInUse, kNotCopied)) return InUse{*path};
  if (in.exactly(kDateRefusal)) {
    DateRefusal r;
    if (const auto body = in.whole(); body && body->starts_with(kRefusalBlank) &&
                                      body->substr(kRefusalBlank.size()).starts_with(kFileCopy)) {
      r.path = std::string(body->substr(kRefusalBlank.size() + kFileCopy.size()));
      in.take();
    }
    return r;
  }
  if (in.exactly(kVersionRefusal)) return VersionRefusal{!in.dropBlank()};
  if (auto name = in.field(kIconGroup)) return IconGroup{*name};
  if (auto name = in.field(kIconName)) {
    auto command = in.field(kIconCmd);
    if (!command) return fail();
    return IconItem{*name, *command};
  }
  if (in.exactly(kIniNew)) return IniNew{};
  if (auto file = in.field(kIniFile)) {
    auto section = in.field(kIniSect);
    auto item = section ? in.field(kIniItem) : std::nullopt;
    auto value = item ? in.field(kIniVal) : std::nullopt;
    if (!value) return fail();
    return IniEntry{*file, *section, *item, *value, in.field(kIniOld)};
  }
  if (auto key = in.field(kRemoveKey)) return RemoveKey{*key};
  if (auto key = in.field(kRegKey)) {
    auto data = in.field(kRegVal);
    if (!data) return fail();
    RegistryValue r;
    r.key = *key;
    r.data = *data;
    if (auto name = in.field(kRegName)) r.name = *name;
    for (auto [word, value] : {std::pair{kRegType, &r.oldType}, std::pair{kRegRoot, &r.root}}) {
      const std::size_t line = in.at();
      if (auto text = in.field(word)) {
        if (auto n = Decimal<std::uint32_t>(*text))
          *value = *n;
        else
          in.rewind(line);  // not a number: the line is not this record's
      }
    }
    while (auto old = in.field(kRegOld)) r.old.push_back(*old);
    return r;
  }
  if (auto path = in.field(kSelfRegistered)) return SelfRegister{true, *path};
  if (auto path = in.field(kNotSelfRegistered)) return SelfRegister{false, *path};
  if (auto edited = in.field(kFileEdit)) {
    auto backup = in.field(kBackupCopy);
    if (!backup) return fail();
    return FileEdit{*edited, *backup};
  }
  if (auto path = in.field(kAddDevice)) return AddDevice{*path};
  if (auto error = in.between(kDirectXOpen, kDirectXClose)) {
    if (auto n = Decimal<std::int32_t>(*error)) return DirectX{*n};
    return fail();
  }
  if (in.exactly(kUserRights)) return UserRights{};
  return std::nullopt;
}

}  // namespace

std::string Field(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string DateText(const CivilTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %d:%02d", t.month % 100, t.day % 100, t.year % 100, t.hour % 100,
                t.minute % 100);
  return text;
}

std::vector<Record> ParseInstallLog(std::string_view log) {
  std::vector<Record> records;
  Reader in(SplitLines(log));
  while (!in.done()) {
    if (auto record = ReadRecord(in)) {
      records.push_back(std::move(*record));
      continue;
    }
    const std::string_view raw = in.take().raw;
    if (!records.empty())
      if (Text* text = std::get_if<Text>(&records.back())) {
        text->text += raw;
        continue;
      }
    records.push_back(Text{std::string(raw)});
  }
  return records;
}

}  // namespace vask::format::install_log
