// Text conversion between the build machine's UTF-8 and the installation's ANSI code page, the
// single- or double-byte Windows code page the engine's texts are written in.
//
// Windows-1252 is built in; other code pages go through glibc's iconv ("CP<N>" or
// "WINDOWS-<N>"). Characters are converted one at a time, so a text's bytes are the
// concatenation of its characters' bytes; ASCII always stands for itself.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "vask/format/utf8.h"

namespace vask::tools {

constexpr int kDefaultCodePage = 1252;

// ---- UTF-8 ---------------------------------------------------------------------------------
// Offset of the first byte that does not start a well-formed UTF-8 sequence (overlong forms,
// surrogates and values past U+10FFFF included), or npos.
std::size_t FindInvalidUtf8(std::string_view text);
// Decodes the well-formed sequence at `pos` and advances past it.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);
using vask::format::AppendUtf8;
// "U+00E9"
std::string CodePointName(char32_t c);

// ---- code pages ----------------------------------------------------------------------------
class CodePage {
 public:
  // Code page `number`; null with `error` set when this system cannot convert it or when it is
  // not an ANSI code page (one whose bytes 0 to 127 are ASCII).
  static std::unique_ptr<CodePage> Open(int number, std::string* error);
  ~CodePage();
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  int number() const { return number_; }
  // The bytes that stand for `c` (one or two); empty when the code page has no such character.
  const std::string& encode(char32_t c) const;
  // The character whose bytes start `bytes`, when they are exactly the bytes encode() gives for
  // it (so writing the character back gives the same bytes); the number of bytes it takes, or 0.
  std::size_t decode(std::string_view bytes, char32_t& out) const;

 private:
  explicit CodePage(int number) : number_(number) {}
  bool convert(void* cd, std::string_view in, std::string& out) const;
  char32_t decodeExactly(std::string_view bytes) const;  // the one character, or 0xFFFFFFFF

  int number_;
  void* toCodePage_ = nullptr;    // iconv descriptors; null for the built-in 1252
  void* fromCodePage_ = nullptr;
  mutable std::map<char32_t, std::string> encoded_;
};

// Converts UTF-8 text (already known to be well formed) to the code page; on the first character
// the code page lacks, returns false with that character and its byte offset in `text`.
bool EncodeText(const CodePage& cp, std::string_view text, std::string& out, char32_t* bad = nullptr,
                std::size_t* badOffset = nullptr);

// Whether a character is worth writing as itself in a dump (not a control, a space other than
// the plain one, a format character or a private-use character).
bool IsVisible(char32_t c);

}  // namespace vask::tools
