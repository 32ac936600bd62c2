// Win32 checks of the host core, run under Wine: the archive reader (files, memory, capacity,
// checksums, corrupt data, volumes, cancellation), the checksum callback, the setup program's
// switches and its reading of an installer file. Prints each failure; the exit code is the count.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../setup/command_line.h"
#include "../setup/engine_copy.h"
#include "vask/host/installer_file.h"
#include "pe_fixture.h"
#include "vask/format/archive.h"
#include "vask/format/archive_writer.h"
#include "vask/host/archive_reader.h"

namespace {

using namespace vask;
using format::HostParams;

int g_failures = 0;
int g_checks = 0;

// Counts the check and, when it fails, prints the expression with g_case and carries on, so one
// run can report many failures. It does not return: code that depends on the checked condition
// needs an `if` of its own. The do/while form makes it a single statement, usable after an `if`
// without braces.
#define CHECK(cond)                                                      \
  do {                                                                   \
    ++g_checks;                                                          \
    if (!(cond)) {                                                       \
      std::printf("FAIL %s:%d: %s [%s]\n", __FILE__, __LINE__, #cond, g_case); \
      ++g_failures;                                                      \
    }                                                                    \
  } while (0)

// Label printed beside a failing check. Only the pointer is kept, so it has to point at text that
// outlives the checks, such as a string literal.
const char* g_case = "";

// Set in main and ends in a backslash, so file names are appended to it directly.
std::string g_dir;

// The same length and seed give the same bytes, so a check can call this again to rebuild what it
// expects. In every 64 bytes the first 48 come from the 11-character text and the last 16 from the
// generator: i = 50 gives noise, i = 64 gives text character 64 % 11 = 9.
std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed) {
  std::vector<std::uint8_t> v(n);
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < n; ++i) {
    // Compressible but not trivial: runs of text with some noise.
    x = x * 1103515245u + 12345u;
    v[i] = (i % 64 < 48) ? static_cast<std::uint8_t>("setup data "[i % 11]) : static_cast<std::uint8_t>(x >> 24);
  }
  return v;
}

// HostParams carries handles and buffer addresses as 32-bit values, and this narrows both. A
// buffer address survives only if it fits in 32 bits, as it does in a 32-bit process.
std::uint32_t H32(HANDLE h) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h)); }
HANDLE AsHandle(std::uint32_t v) { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(v)); }

HANDLE OpenRead(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Moves by zero from the current position, which reports the position without changing it.
std::uint64_t FilePos(HANDLE h) {
  LARGE_INTEGER zero{}, pos{};
  SetFilePointerEx(h, zero, &pos, FILE_CURRENT);
  return static_cast<std::uint64_t>(pos.QuadPart);
}

void Seek(HANDLE h, std::uint64_t to) {
  LARGE_INTEGER li;
  li.QuadPart = static_cast<LONGLONG>(to);
  SetFilePointerEx(h, li, nullptr, FILE_BEGIN);
}

// A file that cannot be opened gives the same empty result as an empty file. A successful read of
// zero bytes marks the end.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::vector<std::uint8_t> out;
  HANDLE h = OpenRead(path);
  if (h == INVALID_HANDLE_VALUE) return out;
  std::uint8_t buf[65536];
  DWORD got;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.insert(out.end(), buf, buf + got);
  CloseHandle(h);
  return out;
}

// ---- A fake engine side: DiskPrompt opens volume files of a layout, UpdateScreen counts ----
HostParams g_params;
// Reset copies this into the reader and FakeDiskPrompt chooses volumes by it, so it must match the
// layout the installer was written with and be set before Reset.
format::VolumeLayout g_layout;
std::string g_volumeBaseName;  // installer path; volumes beside it
int g_prompts = 0;
int g_updates = 0;

// Returns 0 once a volume is open and 1 when it refuses or finds none. With a file already open it
// goes on only if the layout has several volumes and the next one is asked for. Being at the end
// of a one-volume archive is reported as cancelRequested 2 and ioError 2. The old handle is closed
// here, so callers must take the current one from g_params afterwards.
int WINAPI FakeDiskPrompt(int atEnd, int nextVolume) {
  ++g_prompts;
  HostParams& p = g_params;
  if (p.archiveFile != format::kNoArchiveFile) {
    if (atEnd && !g_layout.MultiVolume()) {
      p.cancelRequested = 2;
      p.ioError = 2;
      return 1;
    }
    if (!(g_layout.MultiVolume() && nextVolume)) return 1;
    CloseHandle(AsHandle(p.archiveFile));
    p.archiveFile = format::kNoArchiveFile;
  }
  // The volume follows from archivePosition and not from the number of prompts, so a single prompt
  // can go from volume 1 straight to a later one. Volume 1 is the installer itself; the others get
  // their names from VolumeFileName.
  std::uint32_t n = format::VolumeNumberFor(g_layout, p.archivePosition);
  p.volumeBase = static_cast<std::uint32_t>(format::VolumeBaseFor(g_layout, n));
  std::string path = g_volumeBaseName;
  if (n > 1) path = g_dir + format::VolumeFileName(g_volumeBaseName, n);
  HANDLE h = OpenRead(path);
  if (h == INVALID_HANDLE_VALUE) {
    // A missing volume stands for a user who gives up: cancelRequested is set, ioError is left
    // alone, and archiveFile stays at kNoArchiveFile.
    p.cancelRequested = 1;
    return 1;
  }
  p.archiveFile = H32(h);
  return 0;
}

int WINAPI FakeUpdateScreen(int) {
  ++g_updates;
  return 0;
}

// With g_readAhead the reader reads ahead from the file of the archive handle, as the setup
// program's reader does from its installer.
bool g_readAhead = false;

