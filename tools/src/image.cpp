// From a parsed program to ScriptImage bytes: item fields filled, header and instructions encoded.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "listing.h"
#include "program.h"
#include "check_forms.h"
#include "progress_total.h"
#include "vask/format/host_params.h"
#include "vask/format/instruction_table.h"
#include "vask/format/parameter_string.h"
#include "vask/format/tie_table.h"

namespace vask::tools {

namespace {

// Turns a parsed program into the script image, and stops a script whose item fields point at data
// it never named. The table below ties an opcode to the names of its start, end and size fields,
// and both the check and the encoder find those fields by name in the instruction table.
// EncodeProgram first copies the packed payloads' facts into the instructions, then derives the
// totals and descriptions that depend on them, and encodes last. WriteTieTableItem runs that
// encoder on a copy of the program to generate a payload, so it belongs before the payload facts
// for the final encoding are gathered.
constexpr ItemSlot kItemSlots[] = {
    {static_cast<std::uint8_t>(format::Op::InstallFile), "file", PayloadKind::File, "dataStart", "dataEnd", "fileSize"},
    {static_cast<std::uint8_t>(format::Op::DisplayBillboard), "picture", PayloadKind::Picture, "start", "end", "size"},
    {static_cast<std::uint8_t>(format::Op::CustomDialog), "set", PayloadKind::File, "start", "end", "size"},
};

}  // namespace

// Null means the opcode has no item fields in the table; both callers test for that. The pointer
// refers to static storage and stays valid.
const ItemSlot* FindItemSlot(std::uint8_t opcode) {
  for (const auto& s : kItemSlots)
    if (s.opcode == opcode) return &s;
  return nullptr;
}

// Searches the shared fields before the per-language ones, so a shared field wins if a name is in
// both. The result points into `d` itself, which IsPerLanguageField relies on.
const format::FieldDecl* FindFieldDecl(const format::InstructionDecl& d, std::string_view name) {
  for (const auto& f : d.fields)
    if (name == f.name) return &f;
  for (const auto& f : d.perLanguageFixed)
    if (name == f.name) return &f;
  return nullptr;
}

// Decides by address, not by name: `f` must be the element inside `d` that FindFieldDecl returned.
// A copy of the declaration would be taken for a shared field.
bool IsPerLanguageField(const format::InstructionDecl& d, const format::FieldDecl& f) {
  return !d.perLanguageFixed.empty() && &f >= d.perLanguageFixed.data() &&
         &f < d.perLanguageFixed.data() + d.perLanguageFixed.size();
}

// For a shared field `language` is ignored, so callers can pass the language of an item use
// without first asking which kind of field it is.
format::Field FieldAt(const format::InstructionDecl& d, const format::FieldDecl& f, int language) {
  return IsPerLanguageField(d, f) ? format::PerLanguageField(d, f.field, language) : f.field;
}

// Throws CompileError at the first instruction whose fields claim archive data while no payload is
// named for them. It reads the fields as they stand, and EncodeProgram overwrites those of named
// items.
void CheckItemsStored(const Program& program) {
  namespace L = format::layout;
  for (const auto& pi : program.instructions) {
    const ItemSlot* slot = FindItemSlot(pi.insn.opcode);
    if (!slot) continue;
    const format::InstructionDecl* d = format::FindInstruction(pi.insn.opcode);
    const std::uint8_t* p = pi.insn.fixed.data();
    const bool install = pi.insn.opcode == static_cast<std::uint8_t>(format::Op::InstallFile);
    // Files from the target machine and package items have no data in this archive.
    if (install && !HasArchiveRange(L::install_file::kFileFlags.get(p), L::install_file::kSourceFlags.get(p),
                                    program.options))
      continue;
    const bool perLanguage = pi.insn.opcode == static_cast<std::uint8_t>(format::Op::DisplayBillboard);
    // At least one pass is made even with a language count of 0, so the instruction is still
    // checked as language 0.
    const int languages = perLanguage ? program.header.languageCount : 1;
    for (int l = 0; l < std::max(languages, 1); ++l) {
      bool named = false;
      // Payloads are matched per language: a picture named for language 0 does not excuse a range
      // left in language 1.
      for (const auto& use : pi.items) named |= use.language == l;
      if (named) continue;
      auto get = [&](const char* name) {
        return FieldAt(*d, *FindFieldDecl(*d, name), l).get(p);
      };
      const std::uint32_t start = get(slot->startField), end = get(slot->endField), size = get(slot->sizeField);
      // A picture's size is read as signed, so 0 and 0xFFFFFFFF (-1) both mean no picture,
      // whatever start and end hold. For the other opcodes 100 to 100 with size 0 is empty, while
      // 100 to 100 with size 5 or 100 to 180 with size 0 counts as data.
      const bool hasData = perLanguage ? static_cast<std::int32_t>(size) > 0 : (end != start || size != 0);
      if (!hasData) continue;
      if (pi.listingRow)
        throw CompileError(pi.loc, "this install-list row's data (dataStart " + std::to_string(start) + " to dataEnd " +
                                       std::to_string(end) + ") lie in another archive: the installer would lack "
                                       "them. Rows name no payload files: install them with install or install-dir, "
                                       "or compile with --raw (a dump compiles back to its installer's script image "
                                       "only with --raw)");
      throw CompileError(pi.loc, std::string("'") + d->name + "' names no " + slot->key + "=\"...\" but its " +
                                     slot->startField + "/" + slot->endField + " (" + std::to_string(start) + " to " +
                                     std::to_string(end) + ") point into another archive: the installer would lack "
                                     "these data. Give " + slot->key + "=\"payload file\", or compile with --raw "
                                     "(a dump compiles back to its installer's script image only with --raw)");
    }
  }
}

namespace {

// The size description of every `diskspace` that gives none: the components' files with the sizes
// the packager has just filled in.
void WriteDiskSpaceDescriptions(Program& program) {
  // Kept in the order of program.components, because an instruction's `component` is used as an
  // index into this list.
  std::vector<ComponentSizes> components;
  for (const ComponentDef& def : program.components) components.push_back({def.destination, def.selector, def.letters, {}});
  for (const ProgramInstruction& pi : program.instructions) {
    // A negative or out-of-range component means the instruction's size is charged to no
    // component.
    if (pi.component < 0 || static_cast<std::size_t>(pi.component) >= components.size()) continue;
    const format::InstructionDecl* d = format::FindInstruction(pi.insn.opcode);
    const format::FieldDecl* size = d ? FindFieldDecl(*d, "fileSize") : nullptr;
    if (!size || size->field.offset + size->field.width > pi.insn.fixed.size()) continue;
    components[static_cast<std::size_t>(pi.component)].files.push_back(
        {format::LoadLE(pi.insn.fixed.data() + size->field.offset, size->field.width)});
  }
  const std::string description = DiskSpaceDescription(components);
  for (ProgramInstruction& pi : program.instructions) {
    if (!pi.diskSpaceDescription) continue;
    for (auto& l : pi.insn.language) {
      // The flags and the result variable, then the description (written afresh on every encoding).
      const std::size_t first = l[0].find('\x7F');
      const std::size_t second = first == std::string::npos ? first : l[0].find('\x7F', first + 1);
      if (second != std::string::npos) l[0].resize(second);
      l[0] += '\x7F';
      l[0] += description;
      // Checked after appending, so the limit covers the flags and the result variable as well as
      // the description.
      if (l[0].size() > format::layout::call_function::kParameterLimit - 1u)
        throw CompileError(pi.loc, "the disk space description of the components takes " + std::to_string(l[0].size()) +
                                       " bytes of the parameter string's " +
                                       std::to_string(format::layout::call_function::kParameterLimit - 1u) +
                                       ": fewer components or destinations fit");
    }
  }
}

// Compares the end of the path, upper-cased, with the extension as it is spelled, so the path's
// case does not matter. The cast is needed because toupper is undefined for negative char values.
bool IsTieTablePath(const std::string& path) {
  const std::string_view ext = format::kTieTableExtension;
  if (path.size() < ext.size()) return false;
  for (std::size_t i = 0; i < ext.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(path[path.size() - ext.size() + i])) != ext[i]) return false;
  return true;
}

// The uninstall entry's EstimatedSize: the kilobytes of the files the installation puts on the
// machine (each install instruction's expanded size, support files left out), rounded up.
void WriteEstimatedSize(Program& program) {
  if (!program.estimatedSizeInstruction || *program.estimatedSizeInstruction >= program.instructions.size()) return;
  namespace F = format::layout::install_file;
  // Summed in 64 bits, since the 32-bit sizes of several files can exceed 4 GB together.
  std::uint64_t bytes = 0;
  for (const ProgramInstruction& pi : program.instructions) {
    const auto op = static_cast<format::Op>(pi.insn.opcode);
    if (op != format::Op::InstallFile && op != format::Op::InstallFileFromSource) continue;
    const format::FieldDecl* size = FindFieldDecl(*format::FindInstruction(pi.insn.opcode), "fileSize");
    const format::FieldDecl* flags = FindFieldDecl(*format::FindInstruction(pi.insn.opcode), "fileFlags");
    if (!size || size->field.offset + size->field.width > pi.insn.fixed.size()) continue;
    // Only the first byte of the flags field is loaded, so this test sees just its low eight bits.
    if (flags && (format::LoadLE(pi.insn.fixed.data() + flags->field.offset, 1) & F::kSupport)) continue;
    // The tie table is named after its content, which holds this value: it cannot count itself.
    if (pi.insn.opcode == static_cast<std::uint8_t>(format::Op::InstallFile) && !pi.insn.plain.empty() &&
        IsTieTablePath(pi.insn.plain[0]))
      continue;
    bytes += format::LoadLE(pi.insn.fixed.data() + size->field.offset, size->field.width);
  }
  format::Instruction& in = program.instructions[*program.estimatedSizeInstruction].insn;
  // Adding 1023 rounds up: 1 byte gives 1, 1024 bytes give 1 and 1025 give 2. The result is capped
  // at the largest 32-bit value.
  if (in.plain.size() > 1) in.plain[1] = std::to_string(std::min<std::uint64_t>((bytes + 1023) / 1024, 0xFFFFFFFFu));
}

}  // namespace

