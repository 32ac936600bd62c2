// Writes the seed corpora of the fuzz targets from the format library's and the compiler's own
// writers: vask_fuzz_seeds DIR writes DIR/corpus-<target>/... (see tests/fuzz/write-seeds).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program.h"
#include "prompt_set.h"
#include "log/log_records.h"
#include "pe_fixture.h"
#include "vask/format/archive.h"
#include "vask/format/archive_writer.h"
#include "vask/format/bytes.h"
#include "vask/format/dialog_set.h"
#include "vask/format/dialog_set_writer.h"
#include "vask/format/script_header.h"
#include "vask/format/undo_journal.h"
#include "vask/format/version_info.h"

namespace {

namespace fmt = vask::format;
using Bytes = std::vector<std::uint8_t>;

std::filesystem::path g_root;

// Each seed is one file in its target's own directory. A file of the same name from an earlier run
// is replaced, so the tool can be run again over the same DIR.
void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  const auto dir = g_root / ("corpus-" + target);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
}

// Takes `a` by value and appends to that copy, so the caller's bytes stay as they were. Most seeds
// use it to put a target's option bytes before the payload.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Seeds cover the whole language, the instructions this engine does not carry included.
Bytes Compile(const std::string& text) {
  vask::tools::ParseSettings settings;
  settings.allowUnsupported = true;
  vask::tools::Program p = vask::tools::ParseProgramText("seed.vsk", text, settings);
  return vask::tools::EncodeProgram(p, {}).bytes;
}

// The dialog set that vaskc compiles from a `dialogs` block (payload 0 of the program).
Bytes DialogSet(const std::string& text) {
  vask::tools::ParseSettings settings;
  settings.allowUnsupported = true;
  vask::tools::Program p = vask::tools::ParseProgramText("seed.vsk", text, settings);
  // The text must hold a `dialogs` block: with no payload, at() throws instead of giving an empty
  // set.
  return p.payloads.at(0).bytes;
}

// Packs the script with a support item and 40 bytes of file data, all at one level: the seeds pass
// 9 for deflated items and 0 for stored ones. The engine is 300 filler bytes, since the readers
// only measure and checksum it, and an empty `prompt` leaves the prompt item out.
Bytes Archive(const Bytes& script, int level, bool engine = false, const Bytes& prompt = {}) {
  fmt::ArchiveBuilder b;
  if (engine) b.SetEngine(Bytes(300, 'E'), level);
  if (!prompt.empty()) b.SetPromptDialog(prompt, level);
  b.SetOptions(0x5);
  const std::string support = "support item support item support item";
  b.SetSupportItem(3, Bytes(support.begin(), support.end()), level);
  b.AddItem(Bytes(40, 'a'), level);
  b.SetScript(script, level);
  Bytes out;
  b.Build(out);
  return out;
}

// A small host program, the archive, the trailer.
Bytes Installer(const Bytes& archive) {
  Bytes file(64, 0);
  file[0] = 'M';
  file[1] = 'Z';
  // Taken before the archive is appended, while file.size() is still the host's 64 bytes and so
  // the archive's offset. After the append it would point at the archive's end.
  fmt::ArchiveTrailer t{static_cast<std::uint32_t>(file.size()), static_cast<std::uint32_t>(archive.size())};
  std::uint8_t tail[fmt::kTrailerSize];
  fmt::WriteTrailer(t, tail);
  file = Cat(file, archive);
  file.insert(file.end(), tail, tail + fmt::kTrailerSize);
  return file;
}

// The archive target's control block (see fuzz_archive.cpp).
Bytes Control(std::uint8_t flags, std::uint32_t cap, std::uint8_t inPiece, std::uint8_t outPiece) {
  // The fields add up to 24 bytes (1 + 3 + 1 + 1 + 4 + 4 + 4 + 4 + 2), and the payload follows
  // directly. `cap` is written in three bytes, so it must stay below 0x1000000.
  fmt::ByteWriter w;
  w.u8(flags);
  w.uint(cap, 3);
  w.u8(inPiece);
  w.u8(outPiece);
  w.u32(0xFFFFFFFFu);  // the whole payload is the item
  w.u32(1000);         // volume size
  w.u32(16);           // first-volume offset
  w.u32(5000);         // position
  w.u16(3);            // volume
  return w.buffer();
}

