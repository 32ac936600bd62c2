// The built-in functions f0 to f34: for every assigned number its parameter fields by name, which
// of them may be left out, a synopsis, and whether this engine build carries it. This table is the
// single source of what a built-in is; the compiler's parameter checks, messages and refusals,
// `vaskc --built-ins`, the engine's lookup by name and its exports, and the reference in
// docs/language.md derive from it, and BuiltInArguments (builtin_fields.h) hands a function its
// fields by these names.
//
// Adding a built-in: a row here (kCarried once the engine runs it), and its function in the engine
// (VASK_BUILT_IN in sysconfig/builtins.cpp), which exports it too. A carried row without its
// function does not link.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vask::format {

// How much of the text a field takes.
enum class FieldSpan : std::uint8_t {
  One,    // up to the next separator
  Rest,   // the last field: the rest of the text, separators included; a call may give any number
  Whole,  // the only field: the whole text, separators included; a call gives it as one field
};

struct BuiltInField {
  const char* name;            // how the function asks for it and how messages and docs call it
  const char* note = nullptr;  // shown after the name in messages and docs, in parentheses
  bool optional = false;       // may be left out (only trailing fields are)
  FieldSpan span = FieldSpan::One;
  bool setsVariable = false;   // names a variable (without percent signs) that the built-in sets
};

struct BuiltInDecl {
  std::uint8_t number;
  const char* name;      // the export name, "f" and the number
  const char* synopsis;  // one line
  std::span<const BuiltInField> fields;
  bool carried;  // this engine build runs it; the others end the run as not supported
};

namespace builtin_decl {

// A field up to the next separator, and the same with what sets it apart.
constexpr BuiltInField F(const char* name, const char* note = nullptr) { return BuiltInField{name, note}; }
constexpr BuiltInField Optional(BuiltInField f) { return f.optional = true, f; }
constexpr BuiltInField Rest(BuiltInField f) { return f.span = FieldSpan::Rest, f; }
constexpr BuiltInField Whole(BuiltInField f) { return f.span = FieldSpan::Whole, f; }
constexpr BuiltInField Sets(BuiltInField f) { return f.setsVariable = true, f; }

inline constexpr BuiltInField kF0[] = {Whole(F("directory", "the whole text"))};
// f1 and f2 share f25's layout and step over its file field.
inline constexpr BuiltInField kF1[] = {
    F("flags"), F("unused", "f25's file; empty"), F("new line"), F("search text"), F("prefix"),
    Optional(F("line number"))};
inline constexpr BuiltInField kF3[] = {Whole(F("SYSTEM.INI line", "the whole text"))};
inline constexpr BuiltInField kF8[] = {
    F("option"), Sets(F("variable")), F("INI file"), F("section"), F("key"), F("default")};
inline constexpr BuiltInField kF9[] = {
    F("mode"), Sets(F("variable")), F("key path"), F("default"), Rest(F("value name"))};
inline constexpr BuiltInField kF10[] = {F("font file"), Optional(Rest(F("display name", "the Fonts value's name; empty: no value")))};
inline constexpr BuiltInField kF11[] = {Sets(F("variable"))};
inline constexpr BuiltInField kF12[] = {
    F("test number"), Optional(F("message text")), Optional(F("message caption"))};
inline constexpr BuiltInField kF13[] = {
    F("flags"), Sets(F("variable")), F("file name"), F("default"), Optional(F("wait text"))};
inline constexpr BuiltInField kF15[] = {F("flags"), F("file"), Sets(F("variable")), F("byte offset"), F("length")};
inline constexpr BuiltInField kF16[] = {F("flags"), Sets(F("variable")), F("value")};
inline constexpr BuiltInField kF17[] = {F("option"), Sets(F("variable")), F("environment variable"), F("default")};
inline constexpr BuiltInField kF19[] = {
    F("test number"), F("path or module"), Optional(F("message text")), Optional(F("message caption"))};
inline constexpr BuiltInField kF20[] = {F("flags"), F("path", "wildcards allowed")};
inline constexpr BuiltInField kF21[] = {F("FILES minimum"), F("BUFFERS minimum")};
inline constexpr BuiltInField kF22[] = {
    F("option"), Sets(F("variable")), F("file name"), F("default"), F("directory list"), Optional(F("wait text"))};
inline constexpr BuiltInField kF23[] = {
    F("flags"), Sets(F("result variable")), Optional(Rest(F("size description")))};
inline constexpr BuiltInField kF25[] = {
    F("flags"), F("file"), F("new line"), F("search text"), F("prefix"), F("line number")};
inline constexpr BuiltInField kF27[] = {
    F("flags"), F("source text"), F("pattern"), Sets(F("left variable")), Optional(Sets(F("right variable")))};
inline constexpr BuiltInField kF29[] = {F("option"), Optional(F("file path or wait text"))};
inline constexpr BuiltInField kF30[] = {
    F("flags"), F("DirectX directory"), F("setup library"), Optional(F("explicit flags"))};
inline constexpr BuiltInField kF31[] = {
    F("picture flags"), Sets(F("direction variable")), Sets(F("current-dialog variable")), F("x"), F("y"),
    F("fill colour"), F("picture offset"), F("stored size"), F("expanded size"), Rest(F("dialog list"))};
inline constexpr BuiltInField kF33[] = {
    F("flags"), Sets(F("line variable")), F("file"), Rest(F("loop state", "one space; the engine keeps the loop's state itself"))};
inline constexpr BuiltInField kF34[] = {F("flags"), F("source address"), Rest(F("destination path"))};

inline constexpr bool kCarried = true;
inline constexpr bool kNotBuilt = false;

}  // namespace builtin_decl

