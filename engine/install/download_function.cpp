// f34: a file fetched from an address through the download module, as Install File fetches one.
#include "core/engine.h"
#include "core/errors.h"
#include "install/downloads.h"
#include "sysconfig/builtins.h"
#include "variables/expand.h"

using namespace vask::engine;

// f34: fields flags, source address, destination path (the rest of the text). Not in a test run.
// The module gets the flags inverted as its count; a failure is reported (message 15) unless the
// flags are 0 or 2, or the run is being cancelled, and gives 1.
VASK_BUILT_IN(34) {
  if (g_engine.host.runMode == RunMode::Test) return 0;
  const auto flags = static_cast<std::uint32_t>(args.Number("flags"));
  char source[kVariableValueSlot];
  args.Copy("source address", source, sizeof source);
  ExpandVariables(g_engine.variables, source, source, sizeof source);
  WorkBuffer::Lease work = g_engine.work.Acquire("f34");
  if (!work) {
    ReportFailure(Problem::Internal, "The work buffer is in use by %s",
                  g_engine.work.holder() ? g_engine.work.holder() : "nobody (it is missing)");
    return 1;
  }
  const std::string destination(args.Text("destination path"));
  ExpandVariables(g_engine.variables, work.data(), destination.c_str(), work.size());
  const bool quiet = flags == 0 || flags == 2;
  const int result = FetchWithModule(source, work.data(), ~flags, 0, 0, 0, !quiet);
  return result < 0 ? 1 : 0;
}
