// Whether the user has administrator rights, as the system check "administrator" (and the
// installation log's User Rights line) decide it.
#pragma once

namespace vask::engine {

// Outside the Windows NT family always. On NT, from the process's token: a member of the
// Administrators group (CheckTokenMembership where the system has it, which counts a membership
// that User Account Control filtered as none; on NT 4 the token's groups). Nothing is loaded: the
// variable V32INST_PATH_, which once named a library to ask, is not used, since any program on
// the desktop can set variables over DDE.
bool UserHasAdministratorRights();

}  // namespace vask::engine
