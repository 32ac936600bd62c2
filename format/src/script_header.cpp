/*
 * Converts a script header between its bytes and a ScriptHeader. Parsing and measuring share one
 * walk, which records section offsets as it goes and stops at the first field that does not fit.
 * Writing emits the same fields in the same order, so a change to a field's place or width must be
 * made in the walk and in the writer together. The language count in the fixed part decides on
 * both sides how many language entries and message blocks follow.
 */
#include "vask/format/script_header.h"

namespace vask::format {
namespace {

void SetError(std::string* error, const char* what, std::size_t where) {
  if (error) *error = std::string(what) + " at offset " + std::to_string(where);
}

// One walk serves both parsing and measuring: with `out` null nothing is copied.
bool Walk(const std::uint8_t* image, std::size_t size, ScriptHeader* out, HeaderLayout& layout,
          std::string* error) {
  ByteReader r(image, size);
  ScriptHeader scratch;
  // Measuring still needs somewhere to put the fixed fields, because languageCount steers the rest
  // of the walk.
  ScriptHeader& h = out ? *out : scratch;
  auto str = [&](std::string* into) {
    // Taken before the read, so that the error names the start of the broken string.
    std::size_t at = r.pos();
    auto s = r.cstring();
    if (!r.ok()) {
      SetError(error, "script header ends inside a string", at);
      return false;
    }
    // When measuring, callers still pass addresses inside the scratch header; the test of `out` is
    // what prevents the copy.
    if (into && out) into->assign(s);
    return true;
  };

  h.flags = r.u8();
  h.unused1 = r.u32();
  h.totalBytes = r.u32();
  h.volumeSize = r.i32();
  h.packageId = r.u32();
  if (!r.ok()) {
    SetError(error, "script header shorter than its fixed part", size);
    return false;
  }
  if (!str(&h.unusedString) || !str(&h.packageBaseName) || !str(&h.logFileName) || !str(&h.fontFace))
    return false;
  h.fontSize = r.u8();
  h.fontCharset = r.u8();
  h.firstVolumeOffset = r.u32();
  h.languageCount = r.i8();
  if (!r.ok()) {
    SetError(error, "script header ends inside the font and language fields", r.pos());
    return false;
  }
  const int count = h.languageCount;
  // Every language needs at least two bytes of choices and 46 of messages: refuse counts that
  // could not fit before walking them.
  if (count > 1 && static_cast<std::size_t>(count) * 48 > r.remaining()) {
    SetError(error, "language count larger than the image can hold", r.pos());
    return false;
  }
  for (int i = 0; i < kStatusFieldCount; ++i) {
    layout.statusOffsets[i] = r.pos();
    if (!str(&h.status[i])) return false;
  }
  layout.languageSectionOffset = r.pos();
  // The caller's header may hold an earlier parse, and the entries below are appended.
  if (out) h.languages.clear();
  if (count <= 1) {
    LanguageChoice c;
    if (!str(&c.name)) return false;
    if (out) h.languages.push_back(std::move(c));
  } else {
    if (!str(&h.languageDialogTitle) || !str(&h.languageDialogPrompt)) return false;
    for (int i = 0; i < count; ++i) {
      LanguageChoice c;
      if (!str(&c.name) || !str(&c.code)) return false;
      if (out) h.languages.push_back(std::move(c));
    }
  }
  layout.firstBlockOffset = r.pos();
  const int blocks = LanguageBlockCount(count);
  if (out) h.blocks.assign(static_cast<std::size_t>(blocks), LanguageBlock{});
  for (int b = 0; b < blocks; ++b) {
    // Stays null when measuring, since h.blocks was not sized then and must not be indexed.
    LanguageBlock* block = out ? &h.blocks[static_cast<std::size_t>(b)] : nullptr;
    if (!str(block ? &block->windowTitle : nullptr)) return false;
    for (int m = 0; m < kMessageCount; ++m)
      if (!str(block ? &block->messages[static_cast<std::size_t>(m)] : nullptr)) return false;
  }
  // Set only when the whole walk succeeds; after a failure the layout holds just the offsets
  // reached so far.
  layout.length = r.pos();
  return true;
}

}  // namespace

bool ParseScriptHeader(const std::uint8_t* image, std::size_t size, ScriptHeader& out,
                       HeaderLayout* layout, std::string* error) {
  HeaderLayout scratch;
  return Walk(image, size, &out, layout ? *layout : scratch, error);
}

bool MeasureScriptHeader(const std::uint8_t* image, std::size_t size, HeaderLayout& layout,
                         std::string* error) {
  return Walk(image, size, nullptr, layout, error);
}

// languageCount, not the size of the vectors, decides how much is written: missing entries go out
// as empty strings and surplus ones are dropped.
void WriteScriptHeader(const ScriptHeader& h, ByteWriter& w) {
  w.u8(h.flags);
  w.u32(h.unused1);
  w.u32(h.totalBytes);
  w.u32(static_cast<std::uint32_t>(h.volumeSize));
  w.u32(h.packageId);
  w.cstring(h.unusedString);
  w.cstring(h.packageBaseName);
  w.cstring(h.logFileName);
  w.cstring(h.fontFace);
  w.u8(h.fontSize);
  w.u8(h.fontCharset);
  w.u32(h.firstVolumeOffset);
  w.u8(static_cast<std::uint8_t>(h.languageCount));
  for (const auto& s : h.status) w.cstring(s);
  const int count = h.languageCount;
  auto choice = [&](int i) -> const LanguageChoice& {
    // Static because the lambda returns a reference that must outlive the call.
    static const LanguageChoice empty;
    return i < static_cast<int>(h.languages.size()) ? h.languages[static_cast<std::size_t>(i)] : empty;
  };
  if (count <= 1) {
    w.cstring(choice(0).name);
  } else {
    w.cstring(h.languageDialogTitle);
    w.cstring(h.languageDialogPrompt);
    for (int i = 0; i < count; ++i) {
      w.cstring(choice(i).name);
      w.cstring(choice(i).code);
    }
  }
  const int blocks = LanguageBlockCount(count);
  for (int b = 0; b < blocks; ++b) {
    if (b < static_cast<int>(h.blocks.size())) {
      const auto& block = h.blocks[static_cast<std::size_t>(b)];
      w.cstring(block.windowTitle);
      for (const auto& m : block.messages) w.cstring(m);
    } else {
      for (int i = 0; i < kStringsPerLanguageBlock; ++i) w.cstring("");
    }
  }
}

}  // namespace vask::format
