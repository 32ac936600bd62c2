/*
 * Decodes one received call block, describes it as text and carries out the commands in its
 * parameter string. ReadBlock turns the bytes into a layout-independent view, CheckBlock tells
 * whether its tables have the expected shape, and RunCall works on that view and a table. RunCall
 * dumps what arrived before it applies the commands in order through Editor, which logs into the
 * same dump. Edits go straight into the slot memory, but a new count only reaches the outcome;
 * storing it in the block takes a separate WriteCount. The block's 32-bit addresses are never
 * dereferenced here, so a SlotTable must already hold usable pointers.
 */
#include "probe_logic.h"

#include <cstdio>
#include <cstring>

#include "vask/format/dll_call_info.h"
#include "vask/format/parameter_string.h"

namespace vask::probe {

using format::DllCallInfo44;
using format::DllCallInfo52;

// The fields both layouts share, at their own offsets and widths.
template <typename Block>
void ReadShared(BlockView& v, const Block& b) {
  // Assignment widens narrower fields, such as the 16-bit count of the 44-byte layout, so later
  // code treats both layouts alike.
  v.mainWindow = b.mainWindow;
  v.capacity = b.variableCapacity;
  v.nameSlotSize = b.nameSlotSize;
  v.valueSlotSize = b.valueSlotSize;
  v.count = b.variableCount;
  v.names = b.names;
  v.values = b.values;
  v.runMode = b.runMode;
  v.logHandle = b.logHandle;
  v.parameters = b.parameters;
}

BlockView ReadBlock(const unsigned char* bytes) {
  BlockView v;
  // The size is read before anything else because it selects the layout. Copying with memcpy puts
  // no alignment demand on the bytes.
  std::memcpy(&v.size, bytes, 4);
  if (v.size == format::kDllCallInfo44Size) {
    DllCallInfo44 b;
    std::memcpy(&b, bytes, sizeof b);
    v.layout = 44;
    ReadShared(v, b);
    v.messageTable = b.messageTable;
    v.backupMask = b.startupFileBackupMask;
    v.reservedZero = b.reserved2 == 0 && b.reserved25[0] == 0 && b.reserved25[1] == 0 &&
                     b.reserved25[2] == 0 && b.reserved42 == 0;
  } else if (v.size == format::kDllCallInfo52Size) {
    DllCallInfo52 b;
    std::memcpy(&b, bytes, sizeof b);
    v.layout = 52;
    ReadShared(v, b);
    v.captionMessage = b.captionMessage;
    v.registryFailureMessage = b.registryFailureMessage;
  }
  return v;
}

void WriteCount(unsigned char* bytes, const BlockView& view, std::uint32_t count) {
  if (view.layout == 44) {
    // Only two bytes are written, so the field behind the count keeps its value. A count of 65537
    // would be stored as 1.
    const auto c = static_cast<std::uint16_t>(count);
    std::memcpy(bytes + offsetof(DllCallInfo44, variableCount), &c, sizeof c);
  } else if (view.layout == 52) {
    std::memcpy(bytes + offsetof(DllCallInfo52, variableCount), &count, sizeof count);
  }
}

std::string CheckBlock(const BlockView& v) {
  char text[160];
  // Tested first: with layout 0 the other fields still hold their zero defaults, and the table
  // message below would mislead.
  if (v.layout == 0) {
    std::snprintf(text, sizeof text, "unknown block size %lu", static_cast<unsigned long>(v.size));
    return text;
  }
  // The slot helpers step by the fixed format sizes, not by those in the block, so with another
  // slot size every slot after the first would be looked up at the wrong address.
  if (v.capacity != format::kCallVariableCapacity || v.nameSlotSize != format::kCallNameSlotSize ||
      v.valueSlotSize != format::kCallValueSlotSize) {
    std::snprintf(text, sizeof text, "table %lu x %lu/%lu, expected 250 x 17/256",
                  static_cast<unsigned long>(v.capacity), static_cast<unsigned long>(v.nameSlotSize),
                  static_cast<unsigned long>(v.valueSlotSize));
    return text;
  }
  if (v.names == 0 || v.values == 0) return "null table pointer";
  return {};
}

std::string_view SlotText(const char* slot, std::size_t slotSize) {
  // The result is a view into the slot, not a copy, so a later write to the slot changes it. A
  // length equal to slotSize tells the caller that no NUL was found.
  std::size_t n = 0;
  while (n < slotSize && slot[n] != '\0') ++n;
  return {slot, n};
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts decimal digits only and leaves `out` untouched on failure.
bool ParseNumber(std::string_view s, std::uint32_t& out) {
  if (s.empty()) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
    // Checking after each digit keeps the 64-bit accumulator far from overflow, however long the
    // text is: 4294967295 passes, 4294967296 fails.
    if (v > 0xFFFFFFFFu) return false;
  }
  out = static_cast<std::uint32_t>(v);
  return true;
}

// Splits "a=b" at the first '='; false when there is none.
bool SplitAt(std::string_view s, std::string_view& head, std::string_view& tail) {
  // Stopping at the first '=' lets the last part contain more of them: "set=A=x=y" gives the key
  // set, then the name A and the value x=y.
  const std::size_t eq = s.find('=');
  if (eq == std::string_view::npos) return false;
  head = s.substr(0, eq);
  tail = s.substr(eq + 1);
  return true;
}

}  // namespace

