/*
 * Reads an installer's archive, lists the files its script installs, and checks them or writes
 * them to a directory. OpenInstaller goes from the trailer to the archive header to the script and
 * turns each file record into an Entry with a mapped path; ResolveClashes then settles entries
 * that share one. ReadLogical presents the volumes as one run of bytes, ExpandEntry decodes an
 * item from it into a sink, and RunPool spreads that work over threads for VerifyEntries and
 * ExtractEntries. The threads share one VolumeReader and one MemoryBudget, so both must bear
 * concurrent calls.
 */
#include "extract.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <stdexcept>
#include <thread>

#include "listing.h"
#include "read_at.h"
#include "vask/format/dos_time.h"
#include "vask/format/host_params.h"
#include "vask/format/install_file_record.h"
#include "vask/format/instruction_view.h"
#include "vask/format/instruction_table.h"

namespace vask::tools::extract {

namespace {

// Reads errno at the moment of the call, so it has to run before another system call replaces the
// value.
std::string Errno() { return std::strerror(errno); }


// Opens a volume when it is first asked for and keeps the descriptor until the object is
// destroyed. The mutex guards the map, and a Volume is not changed once it is stored, so threads
// can share one object.
class FileVolumes : public VolumeReader {
 public:
  explicit FileVolumes(std::string path) : path_(std::move(path)) {
    // The directory keeps its slash so that a volume's name can simply be appended:
    // "/tmp/setup.exe" gives "/tmp/" and "setup.exe". A path without a slash leaves the directory
    // empty.
    const std::size_t slash = path_.find_last_of('/');
    dir_ = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
    base_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  }
  ~FileVolumes() override {
    // Volumes that failed to open are in the map as well, with fd -1, and have nothing to close.
    for (auto& [n, v] : open_)
      if (v.fd >= 0) ::close(v.fd);
  }

  std::optional<std::uint64_t> Size(std::uint32_t volume, std::string& error) override {
    const Volume* v = Open(volume, error);
    if (!v) return std::nullopt;
    return v->size;
  }

  bool Read(std::uint32_t volume, std::uint64_t offset, std::size_t size, std::uint8_t* out,
            std::string& error) override {
    const Volume* v = Open(volume, error);
    if (!v) return false;
    // The second test subtracts instead of adding, so a huge offset or size cannot wrap around.
    // With a file of 100 bytes, offset 90 and size 20, it compares 20 with 10 and refuses.
    if (offset > v->size || size > v->size - offset) {
      error = Name(volume) + " is shorter than the archive says (cut off?)";
      return false;
    }
    std::string why;
    if (!ReadAt(v->fd, out, size, offset, why)) {
      // A failed ReadAt that gives no reason is taken to mean that the file ended before the bytes
      // were complete.
      if (why.empty()) why = "the file ends early";
      error = "cannot read " + Name(volume) + ": " + why;
      return false;
    }
    return true;
  }

  std::string Name(std::uint32_t volume) const override {
    if (volume == 1) return "'" + path_ + "'";
    return "volume '" + dir_ + format::VolumeFileName(base_, volume) + "'";
  }

 private:
  // Either fd is open and size is the file's size, or fd is -1 and error says why. Open tells the
  // two apart by fd alone.
  struct Volume {
    int fd = -1;
    std::uint64_t size = 0;
    std::string error;
  };

  // Returns the stored record of a volume, opening the file on the first request. A failure is
  // stored too, so a missing volume is looked for once and later requests get the same message.
  // The pointer stays valid after the lock is released because inserting into a std::map does not
  // move its elements and nothing here erases one.
  const Volume* Open(std::uint32_t volume, std::string& error) {
    std::lock_guard<std::mutex> lock(m_);
    auto it = open_.find(volume);
    if (it == open_.end()) {
      Volume v;
      std::string path = volume == 1 ? path_ : dir_ + format::VolumeFileName(base_, volume);
      v.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (v.fd < 0 && errno == ENOENT && volume > 1) {
        // Written on Windows, where case does not matter, the volumes may be SETUP.W02 beside
        // setup.exe.
        const std::string want = format::VolumeFileName(base_, volume);
        if (DIR* d = ::opendir(dir_.empty() ? "." : dir_.c_str())) {
          while (dirent* e = ::readdir(d))
            if (::strcasecmp(e->d_name, want.c_str()) == 0) {
              path = dir_ + e->d_name;
              v.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
              break;
            }
          ::closedir(d);
        }
        // Scanning the directory may have changed errno, and the message below is built from it.
        if (v.fd < 0) errno = ENOENT;
      }
      struct stat st {};
      if (v.fd < 0) {
        v.error = "cannot open " + Name(volume) + ": " + Errno();
      } else if (::fstat(v.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        v.error = Name(volume) + " is not a regular file";
        ::close(v.fd);
        v.fd = -1;
      } else {
        v.size = static_cast<std::uint64_t>(st.st_size);
      }
      it = open_.emplace(volume, std::move(v)).first;
    }
    if (it->second.fd < 0) {
      error = it->second.error;
      return nullptr;
    }
    return &it->second;
  }

  std::string path_, dir_, base_;
  std::mutex m_;
  std::map<std::uint32_t, Volume> open_;
};

// Serves a file that is already in memory as volume 1 and answers with an error for other numbers.
// It holds only a view, so the caller's bytes must outlive it.
class MemoryReader : public VolumeReader {
 public:
  MemoryReader(std::span<const std::uint8_t> file, std::string name) : file_(file), name_(std::move(name)) {}
  std::optional<std::uint64_t> Size(std::uint32_t volume, std::string& error) override {
    if (volume == 1) return file_.size();
    error = "no " + Name(volume);
    return std::nullopt;
  }
  bool Read(std::uint32_t volume, std::uint64_t offset, std::size_t size, std::uint8_t* out,
            std::string& error) override {
    if (volume != 1) {
      error = "no " + Name(volume);
      return false;
    }
    if (offset > file_.size() || size > file_.size() - offset) {
      error = Name(volume) + " is shorter than the archive says (cut off?)";
      return false;
    }
    std::copy_n(file_.data() + offset, size, out);
    return true;
  }
  std::string Name(std::uint32_t volume) const override {
    return volume == 1 ? "'" + name_ + "'" : "volume " + std::to_string(volume);
  }

