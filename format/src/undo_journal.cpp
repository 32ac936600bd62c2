// The undo journal's entries: framing, CRC, payloads, and the reader of a whole side file.
#include "vask/format/undo_journal.h"

#include <type_traits>

#include "vask/format/archive.h"
#include "vask/format/bytes.h"

namespace vask::format::undo_journal {
namespace {

// Payload writing: texts and data as a 32-bit length and the bytes, flags as one byte 0 or 1.
struct Out {
  ByteWriter w;
  void u64(std::uint64_t v) {
    w.u32(static_cast<std::uint32_t>(v));
    w.u32(static_cast<std::uint32_t>(v >> 32));
  }
  void flag(bool b) { w.u8(b ? 1 : 0); }
  void text(std::string_view s) {
    w.u32(static_cast<std::uint32_t>(s.size()));
    w.bytes(s.data(), s.size());
  }
  void data(const std::vector<std::uint8_t>& d) {
    w.u32(static_cast<std::uint32_t>(d.size()));
    w.bytes(d.data(), d.size());
  }
  // Takes 25 bytes (1 + 8 + 4 + 8 + 4) whether or not the file exists, in the order In::state
  // reads them.
  void state(const FileState& s) {
    flag(s.exists);
    u64(s.size);
    w.u32(s.crc32);
    u64(s.writeTime);
    w.u32(s.attributes);
  }
};

// Payload reading: any field that does not fit, a flag other than 0 or 1, or an unknown method
// fails the reader.
struct In {
  ByteReader r;
  std::uint64_t u64() {
    // Read in a statement of its own, since the operands of | may be evaluated in either order and
    // the two halves could be swapped.
    const std::uint64_t low = r.u32();
    return low | std::uint64_t(r.u32()) << 32;
  }
  bool flag() {
    const std::uint8_t b = r.u8();
    if (b > 1) r.fail();
    return b == 1;
  }
  std::string text() {
    const std::uint32_t n = r.u32();
    // Compared with what remains before the string is built, so a damaged length cannot cause a
    // huge allocation or a read past the payload.
    if (!r.ok() || n > r.remaining()) {
      r.fail();
      return {};
    }
    std::string s(reinterpret_cast<const char*>(r.data() + r.pos()), n);
    r.skip(n);
    return s;
  }
  std::vector<std::uint8_t> data() {
    const std::string s = text();
    return std::vector<std::uint8_t>(s.begin(), s.end());
  }
  FileState state() {
    FileState s;
    s.exists = flag();
    s.size = u64();
    s.crc32 = r.u32();
    s.writeTime = u64();
    s.attributes = r.u32();
    return s;
  }
};

// Each Payload overload writes its fields in the order the matching Read overload takes them.
// Nothing in the payload names a field, so a change to one must be made to the other. The
// signature has a fixed size and therefore no length before it.
void Payload(Out& o, const RunStart& e) {
  o.w.bytes(kSignature.data(), kSignature.size());
  o.w.u32(kVersion);
  o.u64(e.time);
  o.text(e.installer);
  o.text(e.title);
}
void Payload(Out& o, const FileBefore& e) { o.text(e.path), o.state(e.state); }
void Payload(Out& o, const FileAfter& e) { o.text(e.path), o.state(e.state); }
void Payload(Out& o, const RestartQueued& e) {
  o.text(e.pending);
  o.text(e.target);
  o.w.u8(static_cast<std::uint8_t>(e.method));
}
void Payload(Out& o, const SharedCount& e) {
  o.text(e.path);
  o.flag(e.existed);
  o.w.u32(e.before);
  o.w.u32(e.after);
}
void Payload(Out& o, const RegistryValue& e) {
  o.w.u32(e.root);
  o.text(e.key);
  o.text(e.name);
  o.text(e.createdKey);
  o.flag(e.existed);
  o.w.u32(e.type);
  o.data(e.data);
}
void Payload(Out& o, const RegistryKeyRemoved& e) {
  o.w.u32(e.root);
  o.text(e.key);
  o.flag(e.existed);
}
void Payload(Out& o, const IniValue& e) {
  o.text(e.file);
  o.text(e.section);
  o.text(e.item);
  o.flag(e.fileExisted);
  o.flag(e.sectionExisted);
  o.flag(e.existed);
  o.text(e.value);
}
void Payload(Out& o, const IniSection& e) {
  o.text(e.file);
  o.text(e.section);
  o.flag(e.fileExisted);
  o.flag(e.existed);
  o.text(e.content);
}
void Payload(Out& o, const LogTie& e) {
  o.u64(e.offset);
  o.u64(e.length);
  o.w.bytes(e.digest.data(), e.digest.size());
}

void Read(In& i, RunStart& e) {
  char signature[kSignature.size()];
  i.r.bytes(signature, sizeof signature);
  // ok() is tested first because a payload too short for the signature may leave the buffer unset.
  if (i.r.ok() && std::string_view(signature, sizeof signature) != kSignature) i.r.fail();
  if (i.r.u32() != kVersion) i.r.fail();
  e.time = i.u64();
  e.installer = i.text();
  e.title = i.text();
}
void Read(In& i, FileBefore& e) { e.path = i.text(), e.state = i.state(); }
void Read(In& i, FileAfter& e) { e.path = i.text(), e.state = i.state(); }
void Read(In& i, RestartQueued& e) {
  e.pending = i.text();
  e.target = i.text();
  const std::uint8_t method = i.r.u8();
  // A method of 0 or 4 fails the reader, so Decode drops the entry and the value cast below never
  // reaches a caller.
  if (method < 1 || method > 3) i.r.fail();
  e.method = static_cast<RestartMethod>(method);
}
void Read(In& i, SharedCount& e) {
  e.path = i.text();
  e.existed = i.flag();
  e.before = i.r.u32();
  e.after = i.r.u32();
}
void Read(In& i, RegistryValue& e) {
  e.root = i.r.u32();
  e.key = i.text();
  e.name = i.text();
  e.createdKey = i.text();
  e.existed = i.flag();
  e.type = i.r.u32();
  e.data = i.data();
}
void Read(In& i, RegistryKeyRemoved& e) {
  e.root = i.r.u32();
  e.key = i.text();
  e.existed = i.flag();
}
void Read(In& i, IniValue& e) {
  e.file = i.text();
  e.section = i.text();
  e.item = i.text();
  e.fileExisted = i.flag();
  e.sectionExisted = i.flag();
  e.existed = i.flag();
  e.value = i.text();
}
void Read(In& i, IniSection& e) {
  e.file = i.text();
  e.section = i.text();
  e.fileExisted = i.flag();
  e.existed = i.flag();
  e.content = i.text();
}
void Read(In& i, LogTie& e) {
  e.offset = i.u64();
  e.length = i.u64();
  i.r.bytes(e.digest.data(), e.digest.size());
}

// The kind of each alternative, in the order of Entry.
constexpr EntryKind kKinds[] = {EntryKind::RunStart,      EntryKind::FileBefore,     EntryKind::FileAfter,
                                EntryKind::RestartQueued, EntryKind::SharedCount,    EntryKind::RegistryValue,
                                EntryKind::RegistryKeyRemoved, EntryKind::IniValue, EntryKind::IniSection,
                                EntryKind::LogTie};
// Compares counts only. The order must be kept by hand: writing picks the kind with entry.index()
// and Decode pairs kKinds[I] with alternative I, so a swap would store entries under the wrong
// kind.
static_assert(std::size(kKinds) == std::variant_size_v<Entry>);

// The entry of kind `kind` read from `payload`; nothing for an unknown kind or a payload that is
// not exactly one entry.
template <std::size_t I = 0>
std::optional<Entry> Decode(EntryKind kind, std::span<const std::uint8_t> payload) {
  if constexpr (I == std::variant_size_v<Entry>) {
    return std::nullopt;
  } else {
    // Tries the alternatives one after another by recursion over I; running past the last one
    // means the kind is unknown.
    if (kKinds[I] != kind) return Decode<I + 1>(kind, payload);
    In in{ByteReader(payload.data(), payload.size())};
    std::variant_alternative_t<I, Entry> entry;
    Read(in, entry);
    // The Read overloads return no status and run on after a failure, so this is where it is
    // noticed. Leftover payload bytes refuse the entry as well.
    if (!in.r.ok() || !in.r.atEnd()) return std::nullopt;
    return Entry(std::move(entry));
  }
}

std::string At(const char* what, std::size_t offset) { return std::string(what) + " at byte " + std::to_string(offset); }

}  // namespace

// Frames one entry: kind, a 16-bit flags field of 0, payload length, a CRC of those 8 bytes, the
// payload, and a CRC of all that precedes it in the entry. A RegistryKeyRemoved with a 5-byte key
// has a payload of 4 + 4 + 5 + 1 = 14 bytes and takes 12 + 14 + 4 = 30.
void AppendJournalEntry(std::vector<std::uint8_t>& out, const Entry& entry) {
  Out payload;
  std::visit([&](const auto& e) { Payload(payload, e); }, entry);
  const std::vector<std::uint8_t>& body = payload.w.buffer();
  // The buffer may already hold earlier entries; the closing CRC covers only the bytes from here
  // on.
  const std::size_t start = out.size();
  ByteWriter head;
  head.u16(static_cast<std::uint16_t>(kKinds[entry.index()]));
  head.u16(0);
  head.u32(static_cast<std::uint32_t>(body.size()));
  head.u32(Crc32(head.buffer().data(), head.buffer().size()));
  out.insert(out.end(), head.buffer().begin(), head.buffer().end());
  out.insert(out.end(), body.begin(), body.end());
  const std::uint32_t crc = Crc32(out.data() + start, out.size() - start);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
}

std::vector<std::uint8_t> EncodeJournalEntry(const Entry& entry) {
  std::vector<std::uint8_t> out;
  AppendJournalEntry(out, entry);
  return out;
}

// Reads entries until the bytes end or one is refused, and keeps those accepted before it.
// goodLength marks the end of the last accepted entry: after entries of 40 and 30 bytes and a tail
// of 10, it is 70 and the ending is CutLastEntry.
Journal ReadUndoJournal(std::span<const std::uint8_t> bytes) {
  Journal journal;
  std::size_t pos = 0;
  auto damaged = [&](const char* what) {
    journal.ending = JournalEnding::Damaged;
    journal.problem = At(what, pos);
    return journal;
  };
  while (pos < bytes.size()) {
    const std::size_t left = bytes.size() - pos;
    if (left < kEntryHeaderSize) {
      journal.ending = JournalEnding::CutLastEntry;
      journal.problem = At("an entry cut short", pos);
      return journal;
    }
    const std::uint8_t* head = bytes.data() + pos;
    const auto kind = static_cast<EntryKind>(LoadLE(head, 2));
    const std::uint32_t flags = LoadLE(head + 2, 2);
    const std::uint32_t length = LoadLE(head + 4, 4);
    // The header has its own CRC so that a corrupted length is reported as damage here and not
    // mistaken below for an entry cut short.
    if (Crc32(head, 8) != LoadLE(head + 8, 4) || flags != 0 || length > kMaxPayload)
      return damaged("an entry with a damaged header");
    const std::size_t whole = kEntryHeaderSize + std::size_t(length) + kEntryTrailerSize;
    if (whole > left) {
      journal.ending = JournalEnding::CutLastEntry;
      journal.problem = At("an entry cut short", pos);
      return journal;
    }
    if (Crc32(head, whole - kEntryTrailerSize) != LoadLE(head + whole - kEntryTrailerSize, 4))
      return damaged("an entry whose CRC differs");
    std::optional<Entry> entry = Decode(kind, bytes.subspan(pos + kEntryHeaderSize, length));
    if (!entry) return damaged("an entry of unknown kind or malformed");
    // A run's start opens a section, and later entries go to the newest section until the next
    // start. Its end is first set to pos and moved past the entry below.
    if (auto* start = std::get_if<RunStart>(&*entry)) {
      journal.sections.push_back(JournalSection{pos, pos, std::move(*start), {}, std::nullopt});
    } else {
      if (journal.sections.empty()) return damaged("an entry before the first run's start");
      JournalSection& section = journal.sections.back();
      // The tie closes its section, so only another run's start may follow it.
      if (section.tie) return damaged("an entry after the run's tie to the log");
      if (auto* tie = std::get_if<LogTie>(&*entry))
        section.tie = *tie;
      else
        section.entries.push_back(std::move(*entry));
    }
    pos += whole;
    journal.sections.back().end = pos;
    journal.goodLength = pos;
  }
  return journal;
}

// A dot counts as the start of an extension only within the last path component:
// C:\App.1\SETUP.LOG loses .LOG, while C:\App.1\SETUP is kept whole before the journal extension
// is added.
std::string JournalPathFor(std::string_view logPath) {
  std::size_t name = logPath.find_last_of("\\/:");
  name = name == std::string_view::npos ? 0 : name + 1;
  std::size_t dot = logPath.rfind('.');
  if (dot == std::string_view::npos || dot < name) dot = logPath.size();
  return std::string(logPath.substr(0, dot)) + std::string(kJournalExtension);
}

// The whole span is hashed, so an entry appended later changes the seal.
std::string JournalSeal(std::span<const std::uint8_t> bytes) { return Sha256Hex(Sha256Of(bytes)); }

}  // namespace vask::format::undo_journal
