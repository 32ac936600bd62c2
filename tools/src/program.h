// A compiled script before it becomes bytes: the header, the instructions with their source
// positions, and the payload files they name. The parser fills it (parser.cpp); the packager
// attaches the payload and encodes it (image.cpp, package.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "lexer.h"
#include "support_items.h"
#include "warnings.h"
#include "vask/format/dos_time.h"
#include "vask/format/instruction.h"
#include "vask/format/manifest.h"
#include "vask/format/script_header.h"
#include "vask/format/version_info.h"

namespace vask::tools {

// The dialog position code a script gets unless it says `dialog-position`: 4, the centre of the
// screen (the progress dialog is always placed by the code).
inline constexpr int kDefaultDialogPosition = 4;

struct LanguageDef {
  std::string id;    // how the script names it in [..]
  std::string name;  // shown in the language list; becomes LANG
  std::string code;  // compared with the system's language setting
  SourceLoc loc;     // where the script declares it
};

enum class PayloadKind {
  File,     // stored as it is
  Picture,  // a .bmp file is turned into the engine's stored picture form; anything else as it is
  Generated,  // bytes the compiler made (a dialog set of a `dialogs` block), no file
};

struct PayloadFile {
  std::string path;  // for Generated, a name for messages
  PayloadKind kind = PayloadKind::File;
  SourceLoc loc;
  std::vector<std::uint8_t> bytes;  // Generated only
  // A metafile picture's size in pixels (billboard "x.wmf" size=W,H), which a plain metafile
  // does not give itself; 0 x 0 when not given.
  std::uint16_t pictureWidth = 0, pictureHeight = 0;
};

// One use of a payload item by an instruction.
struct ItemUse {
  std::size_t payload = 0;  // index into Program::payloads
  int language = 0;         // the language whose item reference it fills (Display Billboard)
};

struct ProgramInstruction {
  format::Instruction insn;
  SourceLoc loc;
  std::set<std::string> explicitFields;  // fields the author gave; the compiler never overwrites them
  std::vector<ItemUse> items;
  bool listingRow = false;  // a row of an install-list (which names no payload file)
  int component = -1;       // Install File tagged `component=NAME`: index into Program::components
  bool diskSpaceDescription = false;  // `diskspace`: the packager appends the components' description
};

// `component NAME destination=VAR [selected-by=VAR letters="AB"]`: files tagged with it count for
// the disk space check on the drive of VAR.
struct ComponentDef {
  std::string name;
  std::string destination;
  std::string selector;
  std::string letters;
  SourceLoc loc;
};

struct Program {
  format::ScriptHeader header;
  std::vector<LanguageDef> languages;
  std::vector<ProgramInstruction> instructions;
  std::vector<PayloadFile> payloads;
  std::uint32_t options = 0;             // the host's option bits (archive header)
  SupportFiles support;                  // the support items (`support` directives)
  std::optional<std::size_t> exitHandler;   // index of the handler's first instruction
  std::optional<std::size_t> abortHandler;
  bool totalBytesExplicit = false;
  // Variables set from outside the script (`external NAME`): by an extension library, a DDE
  // client or the answer file.
  std::set<std::string> externalVariables;
  std::vector<ComponentDef> components;
  // The setup program's manifest level (execution-level directive).
  format::ExecutionLevel executionLevel = format::ExecutionLevel::kRequireAdministrator;
  Warnings warnings;
  std::vector<std::string> sources;  // the script and the files it includes, as absolute paths
  // The `uninstall` statement: the payload that stands for the project's uninstaller (its path
  // filled by the packager, which looks for the program), and the EstimatedSize value's Edit
  // Registry instruction, whose data the packager writes from the payload's sizes (unless the
  // statement gives size-kb=).
  std::optional<std::size_t> uninstallerPayload;
  std::optional<std::size_t> estimatedSizeInstruction;
  // The Install File of the script's tie table (the instructions that may write log records, for
  // the uninstaller), whose bytes and file name the packager writes (WriteTieTableItem).
  std::optional<std::size_t> tieTableInstruction;
  // The disk-prompt item (a dialog set whose page 0 asks for a volume); empty: none.
  std::vector<std::uint8_t> promptDialog;
};

struct ParseSettings {
  Defines defines;                       // from the command line (-D)
  std::vector<std::string> includeDirs;  // searched after the including file's directory
  std::set<int> silencedWarnings;        // -w N
  // --allow-unsupported: compile instructions and built-ins that the engine of this build does not
  // carry (format/instruction_table.h, builtin_table.h); without it they are errors, so that no
  // installer that would stop at them is written.
  bool allowUnsupported = false;
};

// Reads, checks and compiles a script and the files it includes; throws CompileError.
Program ParseProgram(const std::string& path, const ParseSettings& settings);
// The same from text in memory (`name` is used in messages and to resolve relative paths).
Program ParseProgramText(const std::string& name, std::string text, const ParseSettings& settings);

// What the packager learnt about one payload item.
struct PayloadFacts {
  std::uint32_t start = 0, end = 0;  // relative to DataBase
  std::uint32_t size = 0;            // expanded size
  std::uint32_t checksum = 0;
  format::DosDateTime time;
  std::optional<format::FixedVersion> version;
};

struct EncodedImage {
  std::vector<std::uint8_t> bytes;
  std::uint32_t exitHandlerOffset = 0;
  std::uint32_t abortHandlerOffset = 0;
};

// Fills the item fields that the author did not give from `facts` (one per payload, or empty when
// there is no payload, as for a dump compiled back) and encodes the ScriptImage.
EncodedImage EncodeProgram(Program& program, const std::vector<PayloadFacts>& facts);

// The tie table of `program` as its tie table's payload and the file name of its Install File:
// the table of the image that the payload's sizes give (the table holds no data offsets, dates or
// checksums, so the sizes suffice). Call it once the payload files are all known.
void WriteTieTableItem(Program& program);

// Throws CompileError for an instruction whose stored data would have to be in the archive being
// written but that names no payload file (its offsets, as in a dump, point into another one).
void CheckItemsStored(const Program& program);

// Item references of instructions that carry archive items, by opcode: the key the script uses to
// name the payload file, and the names of the fields that receive its range and expanded size.
struct ItemSlot {
  std::uint8_t opcode;
  const char* key;
  PayloadKind kind;
  const char* startField;
  const char* endField;
  const char* sizeField;
};
const ItemSlot* FindItemSlot(std::uint8_t opcode);

// The instruction's fields by name: its fixed fields, then those repeated once per language.
const format::FieldDecl* FindFieldDecl(const format::InstructionDecl& d, std::string_view name);
// True for a field of the per-language group (Display Billboard's item reference).
bool IsPerLanguageField(const format::InstructionDecl& d, const format::FieldDecl& f);
// Where language `language`'s copy of the field lies (the field itself when not per language).
format::Field FieldAt(const format::InstructionDecl& d, const format::FieldDecl& f, int language);

}  // namespace vask::tools
