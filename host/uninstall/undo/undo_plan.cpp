/*
 * Turns the tied records of an installation into an ordered list of actions and carries none of
 * them out. PlanUndo walks the sections as given, newest first, and the records of each from last
 * to first. What was there before comes from the section's side file entries through FactsCursor,
 * or from the log's own old values when the section has no such entries. What cannot be restored
 * becomes a Report action with its reason.
 */
#include "undo_plan.h"

#include <type_traits>

namespace vask::undo {
namespace {

constexpr std::uint32_t kRegSz = 1, kRegExpandSz = 2, kRegBinary = 3, kRegDword = 4, kRegMultiSz = 7;
// The longest INI value the engine reads as the previous one; one that long may have been cut.
constexpr std::size_t kIniPreviousLimit = 511;
// Binary previous values are logged up to this many bytes.
constexpr std::size_t kBinaryLoggedLimit = 127;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The side file's entries of one section, each taken once, in order.
class FactsCursor {
 public:
  // Keeps a reference, so the optional passed in must outlive the cursor; a temporary would leave
  // it dangling.
  explicit FactsCursor(const std::optional<SectionFacts>& facts) : facts_(facts) {
    if (facts_) {
      usedRegistry_.assign(facts_->registry.size(), false);
      usedIni_.assign(facts_->ini.size(), false);
    }
  }
  bool any() const { return facts_.has_value(); }

  const SectionFacts::Registry* registry(const log::RegistryValue& r) {
    if (!facts_) return nullptr;
    // The record's are walked newest first: take the last unused entry that matches.
    for (std::size_t i = facts_->registry.size(); i-- > 0;) {
      const auto& e = facts_->registry[i];
      // Taking each entry once pairs repeated writes in order. If entries 3 and 7 name the same
      // value, the newest record gets 7, the next older one gets 3, and a third gets null.
      if (!usedRegistry_[i] && e.root == r.root && EqualNoCase(e.key, r.key) && EqualNoCase(e.name, r.name)) {
        usedRegistry_[i] = true;
        return &e;
      }
    }
    return nullptr;
  }
  // Pairs entries as registry() does, with its own marks; file, section and item must all agree.
  const SectionFacts::Ini* ini(const log::IniEntry& r) {
    if (!facts_) return nullptr;
    for (std::size_t i = facts_->ini.size(); i-- > 0;) {
      const auto& e = facts_->ini[i];
      if (!usedIni_[i] && EqualNoCase(e.file, r.file) && EqualNoCase(e.section, r.section) && EqualNoCase(e.item, r.item)) {
        usedIni_[i] = true;
        return &e;
      }
    }
    return nullptr;
  }
  // Takes the first match and marks nothing, so every record naming the same path gets the same
  // entry.
  const SectionFacts::File* fileBefore(std::string_view path) const {
    if (facts_)
      for (const auto& f : facts_->files)
        if (EqualNoCase(f.path, path)) return &f;
    return nullptr;
  }
  const SectionFacts::Shared* shared(std::string_view path) const {
    if (facts_)
      for (const auto& s : facts_->shared)
        if (EqualNoCase(s.path, path)) return &s;
    return nullptr;
  }
  const SectionFacts::Restart* restart(std::string_view target) const {
    if (facts_)
      for (const auto& r : facts_->restarts)
        if (EqualNoCase(r.target, target)) return &r;
    return nullptr;
  }

