#include "tie.h"

#include <string>
#include <string_view>

#include "vask/format/opcodes.h"

namespace vask::undo {
namespace {

using format::Op;
using format::TieEntry;

constexpr std::uint8_t kShared = 0x02;        // fileFlags
constexpr std::uint8_t kRecurse = 0x01;       // sourceFlags
constexpr std::uint8_t kWildcard = 0x80;      // sourceFlags: the destination is the directory
constexpr std::uint8_t kDeleteKey = 0x80;     // the registry root byte
constexpr std::uint8_t kRootMask = 0x7F;
constexpr std::uint8_t kNumber = 3, kBinary = 4;

bool Is(const TieEntry& e, Op op) { return e.opcode == static_cast<std::uint8_t>(op); }

std::string_view Str(const TieEntry& e, std::size_t i) { return i < e.strings.size() ? e.strings[i] : std::string_view{}; }

std::string_view Parent(std::string_view path) {
  const std::size_t cut = path.rfind('\\');
  return cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut);
}

bool IsSameOrAbove(std::string_view dir, std::string_view path) {
  return path.size() >= dir.size() && EqualNoCase(path.substr(0, dir.size()), dir) &&
         (path.size() == dir.size() || path[dir.size()] == '\\');
}

// Whether an Install File instruction could have put a file at `path`.
bool InstallsAt(const TieEntry& e, std::string_view path, const Bindings& bound) {
  if (!Is(e, Op::InstallFile) && !Is(e, Op::InstallFileFromSource)) return false;
  const std::string_view dest = Str(e, 0);
  if (!(e.b & kWildcard)) return PatternMatches(dest, path, bound);
  // A wildcard source: the destination names the directory (recursively, any below it).
  std::string_view dir = Parent(path);
  if (PatternMatches(dest, dir, bound)) return true;
  if (!(e.b & kRecurse)) return false;
  while (!(dir = Parent(dir)).empty())
    if (PatternMatches(dest, dir, bound)) return true;
  return false;
}

// The texts a Program Manager command logs, read from the command as the engine reads them:
// delimiters only outside double quotes, a quoted argument without its quotes; the group after
// "(" up to "," or ")"; an item's command line from "(" to the first comma and its name from
// there to the next comma (or, closed by the bracket, to the last ")").
struct ProgmanTexts {
  char verb = 0;
  std::string group, itemCommand, itemName;
};

// The text with every character inside double quotes (the quotes too) made a blank.
std::string OutsideQuotes(std::string_view text) {
  std::string shape(text);
  bool quoted = false;
  for (char& c : shape) {
    const bool quote = c == '"';
    if (quoted || quote) c = ' ';
    if (quote) quoted = !quoted;
  }
  return shape;
}

std::string Unquoted(std::string_view argument) {
  if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"') argument = argument.substr(1, argument.size() - 2);
  return std::string(argument);
}

ProgmanTexts ReadProgman(std::string_view command) {
  ProgmanTexts t;
  if (command.size() < 2) return t;
  t.verb = static_cast<char>(command[1] >= 'a' && command[1] <= 'z' ? command[1] - 32 : command[1]);
  const std::string shape = OutsideQuotes(command);
  const std::size_t open = shape.find('(');
  if (open == std::string::npos) return t;
  const std::string_view args = command.substr(open + 1);
  const std::string_view argShape = std::string_view(shape).substr(open + 1);
  t.group = Unquoted(args.substr(0, argShape.find_first_of(",)")));
  const std::size_t comma = argShape.find(',');
  if (comma != std::string_view::npos) {
    t.itemCommand = Unquoted(args.substr(0, comma));
    std::string_view name = args.substr(comma + 1);
    const std::string_view nameShape = argShape.substr(comma + 1);
    if (const std::size_t second = nameShape.find(','); second != std::string_view::npos)
      name = name.substr(0, second);
    else if (const std::size_t close = nameShape.rfind(')'); close != std::string_view::npos)
      name = name.substr(0, close);
    t.itemName = Unquoted(name);
  }
  return t;
}

// The INI file's path as the engine builds it: a name without a leading % lies in %WIN%.
std::string IniPath(std::string_view file) {
  return !file.empty() && file[0] == '%' ? std::string(file) : "%WIN%\\" + std::string(file);
}

bool IniEntryTied(const TieEntry& e, const log::IniEntry& r, const Bindings& bound) {
  if (!Is(e, Op::EditIni)) return false;
  if (!PatternMatches(IniPath(Str(e, 0)), r.file, bound) || !PatternMatches(Str(e, 1), r.section, bound)) return false;
  // The entries text, one key=value per line (CR LF between them).
  const std::string_view text = Str(e, 2);
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\r', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    const std::size_t eq = line.find('=');
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : line.substr(eq + 1);
    if (PatternMatches(key, r.item, bound) && PatternMatches(value, r.value, bound)) return true;
    pos = end;
    while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
  }
  return false;
}

