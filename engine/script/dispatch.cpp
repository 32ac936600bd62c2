#include "script/dispatch.h"

#include <cstdio>

#include "lifecycle/archive_reader.h"
#include "lifecycle/engine_state.h"
#include "vask/format/instruction.h"

namespace vask::engine {
namespace {

template <std::uint8_t kOpcode>
int NotBuilt() {
  return ReportInstructionNotBuilt(kOpcode);
}

// End Block: byte 1 is 0 at the end of an If, which leaves nothing to do but the per-instruction
// tail. A nonzero byte 1 closes a loop through the loop stack, which this build does not carry.
int EndBlock() {
  if (g_engine.pc[1] == 0) return kContinue;
  return ReportInstructionNotBuilt(static_cast<std::uint8_t>(vask::format::Op::EndBlock));
}

}  // namespace

int ReportInstructionNotBuilt(std::uint8_t opcode) {
  ReportInternalError();
  const vask::format::InstructionDecl* decl = vask::format::FindInstruction(opcode);
  std::snprintf(g_engine.lastErrorText, sizeof g_engine.lastErrorText,
                "The instruction %s (opcode %u) is not supported by this engine build",
                decl ? decl->name : "?", static_cast<unsigned>(opcode));
  return kAbandoned;
}

// Replace an entry with the instruction's handler when it is built.
const InstructionHandler kHandlers[vask::format::kSizeTableRows] = {
    NotBuilt<0>, //  0 InstallFile
    nullptr, //  1 undefined
    nullptr, //  2 Inert: RunScript runs only the tail
    NotBuilt<3>, //  3 DisplayMessage
    NotBuilt<4>, //  4 ProgramManagerCommand
    NotBuilt<5>, //  5 EditIni
    NotBuilt<6>, //  6 DisplayBillboard
    NotBuilt<7>, //  7 ExecuteProgram
    EndBlock, //  8 EndBlock
    NotBuilt<9>, //  9 CallFunction
    NotBuilt<10>, // 10 EditRegistry
    NotBuilt<11>, // 11 DeleteFile
    NotBuilt<12>, // 12 IfWhile
    NotBuilt<13>, // 13 Else
    nullptr, // 14 undefined
    NotBuilt<15>, // 15 OpenProgramManager
    NotBuilt<16>, // 16 CloseProgramManager
    NotBuilt<17>, // 17 CreateDirectory
    NotBuilt<18>, // 18 InstallFileFromSource
    nullptr, // 19 undefined
    NotBuilt<20>, // 20 CustomDialog
    NotBuilt<21>, // 21 GetSystemInformation
    NotBuilt<22>, // 22 GetTempFileName
    NotBuilt<23>, // 23 PlayMedia
    nullptr, // 24 Exit Installation: RunScript
    NotBuilt<25>, // 25 InstallOdbcDriver
    NotBuilt<26>, // 26 ConfigureOdbcDataSource
    nullptr, // 27 Skip: RunScript
    NotBuilt<28>, // 28 AddLogText
    NotBuilt<29>, // 29 RenameFile
    NotBuilt<30>, // 30 LogControl
    nullptr, // 31 undefined
};

}  // namespace vask::engine
