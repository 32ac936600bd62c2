// Packing the payload in bounded memory: every file is read in chunks, the chunks are deflated on
// the worker threads (each chunk primed with the 32 KiB before it, so that an item stays one
// deflate stream) and appended in order to the data store, a spill file for installers. At most
// a window of chunks is in flight, so peak memory is about threads x chunk size whatever the
// payload. Identical files are stored once.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "metafile_form.h"
#include "package.h"
#include "read_at.h"
#include "vask/format/archive.h"
#include "vask/format/dos_time.h"
#include "vask/format/stored_picture.h"
#include "vask/format/version_info.h"

namespace vask::tools {

namespace {

std::string Errno() { return std::strerror(errno); }

// A file descriptor closed when it goes.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};


// Where the stored items go: memory (tests, raw builds of small payloads) or a spill file.
class DataStore {
 public:
  explicit DataStore(const std::string& spillPath) : path_(spillPath) {
    if (path_.empty()) return;
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0) throw std::runtime_error("cannot create '" + path_ + "': " + Errno());
  }
  ~DataStore() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Writes at `pos` (at most the current end) and moves the end to the piece's end.
  void WriteAt(std::uint64_t pos, std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) {
      memory_.resize(static_cast<std::size_t>(pos));
      memory_.insert(memory_.end(), bytes.begin(), bytes.end());
    } else {
      for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(pos + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("cannot write '" + path_ + "': " + Errno());
        done += static_cast<std::size_t>(n);
      }
    }
    size_ = pos + bytes.size();
  }
  std::uint64_t size() const { return size_; }

  bool Stream(const format::ArchiveBuilder::Sink& sink, std::string* error) const {
    if (fd_ < 0) {
      if (sink(memory_)) return true;
      if (error) *error = "cannot write the archive";
      return false;
    }
    std::vector<std::uint8_t> buf(1 << 20);
    for (std::uint64_t pos = 0; pos < size_;) {
      if (BuildInterrupted()) {
        if (error) *error = "interrupted";
        return false;
      }
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), size_ - pos));
      std::string err;
      if (!ReadAt(fd_, buf.data(), n, pos, err)) {
        if (error) *error = "cannot read back '" + path_ + "': " + (err.empty() ? "file shrank" : err);
        return false;
      }
      if (!sink(std::span(buf.data(), n))) {
        if (error && error->empty()) *error = "cannot write the archive";
        return false;
      }
      pos += n;
    }
    return true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  std::vector<std::uint8_t> memory_;
  std::uint64_t size_ = 0;
};

// One payload file as the packer sees it.
struct Source {
  std::uint64_t size = 0;
  format::DosDateTime time;
  std::vector<std::uint8_t> memory;  // the converted bytes of a picture; files are read from disk
  bool inMemory = false;
  std::size_t canonical = 0;  // the payload whose stored item this one shares
};

// Reads [offset, offset + size) of the source's bytes into `out`.
bool ReadSource(const PayloadFile& file, const Source& src, std::uint64_t offset, std::size_t size,
                std::vector<std::uint8_t>& out, std::string& error) {
  out.resize(size);
  if (src.inMemory) {
    std::memcpy(out.data(), src.memory.data() + offset, size);
    return true;
  }
  Fd f(::open(file.path.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.fd < 0) {
    error = "cannot open payload file '" + file.path + "': " + Errno();
    return false;
  }
  std::string why;
  if (!ReadAt(f.fd, out.data(), size, offset, why)) {
    error = why.empty() ? "payload file '" + file.path + "' changed size while it was read"
                        : "cannot read payload file '" + file.path + "': " + why;
    return false;
  }
  if (offset + size == src.size) {
    // The last piece: the file must end here too, or it grew while it was read.
    std::uint8_t extra;
    if (::pread(f.fd, &extra, 1, static_cast<off_t>(src.size)) > 0) {
      error = "payload file '" + file.path + "' changed size while it was read";
      return false;
    }
  }
  return true;
}

// The version resource of a program too large to be one chunk: mapped, so that only the pages the
// resource walk touches are read.
std::optional<format::FixedVersion> VersionOfLargeFile(const std::string& path, std::uint64_t size) {
  Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.fd < 0) return std::nullopt;
  void* p = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, f.fd, 0);
  if (p == MAP_FAILED) return std::nullopt;
  auto v = format::ReadFixedVersion(std::span(static_cast<const std::uint8_t*>(p), static_cast<std::size_t>(size)));
  ::munmap(p, static_cast<std::size_t>(size));
  return v;
}