// Recovers the path because Reset is given only a handle. A result of at least the buffer size
// means the path did not fit, which counts as a failure and gives an empty string.
std::string PathOf(HANDLE h) {
  char path[MAX_PATH * 2] = {};
  DWORD n = GetFinalPathNameByHandleA(h, path, sizeof path, 0);
  return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}

// Starts a scenario from zeroed parameters and counters, then hands the reader the address of
// g_params, which is where the checks later find its results. The file pointer is not moved:
// callers seek to `position` themselves. INVALID_HANDLE_VALUE becomes kNoArchiveFile, so the
// reader starts with no volume open.
void Reset(HANDLE archive, std::uint32_t position, std::uint32_t dataEnd = 0, bool withPrompt = true) {
  std::memset(&g_params, 0, sizeof g_params);
  g_params.archiveFile = archive == INVALID_HANDLE_VALUE ? format::kNoArchiveFile : H32(archive);
  g_params.archivePosition = position;
  g_prompts = 0;
  g_updates = 0;
  host::ReaderSetup setup;
  setup.params = &g_params;
  setup.diskPrompt = withPrompt ? FakeDiskPrompt : nullptr;
  setup.updateScreen = FakeUpdateScreen;
  setup.volumes = g_layout;
  setup.firstVolumeDataEnd = dataEnd;
  if (g_readAhead && archive != INVALID_HANDLE_VALUE) setup.firstVolumePath = PathOf(archive);
  host::SetUpReader(setup);
}

// ---- Fixture: one installer file with a few items ----
struct Fixture {
  // files, ranges and levels run in parallel: one index describes the same item in all three.
  std::vector<std::vector<std::uint8_t>> files;
  // Relative to dataBase, so an item begins at logical position dataBase + start and the next byte
  // after it is dataBase + end.
  std::vector<format::ItemRange> ranges;
  std::vector<int> levels;
  std::uint32_t dataBase = 0;  // logical position of DataBase
  std::uint32_t dataEnd = 0;   // end of archive data in volume 1
  std::string path;
};

// Builds an installer with a prompt dialog, one support item, five items and a two-byte script,
// and records where each item was put. A failed write is counted as a failure, but the fixture is
// still returned. The stub it writes to g_dir is used again by CheckReadAhead.
Fixture MakeInstaller(const std::string& name, const format::VolumeLayout& layout) {
  Fixture f;
  // Covers an empty item, short ones and large ones. CheckVolumes needs item 3, the largest, to
  // cross a volume boundary and checks that it does.
  f.files = {Pattern(10, 1), {}, Pattern(300000, 2), Pattern(1500000, 3), Pattern(700, 4)};
  f.levels = {0, 9, 9, 6, 0};
  format::ArchiveBuilder b;
  b.SetPromptDialog(Pattern(400, 5), 9);
  b.SetSupportItem(6, Pattern(3000, 6), 9);
  for (std::size_t i = 0; i < f.files.size(); ++i) f.ranges.push_back(*b.AddItem(f.files[i], f.levels[i]));
  std::vector<std::uint8_t> script = {0, 24};
  b.SetScript(script, 9);
  std::vector<std::uint8_t> stub = Pattern(5000, 7);
  format::WriteBytesToFile(g_dir + "stub.bin", stub);
  f.path = g_dir + name;
  std::string error;
  if (!format::WriteInstaller(g_dir + "stub.bin", b, f.path, layout, &error)) {
    std::printf("cannot write fixture: %s\n", error.c_str());
    ++g_failures;
  }
  // Logical positions count from the start of the installer, so the length of the stub comes
  // before the offset inside the archive.
  f.dataBase = static_cast<std::uint32_t>(stub.size() + b.DataBaseOffset());
  std::vector<std::uint8_t> all = ReadAll(f.path);
  // The trailer is not archive data and is left out. Checks with several volumes take the end of
  // volume 1 from VolumeEndFor instead.
  f.dataEnd = static_cast<std::uint32_t>(all.size() - format::kTrailerSize);
  return f;
}

std::string TempFile(const char* name) { return g_dir + name; }

// CREATE_ALWAYS empties the file, so output of an earlier case cannot pass for the current one.
// Nothing is shared, so the handle must be closed before ReadAll can open the file.
HANDLE CreateOut(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
}

