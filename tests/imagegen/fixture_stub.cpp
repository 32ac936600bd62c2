// vask-fixture-stub: writes a stand-in host program (a PE image whose only content is the
// setup program's kind of manifest) for command-line tests that do not run the installer.
//   vask-fixture-stub OUTPUT
#include <cstdio>

#include "pe_fixture.h"
#include "vask/format/archive_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vask-fixture-stub OUTPUT\n");
    return 2;
  }
  vask::fixture::PeFixture pe;
  pe.resource = vask::fixture::Manifest("requireAdministrator");
  std::string error;
  if (!vask::format::WriteBytesToFile(argv[1], vask::fixture::BuildPe(pe), &error)) {
    std::fprintf(stderr, "vask-fixture-stub: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
