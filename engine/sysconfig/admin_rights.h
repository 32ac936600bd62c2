// Whether the user has administrator rights, as the system check "administrator" (and the
// installation log's User Rights line) decide it.
#pragma once

namespace vask::engine {

// Outside the Windows NT family always. On NT: the script has placed a library in the temporary
// directory and named it in the variable V32INST_PATH_; its export IsAdmin (no arguments) answers.
// A library that cannot be loaded, or has no such export, means no rights.
bool UserHasAdministratorRights();

}  // namespace vask::engine
