/*
 * Converts between UTF-8 text and the bytes of a Windows code page. Code page 1252 uses a table
 * kept here; the others go through a pair of iconv handles, and a null handle is what selects the
 * table. EncodeText decodes one character at a time and asks encode for its bytes, which are
 * cached per character. UTF-8 should pass FindInvalidUtf8 first, because DecodeUtf8 does not
 * validate.
 */
#include "code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace vask::tools {

namespace {

// Above 0x10FFFF, the last code point, so it cannot be mistaken for a character.
constexpr char32_t kNone = 0xFFFFFFFF;

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five bytes the code page leaves undefined.
// Bytes 0xA0 to 0xFF are the code points of the same value.
constexpr char16_t k1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t Decode1252(unsigned char b) {
  if (b < 0x80 || b >= 0xA0) return b;
  return k1252High[b - 0x80] ? k1252High[b - 0x80] : kNone;
}

iconv_t OpenIconv(const std::string& to, const std::string& from) { return iconv_open(to.c_str(), from.c_str()); }

}  // namespace

// Returns where the broken sequence starts, not the byte that breaks it, or npos for valid text.
std::size_t FindInvalidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) { ++i; continue; }
    int n;
    char32_t min;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF) n = 1, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) n = 2, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) n = 3, min = 0x10000;
    else return i;
    // The mask keeps the payload bits of the lead byte. For E2 82 AC, n is 2 and the mask 0x0F: 2,
    // then 0x82, then 0x20AC.
    char32_t c = b & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return i;
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return i;
      c = (c << 6) | (t & 0x3F);
    }
    // Refuses overlong forms such as E0 80 80, which decodes to 0, below the minimum 0x800, and
    // also surrogates.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return i;
    i += static_cast<std::size_t>(n) + 1;
  }
  return std::string_view::npos;
}

// Needs pos inside the text and valid UTF-8; it guards just against running off the end.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos) {
  const auto b = static_cast<unsigned char>(s[pos++]);
  if (b < 0x80) return b;
  const int n = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  char32_t c = b & (0x3F >> n);
  for (int k = 0; k < n && pos < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
  return c;
}

std::string CodePointName(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

bool IsVisible(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD) return false;
  if ((c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F)) return false;
  // The last test also takes in the code points above 0xFFFF, so those count as not visible.
  if (c == 0x3000 || c == 0xFEFF || (c >= 0xE000 && c <= 0xF8FF) || c >= 0xFFF0) return false;
  return true;
}

std::unique_ptr<CodePage> CodePage::Open(int number, std::string* error) {
  std::unique_ptr<CodePage> cp(new CodePage(number));
  // Both handles stay null here, so 1252 works without iconv.
  if (number == 1252) return cp;
  const std::string n = std::to_string(number);
  for (const std::string& name : {"CP" + n, "WINDOWS-" + n}) {
    iconv_t to = OpenIconv(name, "UTF-32LE");
    if (to == reinterpret_cast<iconv_t>(-1)) continue;
    iconv_t from = OpenIconv("UTF-32LE", name);
    if (from == reinterpret_cast<iconv_t>(-1)) {
      // This handle is not yet stored in the object, so its destructor would not close it.
      iconv_close(to);
      continue;
    }
    cp->toCodePage_ = to;
    cp->fromCodePage_ = from;
    break;
  }
  if (!cp->toCodePage_) {
    if (error) *error = "code page " + n + " is not available (iconv knows neither CP" + n + " nor WINDOWS-" + n + ")";
    return nullptr;
  }
  // Scripts, names and escapes are ASCII: the code page must leave it alone.
  for (char32_t c = 0; c < 0x80; ++c) {
    const char b = static_cast<char>(c);
    std::string bytes;
    if (!cp->convert(cp->toCodePage_, std::string_view(reinterpret_cast<const char*>(&c), 4), bytes) ||
        bytes != std::string(1, b) || cp->decodeExactly(std::string_view(&b, 1)) != c) {
      if (error) *error = "code page " + n + " is not an ANSI code page (its bytes 0 to 127 are not ASCII)";
      return nullptr;
    }
  }
  return cp;
}

CodePage::~CodePage() {
  if (toCodePage_) iconv_close(static_cast<iconv_t>(toCodePage_));
  if (fromCodePage_) iconv_close(static_cast<iconv_t>(fromCodePage_));
}

bool CodePage::convert(void* handle, std::string_view in, std::string& out) const {
  auto cd = static_cast<iconv_t>(handle);
  char buf[32];
  char* inp = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char* outp = buf;
  std::size_t outLeft = sizeof buf;
  // Puts the handle back into its initial state, since an earlier call may have failed halfway.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return false;
  // Flush: code pages with combining characters hold a letter back until they see what follows.
  if (iconv(cd, nullptr, nullptr, &outp, &outLeft) == static_cast<std::size_t>(-1)) return false;
  out.assign(buf, static_cast<std::size_t>(outp - buf));
  return true;
}

char32_t CodePage::decodeExactly(std::string_view bytes) const {
  if (!fromCodePage_) return bytes.size() == 1 ? Decode1252(static_cast<unsigned char>(bytes[0])) : kNone;
  std::string out;
  // Four bytes of UTF-32 are exactly one character; bytes that give none or several are refused.
  if (!convert(fromCodePage_, bytes, out) || out.size() != 4) return kNone;
  char32_t c = 0;
  for (int i = 3; i >= 0; --i) c = (c << 8) | static_cast<unsigned char>(out[static_cast<std::size_t>(i)]);
  return c;
}

// An empty result means the code page lacks the character. It is cached like the others, so iconv
// is asked once per character.
const std::string& CodePage::encode(char32_t c) const {
  auto it = encoded_.find(c);
  if (it != encoded_.end()) return it->second;
  std::string bytes;
  if (c < 0x80) {
    bytes = std::string(1, static_cast<char>(c));
  } else if (!toCodePage_) {
    for (int b = 0x80; b < 0x100; ++b)
      if (Decode1252(static_cast<unsigned char>(b)) == c) bytes = std::string(1, static_cast<char>(b));
  } else {
    char in[4] = {static_cast<char>(c), static_cast<char>(c >> 8), static_cast<char>(c >> 16), static_cast<char>(c >> 24)};
    if (!convert(toCodePage_, std::string_view(in, 4), bytes)) bytes.clear();
  }
  return encoded_.emplace(c, std::move(bytes)).first->second;
}

// One byte is tried before two, and a reading counts only if encoding it gives the same bytes
// back. Returns 0 and leaves out untouched when neither fits or there is no input.
std::size_t CodePage::decode(std::string_view bytes, char32_t& out) const {
  for (std::size_t n = 1; n <= 2 && n <= bytes.size(); ++n) {
    const std::string_view seq = bytes.substr(0, n);
    const char32_t c = decodeExactly(seq);
    if (c != kNone && encode(c) == seq) {
      out = c;
      return n;
    }
  }
  return 0;
}

// Appends to out, which on failure holds the text before the bad character.
bool EncodeText(const CodePage& cp, std::string_view text, std::string& out, char32_t* bad, std::size_t* badOffset) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      out += text[pos++];
      continue;
    }
    // DecodeUtf8 moves pos on, so the start is saved for the error's byte offset.
    const std::size_t at = pos;
    const char32_t c = DecodeUtf8(text, pos);
    const std::string& bytes = cp.encode(c);
    if (bytes.empty()) {
      if (bad) *bad = c;
      if (badOffset) *badOffset = at;
      return false;
    }
    out += bytes;
  }
  return true;
}

}  // namespace vask::tools
