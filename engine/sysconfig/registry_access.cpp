/*
 * Reads, writes and deletes registry data below a root chosen by index. The public functions check
 * that index before using it as a subscript, then reach keys through OpenKeyPath, which hides the
 * difference between short and long paths. While an undo journal is open, a write or tree deletion
 * first notes the state it is about to change, so the note must stay ahead of the change. Tree
 * deletion leaves the order of work to the portable walk, which sees the registry only through
 * SystemRegistry.
 */
#include "sysconfig/registry_access.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "log/undo_journal.h"
#include "sysconfig/registry_forms.h"
#include "sysconfig/registry_tree.h"

namespace vask::engine {
namespace {

// Subscripted directly by the root index, so the order must stay that of the indexes scripts
// store. RegistryRootKnown has to pass first.
const HKEY kRoots[kRegistryRoots] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,
                                     HKEY_CURRENT_CONFIG};

// The portable table goes to RegSetValueExA unconverted; the build stops if it ever differs from
// the system's codes.
static_assert(kRegistryTypeCodes[0] == REG_SZ && kRegistryTypeCodes[1] == REG_EXPAND_SZ &&
              kRegistryTypeCodes[2] == REG_MULTI_SZ && kRegistryTypeCodes[3] == REG_DWORD &&
              kRegistryTypeCodes[4] == REG_BINARY);

// Key names have at most 255 characters.
constexpr DWORD kSubkeyNameSize = 257;
// Serves both to enumerate a key's subkeys and to open the parent through which a long path is
// deleted.
constexpr REGSAM kDeleteAccess =
    KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY | KEY_CREATE_LINK;

// The system's ANSI calls take a key path of at most 259 characters in one piece (they convert it
// in a fixed buffer); a longer path is walked one key name at a time.
constexpr std::size_t kOnePiecePath = 256;

// Leading, doubled and trailing backslashes yield no empty names. After the last name `start`
// becomes size + 1, which ends the loop.
std::vector<std::string> KeyNames(const std::string& path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// Opens root\path with `access`, creating the missing keys when `create`.
LONG OpenKeyPath(HKEY root, const std::string& path, REGSAM access, bool create, HKEY& out) {
  if (path.size() < kOnePiecePath)
    return create ? RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &out,
                                    nullptr)
                  : RegOpenKeyExA(root, path.c_str(), 0, access, &out);
  const std::vector<std::string> names = KeyNames(path);
  // A name the registry cannot hold is refused before any key is made.
  if (names.empty() || std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.size() > 255; }))
    return ERROR_INVALID_PARAMETER;
  HKEY current = root;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    HKEY next;
    // Only the last key is asked for the caller's access. The keys on the way get one modest
    // right, so a strong access need not be granted on every parent.
    const LONG result = create ? RegCreateKeyExA(current, names[i].c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                 last ? access : KEY_CREATE_SUB_KEY, nullptr, &next, nullptr)
                               : RegOpenKeyExA(current, names[i].c_str(), 0, last ? access : KEY_QUERY_VALUE, &next);
    // The parent is closed whether or not its child opened, so a failure leaves no handle behind.
    // The root belongs to the system and is left open.
    if (current != root) RegCloseKey(current);
    if (result != ERROR_SUCCESS) return result;
    current = next;
  }
  out = current;
  return ERROR_SUCCESS;
}

// A long path is deleted by its last name relative to an opened parent, so the system call sees
// one short name. Failures are dropped here; the tree walk notices a surviving subkey by finding
// it again.
void DeleteKeyPath(HKEY root, const std::string& path) {
  if (path.size() < kOnePiecePath) {
    RegDeleteKeyA(root, path.c_str());
    return;
  }
  const std::size_t slash = path.rfind('\\');
  HKEY parent;
  if (slash == std::string::npos ||
      OpenKeyPath(root, path.substr(0, slash), kDeleteAccess, false, parent) != ERROR_SUCCESS)
    return;
  RegDeleteKeyA(parent, path.c_str() + slash + 1);
  RegCloseKey(parent);
}

// Predefined root handles fit in 32 bits; on a 64-bit system the cast drops only the sign
// extension.
std::uint32_t HandleValue(HKEY root) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(root)); }

// The outermost key of root\path that is missing ("" when the key is there): what writing a value
// into it creates.
std::string FirstMissingKey(HKEY root, const std::string& path) {
  HKEY key;
  if (OpenKeyPath(root, path, KEY_QUERY_VALUE, false, key) == ERROR_SUCCESS) {
    RegCloseKey(key);
    return {};
  }
  std::size_t end = 0;
  for (;;) {
    // For "A\B\C" with only A present, "A" opens, "A\B" fails and is returned. When no backslash
    // is left the whole path is the answer, since it already failed to open above.
    end = path.find('\\', end + 1);
    const std::string prefix = path.substr(0, end);
    if (end == std::string::npos || OpenKeyPath(root, prefix, KEY_QUERY_VALUE, false, key) != ERROR_SUCCESS)
      return prefix;
    RegCloseKey(key);
  }
}

