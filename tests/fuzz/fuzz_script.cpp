// Fuzzes the reading of ScriptImages: the header parser and measurer, and the walk of the
// instruction stream after the header (sizes, decoding and the interpreter's own walk), all of
// which must stay inside the image whatever its bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "script/interpreter.h"
#include "stream/walk.h"
#include "vask/format/bytes.h"
#include "vask/format/instruction.h"
#include "vask/format/instruction_table.h"
#include "vask/format/script_header.h"
#include "vask/format/walker.h"

namespace {

namespace fmt = vask::format;
using namespace vask::engine;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::uint32_t g_cancel = 0;
std::uint8_t g_io = 0;

// Reads every string and field the view resolved, so that the sanitizers see any byte outside.
StepResult Proceed(Step& step) {
  std::size_t sum = 0;
  for (std::size_t i = 0; i < fmt::InstructionView::kMaxPlain; ++i) sum += std::strlen(step.insn.plain(i));
  for (std::size_t i = 0; i < fmt::InstructionView::kMaxPerLanguage; ++i) sum += std::strlen(step.insn.text(i));
  for (const fmt::StringDecl& s : step.insn.decl().strings) sum += std::strlen(step.insn.String(s.name));
  for (const fmt::FieldDecl& f : step.insn.decl().fields) sum += step.insn.get(f.field);
  Check(step.insn.length() >= step.insn.fixedLength());
  return sum == 0xFFFFFFFF ? StepResult::Abandoned : StepResult::Continue;
}
void Tail() {}
void Malformed(const std::uint8_t*, WalkFault) {}



// The engine's walk and the format library's decoder agree on every instruction.
void WalkStream(std::uint8_t* image, std::size_t size, std::size_t start, int languages, int selected) {
  const ScriptView view{image, size, languages, selected};
  std::uint8_t* pc = image + start;
  for (int steps = 0; steps < 100000 && InImage(view, pc); ++steps) {
    if (*pc == static_cast<std::uint8_t>(fmt::Op::EndOfScript)) return;
    if (*pc == static_cast<std::uint8_t>(fmt::Op::Skip)) {
      pc = PassSkipRun(view, pc);
      continue;
    }
    const std::size_t pos = static_cast<std::size_t>(pc - image);
    fmt::ByteReader r(image, size - 1, pos);  // the decoder sees the host's bytes, without the mark
    fmt::Instruction insn;
    const bool decoded = fmt::DecodeInstruction(r, languages, insn);
    WalkFault fault;
    std::uint8_t* next = NextInstruction(view, pc, &fault);
    Check(decoded == (next != nullptr));
    if (!next) return;
    Check(r.pos() == static_cast<std::size_t>(next - image));
    Check(next <= image + size);
    SkipToLanguage(view, pc + fmt::FixedLength(*pc, languages), 1);
    pc = next;
  }
}

void RunInterpreter(std::uint8_t* image, std::size_t size, std::size_t start, int languages) {
  InstructionHandler handlers[fmt::kSizeTableRows];
  for (auto& h : handlers) h = Proceed;
  InterpreterHooks hooks;
  hooks.cancelRequested = &g_cancel;
  hooks.ioError = &g_io;
  hooks.handlers = handlers;
  hooks.tail = Tail;
  hooks.reportMalformed = Malformed;
  const ScriptView view{image, size, languages, 0};
  std::uint8_t* pc = image + start;
  for (int calls = 0; calls < 100000; ++calls) {
    const StepResult r = RunScript(view, pc, hooks);
    Check(InImage(view, pc));
    if (r != StepResult::Continue) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The engine's view: the host's bytes plus the End of Script mark.
  std::vector<std::uint8_t> image(data, data + size);
  image.push_back(static_cast<std::uint8_t>(fmt::Op::EndOfScript));

  fmt::HeaderLayout measured;
  const bool measuredOk = fmt::MeasureScriptHeader(image.data(), size, measured);
  fmt::ScriptHeader header;
  fmt::HeaderLayout parsed;
  const bool parsedOk = fmt::ParseScriptHeader(image.data(), size, header, &parsed);
  Check(measuredOk == parsedOk);

  std::size_t start = 0;
  int languages = 1;
  if (measuredOk) {
    Check(measured.length == parsed.length && measured.length <= size);
    start = measured.length;
    languages = header.languageCount;
    Check(header.blocks.size() == static_cast<std::size_t>(fmt::LanguageBlockCount(languages)));
    const int selected = languages > 1 ? static_cast<int>(data[0]) % languages : 0;
    const ScriptView view{image.data(), image.size(), languages, selected};
    SkipToLanguage(view, image.data() + measured.firstBlockOffset, fmt::kStringsPerLanguageBlock);
    WalkStream(image.data(), image.size(), start, languages, selected);
  } else if (size > 0) {
    // Not a header: walk the bytes as a bare instruction stream, with a language count from them.
    languages = static_cast<std::int8_t>(data[0]) % 5;
    start = 1;
    WalkStream(image.data(), image.size(), start, languages, 0);
  }
  RunInterpreter(image.data(), image.size(), start, languages);
  return 0;
}