 private:
  std::span<const std::uint8_t> file_;
  std::string name_;
};

// For the reads from volume 1 while an installer is being opened: a failure is thrown, not handed
// back. The vector is allocated before the read is checked, so callers bound `size` first.
std::vector<std::uint8_t> ReadBytes(VolumeReader& v, std::uint64_t offset, std::size_t size) {
  std::vector<std::uint8_t> out(size);
  std::string error;
  if (!v.Read(1, offset, size, out.data(), error)) throw std::runtime_error(error);
  return out;
}

// Changes ASCII letters only, whatever the locale, so the bytes of a UTF-8 sequence pass through
// as they are.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// Names that Windows takes for a device in any directory and with any extension.
bool IsDeviceName(std::string_view part) {
  // Only the part before the first dot counts, without its trailing blanks: "Con .txt" is cut to
  // "con " and then to "con", which is in the list.
  std::string base = Folded(part.substr(0, part.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
  for (const char* d : kDevices)
    if (base == d) return true;
  // Four characters exactly: "com1" and "lpt9" match, while "com10" and "comx" are ordinary names.
  return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '0' && base[3] <= '9';
}

// Takes an unsigned char so that a byte of 0x80 or more gives a table index from 0 to 15 and not a
// negative one. 0x1F becomes \x1F.
std::string Hex2(unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
}

}  // namespace

std::unique_ptr<VolumeReader> OpenVolumeFiles(const std::string& path) { return std::make_unique<FileVolumes>(path); }

std::unique_ptr<VolumeReader> MemoryVolume(std::span<const std::uint8_t> file, std::string name) {
  return std::make_unique<MemoryReader>(file, std::move(name));
}

// Converts bytes of the code page to UTF-8 for display. Control characters, those from 0x80 to
// 0x9F included, and bytes that do not decode come out as \xNN. After an escape it moves on by a
// single byte, so decoding resumes at the very next one.
std::string Printable(std::string_view bytes, const CodePage& cp) {
  std::string out;
  for (std::size_t pos = 0; pos < bytes.size();) {
    char32_t c = 0;
    std::size_t n = cp.decode(bytes.substr(pos), c);
    if (n == 0 || c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
      out += Hex2(static_cast<unsigned char>(bytes[pos]));
      ++pos;
      continue;
    }
    AppendUtf8(out, c);
    pos += n;
  }
  return out;
}

// Turns a Windows destination into the parts of a relative path, or gives a reason for refusing
// it; on refusal the parts are empty. It splits and converts first, then takes off a leading
// variable, then undoubles percent signs, and checks the parts last, so the checks see the names
// as they would be created. `flat` keeps the file name alone.
MappedPath MapDestination(std::string_view dest, const CodePage& cp, bool flat) {
  MappedPath m;
  const auto refuse = [&](std::string why) {
    m.parts.clear();
    m.refusal = std::move(why);
    return m;
  };
  if (dest.empty()) return refuse("the destination is empty");
  for (unsigned char c : dest)
    if (c < 0x20 || c == 0x7F) return refuse("the destination holds the control character " + Hex2(c));
  // Split at backslashes that are characters of their own (in a double-byte code page 0x5C can
  // be the second byte of a character), converting to UTF-8 on the way; bytes the code page does
  // not give stay as they are.
  std::vector<std::string> raw(1);
  for (std::size_t pos = 0; pos < dest.size();) {
    char32_t c = 0;
    const std::size_t n = cp.decode(dest.substr(pos), c);
    if (n == 0) {
      raw.back() += dest[pos++];
      continue;
    }
    if (n == 1 && dest[pos] == '\\') raw.emplace_back();
    else AppendUtf8(raw.back(), c);
    pos += n;
  }
  if (raw.front().empty()) return refuse("the destination starts with a backslash (the root of a drive)");
  if (raw.back().empty()) return refuse("the destination ends with a backslash: it names no file");
  std::string& first = raw.front();
  if (first.size() >= 2 && first[1] == ':' && std::isalpha(static_cast<unsigned char>(first[0])))
    return refuse("the destination names a drive (" + first.substr(0, 2) + ")");
  // A leading variable becomes a directory of that name: %MAINDIR%\BIN\A.DLL, MAINDIR/BIN/A.DLL.
  std::vector<std::string> parts;
  // A variable needs at least one character between its percent signs, so a name that starts with
  // "%%" is not taken for one. Text after the variable becomes a part of its own:
  // "%MAINDIR%X\A.DLL" gives MAINDIR, X and A.DLL.
  if (first.size() > 2 && first[0] == '%') {
    const std::size_t close = first.find('%', 1);
    if (close != std::string::npos && close > 1) {
      parts.push_back(first.substr(1, close - 1));
      first.erase(0, close + 1);
      if (first.empty()) raw.erase(raw.begin());
      if (raw.empty()) return refuse("the destination is a variable alone: it names no file");
    }
  }
  // The doubled sign is reduced after the variable is taken off, so "100%%.txt" becomes "100%.txt"
  // without its signs being read as a variable's.
  for (std::string& part : raw) {
    std::string name;
    for (std::size_t i = 0; i < part.size(); ++i) {
      name += part[i];
      if (part[i] == '%' && i + 1 < part.size() && part[i + 1] == '%') ++i;  // %% is a percent sign
    }
    parts.push_back(std::move(name));
  }
  std::vector<std::string> kept;
  // The variable's name goes through the same checks as the other parts, since it becomes a
  // directory too. Empty parts and "." are dropped before the test for names made of dots and
  // blanks, which would otherwise refuse them.
  for (std::string& part : parts) {
    if (part.empty() || part == ".") continue;  // a\\b and a\.\b name a\b
    if (part == "..") return refuse("the destination goes up a directory ('..')");
    if (part.find_first_not_of(". ") == std::string::npos) return refuse("a part of the destination is only dots and blanks");
    if (part.find('/') != std::string::npos) return refuse("a name in the destination holds '/'");
    if (part.find(':') != std::string::npos) return refuse("a name in the destination holds ':' (a drive or a stream)");
    if (IsDeviceName(part)) return refuse("'" + part + "' in the destination is a device name");
    kept.push_back(std::move(part));
  }
  if (kept.empty()) return refuse("the destination names no file");
  // Runs after the checks, so a destination refused for one of its directories is refused in flat
  // mode as well.
  if (flat) kept.erase(kept.begin(), kept.end() - 1);
  m.parts = std::move(kept);
  return m;
}

// Settles entries whose paths are equal when ASCII case is ignored. The first pass unifies the
// spelling of directories and lets the later of two equal files win; the second refuses files
// whose path is needed as a directory. The second pass has to wait for the first, because the
// entry that needs the directory may come after the file.
void ResolveClashes(std::vector<Entry>& entries, std::vector<std::string>& warnings) {
  constexpr std::size_t npos = static_cast<std::size_t>(-1);
  // Directories keep the spelling they first had, so that BIN\a and bin\b share one directory.
  std::map<std::string, std::string> dirSpelling;  // folded path -> path as first written
  // Holds the entry that currently wins each path.
  std::map<std::string, std::size_t> files;        // folded path -> entry
  const auto place = [&](Entry& e) {
    std::string path, folded;
    std::size_t start = 0;
    // Walks the directories from the top, building the folded path and the spelled one side by
    // side. After "BIN/a.dll", the path "bin/B.dll" finds "bin" already stored as "BIN" and
    // becomes "BIN/B.dll", with the key "bin/b.dll".
    for (std::size_t slash; (slash = e.path.find('/', start)) != std::string::npos; start = slash + 1) {
      folded += (folded.empty() ? "" : "/") + Folded(e.path.substr(start, slash - start));
      auto [it, fresh] = dirSpelling.emplace(folded, path + (path.empty() ? "" : "/") + e.path.substr(start, slash - start));
      path = it->second;
    }
    e.path = path + (path.empty() ? "" : "/") + e.path.substr(start);
    return folded + (folded.empty() ? "" : "/") + Folded(e.path.substr(e.path.rfind('/') + 1));
  };
  std::vector<std::string> keys(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    // These entries keep an empty key, which the second pass uses to skip them.
    if (!e.HasData() || !e.refusal.empty()) continue;
    keys[i] = place(e);
    auto [it, fresh] = files.emplace(keys[i], i);
    if (!fresh) {
      Entry& earlier = entries[it->second];
      earlier.replacedBy = i;
      warnings.push_back("'" + e.path + "' is the destination of the entries at offsets " +
                         std::to_string(earlier.offset) + " and " + std::to_string(e.offset) +
                         ": the later one is extracted, as the installation would leave it");
      // The map moves on to the winner, so a third entry for the same path marks the second as
      // replaced, not the first again.
      it->second = i;
    }
  }
  // A file where another entry needs a directory: the file is refused (the directory's files win).
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    // A replaced entry is not written anyway; the entry that won has the same key and is tested in
    // its place.
    if (keys[i].empty() || e.replacedBy != npos) continue;
    if (dirSpelling.count(keys[i])) {
      e.refusal = "'" + e.path + "' is also a directory that other entries install into";
      e.path.clear();
    }
  }
}

// Reads the structures in the order in which each one locates the next: end of the installer,
// trailer, archive header, script, records. Damage before the records throws, because nothing can
// be placed without those structures. Damage among the records only ends the list, with a warning
// and scriptDamaged set, and the entries found so far are kept.
Installer OpenInstaller(VolumeReader& volumes, const OpenOptions& options) {
  std::string err;
  const std::optional<std::uint64_t> fileSize = volumes.Size(1, err);
  if (!fileSize) throw std::runtime_error(err);
  const std::string name = volumes.Name(1);
  if (*fileSize < format::kTrailerSize) throw std::runtime_error(name + " is too short for an installer");
  Installer in;
  const auto head = ReadBytes(volumes, 0, static_cast<std::size_t>(std::min<std::uint64_t>(*fileSize, format::kPeHeadBytes)));
  bool found = format::FindInstallerEnd(head, *fileSize, in.end, &err);
  if (found) {
    // The trailer is searched for in the bytes just before the installer's end, which need not be
    // the end of the file.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(in.end.end, format::kTrailerSearchBytes));
    found = format::ParseTrailerBefore(ReadBytes(volumes, in.end.end - n, n), in.end, in.trailer, &err);
  }
  if (!found) throw std::runtime_error(name + ": " + err);
  const auto headBytes = ReadBytes(volumes, in.trailer.archiveOffset,
                                   std::min<std::size_t>(in.trailer.archiveLength, format::kMaxArchiveHeaderSize));
  if (!format::ParseArchiveHeader(headBytes, in.header, &err)) throw std::runtime_error(name + ": " + err);
  if (in.header.ScriptEnd() > in.trailer.archiveLength) throw std::runtime_error(name + ": the archive ends inside the script");
  // The first parse saw only enough bytes for the header, which tells where the script ends. The
  // archive's start is now read again up to that point to obtain the script image, after the check
  // that the archive reaches so far.
  format::ArchiveHeader again;
  if (!format::ReadArchiveStart(ReadBytes(volumes, in.trailer.archiveOffset, static_cast<std::size_t>(in.header.ScriptEnd())),
                                again, in.image, &err))
    throw std::runtime_error(name + ": " + err);
  format::HeaderLayout layout;
  if (!format::ParseScriptHeader(in.image.data(), in.image.size(), in.script, &layout, &err))
    throw std::runtime_error(name + ": the script's header cannot be read: " + err);
  in.volumes = {in.script.volumeSize, in.script.firstVolumeOffset};
  // Checked before the volume helpers are called with these values.
  if (!in.volumes.Valid())
    throw std::runtime_error(name + ": the script gives a first-volume offset not below its volume size");
  in.dataBase = std::uint64_t(in.trailer.archiveOffset) + in.header.DataBaseOffset();
  in.volume1End = std::uint64_t(in.trailer.archiveOffset) + in.trailer.archiveLength;
  // Volume 1 stops at the archive's end or at the volume limit, whichever comes first. ReadLogical
  // goes by this value to decide when to leave volume 1.
  if (in.volumes.MultiVolume()) in.volume1End = std::min(in.volume1End, format::VolumeEndFor(in.volumes, 1));
  if (in.dataBase > in.volume1End) throw std::runtime_error(name + ": the archive ends before its data");

  std::string cpError;
  const auto cp = CodePage::Open(options.codePage, &cpError);
  if (!cp) throw std::runtime_error(cpError);
  const int langs = in.script.languageCount;
  const bool packageItems = in.header.options & format::options::kPackageItems;
  // Entries keep the script's order, which ResolveClashes needs in order to know which of two
  // files is the later one.
  for (std::size_t pos = layout.length; pos < in.image.size();) {
    format::InstructionView insn;
    if (!format::InstructionView::Read(in.image.data(), in.image.size(), pos, langs, 0, insn)) {
      in.warnings.push_back("the script cannot be read past offset " + std::to_string(pos) +
                            " (opcode " + std::to_string(in.image[pos]) + "): no entry after it is listed");
      in.scriptDamaged = true;
      break;
    }
    if (const std::optional<format::InstallFileRecord> record = format::ReadInstallFileRecord(insn)) {
      Entry e;
      e.offset = pos;
      e.opcode = insn.opcode();
      e.dataStart = record->dataStart;
      e.dataEnd = record->dataEnd;
      e.fileSize = record->fileSize;
      e.checksum = record->checksum;
      e.fileDate = record->fileDate;
      e.fileTime = record->fileTime;
      e.destination = record->destination;
      // Every Install File From Source is taken as a file of the machine, whatever its flags say.
      const format::FileDataForm form = record->op == format::Op::InstallFileFromSource
                                            ? format::FileDataForm::kFromSource
                                            : record->Form(packageItems);
      if (form == format::FileDataForm::kFromSource) e.source = Source::kFromSource;
      else if (form == format::FileDataForm::kPackage) e.source = Source::kPackage;
      // An entry without data in the archive gets no path, since there is nothing to write for it.
      if (e.HasData()) {
        MappedPath m = MapDestination(e.destination, *cp, options.flat);
        if (m.refusal.empty()) {
          for (const std::string& p : m.parts) e.path += (e.path.empty() ? "" : "/") + p;
        } else {
          e.refusal = std::move(m.refusal);
        }
      }
      in.entries.push_back(std::move(e));
    }
    pos += insn.length();
  }
  ResolveClashes(in.entries, in.warnings);
  return in;
}

// Copies `size` bytes from a position counted through the volumes as if they were one file, one
// piece per volume touched. If volume 1 ends at 1000, a read of 300 bytes at 900 takes 100 from
// volume 1 and then looks up the volume that holds position 1000 for the other 200. On failure
// `out` may be partly filled.
bool ReadLogical(VolumeReader& volumes, const Installer& in, std::uint64_t position, std::size_t size,
                 std::uint8_t* out, std::string& error) {
  while (size) {
    std::uint32_t volume = 1;
    std::uint64_t base = 0, end = in.volume1End;
    if (in.volumes.MultiVolume() && position >= in.volume1End) {
      // The volume helpers take 32-bit positions, and the cast below would otherwise drop the
      // upper bits.
      if (position > 0xFFFFFFFFull) {
        error = "the item lies past 4 GiB";
        return false;
      }
      volume = format::VolumeNumberFor(in.volumes, static_cast<std::uint32_t>(position));
      base = format::VolumeBaseFor(in.volumes, volume);
      end = format::VolumeEndFor(in.volumes, volume);
    }
    // Reached with a single volume, or when the position still belongs to volume 1 although the
    // archive has ended before it.
    if (volume == 1 && position >= in.volume1End) {
      error = "the item lies past the end of the archive";
      return false;
    }
    // The piece stops at the volume's end, and the next pass works out the following volume from
    // the new position.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, end - position));
    if (!volumes.Read(volume, position - base, n, out, error)) return false;
    position += n, out += n, size -= n;
  }
  return true;
}

// Blocks until the bytes fit. An item larger than the whole limit is let in once nothing else is
// held, or it would wait forever: with a limit of 100 and 60 in use, a request for 50 waits for a
// release, and one for 200 waits until use is 0. Each call needs a Release of the same amount.
void MemoryBudget::Acquire(std::uint64_t bytes) {
  std::unique_lock<std::mutex> lock(m_);
  cv_.wait(lock, [&] { return used_ == 0 || used_ + bytes <= limit_; });
  used_ += bytes;
}

void MemoryBudget::Release(std::uint64_t bytes) {
  {
    std::lock_guard<std::mutex> lock(m_);
    used_ -= bytes;
  }
  // Wakes all waiters because they want different amounts, and a single one woken might still not
  // fit while another would.
  cv_.notify_all();
}

// Collects the sink's pieces in one vector, without a budget or a way to cancel, so callers limit
// the size beforehand. After a failure the vector may hold the start of a large item.
bool ExpandToMemory(VolumeReader& volumes, const Installer& installer, const Entry& entry,
                    std::vector<std::uint8_t>& bytes, std::string& error) {
  bytes.clear();
  return ExpandEntry(volumes, installer, entry, [&](std::span<const std::uint8_t> b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return true;
  }, nullptr, error);
}

// Decodes one stored item into `sink`, by one of two ways. Small items are held whole, counted
// against the budget, and reach the sink only after the checksum has passed. Large ones are
// streamed through fixed buffers outside the budget, and the sink gets data before the size and
// checksum are known, so a caller must discard what it received when this returns false. If the
// sink itself stops the work, `error` is left as it was.
bool ExpandEntry(VolumeReader& volumes, const Installer& in, const Entry& e, const ByteSink& sink, MemoryBudget* budget,
                 std::string& error, const std::function<bool()>& cancelled) {
  if (e.dataEnd < e.dataStart) {
    error = "the record's data end (" + std::to_string(e.dataEnd) + ") lies before its start (" +
            std::to_string(e.dataStart) + ")";
    return false;
  }
  const std::uint64_t start = in.dataBase + e.dataStart;
  const std::uint32_t stored = e.StoredSize();
  // An item may end exactly at 4 GiB, hence the + 1. The sum is made in 64 bits and cannot wrap.
  if (start + stored > 0xFFFFFFFFull + 1) {
    error = "the item lies past 4 GiB";
    return false;
  }
  const auto checkCrc = [&](std::uint32_t crc) {
    // A checksum of 0 in the record means that there is none to compare.
    if (e.checksum == 0 || crc == e.checksum) return true;
    char text[80];
    std::snprintf(text, sizeof text, "checksum mismatch (CRC-32 0x%08X, the record says 0x%08X)", crc, e.checksum);
    error = text;
    return false;
  };
  if (stored <= kWholeItemLimit && e.fileSize <= kWholeItemLimit) {
    const std::uint64_t need = std::uint64_t(stored) + e.fileSize;
    if (budget) budget->Acquire(need);
    // Gives the memory back on every way out, exceptions included. It is declared before the two
    // buffers, so they are freed first and the budget is released after them.
    struct Release {
      MemoryBudget* b;
      std::uint64_t n;
      ~Release() {
        if (b) b->Release(n);
      }
    } release{budget, need};
    std::vector<std::uint8_t> item(stored), data(e.fileSize);
    if (!ReadLogical(volumes, in, start, stored, item.data(), error)) return false;
    if (!format::ExpandItemExact(item, data, &error)) return false;
    if (!checkCrc(format::Crc32(data))) return false;
    return sink(data);
  }
  // Streamed: pieces of the stored item in, pieces of data out, never more than the record's
  // size.
  constexpr std::size_t kPiece = 1 << 20;
  // The input buffer need not be larger than the stored item, so a short item that expands to a
  // lot takes little memory here.
  std::vector<std::uint8_t> inBuf(std::min<std::size_t>(kPiece, stored)), outBuf(kPiece);
  format::ItemDecoder decoder(stored);
  std::uint64_t pos = start, produced = 0;
  std::size_t have = 0, used = 0;
  std::uint32_t crc = 0;
  for (;;) {
    if (cancelled && cancelled()) {
      error = "interrupted";
      return false;
    }
    // Refills only when the last piece is used up, and never reads more than the decoder still
    // wants, so the bytes of the following item are not touched.
    if (used == have && decoder.inputWanted()) {
      have = std::min<std::size_t>(inBuf.size(), decoder.inputWanted());
      used = 0;
      if (!ReadLogical(volumes, in, pos, have, inBuf.data(), error)) return false;
      pos += have;
    }
    std::size_t consumed = 0, n = 0;
    const format::ItemStatus st = decoder.Decode(inBuf.data() + used, have - used, consumed, outBuf.data(), outBuf.size(), n);
    used += consumed;
    // `produced` never exceeds fileSize, so the subtraction cannot wrap. The test comes before the
    // sink, which therefore never receives more than the record's size.
    if (n > e.fileSize - produced) {
      error = "the item expands to more than " + std::to_string(e.fileSize) + " bytes";
      return false;
    }
    produced += n;
    crc = format::Crc32(outBuf.data(), n, crc);
    if (n && !sink(std::span(outBuf.data(), n))) return false;
    if (st == format::ItemStatus::kCorrupt) {
      error = "the item's data are corrupt";
      return false;
    }
    if (st == format::ItemStatus::kDone) break;
    // A round that takes nothing and gives nothing, though input was left or none was wanted,
    // would repeat without end. If the input has merely run out and more is wanted, the next round
    // refills it.
    if (consumed == 0 && n == 0 && (used < have || !decoder.inputWanted())) {
      error = "the item's data are corrupt";
      return false;
    }
  }
  // Too much data was caught in the loop, so this finds an item that finished short.
  if (produced != e.fileSize) {
    error = "the item expands to " + std::to_string(produced) + " bytes, not " + std::to_string(e.fileSize);
    return false;
  }
  return checkCrc(crc);
}

// Checks the items that follow the script and belong to no file record: the engine, eight support
// items and the disk-prompt dialog, stored one after another. Failures are collected, and `pos`
// moves on by the stored size whatever the outcome, so one damaged item does not hide the state of
// the next.
std::vector<std::string> VerifyArchiveItems(VolumeReader& volumes, const Installer& in) {
  std::vector<std::string> problems;
  std::uint64_t pos = std::uint64_t(in.trailer.archiveOffset) + in.header.ScriptEnd();
  // One item streamed through the decoder, at most `limit` expanded bytes; its CRC and size.
  const auto expand = [&](std::uint64_t at, std::uint32_t stored, std::uint64_t limit, std::uint64_t& size,
                          std::uint32_t& crc, std::string& error) {
    format::ItemDecoder decoder(stored);
    std::vector<std::uint8_t> inBuf(std::min<std::size_t>(1 << 20, stored)), outBuf(1 << 16);
    std::size_t have = 0, used = 0;
    size = 0, crc = 0;
    for (;;) {
      if (used == have && decoder.inputWanted()) {
        have = std::min<std::size_t>(inBuf.size(), decoder.inputWanted());
        used = 0;
        if (!ReadLogical(volumes, in, at, have, inBuf.data(), error)) return false;
        at += have;
      }
      std::size_t consumed = 0, n = 0;
      const auto st = decoder.Decode(inBuf.data() + used, have - used, consumed, outBuf.data(), outBuf.size(), n);
      used += consumed;
      // The size is counted before the limit is tested, so an item may go over by at most one
      // output buffer before it is stopped.
      size += n;
      crc = format::Crc32(outBuf.data(), n, crc);
      if (size > limit) {
        error = "it expands beyond " + std::to_string(limit) + " bytes";
        return false;
      }
      if (st == format::ItemStatus::kDone) return true;
      // The second condition stops a decoder that makes no progress, as in ExpandEntry.
      if (st == format::ItemStatus::kCorrupt || (consumed == 0 && n == 0 && (used < have || !decoder.inputWanted()))) {
        error = "its data are corrupt";
        return false;
      }
    }
  };
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  std::string error;
  if (in.header.HasEngine()) {
    if (!expand(pos, in.header.engineStoredSize, in.header.engineSize, size, crc, error))
      problems.push_back("the engine item: " + error);
    else if (size != in.header.engineSize || crc != in.header.engineCrc)
      problems.push_back("the engine item: checksum mismatch");
    pos += in.header.engineStoredSize;
  }
  // The limit for these is a fixed 64 MiB, and no size or checksum is compared; they pass if they
  // decode to their end. A size of 0 marks an absent item. The number in the message is the index
  // plus 3, so index 0 is reported as item 3.
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t stored = in.header.supportItemSizes[i];
    if (stored && !expand(pos, stored, 64u << 20, size, crc, error))
      problems.push_back("support item " + std::to_string(i + 3) + ": " + error);
    pos += stored;
  }
  if (in.header.promptDialogStoredSize) {
    if (!expand(pos, in.header.promptDialogStoredSize, in.header.promptDialogSize, size, crc, error))
      problems.push_back("the disk-prompt dialog item: " + error);
    else if (size != in.header.promptDialogSize)
      problems.push_back("the disk-prompt dialog item: it expands to " + std::to_string(size) + " bytes, not " +
                         std::to_string(in.header.promptDialogSize));
  }
  return problems;
}

// Reads the DOS date and time as local time, so the result depends on the time zone of the
// machine. A date of 0 or fields out of range give no value, and the caller then leaves the file's
// time alone.
std::optional<std::int64_t> LocalUnixTime(std::uint16_t date, std::uint16_t time) {
  if (date == 0 || !ValidDosDate(date) || !ValidDosTime(time)) return std::nullopt;
  const format::CivilTime c = format::FromDosDateTime({date, time});
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0: March 2001 is stored as 101 and 2.
  tm.tm_year = c.year - 1900;
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hour;
  tm.tm_min = c.minute;
  tm.tm_sec = c.second;
  tm.tm_isdst = -1;  // the zone's rule for that day
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<std::int64_t>(t);
}

namespace {

// Runs `work(entry)` for the given entries on a pool of threads, largest items first, calling
// the progress callback from this thread meanwhile.
RunResult RunPool(const Installer& in, const std::vector<std::size_t>& which, const RunOptions& options,
                  const std::function<bool(std::size_t, std::string&)>& work) {
  // The errors are indexed by entry, not by place in the queue, and the vector has its full size
  // before the threads start. Each thread writes only the slots of the items it took, so no lock
  // is needed.
  RunResult result;
  result.errors.resize(in.entries.size());
  std::vector<std::size_t> order = which;
  // Starting with the large items keeps one of them from being left to a single thread at the end.
  // Equal sizes keep the script's order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return in.entries[a].StoredSize() > in.entries[b].StoredSize();
  });
  std::uint64_t totalBytes = 0;
  for (std::size_t i : order) totalBytes += in.entries[i].fileSize;
  // hardware_concurrency may return 0, which becomes 1. The next line allows no more threads than
  // items, but at least one even for an empty list.
  unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(order.size(), 1)));
  std::atomic<std::size_t> next{0}, files{0}, failed{0};
  std::atomic<std::uint64_t> bytes{0};
  std::atomic<unsigned> running{threads};
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      // fetch_add hands out each queue place once. After a cancellation the rest of the queue is
      // still run through, so the items not started are marked "interrupted" and counted as
      // failed.
      for (std::size_t k; (k = next.fetch_add(1)) < order.size();) {
        const std::size_t i = order[k];
        std::string error;
        bool ok = false;
        if (options.cancelled && options.cancelled()) {
          error = "interrupted";
        } else {
          try {
            ok = work(i, error);
          } catch (const std::exception& e) {  // out of memory for one item: that item fails
            error = e.what();
          }
        }
        if (!ok) {
          result.errors[i] = error.empty() ? "failed" : error;
          ++failed;
        }
        ++files;
        bytes += in.entries[i].fileSize;
      }
      {
        // The count drops under the mutex, so the waiting thread cannot miss it between its test
        // of `running` and its wait.
        std::lock_guard<std::mutex> lock(m);
        --running;
      }
      cv.notify_all();
    });
  {
    std::unique_lock<std::mutex> lock(m);
    while (running) {
      // Wakes after 200 ms for the progress report, or sooner when a thread ends. The loop tests
      // `running` again, so a spurious wake does no harm.
      cv.wait_for(lock, std::chrono::milliseconds(200));
      if (options.progress && running) {
        // The callback runs without the lock, so a slow one does not hold up threads that are
        // finishing.
        lock.unlock();
        options.progress(files, order.size(), bytes, totalBytes);
        lock.lock();
      }
    }
  }
  for (auto& th : pool) th.join();
  if (options.progress) options.progress(files, order.size(), bytes, totalBytes);
  result.failed = failed;
  // The counters are final here, since the threads have been joined.
  result.done = files - failed;
  return result;
}