Bytes VersionBlock() {
  // The block's length is not known yet: this zero is patched at the end. The 52 after it is the
  // size of the fixed part, 13 values of 4 bytes.
  fmt::ByteWriter v;
  v.u16(0);
  v.u16(52);
  v.u16(0);
  // The key is UTF-16: 15 characters and a null take 32 bytes, which with the 6 bytes before them
  // end at 38. The padding moves the fixed part to 40, as it must start on a multiple of four, and
  // the whole block comes to 92 bytes.
  for (char c : std::string("VS_VERSION_INFO")) v.u16(static_cast<std::uint8_t>(c));
  v.u16(0);
  while (v.size() % 4) v.u8(0);
  // The version halves are packed high word first: 0x00050002 and 0x00030004 read as 5.2.3.4.
  const std::uint32_t fixed[13] = {fmt::kFixedFileInfoSignature, 0x00010000, 0x00050002, 0x00030004, 0x00050002,
                                   0x00030004, 0x3F, 0, 0x00040004, 0x2, 0x7, 0, 0};
  for (std::uint32_t x : fixed) v.u32(x);
  v.patch(0, static_cast<std::uint32_t>(v.size()), 2);
  return v.buffer();
}

// A minimal PE image with one resource section: type, name and language directories that lead to
// a VS_VERSIONINFO block. The section starts right after the headers to keep the file small.
Bytes Pe(bool pe32Plus) {
  constexpr std::uint32_t kRva = 0x1000;
  fmt::ByteWriter r;
  // A directory is 16 bytes and its one entry 8, so the three levels start at 0, 0x18 and 0x30,
  // and the data entry at 0x48. The high bit of an entry's offset marks a further directory; the
  // language entry leaves it clear because it leads to the data entry. Adding an entry moves every
  // later offset.
  auto dir = [&](std::uint16_t ids) { r.u32(0); r.u32(0); r.u16(0); r.u16(0); r.u16(0); r.u16(ids); };
  dir(1); r.u32(fmt::kResourceTypeVersion); r.u32(0x80000000u | 0x18);
  dir(1); r.u32(1); r.u32(0x80000000u | 0x30);
  dir(1); r.u32(0x409); r.u32(0x48);
  const Bytes block = VersionBlock();
  // A data entry holds an address in the loaded image, not an offset in the section. The entry's
  // own 16 bytes end at 0x58, where the version block begins, so the address is 0x1058.
  r.u32(kRva + 0x58); r.u32(static_cast<std::uint32_t>(block.size())); r.u32(0); r.u32(0);
  r.append(block);

  fmt::ByteWriter w;
  w.u16(0x5A4D);
  while (w.size() < 0x3C) w.u8(0);
  // This is the field at 0x3C that gives the offset of the PE signature, which follows at once at
  // 0x40.
  w.u32(0x40);
  w.u32(0x00004550);
  // The optional header's size must match what is written below: 96 bytes before the directories
  // for PE32 or 112 for PE32+, then 16 directories of 8 bytes, which gives 224 or 240.
  const std::uint16_t optSize = pe32Plus ? 240 : 224;
  w.u16(pe32Plus ? 0x8664 : 0x14C); w.u16(1); w.u32(0); w.u32(0); w.u32(0); w.u16(optSize); w.u16(0x102);
  const std::size_t opt = w.size();
  w.u16(pe32Plus ? 0x20B : 0x10B);
  while (w.size() < opt + (pe32Plus ? 108 : 92)) w.u8(0);
  w.u32(16);
  // Index 2 is the resource directory; the others stay empty.
  for (int i = 0; i < 16; ++i) {
    w.u32(i == 2 ? kRva : 0);
    w.u32(i == 2 ? static_cast<std::uint32_t>(r.size()) : 0);
  }
  // The section header still to be written takes 40 bytes, and the section's data follows it
  // directly. For PE32 that is 88 + 224 + 40 = 352, the file offset that address 0x1000 maps to.
  const std::uint32_t raw = static_cast<std::uint32_t>(w.size() + 40);
  w.bytes(".rsrc\0\0\0", 8);
  w.u32(static_cast<std::uint32_t>(r.size())); w.u32(kRva);
  w.u32(static_cast<std::uint32_t>(r.size())); w.u32(raw);
  w.u32(0); w.u32(0); w.u16(0); w.u16(0); w.u32(0x40000040);
  w.append(r.buffer());
  return w.buffer();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vask_fuzz_seeds DIR\n");
    return 2;
  }
  // Write builds its paths from this, so it must be set before the first seed.
  g_root = argv[1];

  const Bytes one = Compile(
      "title \"T\"\nif A == \"1\"\n  set B += \"x\"\nelse\n  registry root=current-user key=\"k\" data=\"v\"\n"
      "end\nhandler exit\nexit\n");
  // Two languages give header and instructions strings and numbers per language, such as the title
  // and the billboard's start, which the first script has only once.
  const Bytes two = Compile(
      "language en \"English\" code=\"ENU\"\nlanguage de \"Deutsch\" code=\"DEU\"\ntitle[en] \"T\"\n"
      "title[de] \"D\"\nbillboard center-x start[de]=5 size=9\n"
      "install-from wildcard fileSize=3 destination=\"d\" source=\"s\\\\*.*\"\nexit\n");
  const Bytes archive = Archive(one, 9);

  // dialog_set: the language count (byte 0), then a set as vaskc writes it.
  const char* const kTwo = "language en \"English\" code=\"ENU\"\nlanguage de \"Deutsch\" code=\"DEU\"\n";
  Write("dialog_set", "every-kind", Cat({2}, DialogSet(std::string(kTwo) + R"(dialogs s
  page a "A" title[de]="B" size 240,150
    font "Arial" height=-16 weight=700
    text 100 at 10,10 size 200,12 "Choose" text[de]="Wahl" font=1 shorten
    browser 110 at 10,30 size 170,90 variable=MAINDIR default="C:\\Apps" destination
    checks 130 at 190,30 size 45,10 variable=COMP sized items="P\rH" component="900" component="120"
    text 140 at 190,60 size 40,10 total="1020 COMP\tA 900 B 120" free-space=MAINDIR
    edit 150 at 10,125 size 100,12 variable=NAME min=2 existing
    button 1 at 125,130 size 50,14 "Next" next set DIR="N"
    button 3 at 65,130 size 50,14 "More" nested=b
    button 2 at 185,130 size 50,14 "Cancel" cancel
  end
  page b "B" size 200,100
    radio 10 at 10,10 size 100,10 items="T\rC" variable=TYPE keep-marks
    list 20 at 10,45 size 80,30 items="X\rY" variable=PICK multiple
    combo 30 at 100,45 size 80,60 items="1\r2" variable=GRP
    drives 40 at 100,70 size 80,60 variable=DRIVE
    button 1 at 10,80 size 50,14 "OK" back
    button 5 at 70,80 size 50,14 "Again" goto=a
  end
end
dialog s
)")));
  Write("dialog_set", "one-page", Cat({1}, DialogSet("dialogs s\n  page a size 9,9\n    button 1 at 0,0 size 5,5 \"x\" next\n  end\nend\ndialog s\n")));
  {
    // A picture: an 8-bit StoredPicture of 2 x 2 with two colours.
    namespace ds = fmt::dialog_set;
    // The 48 is where the pixel rows begin, counted from the bitmap header: its 40 bytes and two
    // colour entries of 4.
    fmt::ByteWriter pic;
    pic.u16(2), pic.u16(2), pic.u32(48), pic.u16(2);
    pic.u32(40), pic.u32(2), pic.u32(2), pic.u16(1), pic.u16(8), pic.u32(0), pic.u32(8), pic.u32(0), pic.u32(0), pic.u32(2), pic.u32(0);
    pic.u32(0), pic.u32(0xFFFFFF);
    // Two pixels of one byte each are padded to a 4-byte row, so two rows take 8 bytes. `i & 1`
    // keeps each index inside the table of two colours.
    for (int i = 0; i < 8; ++i) pic.u8(i & 1);
    ds::Dialog d;
    // An empty page is compiled and read back only to get a valid layout, to which the picture
    // controls are then added by hand.
    const Bytes base = DialogSet("dialogs s\n  page a size 9,9\n  end\nend\ndialog s\n");
    ds::ReadDialog(base, 0, 1, d);
    ds::DialogLayout layout = ds::LayoutOf(d);
    ds::ControlLayout c;
    c.byte4 = ds::kFormPicture;
    c.width = c.height = 4;
    c.pictureData = {ds::BitmapPictureData(ds::kPictureFit, pic.buffer())};
    layout.controls.push_back(c);
    // The same control goes in again with only its picture replaced, so the set holds both a
    // bitmap and a metafile.
    c.pictureData = {ds::MetafilePictureData(0, Bytes{1, 0, 9, 0})};
    layout.controls.push_back(c);
    Write("dialog_set", "pictures", Cat({1}, ds::WriteDialogSet(std::vector<ds::DialogLayout>{layout})));
    // The same with a place for the printer's picture files (bit 2 of byte 0).
    Write("dialog_set", "pictures-printed", Cat({5}, ds::WriteDialogSet(std::vector<ds::DialogLayout>{layout})));
  }

  Write("archive", "deflated-archive", Cat(Control(1, 0x10000, 7, 13), archive));
  Write("archive", "stored-archive", Cat(Control(1, 0x10000, 64, 64), Archive(one, 0)));
  Write("archive", "installer", Cat(Control(0, 0x100, 3, 5), Installer(archive)));
  Write("archive", "engine-archive", Cat(Control(1, 0x10000, 7, 13), Archive(one, 9, true)));
  const std::string text = "an item that deflates: an item that deflates: an item that deflates";
  Write("archive", "deflate-item", Cat(Control(0, 0x40, 1, 1), fmt::CompressItem(Bytes(text.begin(), text.end()), 9)));
  Write("archive", "stored-item", Cat(Control(0, 0x1000, 2, 2), fmt::CompressItem(Bytes(text.begin(), text.end()), 0)));

  // The same version block is reached in three ways: through a 32-bit image, through a 64-bit one,
  // and bare for the reader that takes the block on its own.
  Write("version_info", "pe32", Pe(false));
  Write("version_info", "pe32plus", Pe(true));
  Write("version_info", "block", VersionBlock());
  {
    // A host program with a manifest, an archive and a signature, as signed installers are.
    vask::fixture::PeFixture pe;
    // The target rewrites this level to highestAvailable and checks that the file keeps its size.
    // That name is shorter (16 characters against 20), so the seed reaches the case where the
    // difference has to be made up.
    pe.resource = vask::fixture::Manifest("requireAdministrator");
    Bytes file = vask::fixture::BuildPe(pe);
    const Bytes carried = Archive(one, 9, true);
    fmt::ArchiveTrailer t{static_cast<std::uint32_t>(file.size()), static_cast<std::uint32_t>(carried.size())};
    std::uint8_t tail[fmt::kTrailerSize];
    fmt::WriteTrailer(t, tail);
    file = Cat(file, carried);
    file.insert(file.end(), tail, tail + fmt::kTrailerSize);
    // The certificate table goes on last, so the trailer no longer ends the file and must be
    // looked for before the table.
    vask::fixture::AppendCertificateTable(file, 32);
    Write("version_info", "signed-installer", file);
    Write("installer", "signed-with-engine", Cat({1}, file));
  }

  // In the first byte, bit 0 asks for the engine; bit 1 stays clear, so the target mends the
  // checksums. The third seed carries an engine without asking for it, and the target then expects
  // none back.
  Write("installer", "installer", Cat({0}, Installer(archive)));
  Write("installer", "with-engine", Cat({1}, Installer(Archive(one, 9, true))));
  Write("installer", "engine-not-asked", Cat({0}, Installer(Archive(one, 0, true))));
  Write("installer", "with-prompt", Cat({0}, Installer(Archive(one, 9, false, vask::tools::BuiltInPromptSet({{""}}, 1252)))));

  Write("dump", "raw-one-language", Cat({0}, one));
  Write("dump", "raw-two-languages", Cat({0}, two));
  Write("dump", "installer", Cat({1}, Installer(archive)));
  {
    // Install File records over items: a good one, a name that leaves the target, a duplicate.
    fmt::ArchiveBuilder b;
    const std::string text = "a file's text, a file's text, a file's text";
    const Bytes data(text.begin(), text.end());
    // The item is added before the script is compiled, because the records must state where it
    // lies. Size and checksum are those of the expanded data, not of the stored bytes.
    const auto r = b.AddItem(data, 9);
    const std::string fields = " dataStart=" + std::to_string(r->start) + " dataEnd=" + std::to_string(r->end) +
                               " fileSize=" + std::to_string(data.size()) +
                               " checksum=" + std::to_string(fmt::Crc32(data)) + " fileDate=23958 fileTime=16800\n";
    b.SetScript(Compile("install destination=\"%MAINDIR%\\\\a.txt\"" + fields +
                        "install destination=\"%MAINDIR%\\\\..\\\\b.txt\"" + fields +
                        "install destination=\"%MAINDIR%\\\\A.TXT\"" + fields));
    Bytes items;
    b.Build(items);
    Write("extract", "installer", Cat({0}, Installer(items)));
    Write("extract", "installer-flat", Cat({1}, Installer(items)));
  }

  // The instruction streams after the headers, with their language counts.
  auto stream = [](const Bytes& image) {
    // Cuts the image at the header's measured length, so that what is left starts at the first
    // instruction.
    fmt::ScriptHeader h;
    fmt::HeaderLayout layout;
    fmt::ParseScriptHeader(image.data(), image.size(), h, &layout);
    return Bytes(image.begin() + static_cast<std::ptrdiff_t>(layout.length), image.end());
  };
  Write("instruction", "one-language", Cat({1}, stream(one)));
  Write("instruction", "two-languages", Cat({2}, stream(two)));
  // The first script's bytes again under a language count they were not compiled for, so the codec
  // meets strings where it expects none.
  Write("instruction", "no-languages", Cat({0}, stream(one)));

  // Installation logs in the engine's own record texts: every kind, and two installations in one
  // file with the script's text and an unsuccessful end between them.
  {
    namespace e = vask::engine;
    auto bytes = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    const std::string start = e::StartRecord({2024, 3, 7, 9, 5, 0}, "Widget Setup", "C:\\DL\\SETUP.EXE");
    // Records with an optional part appear in both forms: a date refusal with a path and without,
    // an INI entry with an old value and with an empty one, a registry value with old data and
    // with a null pointer.
    const std::string every =
        start + e::UninstallMifRecord({"W.MIF", "Acme", "Widget", "2.1", "123"}) + e::MadeDirRecord("C:\\APP") +
        e::FileRecord(false, "C:\\APP\\A.EXE") + e::FileRecord(true, "C:\\APP\\B.DLL") +
        e::BackupRecord("C:\\BAK\\B.001") + e::InUseRecord("C:\\WIN\\X.DLL") + e::DateRefusalRecord("C:\\A.DLL") +
        e::DateRefusalRecord(nullptr) + e::VersionRefusalRecord(false) + e::FileRecord(false, "C:\\V.DLL") +
        e::VersionRefusalRecord(true) + e::FileRecord(true, "C:\\S.DLL") +
        e::ProgmanRecord("[CreateGroup(Acme Tools,ACME.GRP)]") + e::ProgmanRecord("[AddItem(C:\\A.EXE,Acme,,0)]") +
        e::IniNewRecord() + e::IniRecord("A.INI", "S", "K", "old", "new") + e::IniRecord("A.INI", "S", "K", "", "v") +
        e::RemoveKeyRecord("Software\\Acme") +
        e::RegistryValueRecord("Software\\Acme", "1", "a\0b\0c\0", "Count", "3", 2) +
        e::RegistryValueRecord("K", "v", nullptr, "", "0", 0) + e::SelfRegisterRecord(true, "C:\\A.OCX") +
        e::SelfRegisterRecord(false, "C:\\B.OCX") + e::FileEditRecord("C:\\AUTOEXEC.BAT", "C:\\AUTOEXEC.001") +
        e::AddDeviceRecord("C:\\WIN\\SYSTEM\\X.386") + e::DirectXRecord(-9) + e::UserRightsRecord();
    Write("install_log", "every-record", bytes(every));
    // The second installation ends in a version refusal with no file record after it, so the
    // reader meets the end of the log there.
    Write("install_log", "two-installations",
          bytes(start + e::FileRecord(false, "C:\\A") + "Custom text\r\n" + "Installation cancelled.\r\n" + start +
                e::VersionRefusalRecord(false)));
  }

  // Side files: two runs' sections, the first tied to its log, the second cut in its last entry.
  {
    namespace uj = fmt::undo_journal;
    Bytes journal;
    // A run start opens a section and the entries after it belong to that section, so the order of
    // these calls is the layout of the file.
    uj::AppendJournalEntry(journal, uj::RunStart{1, "C:\\SETUP.EXE", "Widget"});
    uj::AppendJournalEntry(journal, uj::FileBefore{"C:\\APP\\A.DLL", {true, 5, 0xCBF43926, 7, 0x20}});
    uj::AppendJournalEntry(journal, uj::FileAfter{"C:\\APP\\A.DLL", {true, 9, 1, 8, 0x20}});
    uj::AppendJournalEntry(journal, uj::RestartQueued{"C:\\APP\\~NPH0001.TMP", "C:\\APP\\A.DLL",
                                                      uj::RestartMethod::WininitRename});
    uj::AppendJournalEntry(journal, uj::SharedCount{"C:\\WIN\\S.DLL", true, 1, 2});
    uj::AppendJournalEntry(journal, uj::RegistryValue{0x80000002, "Software\\Acme", "V", "", true, 3, Bytes(200, 7)});
    uj::AppendJournalEntry(journal, uj::RegistryKeyRemoved{0x80000001, "Software\\Old", true});
    uj::AppendJournalEntry(journal, uj::IniValue{"C:\\WIN\\A.INI", "S", "K", true, true, true, "old"});
    // The length is given because the text ends in a null, which a plain literal would lose.
    uj::AppendJournalEntry(journal, uj::IniSection{"C:\\WIN\\A.INI", "T", true, true, std::string("a=1\0", 4)});
    uj::AppendJournalEntry(journal, uj::LogTie{0, 100, {}});
    uj::AppendJournalEntry(journal, uj::RunStart{2, "C:\\SETUP.EXE", "Widget 2"});
    uj::AppendJournalEntry(journal, uj::FileBefore{"C:\\APP\\B.DLL", {}});
    // The three missing bytes belong to the last entry, so the sound part ends after the second
    // run start.
    Write("undo_journal", "two-sections-cut", Bytes(journal.begin(), journal.end() - 3));
  }
  return 0;
}
