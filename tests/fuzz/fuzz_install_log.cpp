// Fuzzes the installation log's reader with arbitrary bytes, as an uninstaller meets an
// INSTALL.LOG that anything may have written to. It must read every input to its end without
// reading outside it; what it reads as records holds no line break in any field, and what it
// leaves as Text is the input's own bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "vask/format/log_grammar.h"

namespace {

namespace il = vask::format::install_log;

void Clean(std::string_view field) {
  if (field.find_first_of("\r\n") != std::string_view::npos) __builtin_trap();
}
void CleanIf(const std::optional<std::string>& field) {
  if (field) Clean(*field);
}

template <typename R>
void CheckFields(const R& r) {
  if constexpr (std::is_same_v<R, il::DateRefusal>)
    CleanIf(r.path);
  else if constexpr (requires { r.path; })
    Clean(r.path);
  if constexpr (requires { r.name; }) Clean(r.name);
  if constexpr (requires { r.key; }) Clean(r.key);
  if constexpr (requires { r.data; }) Clean(r.data);
  if constexpr (requires { r.value; }) Clean(r.value);
  if constexpr (requires { r.command; }) Clean(r.command);
  if constexpr (requires { r.title; }) Clean(r.title), Clean(r.source), Clean(r.date);
  if constexpr (requires { r.section; }) Clean(r.file), Clean(r.section), Clean(r.item);
  if constexpr (requires { r.edited; }) Clean(r.edited), Clean(r.backup);
  if constexpr (requires { r.manufacturer; }) Clean(r.manufacturer), Clean(r.product), Clean(r.version), Clean(r.serial);
  if constexpr (std::is_same_v<R, il::IniEntry>) CleanIf(r.old);
  if constexpr (std::is_same_v<R, il::RegistryValue>) {
    for (const std::string& s : r.old) Clean(s);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes, so that the sanitizer sees any read past the end.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::size_t textBytes = 0;
  for (const il::Record& record : il::ParseInstallLog(bytes)) {
    std::visit([](const auto& r) { CheckFields(r); }, record);
    if (const auto* text = std::get_if<il::Text>(&record)) {
      if (text->text.empty() || bytes.find(text->text) == std::string::npos) __builtin_trap();
      textBytes += text->text.size();
    }
  }
  if (textBytes > size) __builtin_trap();
  return 0;
}
