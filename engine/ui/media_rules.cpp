#include "ui/media_rules.h"

namespace vask::engine {
namespace {

constexpr std::uint32_t kSndAsync = 0x0001;
constexpr std::uint32_t kSndNoDefault = 0x0002;
constexpr std::uint32_t kSndLoop = 0x0008;

constexpr std::uint32_t kWsChild = 0x40000000;
constexpr std::uint32_t kWsVisible = 0x10000000;
constexpr std::uint32_t kMciWndNoPlaybar = 0x0002;
constexpr std::uint32_t kMciWndNotifyMode = 0x0100;
constexpr std::uint32_t kMciWndNoErrorDialog = 0x4000;

int Scaled(std::uint16_t value, int screen, int design) {
  const long long scaled = static_cast<long long>(value) * screen / design;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(scaled & 0xFFFF));
}

}  // namespace

std::uint32_t SoundFlags(bool loop) { return kSndAsync | kSndNoDefault | (loop ? kSndLoop : 0); }

std::uint32_t VideoWindowStyle(bool silent) {
  return kWsChild | kWsVisible | kMciWndNoPlaybar | kMciWndNotifyMode | (silent ? kMciWndNoErrorDialog : 0);
}

VideoPlace ScaledVideoPlace(std::uint16_t x, std::uint16_t y, int screenWidth, int screenHeight) {
  return {Scaled(x, screenWidth, 640), Scaled(y, screenHeight, 480)};
}

}  // namespace vask::engine
