#include "files/executable.h"

#include <cstdint>

#include "files/file_io.h"
#include "vask/format/pe_image.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

bool ReadExactly(HANDLE file, std::uint8_t* buffer, std::size_t count) {
  DWORD got = 0;
  return FileReadPart(file, buffer, static_cast<DWORD>(count), got) && got == count;
}

bool SeekTo(HANDLE file, std::uint32_t offset) {
  // An offset past 2 GB is no header of a real file, and the seek would take it as negative.
  return offset <= 0x7FFFFFFFu && FileSeek(file, static_cast<LONG>(offset), SeekOrigin::Begin) == offset;
}

}  // namespace

bool IsWin32Executable(const char* path) {
  const HANDLE file = FileOpen(path, FileMode::Read, false);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::uint8_t b[fmt::kPeOffsetBytes];
  bool pe = ReadExactly(file, b, fmt::kDosSignatureBytes) && fmt::IsDosSignature({b, fmt::kDosSignatureBytes}) &&
            SeekTo(file, fmt::kPeOffsetField) && ReadExactly(file, b, fmt::kPeOffsetBytes) &&
            SeekTo(file, fmt::PeOffsetFrom({b, fmt::kPeOffsetBytes})) &&
            ReadExactly(file, b, fmt::kPeSignatureBytes) && fmt::IsPeSignature({b, fmt::kPeSignatureBytes});
  CloseHandle(file);
  return pe;
}

}  // namespace vask::engine
