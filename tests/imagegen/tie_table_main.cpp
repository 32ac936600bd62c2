// vask-tietable IMAGE DIR: writes the tie table of a raw ScriptImage into DIR under the name its
// content gives it, and prints that name; the Wine tests install it as the compiler will.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vask/format/tie_table.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vask-tietable IMAGE DIR\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto table = vask::format::TieTableOf(image.data(), image.size());
  if (!table) {
    std::fprintf(stderr, "vask-tietable: %s is no well-formed script image\n", argv[1]);
    return 1;
  }
  const std::string bytes = vask::format::WriteTieTable(*table);
  const std::string name = vask::format::TieTableFileName(bytes);
  std::ofstream(std::string(argv[2]) + "/" + name, std::ios::binary) << bytes;
  std::printf("%s\n", name.c_str());
  return 0;
}
