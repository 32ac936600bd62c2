// The Windows NT security calls of advapi32, looked up when the program runs: the 95 family's
// advapi32 lacks them, and a program that imports them does not start there.
#pragma once

#include <windows.h>

namespace vask::host {

struct SecurityApi {
  BOOL(WINAPI* OpenProcessToken)(HANDLE, DWORD, PHANDLE) = nullptr;
  BOOL(WINAPI* GetTokenInformation)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD) = nullptr;
  DWORD(WINAPI* GetLengthSid)(PSID) = nullptr;
  BOOL(WINAPI* InitializeAcl)(PACL, DWORD, DWORD) = nullptr;
  BOOL(WINAPI* AddAccessAllowedAce)(PACL, DWORD, DWORD, PSID) = nullptr;
  BOOL(WINAPI* GetAce)(PACL, DWORD, LPVOID*) = nullptr;
  BOOL(WINAPI* InitializeSecurityDescriptor)(PSECURITY_DESCRIPTOR, DWORD) = nullptr;
  BOOL(WINAPI* SetSecurityDescriptorDacl)(PSECURITY_DESCRIPTOR, BOOL, PACL, BOOL) = nullptr;
  // Windows 2000 and later; may stay null where the rest is present.
  BOOL(WINAPI* SetSecurityDescriptorControl)(PSECURITY_DESCRIPTOR, SECURITY_DESCRIPTOR_CONTROL,
                                             SECURITY_DESCRIPTOR_CONTROL) = nullptr;
  BOOL(WINAPI* LookupPrivilegeValueA)(LPCSTR, LPCSTR, PLUID) = nullptr;
  BOOL(WINAPI* AdjustTokenPrivileges)(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD, PTOKEN_PRIVILEGES, PDWORD) = nullptr;
  BOOL(WINAPI* AllocateAndInitializeSid)(PSID_IDENTIFIER_AUTHORITY, BYTE, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                                         DWORD, DWORD, PSID*) = nullptr;
  PVOID(WINAPI* FreeSid)(PSID) = nullptr;
  // Windows 2000 and later; may stay null where the rest is present.
  BOOL(WINAPI* CheckTokenMembership)(HANDLE, PSID, PBOOL) = nullptr;

  // True when every call but SetSecurityDescriptorControl and CheckTokenMembership was found.
  bool complete() const {
    return OpenProcessToken && GetTokenInformation && GetLengthSid && InitializeAcl && AddAccessAllowedAce && GetAce &&
           InitializeSecurityDescriptor && SetSecurityDescriptorDacl && LookupPrivilegeValueA && AdjustTokenPrivileges &&
           AllocateAndInitializeSid && FreeSid;
  }
};

// The calls of the running system, looked up once (advapi32 stays loaded for the process).
const SecurityApi& Security();

}  // namespace vask::host
