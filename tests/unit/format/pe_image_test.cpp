// Signed installers (the certificate table and the trailer before it) and the manifest level.
#include "vask/format/pe_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pe_fixture.h"
#include "vask/format/archive.h"
#include "vask/format/bytes.h"
#include "vask/format/manifest.h"

namespace vask::format {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A stand-in installer: PE image, `archive` bytes, trailer.
Bytes Installer(std::size_t archive) {
  fixture::PeFixture pe;
  pe.resource = fixture::Manifest("requireAdministrator");
  Bytes file = fixture::BuildPe(pe);
  // Taken before the file grows, because the archive starts where the PE image ends.
  const auto offset = static_cast<std::uint32_t>(file.size());
  file.resize(file.size() + archive, 0x5A);
  std::uint8_t trailer[kTrailerSize];
  WriteTrailer({offset, static_cast<std::uint32_t>(archive)}, trailer);
  file.insert(file.end(), trailer, trailer + kTrailerSize);
  return file;
}

TEST(LocateTrailer, FindsTheArchiveOfSignedAndUnsignedFiles) {
  // Every padding a signer may add (archive lengths 80 to 87), and a signed file of 8-byte size.
  for (std::size_t archive = 80; archive <= 88; ++archive) {
    SCOPED_TRACE(archive);
    Bytes file = Installer(archive);
    ArchiveTrailer t;
    ASSERT_TRUE(LocateTrailer(file, t));
    EXPECT_EQ(t.archiveLength, archive);
    // Saved because the next LocateTrailer call writes into the same t. Signing must change
    // neither the offset nor the length that are found.
    const std::uint32_t offset = t.archiveOffset;
    fixture::AppendCertificateTable(file);
    std::string error;
    ASSERT_TRUE(LocateTrailer(file, t, &error)) << error;
    EXPECT_EQ(t.archiveLength, archive);
    EXPECT_EQ(t.archiveOffset, offset);
  }
}

// Each case starts from a correctly signed installer, damages it in one way, and expects both a
// refusal and an error text.
TEST(LocateTrailer, SigningCannotHideDamage) {
  using Edit = std::function<void(Bytes&)>;
  // Overwrites the certificate entry of the PE data directory: four bytes of position, then four
  // of size, little-endian. Unlike the other entries, this one holds a file offset and not an RVA.
  auto directory = [](Bytes& f, std::uint32_t offset, std::uint32_t size) {
    const std::size_t at = fixture::CertificateDirectoryOffset(f);
    StoreLE(f.data() + at, offset, 4);
    StoreLE(f.data() + at + 4, size, 4);
  };
  const struct {
    const char* name;
    Edit edit;
  } cases[] = {
      {"cut by a byte", [](Bytes& f) { f.pop_back(); }},
      {"bytes appended", [](Bytes& f) { f.insert(f.end(), 8, 0); }},
      {"a trailer appended", [](Bytes& f) {
         std::uint8_t t[kTrailerSize];
         // The numbers of this trailer add up: an archive of f.size() bytes from offset 0 ends
         // exactly where the trailer starts. It lies behind the certificate table, though, and
         // must not be taken for the installer's own.
         WriteTrailer({0, static_cast<std::uint32_t>(f.size())}, t);
         f.insert(f.end(), t, t + kTrailerSize);
       }},
      {"table size too small", [&](Bytes& f) { directory(f, static_cast<std::uint32_t>(f.size() - 4), 4); }},
      {"table inside the headers", [&](Bytes& f) { directory(f, 8, static_cast<std::uint32_t>(f.size() - 8)); }},
      {"table past the end", [&](Bytes& f) { directory(f, 0xFFFFFFF0u, 0x100); }},
      {"offset without a size", [&](Bytes& f) { directory(f, 0x400, 0); }},
      {"archive bytes cut before the table", [](Bytes& f) {
         // The signer's padding is at most 7 zero bytes: 8 are part of something else.
         Bytes g = Installer(80);
         // The size stays divisible by 8, so appending the table adds no padding of its own and
         // the gap is exactly these 8 bytes.
         g.insert(g.end(), 8, 0);
         fixture::AppendCertificateTable(g);
         f = g;
       }},
      {"padding that is not zero", [](Bytes& f) {
         Bytes g = Installer(81);  // 7 bytes of padding follow the trailer
         fixture::AppendCertificateTable(g);
         f = g;
         // The table occupies the last 64 bytes, so table - 1 is the last of the seven padding
         // bytes.
         const std::size_t table = f.size() - 64;
         f[table - 1] = 1;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = Installer(84);
    fixture::AppendCertificateTable(file);
    c.edit(file);
    ArchiveTrailer t;
    std::string error;
    EXPECT_FALSE(LocateTrailer(file, t, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(FindInstallerEnd, FilesThatAreNotPeImagesHaveNoSignature) {
  // Filled with 'M', so the file begins "MM" and lacks the "MZ" mark. That is not an error: the
  // call succeeds and puts the installer's end at the end of the file.
  const Bytes junk(100, 0x4D);
  InstallerEnd where;
  ASSERT_TRUE(FindInstallerEnd(junk, junk.size(), where));
  EXPECT_EQ(where.end, junk.size());
  EXPECT_FALSE(where.isSigned);
  // Every truncation of a signed file's headers is read safely.
  Bytes file = Installer(80);
  fixture::AppendCertificateTable(file);
  // The function gets the leading bytes and the full file size separately, so it must cope with a
  // view shorter than the size it is told. The result is ignored; what matters is that nothing is
  // read beyond the view.
  for (std::size_t n = 0; n < 0x200; ++n) {
    InstallerEnd w;
    FindInstallerEnd(std::span(file).first(n), file.size(), w);
  }
}

TEST(ExecutionLevel, ReadsAndRewritesTheManifest) {
  const ExecutionLevel levels[] = {ExecutionLevel::kAsInvoker, ExecutionLevel::kHighestAvailable,
                                   ExecutionLevel::kRequireAdministrator};
  fixture::PeFixture pe;
  pe.resource = fixture::Manifest("requireAdministrator");
  // Built with the longest of the three level names, so each level fits in its place. After a
  // change to "asInvoker" the spare room must remain usable, since the loops also go from there
  // back to "requireAdministrator".
  const Bytes stub = fixture::BuildPe(pe);
  ASSERT_EQ(ReadExecutionLevel(stub), ExecutionLevel::kRequireAdministrator);
  for (ExecutionLevel from : levels)
    for (ExecutionLevel to : levels) {
      SCOPED_TRACE(std::string(ExecutionLevelName(from)) + " -> " + std::string(ExecutionLevelName(to)));
      Bytes file = stub;
      ASSERT_TRUE(SetExecutionLevel(file, from));
      ASSERT_TRUE(SetExecutionLevel(file, to));
      EXPECT_EQ(ReadExecutionLevel(file), to);
      // The level is rewritten in place. A change of length would move the bytes behind it, which
      // the offsets in the PE headers refer to.
      EXPECT_EQ(file.size(), stub.size());
      // The attribute after the level keeps its blank.
      const std::string text(file.begin(), file.end());
      EXPECT_NE(text.find(std::string("level=\"") + std::string(ExecutionLevelName(to)) + "\""), std::string::npos);
      EXPECT_NE(text.find(" uiAccess=\"false\""), std::string::npos);
    }
}

TEST(ExecutionLevel, RefusesProgramsWithoutRoomOrManifest) {
  // The reads member is what ReadExecutionLevel must return after the refused change. For the
  // manifest built with "asInvoker" that is still kAsInvoker: the longer name does not fit, and
  // the old level has to survive the attempt.
  const struct {
    const char* name;
    // Resource type 24 is the manifest and 16 is the version resource, so the first case holds a
    // valid manifest filed under a type where it must not be found.
    std::uint32_t type;
    Bytes manifest;
    std::optional<ExecutionLevel> reads;
  } cases[] = {
      {"no manifest resource", 16, fixture::Manifest("asInvoker"), std::nullopt},
      {"no requestedExecutionLevel", 24, Bytes{'<', 'a', '/', '>'}, std::nullopt},
      {"a short level with no room", 24, fixture::Manifest("asInvoker"), ExecutionLevel::kAsInvoker},
      {"an unknown level", 24, fixture::Manifest("root"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::PeFixture pe;
    pe.resourceType = c.type;
    pe.resource = c.manifest;
    Bytes file = fixture::BuildPe(pe);
    std::string error;
    EXPECT_FALSE(SetExecutionLevel(file, ExecutionLevel::kRequireAdministrator, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadExecutionLevel(file), c.reads);
  }
}

}  // namespace
}  // namespace vask::format