void CheckReadsIntoFilesAndMemory() {
  g_layout = {};
  Fixture f = MakeInstaller("single.exe", g_layout);
  for (std::size_t i = 0; i < f.files.size(); ++i) {
    g_case = "item into a file";
    HANDLE archive = OpenRead(f.path);
    std::uint32_t pos = f.dataBase + f.ranges[i].start;
    Seek(archive, pos);
    Reset(archive, pos, f.dataEnd);
    std::string out = TempFile("out.bin");
    HANDLE dest = CreateOut(out);
    // Goes in as the expected checksum and comes back as the one computed from the data.
    DWORD crc = format::Crc32(f.files[i]);
    DWORD stored = f.ranges[i].end - f.ranges[i].start;
    host::ReadItem(archive, dest, stored, &crc);
    CloseHandle(dest);
    CHECK(g_params.ioError == 0);
    CHECK(g_params.cancelRequested == 0);
    CHECK(ReadAll(out) == f.files[i]);
    CHECK(crc == format::Crc32(f.files[i]));
    CHECK(g_params.archivePosition == f.dataBase + f.ranges[i].end);
    CHECK(FilePos(archive) == f.dataBase + f.ranges[i].end);  // left just after the item

    g_case = "item into memory";
    Seek(archive, pos);
    Reset(archive, pos, f.dataEnd);
    // The 16 extra bytes are a guard that the capacity passed below does not include. If the one
    // just after the item changes, the reader wrote too far.
    std::vector<std::uint8_t> mem(f.files[i].size() + 16, 0xAB);
    g_params.readTarget = H32(mem.data());
    g_params.readTargetCapacity = static_cast<std::uint32_t>(f.files[i].size());
    host::ReadItem(archive, nullptr, stored, nullptr);
    CHECK(g_params.ioError == 0);
    CHECK(std::equal(f.files[i].begin(), f.files[i].end(), mem.begin()));
    CHECK(mem[f.files[i].size()] == 0xAB);

    // An empty item is left out: size() - 1 would wrap around, and with no bytes to write there is
    // nothing that could fail.
    if (!f.files[i].empty()) {
      g_case = "item larger than the memory capacity";
      Seek(archive, pos);
      Reset(archive, pos, f.dataEnd);
      std::fill(mem.begin(), mem.end(), 0xAB);
      // One byte too small. For the 10-byte item the capacity is 9, so mem[9] to mem[25] must keep
      // the fill value while the read ends with ioError 2.
      std::uint32_t cap = static_cast<std::uint32_t>(f.files[i].size() - 1);
      g_params.readTarget = H32(mem.data());
      g_params.readTargetCapacity = cap;
      host::ReadItem(archive, nullptr, stored, nullptr);
      CHECK(g_params.ioError == 2);
      for (std::size_t k = cap; k < mem.size(); ++k) CHECK(mem[k] == 0xAB);

      g_case = "recorded checksum differs";
      Seek(archive, pos);
      Reset(archive, pos, f.dataEnd);
      dest = CreateOut(out);
      // One flipped bit makes the expected value wrong. The read must fail and still replace crc
      // with the real checksum of the data.
      crc = format::Crc32(f.files[i]) ^ 0x10;
      host::ReadItem(archive, dest, stored, &crc);
      CloseHandle(dest);
      CHECK(g_params.ioError == 2);
      CHECK(crc == format::Crc32(f.files[i]));

      g_case = "destination not writable";
      Seek(archive, pos);
      Reset(archive, pos, f.dataEnd);
      // The handle allows reading only, so writing to it fails. ioError keeps the two sides apart:
      // 1 for the destination, 2 for the archive data.
      HANDLE ro = OpenRead(out);
      host::ReadItem(archive, ro, stored, nullptr);
      CloseHandle(ro);
      CHECK(g_params.ioError == 1);
    }
    CloseHandle(archive);
  }

  g_case = "checksum 0 on entry: no comparison, CRC returned";
  {
    HANDLE archive = OpenRead(f.path);
    std::uint32_t pos = f.dataBase + f.ranges[2].start;
    Seek(archive, pos);
    Reset(archive, pos, f.dataEnd);
    std::vector<std::uint8_t> mem(f.files[2].size());
    g_params.readTarget = H32(mem.data());
    g_params.readTargetCapacity = static_cast<std::uint32_t>(mem.size());
    DWORD crc = 0;
    host::ReadItem(archive, nullptr, f.ranges[2].end - f.ranges[2].start, &crc);
    CHECK(g_params.ioError == 0);
    CHECK(crc == format::Crc32(f.files[2]));
    CloseHandle(archive);
  }

  g_case = "support items read back to back from the first one";
  {
    HANDLE archive = OpenRead(f.path);
    std::string err;
    host::RunRequest req;
    CHECK(host::OpenInstallerFile(f.path, req, err));
    // OpenInstallerFile leaves the handle at the first support item. In volume 1 the file offset
    // is also the logical position, so it can be passed to Reset as it is.
    std::uint64_t start = FilePos(req.archiveFile);
    Reset(req.archiveFile, static_cast<std::uint32_t>(start), req.firstVolumeDataEnd);
    // There is no seek between these reads: each one depends on the previous having left the file
    // just after its item. support.bin is created anew on each pass, so the check further down
    // sees the output of the last entry.
    for (std::uint32_t size : req.supportItemSizes) {
      HANDLE dest = CreateOut(TempFile("support.bin"));
      host::ReadItem(req.archiveFile, dest, size, nullptr);
      CloseHandle(dest);
    }
    // Two sizes are in play: promptDialogSize is the unpacked length and sizes the buffer, while
    // promptDialogStoredSize is what the read consumes from the archive.
    std::vector<std::uint8_t> prompt(req.promptDialogSize);
    g_params.readTarget = H32(prompt.data());
    g_params.readTargetCapacity = req.promptDialogSize;
    host::ReadItem(req.archiveFile, nullptr, req.promptDialogStoredSize, nullptr);
    CHECK(g_params.ioError == 0);
    CHECK(prompt == Pattern(400, 5));
    CHECK(FilePos(req.archiveFile) == f.dataBase);  // what the engine takes as DataBase
    CHECK(g_params.archivePosition == f.dataBase);
    CHECK(ReadAll(TempFile("support.bin")).empty());  // item 10 is absent
    CloseHandle(req.archiveFile);
    CloseHandle(archive);
  }

  g_case = "reading past the end of a one-volume archive";
  {
    HANDLE archive = OpenRead(f.path);
    std::uint32_t pos = f.dataBase + f.ranges[4].start;
    Seek(archive, pos);
    Reset(archive, pos, f.dataEnd);
    HANDLE dest = CreateOut(TempFile("out.bin"));
    host::ReadItem(archive, dest, f.ranges[4].end - f.ranges[4].start + 5, nullptr);  // into the trailer
    CloseHandle(dest);
    CHECK(g_params.ioError == 2);
    CHECK(g_prompts == 1);
    CloseHandle(AsHandle(g_params.archiveFile));
  }

  g_case = "a volume layout with the first-volume offset at the volume size";
  {
    // The cases after this one use the one-volume layout again, so it is put back at the end of
    // the block.
    const format::VolumeLayout kept = g_layout;
    g_layout = format::VolumeLayout{1000, 1000};  // volume 1 empty, every base wrapping
    HANDLE archive = OpenRead(f.path);
    std::uint32_t pos = f.dataBase + f.ranges[0].start;
    Seek(archive, pos);
    Reset(archive, pos, f.dataEnd);
    HANDLE dest = CreateOut(TempFile("out.bin"));
    host::ReadItem(archive, dest, f.ranges[0].end - f.ranges[0].start, nullptr);
    CloseHandle(dest);
    CHECK(g_params.ioError == 2);  // refused, not read as one volume
    CHECK(g_prompts == 0);
    CHECK(ReadAll(TempFile("out.bin")).empty());
    CloseHandle(archive);
    g_layout = kept;
  }

  g_case = "corrupt stored data";
  {
    std::vector<std::uint8_t> stored = format::CompressItem(Pattern(100000, 9), 9);
    // Changes bytes 20 to 59 of the packed item and leaves its beginning intact. No expected
    // checksum is passed below, so the failure has to come from the data alone.
    for (std::size_t k = 20; k < 60; ++k) stored[k] ^= 0x5A;
    format::WriteBytesToFile(TempFile("corrupt.bin"), stored);
    HANDLE src = OpenRead(TempFile("corrupt.bin"));
    Reset(src, 0);
    HANDLE dest = CreateOut(TempFile("out.bin"));
    host::ReadItem(src, dest, static_cast<DWORD>(stored.size()), nullptr);
    CloseHandle(dest);
    CHECK(g_params.ioError == 2);
    CloseHandle(AsHandle(g_params.archiveFile));
  }

  g_case = "no volume open and no DiskPrompt";
  {
    // With no handle and no callback there is no way to get at the data, and the read must end
    // with an error.
    Reset(INVALID_HANDLE_VALUE, f.dataBase, 0, false);
    HANDLE dest = CreateOut(TempFile("out.bin"));
    host::ReadItem(INVALID_HANDLE_VALUE, dest, 10, nullptr);
    CloseHandle(dest);
    CHECK(g_params.ioError == 2);
  }

  g_case = "no volume open: DiskPrompt opens the first volume";
  {
    // FakeDiskPrompt opens this file and leaves it at offset 0, so the reader itself has to move
    // to archivePosition before it takes any data.
    g_volumeBaseName = f.path;
    std::uint32_t pos = f.dataBase + f.ranges[3].start;
    Reset(INVALID_HANDLE_VALUE, pos, f.dataEnd);
    std::string out = TempFile("out.bin");
    HANDLE dest = CreateOut(out);
    DWORD crc = format::Crc32(f.files[3]);
    host::ReadItem(INVALID_HANDLE_VALUE, dest, f.ranges[3].end - f.ranges[3].start, &crc);
    CloseHandle(dest);
    CHECK(g_params.ioError == 0);
    CHECK(g_prompts == 1);
    CHECK(ReadAll(out) == f.files[3]);
    CloseHandle(AsHandle(g_params.archiveFile));
  }

  g_case = "cancel during a long item";
  {
    HANDLE archive = OpenRead(f.path);
    std::uint32_t pos = f.dataBase + f.ranges[3].start;
    Seek(archive, pos);
    Reset(archive, pos, f.dataEnd);
    g_params.cancelRequested = 1;  // as the progress dialog's Cancel sets it
    HANDLE dest = CreateOut(TempFile("out.bin"));
    host::ReadItem(archive, dest, f.ranges[3].end - f.ranges[3].start, nullptr);
    CloseHandle(dest);
    // Cancelling is not an error, so ioError stays 0. The flag was set before the call, so not a
    // single byte may have reached the destination.
    CHECK(g_params.ioError == 0);
    CHECK(ReadAll(TempFile("out.bin")).empty());
    CloseHandle(archive);
  }
}

