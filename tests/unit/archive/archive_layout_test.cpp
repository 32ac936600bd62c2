// Trailer, archive header and volume arithmetic.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "vask/format/archive.h"
#include "vask/format/archive_volumes.h"
#include "vask/format/bytes.h"

namespace vask::format {
namespace {

// A valid header without an engine, on which the tests build. The support sizes run 0, 100, ...
// 700, and the exit handler's offset of 40 lies inside the 500-byte script.
ArchiveHeader SampleHeader() {
  ArchiveHeader h;
  h.options = 0x2010;
  h.exitHandlerOffset = 40;
  h.abortHandlerOffset = 0;
  for (int i = 0; i < 8; ++i) h.supportItemSizes[i] = i * 100;
  h.promptDialogStoredSize = 77;
  h.promptDialogSize = 300;
  h.scriptLength = 500;
  h.scriptStoredLength = 120;
  h.scriptCrc = 0xDEADBEEF;
  return h;
}

TEST(ArchiveHeader, RoundTripsEveryField) {
  // Room for the larger header, since the writer chooses the version from the header's contents.
  std::uint8_t bytes[kMaxArchiveHeaderSize];
  ArchiveHeader in = SampleHeader();
  WriteArchiveHeader(in, bytes);
  ArchiveHeader out;
  ASSERT_TRUE(ParseArchiveHeader(bytes, out));
  EXPECT_EQ(out.options, in.options);
  EXPECT_EQ(out.exitHandlerOffset, in.exitHandlerOffset);
  EXPECT_EQ(std::memcmp(out.supportItemSizes, in.supportItemSizes, sizeof in.supportItemSizes), 0);
  EXPECT_EQ(out.promptDialogStoredSize, 77u);
  EXPECT_EQ(out.promptDialogSize, 300u);
  EXPECT_EQ(out.scriptLength, 500u);
  EXPECT_EQ(out.scriptStoredLength, 120u);
  EXPECT_EQ(out.scriptCrc, 0xDEADBEEFu);
  // The eight support sizes add up to 2800, and the prompt dialog counts with its stored size of
  // 77, not its full 300.
  EXPECT_EQ(out.SupportBytes(), 2800u + 77u);
  // Data follows the 80-byte header, the stored script and the support items: 80 + 120 + 2877 =
  // 3077. The script's stored length counts here, not its expanded 500.
  EXPECT_EQ(out.DataBaseOffset(), 80u + 120u + 2877u);
}

TEST(ArchiveHeader, CarriesTheEngineInVersion2) {
  ArchiveHeader in = SampleHeader();
  std::uint8_t v1[kMaxArchiveHeaderSize];
  WriteArchiveHeader(in, v1);
  EXPECT_EQ(LoadLE(v1 + 8, 2), 1u);  // without an engine an archive stays version 1
  // A nonzero stored engine size is what makes the writer produce version 2.
  in.engineStoredSize = 1000;
  in.engineSize = 3000;
  in.engineCrc = 0x12345678;
  std::uint8_t bytes[kMaxArchiveHeaderSize];
  WriteArchiveHeader(in, bytes);
  EXPECT_EQ(LoadLE(bytes + 8, 2), 2u);
  EXPECT_EQ(LoadLE(bytes + 10, 2), kArchiveHeaderSizeV2);
  ArchiveHeader out;
  ASSERT_TRUE(ParseArchiveHeader(bytes, out));
  EXPECT_EQ(out.engineStoredSize, 1000u);
  EXPECT_EQ(out.engineSize, 3000u);
  EXPECT_EQ(out.engineCrc, 0x12345678u);
  EXPECT_EQ(out.scriptCrc, 0xDEADBEEFu);
  // Version 2 adds three 32-bit fields, so the header grows from 80 to 92 bytes. The engine sits
  // between script and support items: the script ends at 212, support starts at 1212 and data at
  // 4089.
  EXPECT_EQ(out.ScriptEnd(), 92u + 120u);
  EXPECT_EQ(out.SupportStart(), 92u + 120u + 1000u);
  EXPECT_EQ(out.DataBaseOffset(), 92u + 120u + 1000u + 2877u);
  // The whole version 2 header must be there.
  EXPECT_FALSE(ParseArchiveHeader(std::span<const std::uint8_t>(bytes, kArchiveHeaderSize), out));
}

TEST(ArchiveHeader, EveryListedFieldAtItsOffset) {
  // Distinct values through the field list land where the list says, in either version, and read
  // back; the fields a version lacks stay 0.
  for (const bool engine : {false, true}) {
    SCOPED_TRACE(engine ? "version 2" : "version 1");
    ArchiveHeader in = SampleHeader();
    // Each slot gets the next number, 1001, 1002 and so on, so two swapped fields or array
    // elements cannot go unnoticed.
    std::uint32_t value = 1000;  // within every field's limits
    for (const ArchiveHeaderField& f : kArchiveHeaderFields)
      for (unsigned i = 0; i < f.count; ++i) f.member(in)[i] = ++value;
    in.scriptLength = kMaxScriptLength;  // in range, and past both handler offsets
    // Makes the writer fall back to version 1 although the other engine fields still hold values;
    // those must not show up after parsing.
    if (!engine) in.engineStoredSize = 0;
    std::uint8_t bytes[kMaxArchiveHeaderSize] = {};
    WriteArchiveHeader(in, bytes);
    ArchiveHeader out;
    // The parser gets the whole buffer, so a version 1 header is followed here by bytes that do
    // not belong to it.
    ASSERT_TRUE(ParseArchiveHeader(bytes, out));
    const std::uint16_t version = engine ? kArchiveFormatVersionEngine : kArchiveFormatVersion;
    EXPECT_EQ(LoadLE(bytes + kArchiveVersionOffset, 2), version);
    for (const ArchiveHeaderField& f : kArchiveHeaderFields)
      for (unsigned i = 0; i < f.count; ++i) {
        SCOPED_TRACE(f.name);
        // A field introduced after the version under test is expected to read as 0, whatever was
        // set in the input.
        const std::uint32_t want = f.since <= version ? f.member(in)[i] : 0;
        if (f.since <= version) {
          // Reads the raw bytes, so a writer and parser that agree on the same wrong offset still
          // fail; array elements lie 4 bytes apart.
          EXPECT_EQ(LoadLE(bytes + f.offset + 4 * i, 4), want);
        }
        EXPECT_EQ(f.member(out)[i], want);
      }
  }
}

TEST(ArchiveHeader, RejectsDamagedHeaders) {
  // Either a field written through the writer (valid CRC) or a byte changed afterwards.
  using Field = std::function<void(ArchiveHeader&)>;
  using Byte = std::function<void(std::uint8_t*)>;
  // One way to spoil a header. `field` runs before writing, so the checksum matches the bad value
  // and the range check has to catch it; `byte` runs on the finished bytes.
  struct Case {
    const char* name;
    Field field;
    Byte byte;
    bool fixCrc;  // recompute the CRC after the byte change, to reach the check behind it
  };
  // The limits are tried one step outside: an exit handler at 500 in a 500-byte script is the
  // first offset not allowed, 499 being the last good one. The "version 2 crc" case changes byte
  // 80, the first byte past a version 1 header, so it shows that the check also covers the added
  // part.
  const Case cases[] = {
      {"magic", {}, [](std::uint8_t* p) { p[0] = 'X'; }, true},
      {"version", {}, [](std::uint8_t* p) { p[8] = 3; }, true},
      {"version 2 with the size of version 1", {}, [](std::uint8_t* p) { p[8] = 2; }, true},
      {"header size", {}, [](std::uint8_t* p) { p[10] = 96; }, true},
      {"crc", {}, [](std::uint8_t* p) { p[13] ^= 1; }, false},
      {"script length 0", [](ArchiveHeader& h) { h.scriptLength = 0; }, {}, false},
      {"huge script", [](ArchiveHeader& h) { h.scriptLength = kMaxScriptLength + 1; }, {}, false},
      {"no stored script", [](ArchiveHeader& h) { h.scriptStoredLength = 0; }, {}, false},
      // Checked before anything is read or allocated for it.
      {"stored script beyond any script", [](ArchiveHeader& h) { h.scriptStoredLength = kMaxScriptStoredLength + 1; },
       {}, false},
      {"stored script of 3 GiB", [](ArchiveHeader& h) { h.scriptStoredLength = 0xC0000000u; }, {}, false},
      {"huge engine", [](ArchiveHeader& h) { h.engineStoredSize = 100, h.engineSize = kMaxEngineSize + 1; }, {}, false},
      {"huge stored engine", [](ArchiveHeader& h) { h.engineStoredSize = kMaxEngineStoredSize + 1, h.engineSize = 10; },
       {}, false},
      {"engine of no bytes", [](ArchiveHeader& h) { h.engineStoredSize = 100, h.engineSize = 0; }, {}, false},
      {"version 2 crc", [](ArchiveHeader& h) { h.engineStoredSize = 100, h.engineSize = 100; },
       [](std::uint8_t* p) { p[80] ^= 1; }, false},
      {"exit handler outside", [](ArchiveHeader& h) { h.exitHandlerOffset = 500; }, {}, false},
      {"abort handler outside", [](ArchiveHeader& h) { h.abortHandlerOffset = 0xFFFFFFFF; }, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh header per case, so each refusal comes from one damage alone.
    ArchiveHeader h = SampleHeader();
    if (c.field) c.field(h);
    std::uint8_t bytes[kMaxArchiveHeaderSize];
    WriteArchiveHeader(h, bytes);
    if (c.byte) c.byte(bytes);
    // The checksum covers bytes 0 to 75 and is kept little-endian in the 4 bytes after them.
    // Without this step the checksum test could refuse the header and hide a missing check for
    // magic, version or size.
    if (c.fixCrc) StoreLE(bytes + 76, Crc32(bytes, 76), 4);
    ArchiveHeader out;
    std::string error;
    EXPECT_FALSE(ParseArchiveHeader(bytes, out, &error));
    // A refusal must also say why, whichever check it came from.
    EXPECT_FALSE(error.empty());
  }
  std::uint8_t bytes[kArchiveHeaderSize];
  WriteArchiveHeader(SampleHeader(), bytes);
  ArchiveHeader out;
  // The same bytes are a good header; only the last of the 80 is withheld.
  EXPECT_FALSE(ParseArchiveHeader(std::span<const std::uint8_t>(bytes, kArchiveHeaderSize - 1), out));
}

TEST(ArchiveTrailer, RoundTripsAndChecksTheFileSize) {
  std::uint8_t bytes[kTrailerSize];
  WriteTrailer({1000, 5000}, bytes);
  ArchiveTrailer t;
  // The trailer is the last 16 bytes of the file, so the size must be exactly 1000 + 5000 + 16 =
  // 6016.
  ASSERT_TRUE(ParseTrailer(bytes, 6016, t));
  EXPECT_EQ(t.archiveOffset, 1000u);
  EXPECT_EQ(t.archiveLength, 5000u);
  EXPECT_FALSE(ParseTrailer(bytes, 6015, t));  // truncated or padded file
  // A file smaller than the trailer itself must be refused too.
  EXPECT_FALSE(ParseTrailer(bytes, 10, t));
  WriteTrailer({1000, 10}, bytes);              // shorter than an archive header
  // 1026 = 1000 + 10 + 16 agrees with the trailer, so it is the archive length of 10, too small
  // for an 80-byte header, that gets refused.
  EXPECT_FALSE(ParseTrailer(bytes, 1026, t));
  WriteTrailer({1000, 5000}, bytes);
  // The size is right again, so this last trailer byte is the only thing wrong.
  bytes[15] = '!';
  std::string error;
  EXPECT_FALSE(ParseTrailer(bytes, 6016, t, &error));
  EXPECT_FALSE(error.empty());
}

TEST(ReadArchiveStart, ChecksTheScript) {
  std::vector<std::uint8_t> script = {1, 2, 3, 4, 5, 24};
  // A stored item is the method byte followed by the data as it is, which is why 6 script bytes
  // have a stored length of 7.
  std::vector<std::uint8_t> stored = {kMethodStored, 1, 2, 3, 4, 5, 24};
  ArchiveHeader h;
  h.scriptLength = 6;
  h.scriptStoredLength = 7;
  h.scriptCrc = Crc32(script);
  std::vector<std::uint8_t> image(kArchiveHeaderSize);
  WriteArchiveHeader(h, image.data());
  // The script comes directly after the header, giving an image of 80 + 7 = 87 bytes.
  image.insert(image.end(), stored.begin(), stored.end());

  ArchiveHeader out;
  std::vector<std::uint8_t> read;
  ASSERT_TRUE(ReadArchiveStart(image, out, read));
  EXPECT_EQ(read, script);

  std::string error;
  // One byte short of the stored length the header promises.
  std::vector<std::uint8_t> cut(image.begin(), image.end() - 1);
  EXPECT_FALSE(ReadArchiveStart(cut, out, read, &error));
  std::vector<std::uint8_t> flipped = image;
  // With the stored method a changed data byte still expands to the right length, so only the
  // checksum can notice it; hence the exact message below.
  flipped.back() ^= 1;
  EXPECT_FALSE(ReadArchiveStart(flipped, out, read, &error));
  EXPECT_EQ(error, "script checksum mismatch");
}

TEST(ReadEngineItem, ChecksSizeAndChecksum) {
  const std::vector<std::uint8_t> dll = {'M', 'Z', 1, 2, 3, 4, 5, 6};
  // Level 0 stores without compressing, so the 8 bytes become 9 and damage to them is not caught
  // by a decompressor first.
  const std::vector<std::uint8_t> stored = CompressItem(dll, 0);
  ArchiveHeader h = SampleHeader();
  h.engineStoredSize = static_cast<std::uint32_t>(stored.size());
  h.engineSize = static_cast<std::uint32_t>(dll.size());
  h.engineCrc = Crc32(dll);
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(ReadEngineItem(stored, h, out));
  EXPECT_EQ(out, dll);
  struct Case {
    const char* name;
    std::function<void(ArchiveHeader&, std::vector<std::uint8_t>&)> damage;
  };
  // The first case keeps the size right and leaves the checksum to object. The next two leave the
  // bytes whole but claim 7 or 9 instead of 8. The last two make the stored size in the header
  // disagree with the bytes passed in.
  const Case cases[] = {
      {"a byte changed", [](ArchiveHeader&, std::vector<std::uint8_t>& s) { s.back() ^= 1; }},
      {"expands to more", [](ArchiveHeader& hh, std::vector<std::uint8_t>&) { hh.engineSize -= 1; }},
      {"expands to less", [](ArchiveHeader& hh, std::vector<std::uint8_t>&) { hh.engineSize += 1; }},
      {"stored bytes missing", [](ArchiveHeader&, std::vector<std::uint8_t>& s) { s.pop_back(); }},
      {"no engine in the header", [](ArchiveHeader& hh, std::vector<std::uint8_t>&) { hh.engineStoredSize = 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Header and bytes are copied, so no damage carries over into the next case.
    ArchiveHeader hh = h;
    std::vector<std::uint8_t> s = stored;
    c.damage(hh, s);
    std::string error;
    EXPECT_FALSE(ReadEngineItem(s, hh, out, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(Volumes, MapPositionsToVolumes) {
  // `base` is the first archive position in the volume and `end` the one after its last, so a
  // volume's end equals the next one's base.
  struct Case {
    VolumeLayout layout;
    std::uint32_t position, volume;
    std::uint64_t base, end;
  };
  // The first volume loses its offset to other content: it holds 1457664 - 30000 = 1427664 bytes,
  // while later ones hold the full size, so volume 2 ends at 1427664 + 1457664 = 2885328.
  const VolumeLayout diskette{1457664, 30000};
  const VolumeLayout trailerFirst{1000, 16};  // every volume file exactly V bytes
  const VolumeLayout none{1000, 0};
  // Most rows sit on either side of a boundary. With size 1000 and offset 16, volume 1 ends at
  // 984, volume 2 at 1984 and volume 3 at 2984, so position 2984 opens volume 4.
  const Case cases[] = {
      {diskette, 0, 1, 0, 1427664},
      {diskette, 1427663, 1, 0, 1427664},
      {diskette, 1427664, 2, 1427664, 2885328},
      {diskette, 2885328, 3, 2885328, 4342992},
      {trailerFirst, 983, 1, 0, 984},
      {trailerFirst, 984, 2, 984, 1984},
      {trailerFirst, 1983, 2, 984, 1984},
      {trailerFirst, 2984, 4, 2984, 3984},
      {none, 999, 1, 0, 1000},
      {none, 1000, 2, 1000, 2000},
      {none, 99999, 100, 99000, 100000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layout.volumeSize << "/" << c.layout.firstVolumeOffset << " @" << c.position);
    const VolumeLayout& layout = c.layout;
    std::uint32_t n = VolumeNumberFor(layout, c.position);
    EXPECT_EQ(n, c.volume);
    EXPECT_EQ(VolumeBaseFor(layout, n), c.base);
    EXPECT_EQ(VolumeEndFor(layout, n), c.end);
  }
  // A volume size of 0 means the archive is not split: even a position near the 32-bit limit is in
  // volume 1, which starts at 0.
  const VolumeLayout single{0, 0};
  EXPECT_EQ(VolumeNumberFor(single, 0xFFFFFFF0u), 1u);
  EXPECT_EQ(VolumeBaseFor(single, 1), 0u);
  // A first-volume offset not below the volume size leaves volume 1 empty: refused.
  EXPECT_FALSE((VolumeLayout{100, 100}).Valid());
  EXPECT_FALSE((VolumeLayout{100, 0xFFFFFFFFu}).Valid());
  // The largest offset allowed, leaving one byte in volume 1.
  EXPECT_TRUE((VolumeLayout{100, 99}).Valid());
  // With a size that is not positive there is no splitting, so an offset above it does not make
  // the layout invalid.
  EXPECT_TRUE((VolumeLayout{-5, 100}).Valid());
  // One-byte volumes: the last position's volume number does not wrap to 0.
  EXPECT_EQ(VolumeNumberFor(VolumeLayout{1, 0}, 0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(Volumes, NameFilesAfterTheHostProgram) {
  struct Case {
    const char* host;
    std::uint32_t volume;
    const char* name;
  };
  // Directories are dropped for both kinds of slash and the letter case is kept. Only what follows
  // the last dot is replaced, so "2.0" in a name survives, and the number is padded to two digits.
  // Volume 1 is the program itself.
  const Case cases[] = {
      {"SETUP.EXE", 1, "SETUP.EXE"},
      {"SETUP.EXE", 2, "SETUP.W02"},
      {"C:\\disk\\setup.exe", 12, "setup.W12"},
      {"/tmp/out/app.exe", 3, "app.W03"},
      {"SETUP.EXE", 99, "SETUP.W99"},
      {"SETUP.EXE", 100, "SETUP.W100"},
      {"D:\\My Product Setup Files\\Install My Product 2.0.exe", 7, "Install My Product 2.0.W07"},
      {"A:\\INSTALL.EXE", 1, "INSTALL.EXE"},
      // Past two digits the number grows; volume 0 does not exist and names the program itself.
      {"SETUP.EXE", 4294967295u, "SETUP.W4294967295"},
      {"SETUP.EXE", 0, "SETUP.EXE"},
  };
  for (const auto& c : cases) EXPECT_EQ(VolumeFileName(c.host, c.volume), c.name) << c.host << " " << c.volume;
}

}  // namespace
}  // namespace vask::format