bool DigitsOnly(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool RegistryTied(const TieEntry& e, const log::RegistryValue& r, const Bindings& bound) {
  if (!Is(e, Op::EditRegistry) || (e.a & kDeleteKey) || (e.a & kRootMask) != r.root) return false;
  if (!PatternMatches(Str(e, 0), r.key, bound) || !PatternMatches(Str(e, 2), r.name, bound)) return false;
  // A number is logged as its decimal text; binary data as the bytes up to the first NUL, so
  // only the strings' data is compared with the script's.
  if (e.b == kNumber) return DigitsOnly(r.data);
  if (e.b == kBinary) return true;
  if (e.b == 2) {  // a multi-string: the script splits its strings by DEL; the log shows the first
    const std::string_view data = Str(e, 1);
    return PatternMatches(data.substr(0, data.find('\x7f')), r.data, bound);
  }
  return PatternMatches(Str(e, 1), r.data, bound);
}

// The built-in functions that edit startup files (they write File Edit and Add Device records).
bool EditsStartupFiles(const TieEntry& e) {
  if (!Is(e, Op::CallFunction)) return false;
  static constexpr std::string_view kEditors[] = {"f0", "f1", "f2", "f3", "f21", "f25"};
  for (std::string_view f : kEditors)
    if (EqualNoCase(Str(e, 1), f)) return true;
  return false;
}

template <typename Fn>
bool Any(const std::vector<format::TieTable>& tables, Fn&& fn) {
  for (const format::TieTable& t : tables)
    for (const TieEntry& e : t.entries)
      if (fn(e)) return true;
  return false;
}

}  // namespace