// Whether two payload files hold the same bytes (same size known), compared piece by piece.
bool SameBytes(const PayloadFile& fa, const Source& a, const PayloadFile& fb, const Source& b, std::string& error) {
  std::vector<std::uint8_t> x, y;
  const std::size_t piece = 1 << 20;
  for (std::uint64_t pos = 0; pos < a.size; pos += piece) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(piece, a.size - pos));
    if (!ReadSource(fa, a, pos, n, x, error) || !ReadSource(fb, b, pos, n, y, error)) return false;
    if (x != y) return false;
  }
  return true;
}

void ParallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::min<std::size_t>(threads, count); ++t)
    pool.emplace_back([&] {
      for (std::size_t i; (i = next.fetch_add(1)) < count && !BuildInterrupted();) body(i);
    });
  for (auto& th : pool) th.join();
}

// Stats every payload, reads pictures, and points identical contents at their first payload
// (candidates by size, then by CRC-32, confirmed byte for byte).
std::vector<Source> PlanSources(const Program& program, unsigned threads) {
  const auto& files = program.payloads;
  std::vector<Source> sources(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    Source& s = sources[i];
    s.canonical = i;
    const PayloadFile& f = files[i];
    if (f.kind == PayloadKind::Generated) {
      s.memory = f.bytes;
      s.size = s.memory.size();
      s.inMemory = true;
      continue;
    }
    struct stat st {};
    if (::stat(f.path.c_str(), &st) != 0)
      throw CompileError(f.loc, "cannot read payload file '" + f.path + "': " + Errno());
    if (!S_ISREG(st.st_mode)) throw CompileError(f.loc, "payload file '" + f.path + "' is not a regular file");
    s.time = format::DosDateTimeFromLocalTime(st.st_mtime);
    s.size = static_cast<std::uint64_t>(st.st_size);
    if (f.kind == PayloadKind::Picture) {
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(s.size));
      std::string err;
      if (!ReadSource(f, s, 0, bytes.size(), bytes, err)) throw CompileError(f.loc, err);
      if (LooksLikeMetafile(bytes)) {
        // Stored as the engine plays it: its mapping for the fixed viewport, then its size.
        std::optional<PictureSize> size;
        if (f.pictureWidth && f.pictureHeight) size = PictureSize{f.pictureWidth, f.pictureHeight};
        s.memory = MetafileToStoredForm(bytes, size, &err);
        if (!err.empty()) throw CompileError(f.loc, f.path + ": " + err);
      } else {
        const bool bitmap = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
        s.memory = BitmapToStoredPicture(bytes, &err);
        if (!err.empty()) throw CompileError(f.loc, f.path + ": " + err);
        // A bitmap the engine could not draw from its own bytes (pixel data cut short, a colour
        // table over its bits) would not be shown: refused here.
        if (bitmap && !format::stored_picture::CheckStoredPicture(s.memory, &err))
          throw CompileError(f.loc, f.path + ": the picture cannot be shown: " + err);
      }
      s.size = s.memory.size();
      s.inMemory = true;
    } else if (s.size == 0) {
      // Some files report no size and still have bytes (those of /proc): read one to be sure.
      Fd fd(::open(f.path.c_str(), O_RDONLY | O_CLOEXEC));
      std::uint8_t byte;
      if (fd.fd < 0) throw CompileError(f.loc, "cannot open payload file '" + f.path + "': " + Errno());
      if (::read(fd.fd, &byte, 1) != 0)
        throw CompileError(f.loc, "payload file '" + f.path + "' changed size while it was read");
    }
    if (s.size > 0xFFFFFFFFull)
      throw CompileError(f.loc, "payload file '" + f.path + "' is " + std::to_string(s.size) +
                                    " bytes: an installer holds at most 4 GiB (the instructions' sizes and offsets are 32 bits)");
  }

  std::map<std::pair<int, std::uint64_t>, std::vector<std::size_t>> bySize;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (sources[i].size) bySize[{static_cast<int>(files[i].kind), sources[i].size}].push_back(i);
  std::vector<std::size_t> candidates;
  for (const auto& [key, list] : bySize)
    if (list.size() > 1) candidates.insert(candidates.end(), list.begin(), list.end());
  if (candidates.empty()) return sources;

  std::vector<std::uint32_t> crc(files.size());
  std::vector<std::string> errors(files.size());
  ParallelFor(candidates.size(), threads, [&](std::size_t k) {
    const std::size_t i = candidates[k];
    std::vector<std::uint8_t> buf;
    std::uint32_t c = 0;
    for (std::uint64_t pos = 0; pos < sources[i].size; pos += buf.size()) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(1 << 20, sources[i].size - pos));
      if (!ReadSource(files[i], sources[i], pos, n, buf, errors[i])) return;
      c = format::Crc32(buf, c);
    }
    crc[i] = c;
  });
  if (BuildInterrupted()) throw BuildInterruption();
  std::sort(candidates.begin(), candidates.end());
  std::map<std::tuple<int, std::uint64_t, std::uint32_t>, std::vector<std::size_t>> firsts;
  for (std::size_t i : candidates) {
    if (!errors[i].empty()) throw CompileError(files[i].loc, errors[i]);
    auto& list = firsts[{static_cast<int>(files[i].kind), sources[i].size, crc[i]}];
    for (std::size_t j : list) {
      std::string err;
      if (SameBytes(files[j], sources[j], files[i], sources[i], err)) {
        sources[i].canonical = j;
        break;
      }
      if (!err.empty()) throw CompileError(files[i].loc, err);
    }
    if (sources[i].canonical == i) list.push_back(i);
  }
  return sources;
}