void CheckVolumes() {
  // Small volumes so that the large items cross several of them.
  format::VolumeLayout layout{200000, 0};
  g_layout = layout;
  Fixture f = MakeInstaller("multi.exe", layout);
  g_volumeBaseName = f.path;
  for (std::size_t i = 0; i < f.files.size(); ++i) {
    g_case = "item across volumes";
    HANDLE archive = OpenRead(f.path);
    std::uint32_t pos = f.dataBase + f.ranges[i].start;
    Seek(archive, pos);  // the engine's SeekArchive; past volume 1 it leaves the file at its end
    Reset(archive, pos, static_cast<std::uint32_t>(format::VolumeEndFor(layout, 1)));
    // Win32 accepts a seek beyond the end of a file and keeps that position. The pointer is
    // brought back to the end, to match where the engine would leave it.
    if (pos >= format::VolumeEndFor(layout, 1)) {
      LARGE_INTEGER zero{};
      SetFilePointerEx(archive, zero, nullptr, FILE_END);
    }
    std::string out = TempFile("out.bin");
    HANDLE dest = CreateOut(out);
    DWORD crc = format::Crc32(f.files[i]);
    host::ReadItem(archive, dest, f.ranges[i].end - f.ranges[i].start, &crc);
    CloseHandle(dest);
    CHECK(g_params.ioError == 0);
    CHECK(g_params.cancelRequested == 0);
    CHECK(ReadAll(out) == f.files[i]);
    CHECK(g_params.archivePosition == f.dataBase + f.ranges[i].end);
    // One DiskPrompt per volume change, and one to leave volume 1 for a later start.
    std::uint32_t first = format::VolumeNumberFor(layout, pos);
    std::uint32_t last = format::VolumeNumberFor(layout, f.dataBase + f.ranges[i].end - 1);
    // An item from volume 1 to volume 3 takes 3 - 1 = 2 prompts; one from volume 2 to volume 4
    // takes 4 - 2 + 1 = 3, the extra one to leave volume 1. A range without stored bytes has no
    // last byte to compute a volume from, so it is not counted.
    if (f.ranges[i].end > f.ranges[i].start) CHECK(g_prompts == int(last - first + (first > 1 ? 1 : 0)));
    // FakeDiskPrompt may have closed `archive` and opened another volume, so the handle to close
    // is the one in g_params.
    CloseHandle(AsHandle(g_params.archiveFile));
  }

  g_case = "missing volume: the user gives up";
  {
    std::uint32_t last = format::VolumeNumberFor(layout, f.dataBase + f.ranges[3].end - 1);
    // The item has to continue into another volume. Otherwise the volume deleted next would be the
    // one the read starts in, and the case would test something else.
    CHECK(last > format::VolumeNumberFor(layout, f.dataBase + f.ranges[3].start));
    DeleteFileA((g_dir + format::VolumeFileName(f.path, last)).c_str());
    HANDLE archive = OpenRead(f.path);
    std::uint32_t pos = f.dataBase + f.ranges[3].start;
    Seek(archive, pos);
    Reset(archive, pos, static_cast<std::uint32_t>(format::VolumeEndFor(layout, 1)));
    HANDLE dest = CreateOut(TempFile("out.bin"));
    host::ReadItem(archive, dest, f.ranges[3].end - f.ranges[3].start, nullptr);
    CloseHandle(dest);
    CHECK(g_params.cancelRequested == 1);
    CHECK(g_params.ioError == 0);  // a cancellation, not a read failure
    // When the prompt finds no file it has already closed the previous volume, so there may be no
    // handle left to close.
    if (g_params.archiveFile != format::kNoArchiveFile) CloseHandle(AsHandle(g_params.archiveFile));
  }
  g_layout = {};
}

