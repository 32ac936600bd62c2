// Handlers: ODBC drivers and data sources.
#pragma once

#include "instructions/handler.h"

namespace vask::engine {

template <> StepResult Execute<vask::format::Op::InstallOdbcDriver>(Step& step);
template <> StepResult Execute<vask::format::Op::ConfigureOdbcDataSource>(Step& step);

}  // namespace vask::engine
