#include "install/temp_name_rules.h"

#include <cstdio>

#include "install/path_names.h"

namespace vask::engine {

std::string TempNameBeside(const char* beside, unsigned counter, std::size_t size) {
  char name[24];
  std::snprintf(name, sizeof name, "~NPH%04x.TMP", counter);
  std::string out(beside, static_cast<std::size_t>(FileNamePart(beside) - beside));
  out += name;
  return out.size() < size ? out : std::string();
}

}  // namespace vask::engine