// Reads items as the engine does: archivePosition set, the volume moved there (SeekArchive), then
// readItem; into a file or, with `intoMemory`, into readTarget. The CRC is checked when the caller
// passes the expected bytes' CRC in `crc`.
struct EngineRead {
  // Holds the expected checksum before the read and the computed one after it.
  DWORD crc = 0;
  std::vector<std::uint8_t> bytes;
};

EngineRead ReadAsEngine(std::uint32_t position, DWORD stored, std::size_t size, bool intoMemory,
                        DWORD expectCrc) {
  // Letting the read-ahead settle first keeps the number of items served from it independent of
  // timing.
  if (g_readAhead) host::WaitForReadAhead(5000);
  EngineRead r;
  r.crc = expectCrc;
  g_params.archivePosition = position;
  // Turns the logical position into an offset in the open volume: with a volumeBase of 200000,
  // position 250000 is offset 50000. FakeDiskPrompt updates volumeBase along with the handle.
  Seek(AsHandle(g_params.archiveFile), position - g_params.volumeBase);
  if (intoMemory) {
    r.bytes.assign(size, 0);
    g_params.readTarget = H32(r.bytes.data());
    g_params.readTargetCapacity = static_cast<std::uint32_t>(size);
    host::ReadItem(AsHandle(g_params.archiveFile), nullptr, stored, &r.crc);
    // The address belongs to this call's buffer. It is cleared so that a later read into a file
    // does not find a stale target.
    g_params.readTarget = 0;
  } else {
    HANDLE dest = CreateOut(TempFile("out.bin"));
    host::ReadItem(AsHandle(g_params.archiveFile), dest, stored, &r.crc);
    CloseHandle(dest);
    r.bytes = ReadAll(TempFile("out.bin"));
  }
  return r;
}

