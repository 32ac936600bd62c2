// The opcodes (enum Op) are declared with their rows in instruction_table.h, so that an
// instruction is one declaration; this header only forwards to it, for code written before.
#pragma once

#include "vask/format/instruction_table.h"
