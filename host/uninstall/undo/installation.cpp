#include "installation.h"

#include <algorithm>
#include <span>

#include "vask/format/sha256.h"

namespace vask::undo {
namespace {

namespace uj = format::undo_journal;

constexpr std::uint32_t kPredefinedKeyBase = 0x80000000u;

// The tie tables a section installed into the log's directory (named by their content's CRC),
// with the indexes of the records that installed them.
std::vector<format::TieTable> TablesOf(const LogSection& section, const InstallationSource& source,
                                       std::vector<std::size_t>& tableRecords) {
  std::vector<format::TieTable> tables;
  const std::string prefix = std::string(source.logDirectory) + "\\";
  for (std::size_t i = 0; i < section.records.size(); ++i) {
    const auto* f = std::get_if<log::FileInstalled>(&section.records[i]);
    if (!f || f->path.size() != prefix.size() + 12 || !EqualNoCase(f->path.substr(0, prefix.size()), prefix)) continue;
    const std::string name = f->path.substr(prefix.size());
    if (!EqualNoCase(name.substr(8), format::kTieTableExtension)) continue;
    const std::optional<std::string> bytes = source.readFile ? source.readFile(f->path) : std::nullopt;
    if (!bytes || !EqualNoCase(format::TieTableFileName(*bytes), name)) continue;
    if (auto table = format::ReadTieTable(*bytes)) {
      tables.push_back(std::move(*table));
      tableRecords.push_back(i);
    }
  }
  return tables;
}

PlanSection Tied(LogSection section, const InstallationSource& source) {
  PlanSection s;
  std::vector<std::size_t> tableRecords;
  const std::vector<format::TieTable> tables = TablesOf(section, source, tableRecords);
  s.ties = TieRecords(section.records, tables, source.bound);
  // The tables' own files are the installation's: the script names them by their content.
  for (std::size_t i : tableRecords) s.ties[i].tied = true;
  s.log = std::move(section);
  return s;
}

bool WritesTheEntry(const PlanSection& s, const InstallationSource& source) {
  return WritesEntry(s.log, s.ties, source.key, source.root);
}

}  // namespace

SectionFacts FactsOf(const uj::JournalSection& section) {
  SectionFacts facts;
  auto state = [](const uj::FileState& s) { return FileFacts{s.exists, s.size, s.crc32, s.writeTime}; };
  for (const uj::Entry& e : section.entries) {
    if (const auto* b = std::get_if<uj::FileBefore>(&e)) {
      facts.files.push_back({b->path, state(b->state), {}});
    } else if (const auto* a = std::get_if<uj::FileAfter>(&e)) {
      // The content of the last write of that path that has none yet.
      SectionFacts::File* file = nullptr;
      for (auto& f : facts.files)
        if (EqualNoCase(f.path, a->path) && !f.after.exists) file = &f;
      if (!file) file = &facts.files.emplace_back(SectionFacts::File{a->path, {}, {}});
      file->after = state(a->state);
    } else if (const auto* c = std::get_if<uj::SharedCount>(&e)) {
      facts.shared.push_back({c->path, c->existed, c->before, c->after});
    } else if (const auto* r = std::get_if<uj::RegistryValue>(&e)) {
      SectionFacts::Registry reg;
      reg.root = r->root - kPredefinedKeyBase;
      reg.key = r->key;
      reg.name = r->name;
      reg.createdKey = r->createdKey;
      reg.previous = {r->existed, r->type, std::string(r->data.begin(), r->data.end())};
      facts.registry.push_back(std::move(reg));
    } else if (const auto* i = std::get_if<uj::IniValue>(&e)) {
      facts.ini.push_back({i->file, i->section, i->item, i->fileExisted, i->sectionExisted, {i->existed, 0, i->value}});
    } else if (const auto* q = std::get_if<uj::RestartQueued>(&e)) {
      facts.restarts.push_back({q->pending, q->target});
    }
  }
  return facts;
}

Installation LoadInstallation(const InstallationSource& source) {
  Installation out;
  if (source.seal.empty()) {
    // A log alone: its sections that wrote the entry.
    for (LogSection& section : SplitSections(source.log)) {
      PlanSection s = Tied(std::move(section), source);
      if (WritesTheEntry(s, source)) out.sections.push_back(std::move(s));
    }
    std::reverse(out.sections.begin(), out.sections.end());
    if (out.sections.empty()) out.refusal = "the log holds no section of this entry";
    return out;
  }
  if (!source.journal) {
    out.refusal = "the side file is missing";
    return out;
  }
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(source.journal->data()), source.journal->size());
  const uj::Journal journal = uj::ReadUndoJournal(bytes);
  // The entry sealed the side file as its last run left it; runs of other installations into the
  // same directory may have appended sections since. So the seal holds for the file up to the end
  // of one of its sections (or the whole file), and only the sections up to there are looked at.
  std::size_t sealed = 0;
  bool matched = uj::JournalSeal(bytes) == source.seal;
  if (matched) sealed = bytes.size();
  for (const uj::JournalSection& js : journal.sections)
    if (!matched && uj::JournalSeal(bytes.first(js.end)) == source.seal) {
      matched = true;
      sealed = js.end;
    }
  if (!matched) {
    out.refusal = "the side file differs from its seal";
    return out;
  }
  if (journal.ending == uj::JournalEnding::Damaged && journal.goodLength < sealed) {
    out.refusal = "the side file is damaged: " + journal.problem;
    return out;
  }
  for (const uj::JournalSection& js : journal.sections) {
    if (js.end > sealed) break;  // appended after the seal: other installations'
    if (!js.tie) continue;  // a run killed before its log was delivered: nothing of it in the log
    const std::uint64_t offset = js.tie->offset, length = js.tie->length;
    if (offset > source.log.size() || length > source.log.size() - offset) {
      out.refusal = "a section of the log is missing (the log was cut)";
      out.sections.clear();
      return out;
    }
    const std::string_view slice = source.log.substr(offset, length);
    format::Sha256 sha;
    sha.update(slice.data(), slice.size());
    if (sha.finish() != js.tie->digest) {
      out.refusal = "a section of the log differs from its digest";
      out.sections.clear();
      return out;
    }
    PlanSection s = Tied(SectionAt(source.log, offset, length), source);
    s.facts = FactsOf(js);
    if (WritesTheEntry(s, source)) out.sections.push_back(std::move(s));
  }
  std::reverse(out.sections.begin(), out.sections.end());
  if (out.sections.empty()) out.refusal = "the log holds no section of this entry";
  return out;
}

}  // namespace vask::undo