// Notes the value as it is, its data and type whole, before it is set.
void JournalValueBefore(HKEY root, const char* keyPath, const char* valueName) {
  if (!UndoJournalOpen()) return;
  // A non-empty result means the key is missing, so the value cannot exist and the query below is
  // skipped.
  const std::string created = FirstMissingKey(root, keyPath);
  bool existed = false;
  DWORD type = 0;
  std::vector<std::uint8_t> data;
  HKEY key;
  if (created.empty() && OpenKeyPath(root, keyPath, KEY_QUERY_VALUE, false, key) == ERROR_SUCCESS) {
    DWORD size = 0;
    // Without a buffer this call gives only the size. A missing value fails here, so the loop is
    // not entered and `existed` stays false.
    LONG result = RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size);
    // A value that grows between the two calls is asked for again.
    while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
      data.resize(size);
      result = RegQueryValueExA(key, valueName, nullptr, &type, data.data(), &size);
      if (result == ERROR_SUCCESS) {
        // The value may have shrunk since its size was asked, so the data is cut to what was
        // really read.
        data.resize(size);
        existed = true;
        break;
      }
    }
    RegCloseKey(key);
  }
  JournalRegistryValue(HandleValue(root), keyPath, valueName, created.c_str(), existed, existed ? type : 0,
                       data.data(), data.size());
}

// Lets the tree walk work on the real registry below one root. Each call opens and closes its own
// handles, so none is still held on a key when the walk deletes it.
class SystemRegistry final : public RegistryTreeAccess {
 public:
  explicit SystemRegistry(HKEY root) : root_(root) {}

  bool FirstSubkey(const std::string& path, std::string& name) override {
    HKEY key;
    if (OpenKeyPath(root_, path, kDeleteAccess, false, key) != ERROR_SUCCESS) return false;
    char found[kSubkeyNameSize];
    DWORD length = sizeof found;
    // Index 0 is enough: the walk deletes the subkey it is given, and the next one then comes
    // first.
    const bool ok = RegEnumKeyExA(key, 0, found, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (ok) name.assign(found, length < sizeof found ? length : 0);
    return ok && !name.empty();
  }
  void DeleteKey(const std::string& path) override { DeleteKeyPath(root_, path); }

 private:
  HKEY root_;
};

}  // namespace

bool ReadRegistryValue(unsigned root, const char* keyPath, char* buffer, const char* valueName, char& typeDigit,
                       std::uint16_t capacity, bool binaryAsNumber) {
  // The capacity check also keeps the subtraction below from wrapping: the minimum of 16 leaves 14
  // bytes for data.
  if (!RegistryRootKnown(root) || capacity < kRegistryMinTextCapacity) return false;
  HKEY key;
  if (OpenKeyPath(kRoots[root], keyPath, KEY_QUERY_VALUE, false, key) != ERROR_SUCCESS) return false;
  // Two bytes are kept free: the system does not always end a string with its NUL.
  DWORD type = 0;
  DWORD size = capacity - 2u;
  // With a capacity of 1024, a value over 1022 bytes fails here. The buffer's content is then not
  // to be relied on, which is why EditRegistry resets its start after a false.
  const LONG result = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return false;
  return RegistryValueText(type, buffer, size, capacity, binaryAsNumber, typeDigit);
}

bool WriteRegistryValue(unsigned root, const char* keyPath, const char* valueName, unsigned typeIndex, const void* data,
                        std::uint32_t count, bool report) {
  // Starts as an error, so an unknown root or type index falls through to the failure path with
  // nothing journaled or created.
  LONG result = ERROR_INVALID_PARAMETER;
  if (RegistryRootKnown(root) && typeIndex < kRegistryTypes) {
    // Must precede the open below, which creates missing keys; afterwards FirstMissingKey could no
    // longer tell which of them are new.
    JournalValueBefore(kRoots[root], keyPath, valueName);
    HKEY key;
    result = OpenKeyPath(kRoots[root], keyPath, KEY_SET_VALUE | KEY_CREATE_SUB_KEY, true, key);
    if (result == ERROR_SUCCESS) {
      result = RegSetValueExA(key, valueName, 0, kRegistryTypeCodes[typeIndex], static_cast<const BYTE*>(data), count);
      RegCloseKey(key);
    }
  }
  if (result == ERROR_SUCCESS) return true;
  if (report) {
    if (!RegistryRootKnown(root))
      ReportFailureText(Message(vask::format::MessageId::RegistryWriteFailed),
                        "Damaged script: registry root key index %u is not one of the %u roots", root, kRegistryRoots);
    else if (typeIndex >= kRegistryTypes)
      ReportFailureText(Message(vask::format::MessageId::RegistryWriteFailed),
                        "Damaged script: registry value type index %u is not one of the %u types", typeIndex,
                        kRegistryTypes);
    else
      ReportFailureText(Message(vask::format::MessageId::RegistryWriteFailed),
                        "The registry value \"%s\" could not be written (error %ld) under %s", valueName,
                        static_cast<long>(result), keyPath);
  }
  return false;
}

bool DeleteRegistryTree(const char* keyPath, unsigned root) {
  if (!RegistryRootKnown(root)) return false;
  if (UndoJournalOpen()) {
    HKEY key;
    // Opened only to learn whether the key is there, and closed again before the deletion starts.
    const bool existed = OpenKeyPath(kRoots[root], keyPath, KEY_QUERY_VALUE, false, key) == ERROR_SUCCESS;
    if (existed) RegCloseKey(key);
    JournalRegistryKeyRemoved(HandleValue(kRoots[root]), keyPath, existed);
  }
  SystemRegistry registry(kRoots[root]);
  // Not a recursion: the argument types select the overload in registry_tree.h, which refuses a
  // path naming no key.
  return DeleteRegistryTree(registry, keyPath);
}

}  // namespace vask::engine