// The target directory and the directories below it, each opened relative to its parent without
// following a symbolic link, so that a link planted in the target cannot lead a write elsewhere.
class TargetTree {
 public:
  // Makes each prefix of the target in turn: "/a/b" tries "/a" and then "/a/b", skipping the empty
  // prefix before the first slash. Directories that exist are accepted. Symbolic links in the
  // target path itself are followed; the refusal of links starts below it.
  explicit TargetTree(const std::string& target) {
    std::string made;
    for (std::size_t start = 0; start <= target.size();) {
      std::size_t slash = target.find('/', start);
      if (slash == std::string::npos) slash = target.size();
      made = target.substr(0, slash);
      if (!made.empty() && ::mkdir(made.c_str(), 0777) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create '" + made + "': " + Errno());
      start = slash + 1;
    }
    root_ = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_ < 0) throw std::runtime_error("cannot open the target directory '" + target + "': " + Errno());
  }
  // Descriptors returned by ParentOf belong to the tree: callers must not close them, nor use them
  // after it is gone.
  ~TargetTree() {
    for (auto& [path, fd] : dirs_) ::close(fd);
    ::close(root_);
  }

  // The directory that holds `path` (the parts before its last '/'), made when missing; -1 with
  // `error`.
  int ParentOf(const std::string& path, std::string& error) {
    const std::size_t slash = path.rfind('/');
    // The root descriptor does not change after construction, so it is returned without the lock.
    if (slash == std::string::npos) return root_;
    std::lock_guard<std::mutex> lock(m_);
    return Open(path.substr(0, slash), error);
  }