// Checks that read-ahead changes nothing a caller can see: bytes, checksum, archive position and
// errors must be those of a plain read. It then covers damaged items, wrong stored lengths and
// several volumes. ReadAheadItems shows whether the read-ahead was really used.
void CheckReadAhead() {
  g_readAhead = true;
  g_layout = {};
  Fixture f = MakeInstaller("ahead.exe", g_layout);
  auto stored = [&](std::size_t i) { return f.ranges[i].end - f.ranges[i].start; };

  struct Order {
    const char* name;
    std::vector<std::size_t> items;
    std::uint32_t served;  // reads that began with the read-ahead
  };
  // Items: stored, empty, deflate, large deflate, stored. A stored item does not say where it
  // ends, so the read-ahead waits at it and goes on after the reader has read it.
  const Order orders[] = {
      {"items in archive order", {0, 1, 2, 3, 4}, 3},
      {"items out of order: a read elsewhere drops the read-ahead", {3, 2, 4, 2, 3}, 1},
      {"one item twice", {2, 2, 3}, 1},
  };
  // In archive order item 0 is read directly, 1 to 3 come from the read-ahead, and it waits at the
  // stored item 4, which makes 3. In the order 3, 2, 4, 2, 3 only the last read follows on from
  // the one before it, which makes 1. Reading item 2 twice drops what was read ahead, and only
  // item 3 is served.
  for (const Order& o : orders) {
    g_case = o.name;
    HANDLE archive = OpenRead(f.path);
    // One Reset covers a whole order, so the read-ahead carries over from item to item. The
    // expected counts are per order, so the count must start again here.
    Reset(archive, f.dataBase, f.dataEnd);
    bool intoMemory = false;
    for (std::size_t i : o.items) {
      EngineRead r = ReadAsEngine(f.dataBase + f.ranges[i].start, stored(i), f.files[i].size(), intoMemory,
                                  format::Crc32(f.files[i]));
      // Alternates the destination, so that data read ahead are handed over both to a file and to
      // memory.
      intoMemory = !intoMemory;
      CHECK(g_params.ioError == 0);
      CHECK(r.bytes == f.files[i]);
      CHECK(r.crc == format::Crc32(f.files[i]));
      CHECK(g_params.archivePosition == f.dataBase + f.ranges[i].end);
      CHECK(FilePos(archive) == f.dataBase + f.ranges[i].end);
    }
    CHECK(host::ReadAheadItems() == o.served);
    CloseHandle(archive);
  }

  // Sound items and one whose deflate data are damaged (item 1): a read-ahead item is checked as
  // the reader checks one it reads itself, and a retry after the failure reads it again.
  std::vector<std::vector<std::uint8_t>> files;
  std::vector<std::vector<std::uint8_t>> items;
  for (unsigned k = 0; k < 5; ++k) {
    files.push_back(Pattern(40000 + 10000 * k, 11 + k));
    items.push_back(format::CompressItem(files.back(), 9));
  }
  // The damage is done to the packed bytes, which are then added as they stand, so the installer
  // around them is written normally and only item 1 is bad.
  for (std::size_t k = 30; k < 80; ++k) items[1][k] ^= 0x5A;
  format::ArchiveBuilder b;
  b.SetPromptDialog(Pattern(400, 5), 9);
  std::vector<format::ItemRange> ranges;
  for (const auto& item : items) ranges.push_back(*b.AddStoredItem(item));
  std::vector<std::uint8_t> script = {0, 24};
  b.SetScript(script, 9);
  const std::string path = g_dir + "damaged.exe";
  std::string error;
  CHECK(format::WriteInstaller(g_dir + "stub.bin", b, path, g_layout, &error));
  // 5000 is the length of the stub that MakeInstaller wrote to stub.bin and must change with it.
  // MakeInstaller therefore has to run before this point.
  const std::uint32_t base = static_cast<std::uint32_t>(5000 + b.DataBaseOffset());
  const std::uint32_t end = static_cast<std::uint32_t>(ReadAll(path).size() - format::kTrailerSize);
  struct Case {
    const char* name;
    std::size_t first, item;  // `first` is read first, so that `item` is read ahead
    // Added to the stored length passed to the reader; the archive itself is not altered. With -1
    // the last byte of the item is missing, with 1 the length reaches one byte past its range.
    int lengthChange;
  };
  const Case cases[] = {
      {"read ahead: damaged deflate data", 0, 1, 0},
      {"read ahead: stored length shorter than the stream", 2, 3, -1},
      {"read ahead: stored length longer than the stream", 2, 3, 1},
  };
  for (const Case& c : cases) {
    g_case = c.name;
    HANDLE archive = OpenRead(path);
    Reset(archive, base, end);
    std::size_t i = c.first;
    EngineRead r = ReadAsEngine(base + ranges[i].start, ranges[i].end - ranges[i].start, files[i].size(), false,
                                format::Crc32(files[i]));
    CHECK(g_params.ioError == 0 && r.bytes == files[i]);
    i = c.item;
    const DWORD length = static_cast<DWORD>(ranges[i].end - ranges[i].start + c.lengthChange);
    for (int attempt = 0; attempt < 2; ++attempt) {  // the engine's retry reads it again
      // Cleared before each attempt, so the 2 checked below comes from this read. The first
      // attempt goes to a file and the second to memory.
      g_params.ioError = 0;
      ReadAsEngine(base + ranges[i].start, length, files[i].size(), attempt == 1, format::Crc32(files[i]));
      CHECK(g_params.ioError == 2);
    }
    // After two failures the next item must read correctly, so nothing of the failed one may
    // linger in the reader or the read-ahead.
    g_params.ioError = 0;
    i = c.item + 1;
    r = ReadAsEngine(base + ranges[i].start, ranges[i].end - ranges[i].start, files[i].size(), false,
                     format::Crc32(files[i]));
    CHECK(g_params.ioError == 0 && r.bytes == files[i]);
    CHECK(host::ReadAheadItems() >= 1);
    CloseHandle(archive);
  }

  g_case = "read ahead across volumes, every item in archive order";
  {
    format::VolumeLayout layout{200000, 0};
    g_layout = layout;
    Fixture m = MakeInstaller("ahead-multi.exe", layout);
    g_volumeBaseName = m.path;
    HANDLE archive = OpenRead(m.path);
    Reset(archive, m.dataBase, static_cast<std::uint32_t>(format::VolumeEndFor(layout, 1)));
    for (std::size_t k = 0; k < m.files.size(); ++k) {
      // archivePosition may lie in a later volume than the one open, and the handle can change
      // during a read. ReadAsEngine therefore takes both handle and volumeBase from g_params each
      // time.
      EngineRead r = ReadAsEngine(m.dataBase + m.ranges[k].start, m.ranges[k].end - m.ranges[k].start,
                                  m.files[k].size(), k % 2 == 1, format::Crc32(m.files[k]));
      CHECK(g_params.ioError == 0);
      CHECK(g_params.cancelRequested == 0);
      CHECK(r.bytes == m.files[k]);
      CHECK(g_params.archivePosition == m.dataBase + m.ranges[k].end);
    }
    CloseHandle(AsHandle(g_params.archiveFile));
    g_layout = {};
  }
  g_readAhead = false;
}

// The checksum builds up over calls, and a call with no data starts it again at 0. Feeding 4 and
// then 5 characters must give the same as all 9 at once, which is the well-known CRC-32 check
// value for this text.
void CheckChecksumCallback() {
  g_case = "checksum callback";
  const char* s = "123456789";
  CHECK(host::Checksum(nullptr, 0) == 0);
  host::Checksum(s, 4);
  CHECK(host::Checksum(s + 4, 5) == 0xCBF43926u);
  CHECK(host::Checksum(nullptr, 0) == 0);  // restarts
  CHECK(host::Checksum(s, 9) == 0xCBF43926u);
}

