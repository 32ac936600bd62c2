#include "instructions/dispatch.h"

#include <utility>

#include "instructions/billboard.h"
#include "instructions/blocks.h"
#include "instructions/call.h"
#include "instructions/dialog.h"
#include "instructions/execute.h"
#include "instructions/files.h"
#include "instructions/handler.h"
#include "instructions/ini.h"
#include "instructions/install.h"
#include "instructions/log.h"
#include "instructions/media.h"
#include "instructions/odbc.h"
#include "instructions/progman.h"
#include "instructions/registry.h"
#include "instructions/sysinfo.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

// A declared instruction runs its handler, or the not-supported one when its row says this build
// does not carry it; an undefined opcode has none.
template <std::size_t kOpcode>
constexpr InstructionHandler HandlerFor() {
  if constexpr (fmt::HasSize(kOpcode) && fmt::Carried(kOpcode))
    return &Execute<static_cast<fmt::Op>(kOpcode)>;
  else if constexpr (fmt::HasSize(kOpcode))
    return &NotBuilt;
  else
    return nullptr;
}

template <std::size_t... kOpcodes>
constexpr std::array<InstructionHandler, fmt::kSizeTableRows> BuildTable(std::index_sequence<kOpcodes...>) {
  return {{HandlerFor<kOpcodes>()...}};
}

}  // namespace

const std::array<InstructionHandler, fmt::kSizeTableRows> kHandlers =
    BuildTable(std::make_index_sequence<fmt::kSizeTableRows>{});

}  // namespace vask::engine
