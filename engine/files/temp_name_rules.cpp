#include "files/temp_name_rules.h"

#include <cstdio>

#include "files/path_names.h"

namespace vask::engine {

std::string TempNameBeside(const char* beside, unsigned counter, std::size_t size) {
  char name[24];
  // Four digits: the counter is 16 bits and wraps, so names never grow past 8.3.
  std::snprintf(name, sizeof name, "~NPH%04x.TMP", counter & 0xFFFFu);
  std::string out(beside, static_cast<std::size_t>(FileNamePart(beside) - beside));
  out += name;
  return out.size() < size ? out : std::string();
}

}  // namespace vask::engine
