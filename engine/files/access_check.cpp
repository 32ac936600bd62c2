/*
 * Asks NT's own access check whether the current user would be refused a file. It reads the file's
 * security descriptor, impersonates the process's own user to obtain a thread token, runs
 * AccessCheck with that token and reverts. A failure on the way answers "not denied", so only a
 * completed check can report a refusal.
 */
#include "files/access_check.h"

#include <windows.h>

#include <vector>

#include "core/procedure_lookup.h"

namespace vask::engine {
namespace {

// The NT calls of advapi32, looked up when needed: the 95 family's advapi32 lacks them, and an
// engine that imports them does not load there.
struct AccessApi {
  BOOL(WINAPI* GetFileSecurityA)(LPCSTR, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, DWORD, LPDWORD) = nullptr;
  BOOL(WINAPI* ImpersonateSelf)(SECURITY_IMPERSONATION_LEVEL) = nullptr;
  BOOL(WINAPI* OpenThreadToken)(HANDLE, DWORD, BOOL, PHANDLE) = nullptr;
  BOOL(WINAPI* AccessCheck)(PSECURITY_DESCRIPTOR, HANDLE, DWORD, PGENERIC_MAPPING, PPRIVILEGE_SET, LPDWORD, LPDWORD,
                            LPBOOL) = nullptr;
  BOOL(WINAPI* RevertToSelf)() = nullptr;
  // All five or none: a partial set could start an impersonation with no way to end it.
  bool complete() const { return GetFileSecurityA && ImpersonateSelf && OpenThreadToken && AccessCheck && RevertToSelf; }
};

const AccessApi& Api() {
  // Filled on the first call and reused. GetModuleHandleA adds no reference to the module, so
  // there is nothing to release.
  static AccessApi api = [] {
    AccessApi a;
    if (HMODULE advapi = GetModuleHandleA("advapi32.dll")) {
      FindProcedure(advapi, "GetFileSecurityA", a.GetFileSecurityA);
      FindProcedure(advapi, "ImpersonateSelf", a.ImpersonateSelf);
      FindProcedure(advapi, "OpenThreadToken", a.OpenThreadToken);
      FindProcedure(advapi, "AccessCheck", a.AccessCheck);
      FindProcedure(advapi, "RevertToSelf", a.RevertToSelf);
    }
    return a;
  }();
  return api;
}

constexpr DWORD kAllFileRights = 0x1FF;

}  // namespace

bool AccessDenied(const char* path) {
  const AccessApi& api = Api();
  if (!api.complete()) return false;
  const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                      DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  // With no buffer this call is expected to fail; it only reports the size needed.
  api.GetFileSecurityA(path, wanted, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<unsigned char> descriptor(needed);
  if (!api.GetFileSecurityA(path, wanted, descriptor.data(), needed, &needed)) return false;
  // AccessCheck accepts only an impersonation token, not the process's primary one. Once this
  // succeeds, each path must reach RevertToSelf, so there is no early return below.
  if (!api.ImpersonateSelf(SecurityImpersonation)) return false;
  bool denied = false;
  HANDLE token = nullptr;
  if (api.OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
    // The mapping can stay empty because the rights asked for contain no generic bits.
    GENERIC_MAPPING mapping{};
    // PRIVILEGE_SET ends in an array of variable length; the union gives it room and keeps its
    // alignment.
    union {
      PRIVILEGE_SET set;
      unsigned char bytes[256];
    } privileges{};
    DWORD privilegesLength = sizeof privileges;
    DWORD granted = 0;
    BOOL status = FALSE;
    // The return value says whether the check ran, status what it decided.
    if (api.AccessCheck(descriptor.data(), token, kAllFileRights, &mapping, &privileges.set, &privilegesLength,
                        &granted, &status))
      denied = !status;
    CloseHandle(token);
  }
  api.RevertToSelf();
  return denied;
}

}  // namespace vask::engine