 private:
  // Opens a directory through its parent, recursing until it meets a known directory or the root,
  // so "a/b/c" opens "a", then "a/b", then itself. The caller must hold the mutex. Failures are
  // not stored, so another file of the same directory tries again.
  int Open(const std::string& dir, std::string& error) {
    if (auto it = dirs_.find(dir); it != dirs_.end()) return it->second;
    const std::size_t slash = dir.rfind('/');
    const int parent = slash == std::string::npos ? root_ : Open(dir.substr(0, slash), error);
    if (parent < 0) return -1;
    const std::string name = slash == std::string::npos ? dir : dir.substr(slash + 1);
    // EEXIST also covers a file or a link of that name; the open below sorts those out.
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot create the directory '" + dir + "': " + Errno();
      return -1;
    }
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      // Looks at the name itself without following it, only to give a link its own message.
      struct stat st {};
      if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        error = "'" + dir + "' is a symbolic link in the target directory: not followed";
      else
        error = "cannot open the directory '" + dir + "': " + Errno();
      return -1;
    }
    dirs_.emplace(dir, fd);
    return fd;
  }

  int root_ = -1;
  std::mutex m_;
  std::map<std::string, int> dirs_;
};

// write may accept only part of the bytes, so the span is shortened by what was taken and the rest
// is tried again. A call interrupted by a signal is repeated; a result of 0 counts as an error, or
// the loop might not end.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes, std::string& error) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write: " + Errno();
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

