// ODBC drivers and data sources through the system's ODBC installer library (ODBCCP32.DLL or
// ODBCINST.DLL), always taken from the system directory.
#pragma once

#include <cstdint>

namespace vask::engine {

// Install ODBC Driver: the driver manager's directory into the variable named `managerVariable`,
// the driver described by the 0x7F-separated `description` installed and its directory into the
// variable named `driverVariable`. In a test run both variables get SYS and nothing is called. A
// library that does not load ends it quietly; results are not inspected.
void InstallOdbcDriver(bool odbccp32, const char* managerVariable, const char* driverVariable,
                       const char* description);

// Configure ODBC Data Source: add the data source of `driver` with the 0x7F-separated
// `attributes`, or configure it when the add is refused. Flags as the instruction stores them.
// Nothing in a test run; a library that does not load ends it quietly.
void ConfigureOdbcDataSource(std::uint8_t flags, const char* driver, const char* attributes);

}  // namespace vask::engine
