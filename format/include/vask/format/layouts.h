// The instruction layouts are declared with their rows in instruction_table.h (the layout::
// constants are derived there from the rows); this header only forwards to it, for code written
// before the two were one.
#pragma once

#include "vask/format/instruction_table.h"