// Works in one pass from left to right and never rescans its output. An incomplete or malformed
// escape is kept as it stands.
std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The pair is consumed whole, so an escaped backslash followed by x41 stays a backslash and
    // the letters x41 instead of turning into 'A'.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
               HexDigit(text[i + 2]) >= 0 && HexDigit(text[i + 3]) >= 0) {
      // For \x3D this gives 3 * 16 + 13 = 61, the '=' character.
      out += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for control
    // bytes, so the comparison uses the unsigned value.
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (b < 0x20 || b == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// Fields are split at 0x7F and '=' before any escape is resolved, so a name can contain '=' as
// \x3D and a value can contain the separator as \x7F. A field that fails goes to `errors` in its
// raw form and does not stop the rest.
Commands ParseCommands(std::string_view parameters) {
  Commands out;
  for (std::string_view field : format::SplitFields(parameters)) {
    if (field.empty()) continue;
    std::string_view key, rest;
    bool ok = SplitAt(field, key, rest);
    Command c{};
    if (ok && key == "dump") {
      c.kind = Command::kDump;
      c.name = Unescape(rest);
    } else if (ok && key == "result") {
      c.kind = Command::kResult;
      // A negative result is a 32-bit value like any other.
      const bool negative = !rest.empty() && rest[0] == '-';
      ok = ParseNumber(negative ? rest.substr(1) : rest, c.number);
      // Unsigned wraparound gives the two's complement form: "-1" parses as 1 and becomes
      // 0xFFFFFFFF, which RunCall casts back to -1.
      if (negative) c.number = 0u - c.number;
    } else if (ok && key == "count") {
      c.kind = Command::kCount;
      ok = ParseNumber(rest, c.number);
    } else if (ok && (key == "set" || key == "append")) {
      c.kind = key == "set" ? Command::kSet : Command::kAppend;
      std::string_view name, value;
      // An empty value is accepted, an empty name is not. The name is given without percent signs;
      // Editor adds them.
      ok = SplitAt(rest, name, value) && !name.empty();
      c.name = Unescape(name);
      c.value = Unescape(value);
    } else if (ok && key == "loop") {
      c.kind = Command::kLoop;
      std::string_view name, limit;
      ok = SplitAt(rest, name, limit) && !name.empty() && ParseNumber(limit, c.number);
      c.name = Unescape(name);
    } else if (ok && key == "slot") {
      c.kind = Command::kSlot;
      std::string_view index, nameValue, name, value;
      // In "slot=5=%A%=x" the index is 5 and the name %A%. Unlike set and append, the name is
      // taken literally and may be empty.
      ok = SplitAt(rest, index, nameValue) && ParseNumber(index, c.number) && SplitAt(nameValue, name, value);
      c.name = Unescape(name);
      c.value = Unescape(value);
    } else {
      ok = false;
    }
    if (ok)
      out.list.push_back(std::move(c));
    else
      out.errors.push_back(std::string(field));
  }
  return out;
}

namespace {

// Writes the value unescaped, so a newline in it would start another dump line; slot texts and
// parameters pass through Escape first.
void Line(std::string& out, const char* key, std::string_view value) {
  out += key;
  out += '=';
  out += value;
  out += '\n';
}

void Line(std::string& out, const char* key, std::uint64_t value) {
  Line(out, key, std::to_string(value));
}

std::string Hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(v));
  return text;
}

// No bounds check here: callers keep i below the capacity. Slot 3 has its name at byte 51 and its
// value at byte 768.
char* NameSlot(const SlotTable& t, std::uint32_t i) { return t.names + std::size_t{i} * format::kCallNameSlotSize; }
char* ValueSlot(const SlotTable& t, std::uint32_t i) { return t.values + std::size_t{i} * format::kCallValueSlotSize; }

// Copies `text` into a slot; a text that fills the slot is stored without its NUL.
void Store(char* slot, std::size_t size, std::string_view text) {
  const std::size_t n = text.size() < size ? text.size() : size;
  std::memcpy(slot, text.data(), n);
  if (n < size) slot[n] = '\0';
}

std::string Percent(std::string_view name) { return "%" + std::string(name) + "%"; }

// Applies single edits to a table and logs each success or refusal. It holds references, so the
// advancing count is seen by RunCall, and both table and log must outlive it.
class Editor {
 public:
  Editor(SlotTable& table, std::string& log) : t_(table), log_(log) {}

  // The slot named %name% among those in use (exact comparison), or -1.
  long Find(std::string_view name) const {
    const std::string full = Percent(name);
    // The count comes from the caller and may exceed the capacity; without the cap the search
    // would run past the table.
    const std::uint32_t n = t_.count < t_.capacity ? t_.count : t_.capacity;
    for (std::uint32_t i = 0; i < n; ++i)
      if (SlotText(NameSlot(t_, i), format::kCallNameSlotSize) == full) return static_cast<long>(i);
    return -1;
  }

  // Does not look for an existing variable, so a name can occur twice; Find then returns the first
  // slot.
  bool Append(std::string_view name, std::string_view value) {
    if (!NameFits(name)) return false;
    if (t_.count >= t_.capacity) {
      Line(log_, "error", "table full: " + Escape(name) + " not added");
      return false;
    }
    Store(NameSlot(t_, t_.count), format::kCallNameSlotSize, Percent(name));
    // Cutting the value to 255 bytes leaves room for the NUL that Store adds.
    Store(ValueSlot(t_, t_.count), format::kCallValueSlotSize, value.substr(0, format::kCallValueSlotSize - 1));
    Line(log_, "wrote", "append " + std::to_string(t_.count) + " " + Escape(name));
    ++t_.count;
    return true;
  }

  bool Set(std::string_view name, std::string_view value) {
    if (!NameFits(name)) return false;
    const long i = Find(name);
    if (i < 0) return Append(name, value);
    Store(ValueSlot(t_, static_cast<std::uint32_t>(i)), format::kCallValueSlotSize,
          value.substr(0, format::kCallValueSlotSize - 1));
    Line(log_, "wrote", "set " + std::to_string(i) + " " + Escape(name));
    return true;
  }

  bool Slot(std::uint32_t index, std::string_view name, std::string_view value) {
    // The limit is the capacity, not the count, so a slot beyond those in use can be written. The
    // count stays as it is.
    if (index >= t_.capacity) {
      Line(log_, "error", "slot " + std::to_string(index) + " outside the table");
      return false;
    }
    // Neither text is shortened beforehand, so a name of 17 bytes or a value of 256 fills its slot
    // and has no NUL.
    Store(NameSlot(t_, index), format::kCallNameSlotSize, name);
    Store(ValueSlot(t_, index), format::kCallValueSlotSize, value);
    Line(log_, "wrote", "slot " + std::to_string(index));
    return true;
  }

  std::string Value(std::string_view name) const {
    const long i = Find(name);
    return i < 0 ? std::string() : std::string(SlotText(ValueSlot(t_, static_cast<std::uint32_t>(i)), format::kCallValueSlotSize));
  }

 private:
  bool NameFits(std::string_view name) {
    // Two percent signs and the NUL must fit as well: 14 characters make 16 bytes plus NUL, while
    // 15 are refused.
    if (name.size() + 2 < format::kCallNameSlotSize) return true;
    Line(log_, "error", "name too long for a slot: " + Escape(name));
    return false;
  }

  SlotTable& t_;
  std::string& log_;
};

void DumpReceived(const CallInput& in, std::string& out) {
  const BlockView& b = in.block;
  Line(out, "call", in.function);
  Line(out, "module", Escape(in.module));
  Line(out, "tick", in.tick);
  Line(out, "layout", b.layout);
  Line(out, "size", b.size);
  if (!in.blockProblem.empty()) Line(out, "error", in.blockProblem);
  if (b.layout == 0) return;
  if (b.layout == 44) Line(out, "reserved", b.reservedZero ? "0" : "nonzero");
  Line(out, "mainWindow", Hex(b.mainWindow));
  Line(out, "mainWindowValid", in.mainWindowValid ? 1 : 0);
  Line(out, "capacity", b.capacity);
  Line(out, "nameSlotSize", b.nameSlotSize);
  Line(out, "valueSlotSize", b.valueSlotSize);
  Line(out, "count", b.count);
  Line(out, "runMode", b.runMode);
  Line(out, "logHandle", Hex(b.logHandle));
  if (b.layout == 44) Line(out, "backupMask", b.backupMask);
  Line(out, "parameters", Escape(in.parameters));
  Line(out, "parametersLength", in.parameters.size());
  for (std::string_view f : format::SplitFields(in.parameters)) Line(out, "field", Escape(f));
  for (const auto& [index, text] : in.messages) Line(out, "message", std::to_string(index) + "\t" + Escape(text));
  // The block's own fields are dumped even without a table; only the slots need one.
  if (!in.table) return;
  const SlotTable& t = *in.table;
  if (t.count > t.capacity)
    Line(out, "error", "count " + std::to_string(t.count) + " above capacity " + std::to_string(t.capacity));
  const std::uint32_t n = t.count < t.capacity ? t.count : t.capacity;
  for (std::uint32_t i = 0; i < n; ++i) {
    const char* name = NameSlot(t, i);
    const char* value = ValueSlot(t, i);
    const std::string_view nameText = SlotText(name, format::kCallNameSlotSize);
    const std::string_view valueText = SlotText(value, format::kCallValueSlotSize);
    Line(out, "var", std::to_string(i) + "\t" + Escape(nameText) + "\t" + Escape(valueText));
    if (nameText.size() == format::kCallNameSlotSize) Line(out, "unterminatedName", i);
    if (valueText.size() == format::kCallValueSlotSize) Line(out, "unterminatedValue", i);
  }
}

}  // namespace