std::vector<RecordTie> TieRecords(const std::vector<log::Record>& records, const std::vector<format::TieTable>& tables,
                                  const Bindings& bound) {
  std::vector<RecordTie> ties(records.size());
  bool afterVersionBlank = false;
  for (std::size_t i = 0; i < records.size(); ++i) {
    RecordTie& t = ties[i];
    const log::Record& rec = records[i];
    const bool keptByVersion = afterVersionBlank;
    afterVersionBlank = false;
    if (const auto* v = std::get_if<log::VersionRefusal>(&rec)) {
      afterVersionBlank = !v->sharedCounted;
    } else if (const auto* f = std::get_if<log::FileInstalled>(&rec)) {
      t.notInstalled = keptByVersion;
      for (const format::TieTable& table : tables)
        for (const TieEntry& e : table.entries)
          if (InstallsAt(e, f->path, bound)) {
            t.tied = true;
            t.shared = t.shared || (e.a & kShared);
          }
    } else if (std::get_if<log::Backup>(&rec)) {
      // Written by the instruction whose File record it follows.
      t.tied = i > 0 && std::holds_alternative<log::FileInstalled>(records[i - 1]) && ties[i - 1].tied &&
               !ties[i - 1].notInstalled;
    } else if (const auto* u = std::get_if<log::InUse>(&rec)) {
      t.tied = Any(tables, [&](const TieEntry& e) { return InstallsAt(e, u->path, bound); });
    } else if (const auto* g = std::get_if<log::IconGroup>(&rec)) {
      t.tied = Any(tables, [&](const TieEntry& e) {
        if (!Is(e, Op::ProgramManagerCommand)) return false;
        for (const std::string& cmd : e.strings) {
          const ProgmanTexts p = ReadProgman(cmd);
          if (p.verb == 'C' && PatternMatches(p.group, g->name, bound)) return true;
        }
        return false;
      });
    } else if (const auto* it = std::get_if<log::IconItem>(&rec)) {
      t.tied = Any(tables, [&](const TieEntry& e) {
        if (!Is(e, Op::ProgramManagerCommand)) return false;
        for (const std::string& cmd : e.strings) {
          const ProgmanTexts p = ReadProgman(cmd);
          if (p.verb == 'A' && PatternMatches(p.itemName, it->name, bound) &&
              PatternMatches(p.itemCommand, it->command, bound))
            return true;
        }
        return false;
      });
    } else if (const auto* ini = std::get_if<log::IniEntry>(&rec)) {
      t.tied = Any(tables, [&](const TieEntry& e) { return IniEntryTied(e, *ini, bound); });
    } else if (const auto* k = std::get_if<log::RemoveKey>(&rec)) {
      t.tied = Any(tables, [&](const TieEntry& e) {
        return Is(e, Op::EditRegistry) && (e.a & kDeleteKey) && PatternMatches(Str(e, 0), k->key, bound);
      });
    } else if (const auto* r = std::get_if<log::RegistryValue>(&rec)) {
      for (const format::TieTable& table : tables)
        for (const TieEntry& e : table.entries)
          if (RegistryTied(e, *r, bound)) {
            t.tied = true;
            t.valueTypes.push_back(e.b);
          }
    } else if (std::get_if<log::FileEdit>(&rec) || std::get_if<log::AddDevice>(&rec)) {
      t.tied = Any(tables, EditsStartupFiles);
    }
  }
  // Records tied through others of the section: INI New before a tied INI record; Made Dir above
  // a tied record's path or a Create Directory instruction's; Self-Register of an installed file.
  for (std::size_t i = 0; i < records.size(); ++i) {
    const log::Record& rec = records[i];
    if (std::holds_alternative<log::IniNew>(rec)) {
      ties[i].tied = i + 1 < records.size() && std::holds_alternative<log::IniEntry>(records[i + 1]) && ties[i + 1].tied;
    } else if (const auto* d = std::get_if<log::MadeDir>(&rec)) {
      bool below = false;
      for (std::size_t k = 0; k < records.size() && !below; ++k) {
        if (!ties[k].tied) continue;
        std::string_view path;
        if (const auto* f = std::get_if<log::FileInstalled>(&records[k])) path = f->path;
        else if (const auto* b = std::get_if<log::Backup>(&records[k])) path = b->path;
        else if (const auto* u = std::get_if<log::InUse>(&records[k])) path = u->path;
        else if (const auto* n = std::get_if<log::IniEntry>(&records[k])) path = n->file;
        below = path.size() > d->path.size() && EqualNoCase(path.substr(0, d->path.size()), d->path) &&
                path[d->path.size()] == '\\';
      }
      // Or a directory of a Create Directory instruction: the Made Dir of its whole path, or of
      // one above that (created first), in the same section.
      for (std::size_t k = 0; k < records.size() && !below; ++k) {
        const auto* whole = std::get_if<log::MadeDir>(&records[k]);
        below = whole && IsSameOrAbove(d->path, whole->path) && Any(tables, [&](const TieEntry& e) {
                  return Is(e, Op::CreateDirectory) && PatternMatches(Parent(Str(e, 0)), whole->path, bound);
                });
      }
      ties[i].tied = below;
    } else if (const auto* s = std::get_if<log::SelfRegister>(&rec)) {
      for (std::size_t k = 0; k < records.size() && !ties[i].tied; ++k)
        if (const auto* f = std::get_if<log::FileInstalled>(&records[k]))
          ties[i].tied = ties[k].tied && !ties[k].notInstalled && EqualNoCase(f->path, s->path);
    }
  }
  return ties;
}

}  // namespace vask::undo