// Fills the generated tie table payload and renames its destination after the content. Sizes or
// checksums taken from that payload earlier no longer describe it, so packing has to follow this
// call.
void WriteTieTableItem(Program& program) {
  if (!program.tieTableInstruction) return;
  ProgramInstruction& install = program.instructions.at(*program.tieTableInstruction);
  if (install.items.size() != 1 || install.insn.plain.empty()) throw std::logic_error("the tie table's install has no item");
  // EncodeProgram writes into the program it is given; the copy keeps the trial's placeholder
  // offsets and checksums out of the real one.
  Program copy = program;
  // Only the sizes are filled in for the trial, as nothing has a place in the archive yet.
  std::vector<PayloadFacts> facts(copy.payloads.size());
  for (std::size_t i = 0; i < copy.payloads.size(); ++i) {
    const PayloadFile& p = copy.payloads[i];
    std::error_code ec;
    const auto size = p.kind == PayloadKind::Generated ? p.bytes.size() : std::filesystem::file_size(p.path, ec);
    // A file whose size cannot be read counts as 0 here instead of stopping the trial.
    facts[i].size = ec ? 0 : static_cast<std::uint32_t>(size);
  }
  const EncodedImage image = EncodeProgram(copy, facts);
  const auto table = format::TieTableOf(image.bytes.data(), image.bytes.size());
  if (!table) throw std::logic_error("the compiled image has no tie table");
  const std::string bytes = format::WriteTieTable(*table);
  std::string& destination = install.insn.plain[0];
  destination = destination.substr(0, destination.rfind('\\') + 1) + format::TieTableFileName(bytes);
  program.payloads.at(install.items[0].payload).bytes.assign(bytes.begin(), bytes.end());
}