// Decodes the data and throws them away, which leaves the size and checksum tests of ExpandEntry
// as the result. It takes every entry with data, also those refused or replaced, because their
// data can be checked without a path.
RunResult VerifyEntries(VolumeReader& volumes, const Installer& in, const RunOptions& options) {
  std::vector<std::size_t> which;
  for (std::size_t i = 0; i < in.entries.size(); ++i)
    if (in.entries[i].HasData()) which.push_back(i);
  MemoryBudget budget(options.memoryBudget);
  return RunPool(in, which, options, [&](std::size_t i, std::string& error) {
    return ExpandEntry(volumes, in, in.entries[i], [](std::span<const std::uint8_t>) { return true; }, &budget, error,
                       options.cancelled);
  });
}

RunResult ExtractEntries(VolumeReader& volumes, const Installer& in, const std::string& target,
                         const RunOptions& options, bool keepDates) {
  // Built before the threads start, so a target that cannot be made or opened throws to the caller
  // and is not reported once per file.
  TargetTree tree(target);
  std::vector<std::size_t> which;
  for (std::size_t i = 0; i < in.entries.size(); ++i)
    if (in.entries[i].Extracted()) which.push_back(i);
  MemoryBudget budget(options.memoryBudget);
  const std::string pid = std::to_string(::getpid());
  return RunPool(in, which, options, [&](std::size_t i, std::string& error) {
    const Entry& e = in.entries[i];
    const int dir = tree.ParentOf(e.path, error);
    if (dir < 0) return false;
    const std::string name = e.path.substr(e.path.rfind('/') + 1);
    // Written under a name that says it is incomplete, renamed when complete and checked.
    const std::string temp = ".vaskx-partial-" + pid + "-" + std::to_string(i);
    // The process id and entry index keep the names of concurrent writers apart, and O_EXCL makes
    // an existing file of that name an error instead of reusing it.
    const int fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = "cannot create a file in the directory of '" + e.path + "': " + Errno();
      return false;
    }
    std::string why;
    bool ok = ExpandEntry(volumes, in, e, [&](std::span<const std::uint8_t> b) { return WriteAll(fd, b, why); }, &budget,
                          error, options.cancelled);
    // When a write fails, the sink stops ExpandEntry without setting `error`; the cause is in
    // `why`.
    if (!ok && !why.empty()) error = why;
    if (ok && keepDates) {
      // Set after the last write, which would otherwise put the current time back.
      if (const auto t = LocalUnixTime(e.fileDate, e.fileTime)) {
        const timespec times[2] = {{static_cast<time_t>(*t), 0}, {static_cast<time_t>(*t), 0}};
        ::futimens(fd, times);
      }
    }
    // Some file systems report a failed write only at close, so this counts as part of writing. An
    // earlier error is kept.
    if (::close(fd) != 0 && ok) {
      error = "cannot write: " + Errno();
      ok = false;
    }
    struct stat st {};
    // The rename would fail on a directory as well; testing first gives a clearer message.
    if (ok && ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      error = "a directory of that name is in the way";
      ok = false;
    }
    // rename replaces a symbolic link of that name itself, never what it points to.
    if (ok && ::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
      error = "cannot rename it into place: " + Errno();
      ok = false;
    }
    // Whatever step failed, the partial file is removed, and a file already at the destination is
    // left as it was.
    if (!ok) ::unlinkat(dir, temp.c_str(), 0);
    return ok;
  });
}

}  // namespace vask::tools::extract
