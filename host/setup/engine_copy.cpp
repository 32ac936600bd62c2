// Writing the carried engine into a private directory under %TEMP%, and removing it.
#include "engine_copy.h"

#include "security_api.h"
#include "vask/host/library_search.h"

#include <cstdio>
#include <vector>

namespace vask::host {

namespace {

bool IsWindowsNt() { return (GetVersion() & 0x80000000u) == 0; }

// Random bytes from the operating system; the names of advapi32's generators are looked up, so
// that the program still starts on systems without them.
bool SystemRandom(void* buffer, ULONG length) {
  HMODULE advapi = LoadSystemLibrary("advapi32.dll");
  if (!advapi) return false;
  bool ok = false;
  using RtlGenRandomFn = BOOLEAN(WINAPI*)(PVOID, ULONG);
  auto genRandom = reinterpret_cast<RtlGenRandomFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(advapi, "SystemFunction036")));
  if (genRandom) ok = genRandom(buffer, length) != 0;
  if (!ok) {
    using AcquireFn = BOOL(WINAPI*)(ULONG_PTR*, LPCSTR, LPCSTR, DWORD, DWORD);
    using GenFn = BOOL(WINAPI*)(ULONG_PTR, DWORD, BYTE*);
    using ReleaseFn = BOOL(WINAPI*)(ULONG_PTR, DWORD);
    auto acquire = reinterpret_cast<AcquireFn>(reinterpret_cast<void (*)()>(GetProcAddress(advapi, "CryptAcquireContextA")));
    auto gen = reinterpret_cast<GenFn>(reinterpret_cast<void (*)()>(GetProcAddress(advapi, "CryptGenRandom")));
    auto release = reinterpret_cast<ReleaseFn>(reinterpret_cast<void (*)()>(GetProcAddress(advapi, "CryptReleaseContext")));
    ULONG_PTR provider = 0;
    constexpr DWORD kProvRsaFull = 1, kVerifyContext = 0xF0000000u;
    if (acquire && gen && release && acquire(&provider, nullptr, nullptr, kProvRsaFull, kVerifyContext)) {
      ok = gen(provider, length, static_cast<BYTE*>(buffer)) != 0;
      release(provider, 0);
    }
  }
  FreeLibrary(advapi);
  return ok;
}

// A security descriptor whose DACL grants the token's user everything (inherited by the files
// made inside) and nobody else anything; protected from the parent's inheritable entries.
class PrivateSecurity {
 public:
  bool Build() {
    const SecurityApi& api = Security();
    if (!api.complete()) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return false;
    }
    HANDLE token;
    if (!api.OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD length = 0;
    api.GetTokenInformation(token, TokenUser, nullptr, 0, &length);
    user_.resize(length);
    const bool haveUser = length && api.GetTokenInformation(token, TokenUser, user_.data(), length, &length);
    CloseHandle(token);
    if (!haveUser) return false;
    PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
    acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + api.GetLengthSid(sid));
    auto* acl = reinterpret_cast<PACL>(acl_.data());
    // AddAccessAllowedAce and the flags set by hand: AddAccessAllowedAceEx is Windows 2000's.
    void* ace = nullptr;
    if (!api.InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) ||
        !api.AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, sid) || !api.GetAce(acl, 0, &ace)) {
      return false;
    }
    static_cast<ACE_HEADER*>(ace)->AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    if (!api.InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !api.SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE)) {
      return false;
    }
    // Windows 2000 and later merge the parent's inheritable entries unless the DACL is protected.
    if (api.SetSecurityDescriptorControl &&
        !api.SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
      return false;
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    return true;
  }
  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

 private:
  std::vector<std::uint8_t> user_;
  std::vector<std::uint8_t> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

std::string ErrorText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + " (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace

bool EngineCopy::Create(std::span<const std::uint8_t> dll, std::string& error) {
  Remove();
  char temp[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof temp, temp);
  if (n == 0 || n >= sizeof temp) {
    error = "cannot find the temporary directory";
    return false;
  }
  std::string base(temp, n);
  if (base.back() != '\\') base += '\\';

  PrivateSecurity security;
  SECURITY_ATTRIBUTES* attributes = nullptr;
  if (IsWindowsNt()) {
    if (!security.Build()) {
      error = "cannot make a private directory for the installation engine (error " +
              std::to_string(GetLastError()) + ")";
      return false;
    }
    attributes = security.attributes();
  }
  // A name that exists already is another one's; draw again rather than use it.
  for (int attempt = 0; attempt < 8 && directory_.empty(); ++attempt) {
    unsigned char random[16];
    if (!SystemRandom(random, sizeof random)) {
      error = "the system offers no random numbers for a private directory name";
      return false;
    }
    std::string name = base + "vask-";
    for (unsigned char b : random) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", b);
      name += hex;
    }
    if (CreateDirectoryA(name.c_str(), attributes)) {
      directory_ = name;
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      error = ErrorText("cannot create the directory", name);
      return false;
    }
  }
  if (directory_.empty()) {
    error = "cannot create a private directory in " + base;
    return false;
  }

  const std::string file = directory_ + "\\VASK0132.dll";
  HANDLE out = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    error = ErrorText("cannot create", file);
    Remove();
    return false;
  }
  file_ = file;  // from here on Remove deletes it
  DWORD written = 0;
  const bool ok = WriteFile(out, dll.data(), static_cast<DWORD>(dll.size()), &written, nullptr) &&
                  written == dll.size();
  if (!ok) error = ErrorText("cannot write", file);
  if (!CloseHandle(out) && ok) {
    error = ErrorText("cannot write", file);
    Remove();
    return false;
  }
  if (!ok) Remove();
  return ok;
}

void EngineCopy::Remove() {
  if (!file_.empty()) DeleteFileA(file_.c_str());
  if (!directory_.empty()) RemoveDirectoryA(directory_.c_str());
  file_.clear();
  directory_.clear();
}

}  // namespace vask::host
