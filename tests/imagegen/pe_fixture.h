// Small PE images for tests: DOS header, PE headers and one ".rsrc" section with one resource
// (type, numeric name, language 0x409), and the certificate table that signing appends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vask::fixture {

struct PeFixture {
  bool pe32Plus = false;
  std::uint32_t resourceType = 24;  // RT_MANIFEST
  std::uint32_t resourceName = 1;
  std::vector<std::uint8_t> resource;
};

std::vector<std::uint8_t> BuildPe(const PeFixture& shape);

// A manifest as the setup program's, asking for `level`.
std::vector<std::uint8_t> Manifest(std::string_view level, std::string_view after = " uiAccess=\"false\"/>");

// Signs as the tools do: pads the file with zeros to a multiple of 8, appends a certificate table
// of `tableSize` bytes (a WIN_CERTIFICATE header and filler) and records it in data directory 4.
void AppendCertificateTable(std::vector<std::uint8_t>& file, std::uint32_t tableSize = 64);

// The file offset of data directory 4 (offset, size) in images made by BuildPe.
std::size_t CertificateDirectoryOffset(const std::vector<std::uint8_t>& file);

}  // namespace vask::fixture
