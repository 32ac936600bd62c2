/*
 * Repeats pread until the whole range is in, since one call may return fewer bytes than asked.
 */
#include "read_at.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vask::tools {

bool ReadAt(int fd, std::uint8_t* out, std::size_t size, std::uint64_t offset, std::string& error) {
  error.clear();
  while (size) {
    const ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return false;
    }
    // End of file: `error` stays empty from the clear above, so callers can tell this from a
    // failed read.
    if (n == 0) return false;
    out += n, size -= static_cast<std::size_t>(n), offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace vask::tools
