// What the setup program may ask after VaskMain has returned, before it unloads the engine, to
// tell a deployment tool how the run went (docs/architecture.md, "Exports for the setup
// program"). The texts stay valid until the engine is unloaded or runs again.
#include <windows.h>

#include "core/errors.h"
#include "log/install_log.h"

// The path of the last log the run closed: the final log it was delivered to, or the temporary
// log kept when it could not be delivered; "" when the run closed none or discarded it.
extern "C" const char* WINAPI VaskLogPath() { return vask::engine::DeliveredLogPath(); }

// Why the run failed, in English: the detail of the last reported error, else LastErrorText (why
// the run stopped, or what it could not keep); "" after a run without either.
extern "C" const char* WINAPI VaskFailureReason() {
  const char* detail = vask::engine::LastErrorDetail();
  return detail && detail[0] ? detail : vask::engine::LastErrorText();
}