 private:
  const std::optional<SectionFacts>& facts_;
  std::vector<bool> usedRegistry_, usedIni_;
};

// Whether a section after index `from` (an older one) installed the path through a tied record.
bool OlderSectionInstalled(const std::vector<PlanSection>& sections, std::size_t from, std::string_view path) {
  // Sections are ordered newest first, so a higher index means an older one. Each section's ties
  // must have one element per record, as they are read by the same index.
  for (std::size_t s = from + 1; s < sections.size(); ++s)
    for (std::size_t i = 0; i < sections[s].log.records.size(); ++i)
      if (const auto* f = std::get_if<log::FileInstalled>(&sections[s].log.records[i]))
        if (sections[s].ties[i].tied && !sections[s].ties[i].notInstalled && EqualNoCase(f->path, path)) return true;
  return false;
}

// The contents the entry's runs gave the path, from every section's side file entries.
std::vector<FileFacts> InstalledContents(const std::vector<PlanSection>& sections, std::string_view path) {
  // A path written by several runs has several contents, and each is collected. Sections without
  // side file entries add none, so the list can be empty.
  std::vector<FileFacts> out;
  for (const PlanSection& s : sections)
    if (s.facts)
      for (const auto& f : s.facts->files)
        if (f.after.exists && EqualNoCase(f.path, path)) out.push_back(f.after);
  return out;
}

// What a record names, for the uninstaller's log.
std::string Subject(const log::Record& rec) {
  return std::visit(
      [](const auto& r) -> std::string {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, log::FileInstalled> || std::is_same_v<T, log::MadeDir> ||
                      std::is_same_v<T, log::Backup> || std::is_same_v<T, log::SelfRegister> ||
                      std::is_same_v<T, log::AddDevice>)
          return r.path;
        else if constexpr (std::is_same_v<T, log::RegistryValue>)
          return r.key + "\\" + r.name;
        else if constexpr (std::is_same_v<T, log::RemoveKey>)
          return r.key;
        else if constexpr (std::is_same_v<T, log::IniEntry>)
          return r.file + " [" + r.section + "] " + r.item;
        else if constexpr (std::is_same_v<T, log::IconGroup>)
          return r.name;
        else if constexpr (std::is_same_v<T, log::IconItem>)
          return r.name;
        else if constexpr (std::is_same_v<T, log::FileEdit>)
          return r.edited;
        else
          return "a record";
      },
      rec);
}

}  // namespace

std::uint32_t RegistryTypeOfIndex(std::uint32_t index) {
  static constexpr std::uint32_t kTypes[] = {kRegSz, kRegExpandSz, kRegMultiSz, kRegDword, kRegBinary};
  // The index is the log's own numbering, not the Windows type: index 2 is a multi-string, type 7.
  // An index of 5 or more gives 0, which LoggedPreviousRegistry treats as unknown.
  return index < 5 ? kTypes[index] : 0;
}

// Rebuilds the bytes of the old data from its logged text. No value means that the log does not
// settle what was there, and PlanUndo then reports the record instead of writing a guess.
std::optional<PreviousValue> LoggedPreviousRegistry(const log::RegistryValue& r) {
  PreviousValue v;
  v.existed = true;
  v.type = RegistryTypeOfIndex(r.oldType);
  if (v.type == 0) return std::nullopt;
  if (r.old.empty()) {
    // A string with no old line: absent, empty or too long to read; the log cannot tell.
    // Other types name a value that was there, empty; a number always has digits.
    if (r.oldType == 0 || r.oldType == 3) return std::nullopt;
    // An empty expandable string or multi-string is stored as one NUL; empty binary data stays
    // without bytes.
    if (r.oldType != 4) v.data.assign(1, '\0');
    return v;
  }
  switch (r.oldType) {
    case 0:
    case 1:
      if (r.old.size() != 1) return std::nullopt;
      // The registry's string data includes its closing NUL, so "abc" becomes four bytes.
      v.data = r.old[0] + '\0';
      return v;
    case 2:
      // Each string gets its NUL and the list one more: "a" and "b" become a, NUL, b, NUL, NUL.
      for (const std::string& s : r.old) v.data += s + '\0';
      v.data += '\0';
      return v;
    case 3: {
      // Ten digits are enough for 4294967295, and the limit keeps the 64-bit sum from overflowing
      // before the range check below.
      if (r.old.size() != 1 || r.old[0].empty() || r.old[0].size() > 10) return std::nullopt;
      std::uint64_t n = 0;
      for (char c : r.old[0]) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
      }
      if (n > 0xFFFFFFFFu) return std::nullopt;
      // The lowest byte goes first, as Windows stores a DWORD: 258 becomes 02 01 00 00.
      for (int i = 0; i < 4; ++i) v.data += static_cast<char>((n >> (8 * i)) & 0xFF);
      return v;
    }
    default: {
      // Two digits make one byte, so an odd count cannot be whole data.
      if (r.old.size() != 1 || r.old[0].size() % 2) return std::nullopt;
      const std::string& hex = r.old[0];
      for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v.data += static_cast<char>(hi * 16 + lo);
      }
      // Data of 126 bytes is accepted; at 127 a complete value and a cut one look the same.
      if (v.data.size() >= kBinaryLoggedLimit) return std::nullopt;  // perhaps cut
      return v;
    }
  }
}

std::optional<PreviousValue> LoggedPreviousIni(const log::IniEntry& r) {
  // No old line: there was none, or it was empty; a value of the limit's length may be cut.
  if (!r.old || r.old->size() >= kIniPreviousLimit) return std::nullopt;
  // The type is 0 because an INI value has none; the data is the bare text, without a closing NUL.
  return PreviousValue{true, 0, *r.old};
}