// The setup program's own switches are taken out of the line and the rest goes to the engine with
// its inner spacing and quotes unchanged. So "/T  a   b /S" sets silent and leaves "/T  a   b". A
// /S inside quotes or at the start of a longer word such as /SX is not a switch.
void CheckSwitches() {
  struct Case {
    const char* args;
    bool silent, noRestart;
    const char* engine;
  } cases[] = {
      {"", false, false, ""},
      {"/S", true, false, ""},
      {"/silent /T", true, false, "/T"},
      {"/T /s", true, false, "/T"},
      {"/NORESTART", false, true, ""},
      {"/X   C:\\target dir", false, false, "/X   C:\\target dir"},
      {"/T  a   b /S", true, false, "/T  a   b"},
      {"/S  /T \"x  y\"  z", true, false, "/T \"x  y\"  z"},
      {"/M=\"C:\\a /S b\\answers.txt\" /T", false, false, "/M=\"C:\\a /S b\\answers.txt\" /T"},
      {"/SX", false, false, "/SX"},
      {"  /m  ", false, false, "/m"},
  };
  for (const auto& c : cases) {
    g_case = c.args;
    host::SetupSwitches s = host::ParseSetupSwitches(c.args);
    CHECK(s.silent == c.silent);
    CHECK(s.noRestart == c.noRestart);
    CHECK(s.engineLine == c.engine);
  }
  g_case = "program name";
  // The program name goes together with the spaces after it. Quotes keep a path with a space in
  // one piece.
  CHECK(host::ArgumentsOf("\"C:\\my dir\\setup.exe\" /S /T") == "/S /T");
  CHECK(host::ArgumentsOf("setup.exe  /T") == "/T");
  CHECK(host::ArgumentsOf("setup.exe") == "");
}

void CheckInstallerFile() {
  g_layout = {};
  Fixture f = MakeInstaller("open.exe", g_layout);
  host::RunRequest req;
  std::string err;
  g_case = "intact installer";
  CHECK(host::OpenInstallerFile(f.path, req, err));
  CHECK(req.script == (std::vector<std::uint8_t>{0, 24}));
  // MakeInstaller adds support item 6, which is expected at index 3.
  CHECK(req.supportItemSizes[3] != 0);
  CHECK(req.promptDialogSize == 400);
  CHECK(req.firstVolumeDataEnd == f.dataEnd);
  if (req.archiveFile != INVALID_HANDLE_VALUE) CloseHandle(req.archiveFile);

  std::vector<std::uint8_t> bytes = ReadAll(f.path);
  // Each change is made to a fresh copy of the intact file. Offsets count from the 5000-byte stub:
  // cutting to 4000 leaves only part of the stub, erasing 6000 to 6099 takes 100 bytes out of the
  // archive, and 5000 + 12 is byte 12 of the archive.
  struct Damage {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
  } damages[] = {
      {"no archive", [](std::vector<std::uint8_t>& b) { b.resize(4000); }},
      {"truncated", [](std::vector<std::uint8_t>& b) { b.erase(b.begin() + 6000, b.begin() + 6100); }},
      {"header byte", [](std::vector<std::uint8_t>& b) { b[5000 + 12] ^= 1; }},
      {"script byte", [](std::vector<std::uint8_t>& b) { b[5000 + 81] ^= 0xFF; }},
      {"empty file", [](std::vector<std::uint8_t>& b) { b.clear(); }},
  };
  for (const auto& d : damages) {
    g_case = d.name;
    std::vector<std::uint8_t> copy = bytes;
    d.apply(copy);
    format::WriteBytesToFile(TempFile("damaged.exe"), copy);
    host::RunRequest r;
    err.clear();
    // A refused file must come with a message and without an open handle, so the caller has
    // nothing to close.
    CHECK(!host::OpenInstallerFile(TempFile("damaged.exe"), r, err));
    CHECK(!err.empty());
    CHECK(r.archiveFile == INVALID_HANDLE_VALUE);
  }
}

void CheckCarriedEngineAndSignature() {
  const std::vector<std::uint8_t> dll = Pattern(200000, 9);
  format::ArchiveBuilder b;
  b.SetPromptDialog(Pattern(400, 5), 9);
  b.SetEngine(dll, 9);
  b.AddItem(Pattern(1000, 1), 9);
  b.SetScript(std::vector<std::uint8_t>{0, 24}, 9);
  fixture::PeFixture pe;
  pe.resource = fixture::Manifest("requireAdministrator");
  format::WriteBytesToFile(g_dir + "pe-stub.exe", fixture::BuildPe(pe));
  const std::string path = TempFile("engine.exe");
  std::string err;
  format::WriteInstaller(g_dir + "pe-stub.exe", b, path, {}, &err);
  std::vector<std::uint8_t> bytes = ReadAll(path);
  // The signed variant has more data after the archive, so the reader has to find the archive
  // although it no longer ends where the file does.
  std::vector<std::uint8_t> signedBytes = bytes;
  fixture::AppendCertificateTable(signedBytes, 1000);

  // An empty `damage` uses the file as it is. Once signed, a file that is one byte shorter or
  // longer must be refused.
  struct Case {
    const char* name;
    const std::vector<std::uint8_t>* file;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    bool opens;
  } cases[] = {
      {"carried engine", &bytes, nullptr, true},
      {"signed", &signedBytes, nullptr, true},
      {"signed, then cut", &signedBytes, [](std::vector<std::uint8_t>& f) { f.pop_back(); }, false},
      {"signed, then appended to", &signedBytes, [](std::vector<std::uint8_t>& f) { f.push_back(0); }, false},
      {"engine byte", &bytes, [](std::vector<std::uint8_t>& f) { f[f.size() / 2] ^= 0x55; }, false},
  };
  for (const auto& c : cases) {
    g_case = c.name;
    std::vector<std::uint8_t> copy = *c.file;
    if (c.damage) c.damage(copy);
    format::WriteBytesToFile(TempFile("case.exe"), copy);
    host::RunRequest r;
    std::vector<std::uint8_t> engine;
    err.clear();
    const bool opened = host::OpenInstallerFile(TempFile("case.exe"), r, err, &engine);
    CHECK(opened == c.opens);
    // A message is present exactly when opening failed. err is shared by the cases, which is why
    // it is cleared before each call.
    CHECK(opened == err.empty());
    if (opened) {
      CHECK(engine == dll);
      CHECK(r.script == (std::vector<std::uint8_t>{0, 24}));
      // Positioned at the first support item (the prompt dialog), after the engine item.
      CHECK(FilePos(r.archiveFile) == fixture::BuildPe(pe).size() + b.Header().SupportStart());
      // Measured on the unsigned file for both variants: the signature must not count as archive
      // data.
      CHECK(r.firstVolumeDataEnd == bytes.size() - format::kTrailerSize);
      CloseHandle(r.archiveFile);
    }
  }
}

