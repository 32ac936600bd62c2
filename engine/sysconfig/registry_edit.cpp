#include "sysconfig/registry_edit.h"

#include <cstdio>

#include "core/engine.h"
#include "core/errors.h"
#include "core/messages.h"
#include "log/install_log.h"
#include "sysconfig/registry_access.h"
#include "sysconfig/registry_forms.h"
#include "variables/whole_expansion.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {
namespace {

namespace reg = vask::format::layout::edit_registry;

// The previous value, as text, for the log.
constexpr std::uint16_t kPreviousValueSize = 1024;

bool TooLong(const char* what, unsigned limit) {
  ReportFailureText(Message(vask::format::MessageId::RegistryWriteFailed),
                    "The registry %s is longer than %u characters once expanded", what, limit - 1);
  return false;
}

}  // namespace

bool EditRegistry(const vask::format::InstructionView& running, char* work, std::size_t workSize) {
  const VariableTable& variables = g_engine.variables;
  const auto rootByte = static_cast<std::uint8_t>(running.get(reg::kRoot));
  const unsigned root = rootByte & reg::kRootMask;
  const unsigned typeIndex = running.get(reg::kValueType);
  char key[reg::kKeyLimit], name[reg::kNameLimit];
  const bool keyFits = ExpandWhole(variables, key, running.String("key"), sizeof key);
  const bool nameFits = ExpandWhole(variables, name, running.String("valueName"), sizeof name);
  // A multi-string gets one more NUL after its own when the buffer has room for it; it lies outside
  // the value's bytes.
  const std::size_t dataSize = workSize < reg::kDataLimit ? workSize : reg::kDataLimit;
  const bool dataFits = ExpandWhole(variables, work, running.String("data"), dataSize);

  if (rootByte & reg::kDeleteKey) {
    // Like a key that is not there: nothing is deleted and nothing logged.
    if (!keyFits || !DeleteRegistryTree(key, root)) return true;
    LogRemoveKey(key);
    return true;
  }

  if (!keyFits) return TooLong("key path", reg::kKeyLimit);
  if (!nameFits) return TooLong("value name", reg::kNameLimit);
  if (!dataFits) return TooLong("value data", static_cast<unsigned>(dataSize));

  char previous[kPreviousValueSize];
  char previousDigit[2] = {'0', 0};
  if (!ReadRegistryValue(root, key, previous, name, previousDigit[0], sizeof previous, false)) {
    previous[0] = 0;
    previous[1] = 0;
  }
  g_engine.sysconfig.settingsChanged = true;
  const std::uint32_t number = RegistryNumberOf(work);
  const std::size_t count = EncodeRegistryData(typeIndex, work, dataSize);
  if (!WriteRegistryValue(root, key, name, typeIndex, work, static_cast<std::uint32_t>(count), true)) return false;
  // The log shows a number as its decimal text.
  if (typeIndex == kRegistryTypeNumber) std::snprintf(work, workSize, "%lu", static_cast<unsigned long>(number));
  LogRegistryValue(key, work, previous, name, previousDigit, rootByte);
  return true;
}

}  // namespace vask::engine