// Needs sections ordered newest first, each with one tie per record as TieRecords gives them. The
// actions must be carried out in the order returned, since later ones count on earlier ones, such
// as a directory being emptied before it is removed.
std::vector<Action> PlanUndo(const std::vector<PlanSection>& sections, std::string_view entryKey, std::uint32_t entryRoot) {
  std::vector<Action> plan;
  const std::string entryPath = std::string(kUninstallKeyParent) + std::string(entryKey);
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const PlanSection& section = sections[s];
    const auto& records = section.log.records;
    FactsCursor facts(section.facts);
    // The reference returned points into the plan and holds only until the next add, which may
    // move the elements. Each caller therefore fills its action before adding another.
    auto add = [&](ActionKind kind, std::size_t i) -> Action& {
      Action a;
      a.kind = kind;
      // A section is named by its offset in the log, not its place in the list; with the record's
      // index this is the pair that a progress line holds.
      a.section = section.log.offset;
      a.record = i;
      plan.push_back(std::move(a));
      return plan.back();
    };
    // kept is true where something the installation did stays in place, and false for an untied
    // record, which is not counted as its work.
    auto report = [&](std::size_t i, std::string what, std::string reason, bool kept) {
      Action& a = add(ActionKind::Report, i);
      a.path = std::move(what);
      a.reason = std::move(reason);
      a.kept = kept;
    };
    // Going backwards undoes the latest change first: a value set from 1 to 2 and then to 3 goes
    // back to 2 and then to 1. A directory logged before the files in it comes after them in the
    // plan.
    for (std::size_t i = records.size(); i-- > 0;) {
      const log::Record& rec = records[i];
      const RecordTie& tie = section.ties[i];
      const bool actionable = !std::holds_alternative<log::Text>(rec) && !std::holds_alternative<log::Start>(rec) &&
                              !std::holds_alternative<log::UninstallMif>(rec) &&
                              !std::holds_alternative<log::DateRefusal>(rec) &&
                              !std::holds_alternative<log::VersionRefusal>(rec) &&
                              !std::holds_alternative<log::DirectX>(rec) && !std::holds_alternative<log::UserRights>(rec) &&
                              !std::holds_alternative<log::InUse>(rec);
      if (!actionable) continue;
      if (!tie.tied) {
        report(i, Subject(rec), "not written by an instruction of the installation: left alone", false);
        continue;
      }
      if (const auto* f = std::get_if<log::FileInstalled>(&rec)) {
        // The version check kept the file that was there, so there is nothing to undo or report.
        if (tie.notInstalled) continue;
        if (const auto* r = facts.restart(f->path)) {
          // Comes before the record's other actions, so the pending replacement is withdrawn
          // before the file or its count is touched.
          Action& a = add(ActionKind::WithdrawRestart, i);
          a.path = f->path;
          a.path2 = r->pending;
        }
        if (tie.shared) {
          Action& a = add(ActionKind::LowerSharedCount, i);
          a.path = f->path;
          a.installed = InstalledContents(sections, f->path);
          const auto* counted = facts.shared(f->path);
          const auto* before = facts.fileBefore(f->path);
          // True only when the side file shows both that the file was there before the run and
          // that it had no shared count yet. Without side file entries it stays false.
          a.presentUncounted = counted && !counted->existed && before && before->before.exists;
          // A shared file gets no delete or restore action of its own here; the action for its
          // count carries the known contents instead.
          continue;
        }
        // The Backup record follows its File record, so the backward walk has already passed it.
        // It adds no action there and is used only here.
        const bool backedUp = i + 1 < records.size() && std::holds_alternative<log::Backup>(records[i + 1]) &&
                              section.ties[i + 1].tied;
        if (!f->overwrite) {
          Action& a = add(ActionKind::DeleteInstalledFile, i);
          a.path = f->path;
          a.installed = InstalledContents(sections, f->path);
        } else if (backedUp) {
          Action& a = add(ActionKind::RestoreBackup, i);
          a.path = f->path;
          a.path2 = std::get<log::Backup>(records[i + 1]).path;
          a.installed = InstalledContents(sections, f->path);
        } else if (!OlderSectionInstalled(sections, s, f->path)) {
          // Not reported when an older section installed the file. If run 1 installed a.dll and
          // run 2 replaced it, run 2's record adds nothing, and run 1's record plans the deletion
          // with the known contents of both runs.
          report(i, f->path, "replaced a file that was there before, and no backup was kept", true);
        }
      } else if (const auto* sr = std::get_if<log::SelfRegister>(&rec)) {
        // A registration that did not take place needs no undoing. Where the record follows its
        // File record, the walk plans this step while the file is still there.
        if (sr->registered) add(ActionKind::Unregister, i).path = sr->path;
      } else if (const auto* d = std::get_if<log::MadeDir>(&rec)) {
        add(ActionKind::RemoveEmptyDirectory, i).path = d->path;
      } else if (const auto* item = std::get_if<log::IconItem>(&rec)) {
        const log::IconGroup* group = nullptr;
        // The nearest group record before the item in the same section is taken as its group; if
        // the loop runs out, group is left null.
        for (std::size_t k = i; k-- > 0;)
          if ((group = std::get_if<log::IconGroup>(&records[k]))) break;
        if (!group) {
          report(i, item->name, "a Program Manager item of no known group", true);
          continue;
        }
        Action& a = add(ActionKind::DeleteProgmanItem, i);
        a.key = group->name;
        a.name = item->name;
      } else if (const auto* g = std::get_if<log::IconGroup>(&rec)) {
        add(ActionKind::DeleteEmptyProgmanGroup, i).key = g->name;
      } else if (std::holds_alternative<log::IniNew>(rec)) {
        // Reading the next record is sound because TieRecords ties an IniNew only when a tied
        // IniEntry follows it. That entry has been walked already, so it is dealt with before the
        // file is tested for being empty.
        add(ActionKind::DeleteEmptyIniFile, i).path = std::get<log::IniEntry>(records[i + 1]).file;
      } else if (const auto* ini = std::get_if<log::IniEntry>(&rec)) {
        std::optional<PreviousValue> previous;
        bool createdSection = false;
        if (const auto* known = facts.ini(*ini)) {
          previous = known->previous;
          createdSection = !known->sectionExisted;
        } else if (!facts.any()) {
          // The log is used only when the section has no side file entries at all. If it has some
          // but none matches, the previous value stays unknown and is reported.
          previous = LoggedPreviousIni(*ini);
        }
        if (!previous) {
          report(i, ini->file + " [" + ini->section + "] " + ini->item, "the entry's previous value is not known", true);
          continue;
        }
        Action& a = add(ActionKind::RestoreIniEntry, i);
        a.path = ini->file;
        a.key = ini->section;
        a.name = ini->item;
        a.newData = ini->value;
        a.previous = previous;
        a.createdSection = createdSection;
      } else if (const auto* rk = std::get_if<log::RemoveKey>(&rec)) {
        report(i, rk->key, "a key the installation removed cannot be restored", true);
      } else if (const auto* r = std::get_if<log::RegistryValue>(&rec)) {
        // Only values directly in the entry's key under the same root are passed over, and the
        // plan holds no action for them. A value in a subkey is undone like any other.
        if (r->root == entryRoot &&
            EqualNoCase(r->key, entryPath))
          continue;  // the entry itself goes last
        std::optional<PreviousValue> previous;
        std::string createdKey;
        if (const auto* known = facts.registry(*r)) {
          previous = known->previous;
          createdKey = known->createdKey;
        } else if (!facts.any()) {
          previous = LoggedPreviousRegistry(*r);
        }
        if (!previous) {
          report(i, r->key + "\\" + r->name, "the value's previous data is not known", true);
          continue;
        }
        Action& a = add(ActionKind::RestoreRegistryValue, i);
        a.root = r->root;
        a.key = r->key;
        a.name = r->name;
        a.newData = r->data;
        // Holds one type for each instruction that could have written the value, so it may list
        // several or repeat one; newData is the logged text, not the stored bytes.
        a.newTypes = tie.valueTypes;
        a.previous = previous;
        a.createdKey = createdKey;
      } else if (const auto* fe = std::get_if<log::FileEdit>(&rec)) {
        const auto* known = facts.fileBefore(fe->edited);
        // Restoring needs the content the run left, so that a later change can be told from it;
        // without that the backup is only named in the report.
        if (!known || !known->after.exists) {
          report(i, fe->edited, "not known as the run left it: its backup " + fe->backup + " stays", true);
          continue;
        }
        Action& a = add(ActionKind::RestoreFileEdit, i);
        a.path = fe->edited;
        a.path2 = fe->backup;
        // Only this section's result is accepted here, unlike installed files, whose contents are
        // gathered from all sections.
        a.installed = {known->after};
      }
    }
  }
  return plan;
}

}  // namespace vask::undo