// GetVersion sets the top bit on the 95 family. Those systems have no file permissions, so the
// DACL checks are skipped there.
bool IsNt() { return (GetVersion() & 0x80000000u) == 0; }

void CheckEngineCopy() {
  const std::vector<std::uint8_t> dll = Pattern(5000, 3);
  host::EngineCopy a, b;
  std::string err;
  g_case = "engine copy";
  CHECK(a.Create(dll, err));
  CHECK(b.Create(dll, err));
  // Both copies exist at the same time with the same content and still need separate paths.
  CHECK(a.path() != b.path());
  CHECK(ReadAll(a.path()) == dll);
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string dir = a.path().substr(0, a.path().rfind('\\'));
  CHECK(dir.rfind(temp, 0) == 0);
  const std::string name = dir.substr(dir.rfind('\\') + 1);
  // Five characters of prefix and 32 lower-case hexadecimal digits make 37 in all.
  CHECK(name.size() == 5 + 32 && name.rfind("vask-", 0) == 0);
  CHECK(name.find_first_not_of("0123456789abcdef", 5) == std::string::npos);

  if (IsNt()) {
    g_case = "engine copy: the directory is the user's alone";
    DWORD need = 0;
    // The first call passes no buffer and only asks for the size needed.
    GetFileSecurityA(dir.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &need);
    std::vector<std::uint8_t> sd(need ? need : 1);
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    CHECK(GetFileSecurityA(dir.c_str(), DACL_SECURITY_INFORMATION, sd.data(), need, &need));
    CHECK(GetSecurityDescriptorDacl(sd.data(), &present, &acl, &defaulted));
    // A DACL that is present but null grants access to everyone, so the pointer matters as much as
    // the flag.
    CHECK(present && acl);
    if (present && acl) {
      // Only the user is granted anything (Wine adds SYSTEM to whatever DACL a file is given, as
      // Windows gives SYSTEM its power anyway); nobody else, in particular no group of users.
      HANDLE token;
      std::vector<std::uint8_t> user(256);
      DWORD length = 0;
      OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
      GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &length);
      CloseHandle(token);
      // The SID lies inside the `user` buffer, which must stay alive as long as `self` is used.
      PSID self = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
      SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
      PSID system = nullptr;
      AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system);
      bool userGranted = false;
      for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace = nullptr;
        CHECK(GetAce(acl, i, &ace));
        if (!ace) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        // The SID is embedded in the entry itself, beginning at SidStart.
        PSID sid = reinterpret_cast<PSID>(&allowed->SidStart);
        CHECK(allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE);
        CHECK(EqualSid(sid, self) || EqualSid(sid, system));
        userGranted = userGranted || EqualSid(sid, self);
      }
      // An empty DACL would pass the loop without a failure, yet it lets nobody in. At least one
      // entry must be the user's.
      CHECK(userGranted);
      FreeSid(system);
    }
  }

  g_case = "engine copy: removed";
  const std::string file = a.path();
  a.Remove();
  CHECK(GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES);
  CHECK(GetFileAttributesA(dir.c_str()) == INVALID_FILE_ATTRIBUTES);
  a.Remove();  // again: nothing happens
  b.Remove();
  g_case = "engine copy: removed when it goes out of scope";
  // Keeps the directory's path beyond the block, so its absence can be checked after the
  // destructor has run.
  std::string scoped;
  {
    host::EngineCopy c;
    CHECK(c.Create(dll, err));
    scoped = c.path().substr(0, c.path().rfind('\\'));
  }
  CHECK(GetFileAttributesA(scoped.c_str()) == INVALID_FILE_ATTRIBUTES);
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // GetTempPath returns a path that ends in a backslash, so the name is appended directly. The
  // directory may be left from an earlier run, so the result of creating it is not looked at.
  g_dir = std::string(temp) + "vask-host-check\\";
  CreateDirectoryA(g_dir.c_str(), nullptr);
  CheckChecksumCallback();
  CheckSwitches();
  CheckInstallerFile();
  CheckCarriedEngineAndSignature();
  CheckEngineCopy();
  // Every read of the reader's checks, without and with the read-ahead of the items that follow.
  for (bool readAhead : {false, true}) {
    // Reset reads this flag and passes the reader a path only when it is set, so the same checks
    // cover both ways of reading.
    g_readAhead = readAhead;
    CheckReadsIntoFilesAndMemory();
    CheckVolumes();
  }
  CheckReadAhead();
  std::printf("%s: %d checks, %d failure(s)\n", g_failures ? "FAILED" : "ok", g_checks, g_failures);
  return g_failures;
}
