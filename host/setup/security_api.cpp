/*
 * Fills a table of advapi32 function pointers by name on first use and hands out that same table
 * from then on. A call that is not found stays null, so callers test complete(), or the single
 * pointer, before calling through it.
 */
#include "security_api.h"

#include "vask/host/library_search.h"

namespace vask::host {

namespace {

template <typename F>
void Find(HMODULE advapi, F& function, const char* name) {
  // GetProcAddress returns null for a missing name, which is stored as is. The step through void
  // (*)() keeps compilers from warning about mismatched function types.
  function = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(advapi, name)));
}

SecurityApi Load() {
  SecurityApi api;
  HMODULE advapi = LoadSystemLibrary("advapi32.dll");
  // Without the library every pointer keeps its null default and complete() is false.
  if (!advapi) return api;
  Find(advapi, api.OpenProcessToken, "OpenProcessToken");
  Find(advapi, api.GetTokenInformation, "GetTokenInformation");
  Find(advapi, api.GetLengthSid, "GetLengthSid");
  Find(advapi, api.InitializeAcl, "InitializeAcl");
  Find(advapi, api.AddAccessAllowedAce, "AddAccessAllowedAce");
  Find(advapi, api.GetAce, "GetAce");
  Find(advapi, api.InitializeSecurityDescriptor, "InitializeSecurityDescriptor");
  Find(advapi, api.SetSecurityDescriptorDacl, "SetSecurityDescriptorDacl");
  Find(advapi, api.SetSecurityDescriptorControl, "SetSecurityDescriptorControl");
  Find(advapi, api.LookupPrivilegeValueA, "LookupPrivilegeValueA");
  Find(advapi, api.AdjustTokenPrivileges, "AdjustTokenPrivileges");
  Find(advapi, api.AllocateAndInitializeSid, "AllocateAndInitializeSid");
  Find(advapi, api.FreeSid, "FreeSid");
  Find(advapi, api.CheckTokenMembership, "CheckTokenMembership");
  return api;
}

}  // namespace

const SecurityApi& Security() {
  // Initialised once, even when threads race to the first call; a failed load is kept and not
  // retried.
  static const SecurityApi api = Load();
  return api;
}

}  // namespace vask::host
