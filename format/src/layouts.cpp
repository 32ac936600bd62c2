// The InstructionDecl table: names, synopses, fields, flag bits and strings of every instruction.
#include "vask/format/layouts.h"

#include <array>

#include "vask/format/opcodes.h"

namespace vask::format {
namespace {

constexpr StringKind P = StringKind::Plain;
constexpr StringKind L = StringKind::PerLanguage;

// ---- If/While (12) ---------------------------------------------------------------------------
constexpr FlagName kIfWhileFlags[] = {
    {0x0F, 0, "equal"},           {0x0F, 1, "not-equal"},
    {0x0F, 2, "contains"},        {0x0F, 3, "not-contains"},
    {0x0F, 4, "equal-nocase"},    {0x0F, 5, "not-equal-nocase"},
    {0x0F, 6, "greater"},         {0x0F, 7, "greater-equal"},
    {0x0F, 8, "less"},            {0x0F, 9, "less-equal"},
    {0x0F, 10, "contains-any"},   {0x0F, 11, "contains-other"},
    {0x0F, 12, "length-equals"},  {0x10, 0x10, "while"},
    {0x20, 0x20, "first-pass"},   {0x40, 0x40, "run-marker"},
};
constexpr FieldDecl kIfWhileFields[] = {
    {"flags", layout::if_while::kFlags, "condition type (bits 0-3) and loop bits", kIfWhileFlags},
};
constexpr StringDecl kIfWhileStrings[] = {
    {"variable", P, 0, "variable name, not expanded"},
    {"operand", P, layout::if_while::kOperandLimit, "compared text, expanded"},
};

// ---- End Block (8), Else (13) ----------------------------------------------------------------
constexpr FieldDecl kEndBlockFields[] = {
    {"loop", layout::end_block::kLoop, "0 ends an If; nonzero ends a loop"},
};

// ---- Display Message (3) ---------------------------------------------------------------------
constexpr FlagName kStyleFlags[] = {
    {0x01, 0x01, "two-answers"},  {0x02, 0x02, "no-cancel"},
    {0x1C, 0x04, "icon-information"}, {0x1C, 0x08, "icon-exclamation"},
    {0x1C, 0x0C, "icon-question"},    {0x1C, 0x10, "icon-stop"},
    {0x40, 0x40, "alternate-captions"}, {0x80, 0x80, "cancel-at-once"},
};
constexpr FieldDecl kDisplayMessageFields[] = {
    {"style", layout::display_message::kStyle, "message box style; two-answers opens a block", kStyleFlags},
};
constexpr StringDecl kDisplayMessageStrings[] = {
    {"title", L, layout::display_message::kTitleLimit, "box title, expanded"},
    {"text", L, layout::display_message::kTextLimit, "box text, expanded"},
};

// ---- Call Function (9) -----------------------------------------------------------------------
constexpr FlagName kCallFlags[] = {
    {0x03, 0, "call"}, {0x03, 1, "call-or-abandon"}, {0x03, 2, "if"}, {0x03, 3, "while"},
    {0x04, 0x04, "close-progress"}, {0x08, 0x08, "built-in"},
    {0x10, 0x10, "first-pass"}, {0x20, 0x20, "run-marker"},
};
constexpr FieldDecl kCallFields[] = {
    {"flags", layout::call_function::kFlags, "form (bits 0-1) and call bits", kCallFlags},
};
constexpr StringDecl kCallStrings[] = {
    {"library", P, 256, "library path"},
    {"function", P, 256, "exported function name"},
    {"parameters", L, layout::call_function::kParameterLimit, "parameter string, fields split by 0x7F"},
};

// ---- Inert (2) -------------------------------------------------------------------------------
constexpr FieldDecl kInertFields[] = {{"byte1", Field{1, 1}, "not used"}};
constexpr StringDecl kInertStrings[] = {
    {"text", P, 0, "not used"},   {"text1", L, 0, "not used"}, {"text2", L, 0, "not used"},
    {"text3", L, 0, "not used"},  {"text4", L, 0, "not used"},
};

// ---- Instructions whose fields are still described by the size table alone ------------------
// Generic names until their layouts are declared.
constexpr FieldDecl kByte1[] = {{"byte1", Field{1, 1}, "flags"}};
constexpr FieldDecl kByte12[] = {{"byte1", Field{1, 1}, "flags"}, {"byte2", Field{2, 1}, "flags"}};
constexpr StringDecl kS1[] = {{"s1", P, 256, ""}};
constexpr StringDecl kS2[] = {{"s1", P, 256, ""}, {"s2", P, 256, ""}};
constexpr StringDecl kS3[] = {{"s1", P, 256, ""}, {"s2", P, 256, ""}, {"s3", P, 256, ""}};
constexpr StringDecl kL1[] = {{"t1", L, 256, ""}};

constexpr FieldDecl kInstallFields[] = {
    {"fileFlags", Field{1, 1}, ""},      {"sourceFlags", Field{2, 1}, ""},
    {"dataStart", Field{3, 4}, ""},      {"dataEnd", Field{7, 4}, ""},
    {"fileDate", Field{11, 2}, ""},      {"fileTime", Field{13, 2}, ""},
    {"fileSize", Field{15, 4}, ""},      {"versionHigh", Field{19, 4}, ""},
    {"versionLow", Field{23, 4}, ""},    {"versionOS", Field{27, 4}, ""},
    {"versionType", Field{31, 4}, ""},   {"versionSubtype", Field{35, 4}, ""},
    {"checksum", Field{39, 4}, ""},
};
constexpr StringDecl kInstallStrings[] = {
    {"destination", P, 256, ""}, {"description", L, 256, ""}, {"hook", P, 256, ""}};
constexpr StringDecl kInstallSourceStrings[] = {
    {"destination", P, 256, ""}, {"description", L, 256, ""}, {"hook", P, 256, ""}, {"source", P, 256, ""}};
constexpr FieldDecl kBillboardFields[] = {
    {"bytes1to6", Field{1, 4}, ""}, {"bytes5", Field{5, 2}, ""},
    {"start", Field{7, 4}, ""}, {"end", Field{11, 4}, ""}, {"size", Field{15, 4}, ""},
};
constexpr FieldDecl kCustomDialogFields[] = {
    {"byte1", Field{1, 4}, ""}, {"bytes5", Field{5, 4}, ""}, {"bytes9", Field{9, 4}, ""}};
constexpr FieldDecl kPlayMediaFields[] = {{"byte1", Field{1, 1}, ""}, {"bytes2", Field{2, 4}, ""}};

constexpr std::span<const FieldDecl> kNoFields{};
constexpr std::span<const StringDecl> kNoStrings{};

constexpr std::array kTable = {
    InstructionDecl{0, "install", "install a file from the archive", kInstallFields, kInstallStrings},
    InstructionDecl{2, "inert", "does nothing", kInertFields, kInertStrings},
    InstructionDecl{3, "message", "show a message box; with two answers, open a block", kDisplayMessageFields, kDisplayMessageStrings},
    InstructionDecl{4, "progman", "Program Manager command", kByte1, kL1},
    InstructionDecl{5, "ini", "edit an INI file", kNoFields, kS3},
    InstructionDecl{6, "billboard", "show a billboard picture", kBillboardFields, kNoStrings},
    InstructionDecl{7, "execute", "run a program", kByte1, kS3},
    InstructionDecl{8, "end", "close a block or a loop", kEndBlockFields, kNoStrings},
    InstructionDecl{9, "call", "call a function", kCallFields, kCallStrings},
    InstructionDecl{10, "registry", "edit the registry", kByte12, kS3},
    InstructionDecl{11, "delete", "delete a file", kByte1, kS1},
    InstructionDecl{12, "if", "test a variable; open a block or a loop", kIfWhileFields, kIfWhileStrings},
    InstructionDecl{13, "else", "start the other branch of a block", kNoFields, kNoStrings},
    InstructionDecl{15, "open-progman", "open the Program Manager conversation", kNoFields, kNoStrings},
    InstructionDecl{16, "close-progman", "close the Program Manager conversation", kNoFields, kNoStrings},
    InstructionDecl{17, "mkdir", "create a directory", kNoFields, kS1},
    InstructionDecl{18, "install-from", "install a file from the machine or an address", kInstallFields, kInstallSourceStrings},
    InstructionDecl{20, "dialog", "show a custom dialog set", kCustomDialogFields, kS2},
    InstructionDecl{21, "sysinfo", "get system information", kByte1, kS2},
    InstructionDecl{22, "tempname", "get a temporary file name", kNoFields, kS1},
    InstructionDecl{23, "media", "play a sound or video", kPlayMediaFields, kS1},
    InstructionDecl{24, "exit", "end the installation", kNoFields, kNoStrings},
    InstructionDecl{25, "odbc-driver", "install an ODBC driver", kByte1, kS3},
    InstructionDecl{26, "odbc-source", "configure an ODBC data source", kByte1, kS2},
    InstructionDecl{27, "skip", "does nothing; runs of it pass in one step", kNoFields, kNoStrings},
    InstructionDecl{28, "log-text", "add a text line to the log", kNoFields, kS1},
    InstructionDecl{29, "rename", "rename a file", kNoFields, kS2},
    InstructionDecl{30, "log", "pause, resume or restart the log", kByte1, kS1},
};

}  // namespace

std::span<const InstructionDecl> AllInstructions() { return kTable; }

}  // namespace vask::format