inline constexpr std::array kBuiltInTable = {
    BuiltInDecl{0, "f0", "add a directory to the search path", builtin_decl::kF0, builtin_decl::kCarried},
    BuiltInDecl{1, "f1", "edit AUTOEXEC.BAT line by line", builtin_decl::kF1, builtin_decl::kCarried},
    BuiltInDecl{2, "f2", "edit CONFIG.SYS line by line", builtin_decl::kF1, builtin_decl::kCarried},
    BuiltInDecl{3, "f3", "add, replace or comment out a device line in SYSTEM.INI", builtin_decl::kF3, builtin_decl::kCarried},
    BuiltInDecl{8, "f8", "read an INI value into a variable", builtin_decl::kF8, builtin_decl::kCarried},
    BuiltInDecl{9, "f9", "read a registry value into a variable", builtin_decl::kF9, builtin_decl::kCarried},
    BuiltInDecl{10, "f10", "install a font", builtin_decl::kF10, builtin_decl::kCarried},
    BuiltInDecl{11, "f11", "the Windows system directory into a variable", builtin_decl::kF11, builtin_decl::kCarried},
    BuiltInDecl{12, "f12", "test a property of the system (use with `if call`)", builtin_decl::kF12, builtin_decl::kCarried},
    BuiltInDecl{13, "f13", "search the drives for a file", builtin_decl::kF13, builtin_decl::kCarried},
    BuiltInDecl{15, "f15", "read or write text at a byte offset of a file", builtin_decl::kF15, builtin_decl::kCarried},
    BuiltInDecl{16, "f16", "set a variable, with an optional operation", builtin_decl::kF16, builtin_decl::kCarried},
    BuiltInDecl{17, "f17", "an environment variable into a variable", builtin_decl::kF17, builtin_decl::kCarried},
    BuiltInDecl{19, "f19", "test a file, directory, writability or loaded module (use with `if call`)", builtin_decl::kF19, builtin_decl::kCarried},
    BuiltInDecl{20, "f20", "set the attributes of files", builtin_decl::kF20, builtin_decl::kCarried},
    BuiltInDecl{21, "f21", "raise FILES and BUFFERS in CONFIG.SYS", builtin_decl::kF21, builtin_decl::kCarried},
    BuiltInDecl{22, "f22", "search the directories of the search path for a file", builtin_decl::kF22, builtin_decl::kCarried},
    BuiltInDecl{23, "f23", "check free disk space for the selected components", builtin_decl::kF23, builtin_decl::kCarried},
    BuiltInDecl{25, "f25", "edit any text file line by line", builtin_decl::kF25, builtin_decl::kCarried},
    BuiltInDecl{27, "f27", "split a string into two variables", builtin_decl::kF27, builtin_decl::kCarried},
    BuiltInDecl{28, "f28", "close the installation archive", {}, builtin_decl::kCarried},
    BuiltInDecl{29, "f29", "queue a file for self-registration, or process the queue", builtin_decl::kF29, builtin_decl::kCarried},
    BuiltInDecl{30, "f30", "install DirectX", builtin_decl::kF30, builtin_decl::kCarried},
    BuiltInDecl{31, "f31", "step through a sequence of wizard dialogs (use with `while call`)", builtin_decl::kF31, builtin_decl::kCarried},
    BuiltInDecl{33, "f33", "loop over the lines of a text file (use with `while call`)", builtin_decl::kF33, builtin_decl::kCarried},
    BuiltInDecl{34, "f34", "download a file", builtin_decl::kF34, builtin_decl::kCarried},
};

// The fields a call must give, and may give (-1: any number, the last one takes the rest).
constexpr int MinFields(const BuiltInDecl& d) {
  int n = 0;
  for (const BuiltInField& f : d.fields) n += f.optional ? 0 : 1;
  return n;
}
constexpr int MaxFields(const BuiltInDecl& d) {
  return !d.fields.empty() && d.fields.back().span == FieldSpan::Rest ? -1 : static_cast<int>(d.fields.size());
}

// The position of the field `name` in `d`, or the field count when it has none.
constexpr std::size_t FieldIndex(const BuiltInDecl& d, std::string_view name) {
  std::size_t i = 0;
  while (i < d.fields.size() && name != d.fields[i].name) ++i;
  return i;
}

constexpr const BuiltInDecl* FindBuiltIn(unsigned number) {
  for (const BuiltInDecl& d : kBuiltInTable)
    if (d.number == number) return &d;
  return nullptr;
}
// By export name: "f" and decimal digits without a leading zero, as the names are written.
const BuiltInDecl* FindBuiltIn(std::string_view name);

// Numbers ascend; names are "f" and the number; optional fields and the rest field come last, a
// whole-text field is alone; field names are unique within a row.
constexpr bool BuiltInsWellFormed() {
  for (std::size_t i = 0; i < kBuiltInTable.size(); ++i) {
    const BuiltInDecl& d = kBuiltInTable[i];
    if (i > 0 && kBuiltInTable[i - 1].number >= d.number) return false;
    if (d.name[0] != 'f') return false;
    unsigned n = 0;
    for (const char* p = d.name + 1; *p; ++p) n = n * 10 + static_cast<unsigned>(*p - '0');
    if (n != d.number) return false;
    bool seenOptional = false;
    for (std::size_t k = 0; k < d.fields.size(); ++k) {
      if (d.fields[k].optional) seenOptional = true;
      else if (seenOptional) return false;
      if (d.fields[k].span == FieldSpan::Rest && k + 1 != d.fields.size()) return false;
      if (d.fields[k].span == FieldSpan::Whole && d.fields.size() != 1) return false;
      if (FieldIndex(d, d.fields[k].name) != k) return false;
    }
  }
  return true;
}
static_assert(BuiltInsWellFormed(), "a built-in row is out of order, misnamed or has misplaced fields");

}  // namespace vask::format
