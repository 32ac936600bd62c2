// Writing the carried engine into a private directory under %TEMP%, and removing it.
#include "engine_copy.h"

#include "security_api.h"
#include "vask/host/library_search.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace vask::host {

namespace {

// GetVersion sets the top bit on the 95 family and leaves it clear on NT.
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

// A security descriptor whose DACL grants everything (inherited by the files made inside) to the
// token's user, or, when the process runs with the Administrators group enabled (elevated), to
// Administrators and SYSTEM only: a process of the same user that is not elevated must not reach
// the engine an elevated installer loads. Nobody else gets anything; the DACL is protected from
// the parent's inheritable entries.
class PrivateSecurity {
 public:
  ~PrivateSecurity() {
    const SecurityApi& api = Security();
    for (PSID sid : allocated_) api.FreeSid(sid);
  }

  bool Build() {
    const SecurityApi& api = Security();
    if (!api.complete()) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return false;
    }
    std::vector<PSID> sids;
    PSID administrators = WellKnown(2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
    BOOL elevated = FALSE;
    if (administrators && api.CheckTokenMembership &&
        api.CheckTokenMembership(nullptr, administrators, &elevated) && elevated) {
      PSID system = WellKnown(1, SECURITY_LOCAL_SYSTEM_RID, 0);
      if (!system) return false;
      sids = {administrators, system};
    } else {
      HANDLE token;
      if (!api.OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
      DWORD length = 0;
      api.GetTokenInformation(token, TokenUser, nullptr, 0, &length);
      user_.resize(length);
      const bool haveUser = length && api.GetTokenInformation(token, TokenUser, user_.data(), length, &length);
      CloseHandle(token);
      if (!haveUser) return false;
      sids = {reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid};
    }
    DWORD size = sizeof(ACL);
    for (PSID sid : sids) size += sizeof(ACCESS_ALLOWED_ACE) + api.GetLengthSid(sid);
    acl_.resize(size);
    auto* acl = reinterpret_cast<PACL>(acl_.data());
    if (!api.InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION)) return false;
    for (DWORD i = 0; i < sids.size(); ++i) {
      // AddAccessAllowedAce and the flags set by hand: AddAccessAllowedAceEx is Windows 2000's.
      void* ace = nullptr;
      if (!api.AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, sids[i]) || !api.GetAce(acl, i, &ace)) return false;
      static_cast<ACE_HEADER*>(ace)->AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    }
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
  PSID WellKnown(BYTE count, DWORD first, DWORD second) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    if (!Security().AllocateAndInitializeSid(&nt, count, first, second, 0, 0, 0, 0, 0, 0, &sid)) return nullptr;
    allocated_.push_back(sid);
    return sid;
  }

  std::vector<PSID> allocated_;
  std::vector<std::uint8_t> user_;
  std::vector<std::uint8_t> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

// Reads the thread's last error, so call it before any other system call can replace that value.
std::string ErrorText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + " (error " + std::to_string(GetLastError()) + ")";
}

bool TempDirectory(std::string& base) {
  char temp[MAX_PATH + 1];
  const DWORD n = GetTempPathA(sizeof temp, temp);
  if (n == 0 || n >= sizeof temp) return false;
  base.assign(temp, n);
  if (base.back() != '\\') base += '\\';
  return true;
}

constexpr char kPrefix[] = "vask-";
constexpr std::size_t kRandomDigits = 32;

// "vask-" and 32 lower-case hex digits: a name EngineCopy makes, never a user's directory.
bool IsCopyName(const char* name) {
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return false;
  const char* digits = name + sizeof kPrefix - 1;
  if (std::strlen(digits) != kRandomDigits) return false;
  for (const char* c = digits; *c; ++c)
    if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f'))) return false;
  return true;
}

}  // namespace

void RemoveAbandonedEngineCopies() {
  std::string base;
  if (!TempDirectory(base)) return;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((base + kPrefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    constexpr DWORD kReparsePoint = 0x400;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (found.dwFileAttributes & kReparsePoint) != 0 ||
        !IsCopyName(found.cFileName))
      continue;
    // A running installer holds its DLL and its directory without sharing deletion: both calls
    // fail there, and only what a killed run left goes.
    const std::string directory = base + found.cFileName;
    DeleteFileA((directory + "\\VASK0132.dll").c_str());
    RemoveDirectoryA(directory.c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

bool EngineCopy::Create(std::span<const std::uint8_t> dll, std::string& error) {
  Remove();
  std::string base;
  if (!TempDirectory(base)) {
    error = "cannot find the temporary directory";
    return false;
  }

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
    std::string name = base + kPrefix;
    // Spelled out rather than formatted: printf's formatter would be the largest part of the
    // setup program's runtime.
    for (unsigned char b : random) {
      name += "0123456789abcdef"[b >> 4];
      name += "0123456789abcdef"[b & 15];
    }
    if (CreateDirectoryA(name.c_str(), attributes)) {
      // Held until the copy is removed, sharing no deletion: nobody removes or renames the
      // directory while the run uses it, and another installer's clean-up of directories that
      // killed runs left passes it over. Had that clean-up removed it before it was held (the
      // directory was empty), another name is drawn.
      directoryHandle_ = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      if (directoryHandle_ != INVALID_HANDLE_VALUE || !IsWindowsNt()) directory_ = name;  // 95: no such handle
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
  if (!ok) {
    Remove();
    return false;
  }
  // The loader opens the file itself and shares reading only, so the writing handle cannot stay
  // open across LoadLibrary. Opened again sharing neither writing nor deletion (the loader's own
  // opening only reads), and read back: what the loader maps is what was written, even had
  // someone replaced the file between the two openings.
  hold_ = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
  if (hold_ == INVALID_HANDLE_VALUE) {
    error = ErrorText("cannot open", file);
    Remove();
    return false;
  }
  std::vector<std::uint8_t> back(dll.size() + 1);
  DWORD got = 0;
  if (!ReadFile(hold_, back.data(), static_cast<DWORD>(back.size()), &got, nullptr) || got != dll.size() ||
      std::memcmp(back.data(), dll.data(), dll.size()) != 0) {
    error = "the installation engine written to " + file + " was changed before it was loaded";
    Remove();
    return false;
  }
  return true;
}

void EngineCopy::Remove() {
  if (hold_ != INVALID_HANDLE_VALUE) CloseHandle(hold_);
  hold_ = INVALID_HANDLE_VALUE;
  if (directoryHandle_ != INVALID_HANDLE_VALUE) CloseHandle(directoryHandle_);
  directoryHandle_ = INVALID_HANDLE_VALUE;
  if (!file_.empty()) DeleteFileA(file_.c_str());
  if (!directory_.empty()) RemoveDirectoryA(directory_.c_str());
  file_.clear();
  directory_.clear();
}

}  // namespace vask::host
