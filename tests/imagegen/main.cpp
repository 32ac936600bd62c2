// vask-imagegen: DESCRIPTION -> raw ScriptImage (see docs/testing.md for the language).
//   vask-imagegen [--map MAPFILE] DESCRIPTION|- OUTPUT
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "description.h"

namespace {

int Usage() {
  std::cerr << "usage: vask-imagegen [--map MAPFILE|-] DESCRIPTION|- OUTPUT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mapPath, inPath, outPath;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Options may stand before, between or after the two paths. A lone "-" matches no option, so
    // it is taken as a path like the rest.
    if (a == "--map" && i + 1 < argc) mapPath = argv[++i];
    else if (a == "--help" || a == "-h") return Usage();
    else if (inPath.empty()) inPath = a;
    else if (outPath.empty()) outPath = a;
    else return Usage();
  }
  if (inPath.empty() || outPath.empty()) return Usage();

  // Declared outside the branch because `in` may point at it until BuildImage has finished
  // reading.
  std::ifstream file;
  std::istream* in = &std::cin;
  if (inPath != "-") {
    file.open(inPath);
    if (!file) {
      std::cerr << "vask-imagegen: cannot read " << inPath << "\n";
      return 1;
    }
    in = &file;
  }
  vask::imagegen::Image image;
  std::string error;
  if (!vask::imagegen::BuildImage(*in, image, error)) {
    std::cerr << "vask-imagegen: " << inPath << ": " << error << "\n";
    return 1;
  }
  // Opened only after BuildImage has succeeded, so a faulty description leaves an existing output
  // file as it was. Binary mode keeps bytes equal to a newline from being translated on Windows.
  std::ofstream out(outPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
  // A failed open or write leaves the stream in a failed state, and the flush forces out buffered
  // bytes, so this one test covers all three.
  if (!out.flush()) {
    std::cerr << "vask-imagegen: cannot write " << outPath << "\n";
    return 1;
  }
  if (!mapPath.empty()) {
    // header LENGTH, then OFFSET NAME LABEL|- per instruction, then size SIZE.
    std::ostringstream m;
    m << "header " << image.headerLength << "\n";
    for (const auto& e : image.map) m << e.offset << " " << e.what << " " << (e.label.empty() ? "-" : e.label) << "\n";
    m << "size " << image.bytes.size() << "\n";
    // Messages go to stderr, so stdout carries nothing but the map and can be piped.
    if (mapPath == "-") {
      std::cout << m.str();
    } else {
      std::ofstream mf(mapPath);
      mf << m.str();
      if (!mf.flush()) {
        std::cerr << "vask-imagegen: cannot write " << mapPath << "\n";
        return 1;
      }
    }
  }
  return 0;
}
