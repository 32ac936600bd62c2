// The fixture description language of vask-imagegen: one statement a line, turned into the bytes
// of a ScriptImage through the format library's header writer and instruction table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace vask::imagegen {

// Where one instruction (or raw run) landed in the image.
struct MapEntry {
  std::size_t offset;
  std::string what;   // instruction name, or "raw"
  std::string label;  // from `label NAME` before it, may be empty
};

struct Image {
  std::vector<std::uint8_t> bytes;
  std::size_t headerLength = 0;
  std::vector<MapEntry> map;
};

// Builds the image; false with `error` ("line N: ...") on a bad description.
bool BuildImage(std::istream& in, Image& out, std::string& error);

}  // namespace vask::imagegen
