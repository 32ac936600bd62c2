// Fuzzes variable expansion, NextField, the built-ins' field reader, the comparisons of If/While
// and the disk space check's size description and shortage text on any text.
//
// Input: byte 0 the expansion size (0 to 255), byte 1 bit 0 breaks the table the way an extension
// may leave it (a count past 250, slots without their NULs); the rest is a text and, after its
// first NUL, an operand. Expansion into another buffer and in place agree and stay within the size;
// every built-in's fields lie inside the text, in order, and one of them only spans a separator
// when it takes the rest; the comparison is antisymmetric and gives -1, 0 or 1; opposite condition
// types disagree; two passes over a size description agree and ask only for drives A to Z; the
// shortage text fills at most one number and one letter.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "script/conditions.h"
#include "sysconfig/disk_space_rules.h"
#include "variables/expand.h"
#include "vask/format/builtin_fields.h"

namespace {

namespace eng = vask::engine;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void FillTable(eng::VariableTable& t, bool broken) {
  Check(t.Allocate());
  eng::NameVariableSlot(t, eng::kCmdLineSlot, "CMDLINE");
  eng::NameVariableSlot(t, eng::kLangSlot, "LANG");
  eng::FillPercentSlot(t);
  eng::NameVariableSlot(t, eng::kWinSlot, "WIN");
  eng::SetVariableByIndex(t, eng::kWinSlot, "C:\\WINDOWS");
  eng::SetVariable(t, "LOOP", "%WIN%%");
  eng::SetVariable(t, "EMPTY", "");
  eng::SetVariable(t, "LONG", std::string(255, 'L'));
  eng::SetVariable(t, "a", "lower");
  if (broken) {
    std::memset(t.names[eng::kVariableSlots - 1], 'N', eng::kVariableNameSlot);
    t.names[eng::kVariableSlots - 1][0] = '%';
    std::memset(t.values[eng::kVariableSlots - 1], 'v', eng::kVariableValueSlot);
    t.count = 0xFFFF;
  }
}

std::size_t Length(const char* p, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && p[n]) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t expandSize = data[0];
  const bool broken = data[1] & 1;
  const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string text = rest.substr(0, rest.find('\0'));
  const std::string operand = text.size() < rest.size() ? rest.substr(text.size() + 1) : std::string();
  const std::string operandText = operand.substr(0, operand.find('\0'));

  eng::VariableTable table;
  FillTable(table, broken);

  // Buffers of exactly the size, so that the sanitizer sees a byte written past it.
  std::unique_ptr<char[]> into(new char[expandSize ? expandSize : 1]);
  eng::ExpandVariables(table, into.get(), text.c_str(), expandSize);
  if (expandSize) {
    Check(Length(into.get(), expandSize) < expandSize);
    std::unique_ptr<char[]> inPlace(new char[expandSize]);
    const std::size_t n = text.size() < expandSize - 1 ? text.size() : expandSize - 1;
    std::memcpy(inPlace.get(), text.data(), n);
    inPlace[n] = 0;
    eng::ExpandVariables(table, inPlace.get(), inPlace.get(), expandSize);
    Check(std::strcmp(into.get(), inPlace.get()) == 0);
  }

  const char* fields = text.c_str();
  std::unique_ptr<char[]> field(new char[expandSize ? expandSize : 1]);
  for (int i = 0; i < 300 && *fields; ++i) {
    const char* next = eng::NextField(field.get(), expandSize, fields);
    Check(next > fields || *fields == 0);
    if (expandSize) Check(Length(field.get(), expandSize) < expandSize);
    fields = next;
  }

  for (const vask::format::BuiltInDecl& d : vask::format::kBuiltInTable) {
    const vask::format::BuiltInFields split(d, text);
    const char* last = text.data();
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
      const std::string_view f = split.at(i);
      if (f.empty()) continue;
      Check(f.data() >= last && f.data() + f.size() <= text.data() + text.size());
      Check(d.fields[i].span != vask::format::FieldSpan::One || f.find('\x7F') == std::string_view::npos);
      last = f.data() + f.size();
    }
  }

  const eng::TextCompare& bytes = eng::ByteTextCompare();
  const int r = eng::CompareValues(text.c_str(), operandText.c_str(), bytes);
  Check(r >= -1 && r <= 1);
  Check(eng::CompareValues(operandText.c_str(), text.c_str(), bytes) == -r);
  Check(eng::CompareValues(text.c_str(), text.c_str(), bytes) == 0);
  for (int type = 0; type < 6; type += 2)
    Check(eng::EvaluateCondition(type, text.c_str(), operandText.c_str(), bytes) !=
          eng::EvaluateCondition(type + 1, text.c_str(), operandText.c_str(), bytes));
  for (int type = 6; type < 16; ++type) eng::EvaluateCondition(type, text.c_str(), operandText.c_str(), bytes);

  eng::DiskSpaceSeams seams;
  seams.value = [&operandText](const std::string& name) { return name.size() % 2 ? operandText : std::string("D:\\"); };
  seams.clusterClass = [](int drive) {
    Check(drive >= 0 && drive < eng::kDriveCount);
    return drive % 9;  // 0 and 8 lie outside the classes
  };
  seams.windowsDrive = static_cast<char>(data[1]);
  const eng::DiskSpaceNeeds a = eng::MeasureNeeds(text, seams), b = eng::MeasureNeeds(text, seams);
  Check(a.kilobytes == b.kilobytes && a.bytes == b.bytes);
  const std::string shortage = eng::ShortageText(text, ~0ull, 'Z');
  Check(shortage.size() <= text.size() + 20);

  table.Free();
  return 0;
}
