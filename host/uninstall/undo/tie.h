// The tie: which records of one installation's section of the log an instruction of its script
// could have written (tie_table.h). Only tied records are undone; the rest are others' text, or
// lines that merely spell a record. Portable.
#pragma once

#include <cstdint>
#include <vector>

#include "pattern.h"
#include "vask/format/log_grammar.h"
#include "vask/format/tie_table.h"

namespace vask::undo {

namespace log = format::install_log;

struct RecordTie {
  bool tied = false;
  bool shared = false;        // a File record of an instruction that counts the file as shared
  bool notInstalled = false;  // a File record right after a Version refusal's blank: the file was kept
  // Edit Registry: the value types (index 0 to 4) of the instructions that could have set it.
  std::vector<std::uint8_t> valueTypes;
};

// One entry per record. `bound` fixes the variables whose values are known here (WIN, SYS).
std::vector<RecordTie> TieRecords(const std::vector<log::Record>& records,
                                  const std::vector<format::TieTable>& tables, const Bindings& bound);

}  // namespace vask::undo
