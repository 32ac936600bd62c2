// ODBC drivers and data sources.
#include "instructions/odbc.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Install ODBC Driver (25)
// Fields:  library
// Strings: managerVariable, driverVariable, driver
// Does:    installs the ODBC driver manager and the driver and names their directories in the variables.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::InstallOdbcDriver>(Step& step) { return NotBuilt(step); }

// Instruction: Configure ODBC Data Source (26)
// Fields:  flags: show-dialogs 0x01, odbccp32 0x02, system 0x04
// Strings: driver, attributes
// Does:    adds or configures a data source of the driver with the attributes.
//          Not built yet: reports it and ends the run as failed.
template <> StepResult Execute<Op::ConfigureOdbcDataSource>(Step& step) { return NotBuilt(step); }

}  // namespace vask::engine