// One chunk of one stored item: what a worker reads and deflates.
struct Task {
  std::size_t payload;  // the canonical payload
  std::uint64_t offset;
  std::size_t length;
  bool first, last;
};

struct Done {
  std::vector<std::uint8_t> bytes;  // stored form (single-chunk items) or a deflate piece / raw chunk
  std::uint32_t crc = 0;
  std::optional<format::FixedVersion> version;
  std::string error;
};

}  // namespace

std::vector<PayloadFacts> PackPayload(const Program& program, format::ArchiveBuilder& archive, int level,
                                      unsigned threads, const PackProgress& progress, const PackOptions& options) {
  const auto& files = program.payloads;
  std::vector<PayloadFacts> facts(files.size());
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  auto store = std::make_shared<DataStore>(options.spillPath);
  if (files.empty()) {
    archive.SetDataSource(0, [store](const format::ArchiveBuilder::Sink& sink, std::string* e) { return store->Stream(sink, e); });
    return facts;
  }
  const std::vector<Source> sources = PlanSources(program, threads);

  // The limit, checked before anything is compressed: a stored item is at most one byte larger
  // than its data, so the payload after merging must fit with that byte each.
  std::uint64_t bound = 0, totalBytes = 0;
  std::vector<std::size_t> sharers(files.size(), 0);
  for (std::size_t i = 0; i < files.size(); ++i) {
    ++sharers[sources[i].canonical];
    if (sources[i].canonical != i || !sources[i].size) continue;
    bound += sources[i].size + 1;
    totalBytes += sources[i].size;
    if (bound > options.limit)
      throw CompileError(files[i].loc,
                         "the payload passes 4 GiB with '" + files[i].path + "' (" + std::to_string(bound) +
                             " bytes stored at most, " + std::to_string(options.limit) +
                             " fit): an installer holds at most 4 GiB, volumes included, because the "
                             "instructions' offsets are 32 bits");
  }

  // Pages first (or last), each group in payload order.
  std::vector<std::size_t> order;
  const auto isPage = [&](std::size_t i) { return files[i].kind != PayloadKind::File; };
  for (const bool pages : {!options.pagesLast, options.pagesLast})
    for (std::size_t i = 0; i < files.size(); ++i)
      if (isPage(i) == pages) order.push_back(i);

  std::vector<Task> tasks;
  const std::size_t chunk = std::max<std::size_t>(options.chunkSize, format::kDeflateWindow);
  for (const std::size_t i : order) {
    if (sources[i].canonical != i || !sources[i].size) continue;
    if (sources[i].size <= options.wholeItemLimit) {
      tasks.push_back({i, 0, static_cast<std::size_t>(sources[i].size), true, true});
      continue;
    }
    for (std::uint64_t off = 0; off < sources[i].size; off += chunk) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, sources[i].size - off));
      tasks.push_back({i, off, n, off == 0, off + n == sources[i].size});
    }
  }

  // Workers take tasks in order but never more than `window` ahead of the writer, nor more than
  // inflightLimit bytes of payload (a whole item can be several MiB).
  const std::size_t window = 64 * static_cast<std::size_t>(threads);
  std::uint64_t inflight = 0;
  std::vector<std::optional<Done>> ready(tasks.size());
  std::size_t written = 0;  // tasks the writer has taken
  std::size_t next = 0;
  bool stop = false;
  std::mutex m;
  std::condition_variable readyCv, roomCv;
  auto work = [&](const Task& t) {
    Done d;
    const PayloadFile& f = files[t.payload];
    const Source& s = sources[t.payload];
    const std::size_t dict = t.first ? 0 : format::kDeflateWindow;
    std::vector<std::uint8_t> buf;
    if (!ReadSource(f, s, t.offset - dict, t.length + dict, buf, d.error)) return d;
    const auto data = std::span(buf).subspan(dict);
    d.crc = format::Crc32(data);
    if (t.first && data.size() >= 2 && data[0] == 'M' && data[1] == 'Z')
      d.version = t.last ? format::ReadFixedVersion(data) : VersionOfLargeFile(f.path, s.size);
    if (t.first && t.last) {
      d.bytes = format::CompressItem(data, level);
    } else if (level == 0) {
      d.bytes.assign(data.begin(), data.end());
    } else {
      d.bytes = format::DeflatePiece(std::span(buf).first(dict), data, t.last, level);
      if (d.bytes.empty()) d.error = "cannot compress payload file '" + f.path + "'";
    }
    d.bytes.shrink_to_fit();  // it waits for the writer: keep no spare room of the worst case
    return d;
  };
  std::vector<std::thread> pool;
  for (unsigned k = 0; k < std::min<std::size_t>(threads, tasks.size()); ++k) {
    pool.emplace_back([&] {
      for (;;) {
        std::size_t i;
        {
          std::unique_lock<std::mutex> lock(m);
          roomCv.wait(lock, [&] {
            return stop || next >= tasks.size() ||
                   (next < written + window &&
                    (next == written || inflight + tasks[next].length <= options.inflightLimit));
          });
          if (stop || next >= tasks.size()) return;
          i = next++;
          inflight += tasks[i].length;
        }
        Done d;
        if (BuildInterrupted()) {
          d.error = "interrupted";
        } else {
          try {
            d = work(tasks[i]);
          } catch (const std::exception& e) {  // out of memory: reported, not fatal to the process
            d.error = "cannot compress payload file '" + files[tasks[i].payload].path + "': " + e.what();
          }
        }
        {
          std::lock_guard<std::mutex> lock(m);
          ready[i] = std::move(d);
        }
        readyCv.notify_all();
      }
    });
  }
  auto finish = [&] {
    {
      std::lock_guard<std::mutex> lock(m);
      stop = true;
    }
    roomCv.notify_all();
    for (auto& th : pool) th.join();
  };

  std::uint64_t doneBytes = 0;
  std::size_t doneFiles = 0;
  std::uint64_t itemStart = 0;
  std::uint32_t crc = 0;
  try {
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      const Task& t = tasks[i];
      Done d;
      {
        std::unique_lock<std::mutex> lock(m);
        while (!ready[i]) {
          readyCv.wait_for(lock, std::chrono::milliseconds(50));
          if (BuildInterrupted()) throw BuildInterruption();
        }
        d = std::move(*ready[i]);
        ready[i].reset();
        ++written;
        inflight -= t.length;
      }
      roomCv.notify_all();
      if (BuildInterrupted()) throw BuildInterruption();
      if (!d.error.empty()) throw CompileError(files[t.payload].loc, d.error);
      if (t.first) {
        itemStart = store->size();
        crc = 0;
        if (!t.last) {
          const std::uint8_t method = level == 0 ? format::kMethodStored : format::kMethodDeflate;
          store->WriteAt(itemStart, std::span(&method, 1));
        }
        facts[t.payload].version = d.version;
      }
      store->WriteAt(store->size(), d.bytes);
      crc = format::Crc32Combine(crc, d.crc, t.length);
      doneBytes += t.length;
      if (t.last) {
        const std::uint64_t size = sources[t.payload].size;
        if (level > 0 && !t.first && store->size() - itemStart >= size + 1) {
          // Deflate did not shrink it: store it instead, read again (the data must not change).
          const std::uint8_t method = format::kMethodStored;
          store->WriteAt(itemStart, std::span(&method, 1));
          std::uint32_t again = 0;
          std::vector<std::uint8_t> buf;
          for (std::uint64_t off = 0; off < size; off += chunk) {
            if (BuildInterrupted()) throw BuildInterruption();
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, size - off));
            std::string err;
            if (!ReadSource(files[t.payload], sources[t.payload], off, n, buf, err))
              throw CompileError(files[t.payload].loc, err);
            again = format::Crc32(buf, again);
            store->WriteAt(itemStart + 1 + off, buf);
          }
          if (again != crc)
            throw CompileError(files[t.payload].loc,
                               "payload file '" + files[t.payload].path + "' changed while it was read");
        }
        PayloadFacts& pf = facts[t.payload];
        pf.start = static_cast<std::uint32_t>(itemStart);
        pf.end = static_cast<std::uint32_t>(store->size());
        pf.size = static_cast<std::uint32_t>(size);
        pf.checksum = crc;
        doneFiles += sharers[t.payload];
      }
      if (progress) progress(doneFiles, files.size(), doneBytes, totalBytes);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();

  std::uint32_t pos = 0;  // an empty item lies where the data stood when its turn came
  for (const std::size_t i : order) {
    if (sources[i].canonical != i) continue;
    if (!sources[i].size) facts[i] = PayloadFacts{pos, pos, 0, 0, {}, {}};
    else pos = facts[i].end;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (sources[i].canonical != i) facts[i] = facts[sources[i].canonical];
    facts[i].time = sources[i].time;
  }
  if (progress) progress(files.size(), files.size(), totalBytes, totalBytes);
  if (store->size() > options.limit) throw CompileError(files.back().loc, "the payload passes 4 GiB");
  archive.SetDataSource(static_cast<std::uint32_t>(store->size()),
                        [store](const format::ArchiveBuilder::Sink& sink, std::string* e) { return store->Stream(sink, e); });
  return facts;
}

}  // namespace vask::tools