CallOutcome RunCall(const CallInput& in) {
  CallOutcome out;
  out.result = in.defaultResult;
  DumpReceived(in, out.dump);
  if (in.interpretCommands) {
    const Commands commands = ParseCommands(in.parameters);
    for (const std::string& bad : commands.errors) Line(out.dump, "error", "not a command: " + Escape(bad));
    // Gives Editor something to refer to when there is no table. The test in the loop keeps edits
    // away from its null pointers.
    SlotTable scratch;
    const bool haveTable = in.table != nullptr;
    SlotTable& table = haveTable ? *in.table : scratch;
    const std::uint32_t countOnEntry = table.count;
    Editor editor(table, out.dump);
    // A separate flag is needed because count=0 is a valid request.
    bool countSet = false;
    std::uint32_t finalCount = 0;
    for (const Command& c : commands.list) {
      const bool editsTable = c.kind == Command::kSet || c.kind == Command::kAppend || c.kind == Command::kSlot ||
                              c.kind == Command::kLoop;
      if (editsTable && !haveTable) {
        Line(out.dump, "error", "no table to edit");
        continue;
      }
      switch (c.kind) {
        case Command::kDump: out.dumpPath = c.name; break;
        case Command::kResult: out.result = static_cast<std::int32_t>(c.number); break;
        case Command::kSet: editor.Set(c.name, c.value); break;
        case Command::kAppend: editor.Append(c.name, c.value); break;
        case Command::kSlot: editor.Slot(c.number, c.name, c.value); break;
        case Command::kCount:
          countSet = true;
          finalCount = c.number;
          break;
        case Command::kLoop: {
          // With the limit 3, a numeric value of 2 gives next = 3 and result 1; the following pass
          // gives 4 and result 0. A later result command overrides this.
          const std::uint32_t next = static_cast<std::uint32_t>(format::NumericField(editor.Value(c.name))) + 1;
          editor.Set(c.name, std::to_string(next));
          out.result = next <= c.number ? 1 : 0;
          break;
        }
      }
    }
    if (haveTable && (countSet || table.count != countOnEntry)) {
      out.countChanged = true;
      // An explicit count wins over the appends wherever it stands in the list, and is passed on
      // without a check against the capacity.
      out.count = countSet ? finalCount : table.count;
      Line(out.dump, "returnCount", out.count);
    }
  }
  Line(out.dump, "return", std::to_string(out.result));
  out.dump += "end\n";
  return out;
}

}  // namespace vask::probe