// Changes `program` as well as returning the image. `facts` is indexed by payload number; an item
// beyond its end keeps the field values it has.
EncodedImage EncodeProgram(Program& program, const std::vector<PayloadFacts>& facts) {
  for (auto& pi : program.instructions) {
    const format::InstructionDecl* d = format::FindInstruction(pi.insn.opcode);
    const ItemSlot* slot = FindItemSlot(pi.insn.opcode);
    if (pi.insn.opcode == static_cast<std::uint8_t>(format::Op::CallFunction)) {
      // The wizard function's picture: its offset, stored and expanded sizes are fields 7 to 9.
      for (const ItemUse& use : pi.items) {
        if (use.payload >= facts.size()) continue;
        const PayloadFacts& f = facts[use.payload];
        for (auto& l : pi.insn.language) {
          std::vector<std::string> fields;
          for (auto v : format::SplitFields(l[0])) fields.emplace_back(v);
          // A parameter string with fewer than nine fields is left as it is, because there is no
          // place for the three values.
          if (fields.size() < 9) continue;
          fields[6] = std::to_string(f.start);
          // The stored size is the length of the range: start 1000, end 1400 and an expanded size
          // of 900 give the fields 1000, 400 and 900.
          fields[7] = std::to_string(f.end - f.start);
          fields[8] = std::to_string(f.size);
          l[0] = format::JoinFields(fields);
        }
      }
      continue;
    }
    for (const ItemUse& use : pi.items) {
      if (!slot || use.payload >= facts.size()) continue;
      const PayloadFacts& f = facts[use.payload];
      auto put = [&](const char* name, std::uint32_t v) {
        const format::FieldDecl* fd = FindFieldDecl(*d, name);
        if (!fd) throw std::logic_error(std::string("instruction table lacks field ") + name);
        // The key matches how explicit fields are recorded: "start" for language 0, "start[2]" for
        // language 2. A value the script gave itself wins over the payload's, field by field.
        const std::string key = std::string(name) + (use.language ? "[" + std::to_string(use.language) + "]" : "");
        if (pi.explicitFields.count(key)) return;
        FieldAt(*d, *fd, use.language).set(pi.insn.fixed.data(), v);
      };
      put(slot->startField, f.start);
      put(slot->endField, f.end);
      put(slot->sizeField, f.size);
      if (pi.insn.opcode == static_cast<std::uint8_t>(format::Op::InstallFile)) {
        put("fileDate", f.time.date);
        put("fileTime", f.time.time);
        put("checksum", f.checksum);
        // Without version information in the payload, the version fields keep their present
        // values.
        if (f.version) {
          put("versionHigh", f.version->versionHigh);
          put("versionLow", f.version->versionLow);
          put("versionOS", f.version->os);
          put("versionType", f.version->type);
          put("versionSubtype", f.version->subtype);
        }
      }
    }
  }
  // These three steps sit between filling and writing: the descriptions and the estimated size
  // read the fileSize fields set above, and the header with totalBytes is the first thing written
  // below.
  if (!program.totalBytesExplicit) program.header.totalBytes = ComputeProgressTotal(program);
  WriteDiskSpaceDescriptions(program);
  WriteEstimatedSize(program);

  EncodedImage out;
  format::ByteWriter w;
  format::WriteScriptHeader(program.header, w);
  const int langs = program.header.languageCount;
  // Runs one step past the last instruction so that a handler at the very end gets an offset too:
  // with three instructions, handler 3 gets the size of the finished image. Offsets are taken
  // before instruction i is encoded, so they point at its first byte, and they count from the
  // start of the header.
  for (std::size_t i = 0; i <= program.instructions.size(); ++i) {
    if (program.exitHandler == i) out.exitHandlerOffset = static_cast<std::uint32_t>(w.size());
    if (program.abortHandler == i) out.abortHandlerOffset = static_cast<std::uint32_t>(w.size());
    if (i < program.instructions.size()) format::EncodeInstruction(program.instructions[i].insn, langs, w);
  }
  out.bytes = std::move(w.buffer());
  return out;
}

}  // namespace vask::tools
