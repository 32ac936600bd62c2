#include "vask/format/result_json.h"

#include "vask/format/utf8.h"

#include <cstdint>

namespace vask::format::result {
namespace {

// Windows-1252's 0x80-0x9F; the undefined five map to themselves (C1 controls, escaped below).
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the valid UTF-8 sequence at text[i] (overlong forms, surrogates and values past
// U+10FFFF are not valid), or 0.
std::size_t Utf8Length(std::string_view text, std::size_t i, std::uint32_t& c) {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = b(i);
  std::size_t n = 0;
  std::uint32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) n = 2, c = lead & 0x1F, min = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3, c = lead & 0x0F, min = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4, c = lead & 0x07, min = 0x10000;
  else return 0;
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

void PutList(std::string& out, const char* name, const std::vector<PathReason>& list) {
  out += ",\n \"";
  out += name;
  out += "\": [";
  for (std::size_t i = 0; i < list.size(); ++i) {
    out += i ? ", " : "";
    out += "{\"path\": " + JsonString(list[i].path) + ", \"reason\": " + JsonString(list[i].reason) + "}";
  }
  out += "]";
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    std::uint32_t c = byte;
    std::size_t n = 1;
    if (byte >= 0x80) {
      n = Utf8Length(text, i, c);
      if (n == 0) {
        n = 1;
        c = byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
      }
    }
    i += n;
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      AppendUtf8(out, static_cast<char32_t>(c));
    }
  }
  return out + "\"";
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, static_cast<char32_t>(c));
  }
  return out;
}

std::string ResultJson(const RunResult& r) {
  std::string out = "{\"outcome\": " + JsonString(r.outcome);
  out += ",\n \"exitCode\": " + std::to_string(r.exitCode);
  out += ",\n \"restartNeeded\": ";
  out += r.restartNeeded ? "true" : "false";
  out += ",\n \"queuedForRestart\": [";
  for (std::size_t i = 0; i < r.queuedForRestart.size(); ++i) out += (i ? ", " : "") + JsonString(r.queuedForRestart[i]);
  out += "]";
  out += ",\n \"log\": " + JsonString(r.log);
  out += ",\n \"installLog\": " + JsonString(r.installLog);
  out += ",\n \"error\": " + JsonString(r.error);
  if (r.kept) PutList(out, "kept", *r.kept);
  if (r.failed) PutList(out, "failed", *r.failed);
  return out + "}\n";
}

}  // namespace vask::format::result
