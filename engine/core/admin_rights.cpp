#include "core/admin_rights.h"

#include <windows.h>

#include <vector>

#include "core/engine.h"
#include "core/procedure_lookup.h"

namespace vask::engine {
namespace {

// The NT calls of advapi32, looked up: the 95 family's advapi32 lacks them, and an engine that
// imports them does not load there. CheckTokenMembership is Windows 2000's.
struct TokenApi {
  BOOL(WINAPI* CheckTokenMembership)(HANDLE, PSID, PBOOL) = nullptr;
  BOOL(WINAPI* AllocateAndInitializeSid)(PSID_IDENTIFIER_AUTHORITY, BYTE, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                                         DWORD, DWORD, PSID*) = nullptr;
  PVOID(WINAPI* FreeSid)(PSID) = nullptr;
  BOOL(WINAPI* EqualSid)(PSID, PSID) = nullptr;
  BOOL(WINAPI* OpenProcessToken)(HANDLE, DWORD, PHANDLE) = nullptr;
  BOOL(WINAPI* GetTokenInformation)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD) = nullptr;
};

TokenApi LookUp() {
  TokenApi api;
  // The engine imports advapi32, so it is loaded; nothing is loaded here.
  if (HMODULE advapi = GetModuleHandleA("advapi32.dll")) {
    FindProcedure(advapi, "CheckTokenMembership", api.CheckTokenMembership);
    FindProcedure(advapi, "AllocateAndInitializeSid", api.AllocateAndInitializeSid);
    FindProcedure(advapi, "FreeSid", api.FreeSid);
    FindProcedure(advapi, "EqualSid", api.EqualSid);
    FindProcedure(advapi, "OpenProcessToken", api.OpenProcessToken);
    FindProcedure(advapi, "GetTokenInformation", api.GetTokenInformation);
  }
  return api;
}

// NT 4, without CheckTokenMembership: the process token's groups hold the Administrators group
// (NT 4 knows no groups that are there only to deny).
bool AdministratorsInTokenGroups(const TokenApi& api, PSID administrators) {
  if (!api.OpenProcessToken || !api.GetTokenInformation || !api.EqualSid) return false;
  HANDLE token = nullptr;
  if (!api.OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD length = 0;
  api.GetTokenInformation(token, TokenGroups, nullptr, 0, &length);
  std::vector<unsigned char> buffer(length);
  bool member = false;
  if (length && api.GetTokenInformation(token, TokenGroups, buffer.data(), length, &length)) {
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount && !member; ++i)
      member = api.EqualSid(groups->Groups[i].Sid, administrators) &&
               (groups->Groups[i].Attributes & SE_GROUP_USE_FOR_DENY_ONLY) == 0;
  }
  CloseHandle(token);
  return member;
}

}  // namespace

bool UserHasAdministratorRights() {
  if (!g_engine.host.platform.windowsNT) return true;
  static const TokenApi api = LookUp();
  if (!api.AllocateAndInitializeSid || !api.FreeSid) return false;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!api.AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                    &administrators))
    return false;
  bool admin = false;
  if (api.CheckTokenMembership) {
    // Enabled membership only: a token that User Account Control filtered (the group there only
    // to deny) has no administrator rights until it is elevated.
    BOOL member = FALSE;
    admin = api.CheckTokenMembership(nullptr, administrators, &member) && member;
  } else {
    admin = AdministratorsInTokenGroups(api, administrators);
  }
  api.FreeSid(administrators);
  return admin;
}

}  // namespace vask::engine
