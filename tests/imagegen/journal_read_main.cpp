// vask-journal-read FILE: reads an undo journal with the format library's reader and prints it as
// JSON on one line, for the Wine tests to check what the engine wrote: the ending, the good
// length, the problem, and each section with its start, entries (data as hexadecimal, texts as
// Latin-1) and tie. Exit 0 when the file could be read (whatever its state), 2 when not.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vask/format/undo_journal.h"

namespace {

namespace uj = vask::format::undo_journal;

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);  // each byte as the Latin-1 character
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Hex(const std::uint8_t* p, std::size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < n; ++i) out += kDigits[p[i] >> 4], out += kDigits[p[i] & 15];
  return out + "\"";
}

struct Fields {
  std::string out;
  void add(const char* name, const std::string& json) { out += (out.empty() ? "" : ",") + Quoted(name) + ":" + json; }
  void text(const char* name, const std::string& s) { add(name, Quoted(s)); }
  void number(const char* name, std::uint64_t n) { add(name, std::to_string(n)); }
  void flag(const char* name, bool b) { add(name, b ? "true" : "false"); }
  void state(const char* name, const uj::FileState& s) {
    Fields f;
    f.flag("exists", s.exists);
    f.number("size", s.size);
    f.number("crc32", s.crc32);
    f.number("writeTime", s.writeTime);
    f.number("attributes", s.attributes);
    add(name, "{" + f.out + "}");
  }
  std::string object() const { return "{" + out + "}"; }
};

std::string Json(const uj::Entry& entry) {
  Fields f;
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, uj::RunStart>) {
          f.text("kind", "RunStart"), f.number("time", e.time), f.text("installer", e.installer), f.text("title", e.title);
        } else if constexpr (std::is_same_v<T, uj::FileBefore>) {
          f.text("kind", "FileBefore"), f.text("path", e.path), f.state("state", e.state);
        } else if constexpr (std::is_same_v<T, uj::FileAfter>) {
          f.text("kind", "FileAfter"), f.text("path", e.path), f.state("state", e.state);
        } else if constexpr (std::is_same_v<T, uj::RestartQueued>) {
          f.text("kind", "RestartQueued"), f.text("pending", e.pending), f.text("target", e.target);
          f.number("method", static_cast<unsigned>(e.method));
        } else if constexpr (std::is_same_v<T, uj::SharedCount>) {
          f.text("kind", "SharedCount"), f.text("path", e.path), f.flag("existed", e.existed);
          f.number("before", e.before), f.number("after", e.after);
        } else if constexpr (std::is_same_v<T, uj::RegistryValue>) {
          f.text("kind", "RegistryValue"), f.number("root", e.root), f.text("key", e.key), f.text("name", e.name);
          f.text("createdKey", e.createdKey), f.flag("existed", e.existed), f.number("type", e.type);
          f.add("data", Hex(e.data.data(), e.data.size()));
        } else if constexpr (std::is_same_v<T, uj::RegistryKeyRemoved>) {
          f.text("kind", "RegistryKeyRemoved"), f.number("root", e.root), f.text("key", e.key);
          f.flag("existed", e.existed);
        } else if constexpr (std::is_same_v<T, uj::IniValue>) {
          f.text("kind", "IniValue"), f.text("file", e.file), f.text("section", e.section), f.text("item", e.item);
          f.flag("fileExisted", e.fileExisted), f.flag("sectionExisted", e.sectionExisted);
          f.flag("existed", e.existed), f.text("value", e.value);
        } else if constexpr (std::is_same_v<T, uj::IniSection>) {
          f.text("kind", "IniSection"), f.text("file", e.file), f.text("section", e.section);
          f.flag("fileExisted", e.fileExisted), f.flag("existed", e.existed), f.text("content", e.content);
        } else {
          f.text("kind", "LogTie"), f.number("offset", e.offset), f.number("length", e.length);
          f.add("sha256", Hex(e.digest.data(), e.digest.size()));
        }
      },
      entry);
  return f.object();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vask-journal-read FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vask-journal-read: cannot read %s\n", argv[1]);
    return 2;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const uj::Journal journal = uj::ReadUndoJournal(bytes);
  static const char* const kEndings[] = {"whole", "cut", "damaged"};
  Fields top;
  top.text("ending", kEndings[static_cast<int>(journal.ending)]);
  top.number("goodLength", journal.goodLength);
  top.text("problem", journal.problem);
  top.text("seal", uj::JournalSeal(bytes));
  std::string sections;
  for (const uj::JournalSection& s : journal.sections) {
    Fields f;
    f.number("offset", s.offset);
    f.number("end", s.end);
    f.add("start", Json(s.start));
    std::string entries;
    for (const uj::Entry& e : s.entries) entries += (entries.empty() ? "" : ",") + Json(e);
    f.add("entries", "[" + entries + "]");
    f.add("tie", s.tie ? Json(*s.tie) : "null");
    sections += (sections.empty() ? "" : ",") + f.object();
  }
  top.add("sections", "[" + sections + "]");
  std::printf("%s\n", top.object().c_str());
  return 0;
}
