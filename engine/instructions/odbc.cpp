// ODBC drivers and data sources.
#include "instructions/odbc.h"

#include "core/engine.h"
#include "sysconfig/odbc.h"
#include "vask/format/layouts.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Install ODBC Driver (25)
// Fields:  library: odbcinst (ODBCINST.DLL), any other: odbccp32 (ODBCCP32.DLL)
// Strings: managerVariable, driverVariable, driver (0x7F-separated, expanded)
// Does:    installs the driver manager and the driver, their directories into the two variables.
//          In a test run both variables get the system directory (SYS) and nothing is installed.
//          A library that does not load, or a refusal, ends it quietly.
template <>
StepResult Execute<Op::InstallOdbcDriver>(Step& step) {
  namespace odbc = vask::format::layout::install_odbc_driver;
  const bool odbccp32 = step.insn.get(odbc::kLibrary) != odbc::kLibraryOdbcinst;
  InstallOdbcDriver(odbccp32, step.insn.String("managerVariable"), step.insn.String("driverVariable"),
                    step.insn.String("driver"));
  return StepResult::Continue;
}

// Instruction: Configure ODBC Data Source (26)
// Fields:  flags: show-dialogs, odbccp32, system
// Strings: driver (as stored), attributes (0x7F-separated, expanded)
// Does:    adds the data source (a system one with odbccp32 and system), or configures it when the
//          add is refused. Nothing in a test run; a library that does not load ends it quietly.
template <>
StepResult Execute<Op::ConfigureOdbcDataSource>(Step& step) {
  namespace dsn = vask::format::layout::configure_odbc_data_source;
  ConfigureOdbcDataSource(static_cast<std::uint8_t>(step.insn.get(dsn::kFlags)), step.insn.String("driver"),
                          step.insn.String("attributes"));
  return StepResult::Continue;
}

}  // namespace vask::engine
