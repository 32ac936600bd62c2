#include "vask/format/dialog_set.h"

#include <algorithm>

#include "vask/format/bytes.h"

namespace vask::format::dialog_set {
namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

std::string Hex(std::uint64_t v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), digits[v & 15]);
    v >>= 4;
  } while (v);
  return "0x" + s;
}

// A UTF-16 text up to its NUL word.
bool ReadWideText(ByteReader& r, std::u16string& out) {
  out.clear();
  for (;;) {
    const std::uint16_t c = r.u16();
    if (!r.ok()) return false;
    if (c == 0) return true;
    out.push_back(static_cast<char16_t>(c));
  }
}

bool ReadNameOrNumber(ByteReader& r, NameOrNumber& out) {
  out = {};
  const std::size_t at = r.pos();
  const std::uint16_t first = r.u16();
  if (!r.ok()) return false;
  if (first == 0) return true;
  if (first == 0xFFFF) {
    out.isNumber = true;
    out.number = r.u16();
    return r.ok();
  }
  r.seek(at);
  return ReadWideText(r, out.text);
}

bool AlignTo4(ByteReader& r) { return r.seek((r.pos() + 3) & ~std::size_t(3)); }

}  // namespace

bool ReadTemplate(std::span<const std::uint8_t> bytes, DialogTemplate& out, std::string* error) {
  out = {};
  ByteReader r(bytes.data(), bytes.size());
  out.style = r.u32();
  out.exStyle = r.u32();
  const std::uint16_t count = r.u16();
  out.x = r.i16(), out.y = r.i16(), out.cx = r.i16(), out.cy = r.i16();
  if (!r.ok()) return Fail(error, "template of " + std::to_string(bytes.size()) + " bytes is shorter than its header");
  if (!(out.style & kSetFontStyle)) return Fail(error, "template style " + Hex(out.style) + " lacks DS_SETFONT");
  if (!ReadNameOrNumber(r, out.menu) || !ReadNameOrNumber(r, out.windowClass) || !ReadWideText(r, out.title))
    return Fail(error, "template's menu, class or title passes its end");
  out.pointSize = r.u16();
  if (!r.ok() || !ReadWideText(r, out.typeface)) return Fail(error, "template's font passes its end");
  out.items.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    TemplateItem& item = out.items[i];
    const std::string which = "template item " + std::to_string(i) + " of " + std::to_string(count);
    AlignTo4(r);
    item.style = r.u32();
    item.exStyle = r.u32();
    item.x = r.i16(), item.y = r.i16(), item.cx = r.i16(), item.cy = r.i16();
    item.id = r.u16();
    if (!r.ok() || !ReadNameOrNumber(r, item.windowClass) || !ReadNameOrNumber(r, item.title))
      return Fail(error, which + " passes the template's end");
    const std::uint16_t extra = r.u16();
    item.creationData.resize(extra);
    if (!r.ok() || !r.bytes(item.creationData.data(), extra))
      return Fail(error, which + ": its creation data pass the template's end");
  }
  return true;
}

std::uint32_t CountDialogs(std::span<const std::uint8_t> set) {
  std::uint64_t end = set.size();
  std::uint32_t n = 0;
  while ((std::uint64_t(n) + 1) * kEntrySize <= end) {
    const std::uint8_t* entry = set.data() + std::size_t(n) * kEntrySize;
    end = std::min<std::uint64_t>({end, kTemplateOffset.get(entry), kExtraOffset.get(entry)});
    ++n;
  }
  return n;
}

bool ReadDialog(std::span<const std::uint8_t> set, std::uint32_t n, int languages, Dialog& out, std::string* error) {
  out = {};
  const std::string dialog = "dialog " + std::to_string(n) + ": ";
  auto fail = [&](const std::string& why) { return Fail(error, dialog + why); };
  const std::uint32_t count = CountDialogs(set);
  if (n >= count) return fail("past the index of " + std::to_string(count) + " dialogs");
  const std::uint8_t* entry = set.data() + std::size_t(n) * kEntrySize;
  out.templateOffset = kTemplateOffset.get(entry);
  out.extraOffset = kExtraOffset.get(entry);
  if (out.templateOffset < std::uint64_t(count) * kEntrySize)
    return fail("template at " + std::to_string(out.templateOffset) + " lies inside the index");
  if (out.extraOffset > set.size())
    return fail("extra at " + std::to_string(out.extraOffset) + " passes the set's end (" + std::to_string(set.size()) + ")");
  if (out.templateOffset > out.extraOffset)
    return fail("template at " + std::to_string(out.templateOffset) + " begins after its extra at " +
                std::to_string(out.extraOffset));
  out.templateBytes = set.subspan(out.templateOffset, out.extraOffset - out.templateOffset);
  std::string why;
  if (!ReadTemplate(out.templateBytes, out.layout, &why)) return fail(why);

  ByteReader r(set.data(), set.size(), out.extraOffset);
  const std::int8_t fonts = r.i8();
  if (!r.ok()) return fail("extra passes the set's end");
  if (fonts < 0) return fail("font count " + std::to_string(fonts) + " is negative");
  for (int i = 0; i < fonts; ++i) {
    const std::size_t at = r.pos();
    if (!r.skip(kLogFontSize)) return fail("font " + std::to_string(i + 1) + " passes the set's end");
    out.fonts.push_back(set.subspan(at, kLogFontSize));
  }
  for (int l = 0; l < languages; ++l) {
    out.titles.push_back(r.cstring());
    if (!r.ok()) return fail("title of language " + std::to_string(l) + " has no NUL before the set's end");
  }
  out.controlTableOffset = static_cast<std::uint32_t>(r.pos());
  const std::int8_t controls = r.i8();
  if (!r.ok()) return fail("control table passes the set's end");
  if (controls < 0) return fail("control count " + std::to_string(controls) + " is negative");
  std::vector<std::uint32_t> offsets(static_cast<std::size_t>(controls));
  for (auto& o : offsets) o = r.u32();
  if (!r.ok()) return fail("control table's " + std::to_string(controls) + " offsets pass the set's end");

  const std::uint64_t table = out.controlTableOffset;
  out.controls.resize(offsets.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    Control& c = out.controls[i];
    const std::string control = "control " + std::to_string(i) + ": ";
    c.offset = offsets[i];
    const std::uint64_t at = table + c.offset;
    if (at + kStringsStart > set.size())
      return fail(control + "record at " + std::to_string(at) + " passes the set's end");
    const std::uint8_t* rec = set.data() + at;
    c.kind = static_cast<std::uint8_t>(kKind.get(rec));
    c.firstId = static_cast<std::uint8_t>(kFirstId.get(rec));
    c.endId = static_cast<std::uint8_t>(kEndId.get(rec));
    c.byte3 = static_cast<std::uint8_t>(kTextOptions.get(rec));
    c.byte4 = static_cast<std::uint8_t>(kAction.get(rec));
    c.helpContext = kHelpContext.get(rec);
    c.flags = static_cast<std::uint16_t>(kFlags.get(rec));
    if (c.kind > std::uint8_t(ControlKind::kListBox)) return fail(control + "kind " + std::to_string(c.kind) + " is unknown");
    if ((c.kind == std::uint8_t(ControlKind::kRadioGroup) || c.kind == std::uint8_t(ControlKind::kCheckGroup)) &&
        c.endId <= c.firstId)
      return fail(control + "group's identifiers " + std::to_string(c.firstId) + " up to " + std::to_string(c.endId) +
                  " are none");
    if (c.kind == std::uint8_t(ControlKind::kButton) &&
        (c.byte4 == std::uint8_t(ButtonAction::kGoTo) || c.byte4 == std::uint8_t(ButtonAction::kNested)) &&
        (c.target() < 0 || std::uint32_t(c.target()) >= count))
      return fail(control + "button's target " + std::to_string(c.target()) + " is outside the index of " +
                  std::to_string(count) + " dialogs");
    ByteReader cr(set.data(), set.size(), static_cast<std::size_t>(at + kStringsStart));
    if (c.isPicture()) {
      c.x = cr.u16(), c.y = cr.u16(), c.width = cr.u16(), c.height = cr.u16();
      std::vector<std::uint32_t> data(static_cast<std::size_t>(std::max(languages, 0)));
      for (auto& d : data) d = cr.u32();
      if (!cr.ok()) return fail(control + "picture's place and offsets pass the set's end");
      for (std::size_t l = 0; l < data.size(); ++l) {
        const std::string picture = control + "picture of language " + std::to_string(l) + ": ";
        const std::uint64_t pd = table + data[l];
        if (pd >= set.size()) return fail(picture + "data at " + std::to_string(pd) + " pass the set's end");
        Picture p;
        p.flags = set[static_cast<std::size_t>(pd)];
        const auto rest = set.subspan(static_cast<std::size_t>(pd) + 1);
        if (p.isMetafile()) {
          if (rest.size() < 4) return fail(picture + "metafile byte count passes the set's end");
          const std::uint32_t bytes = LoadLE(rest.data(), 4);
          if (bytes > rest.size() - 4)
            return fail(picture + "metafile of " + std::to_string(bytes) + " bytes passes the set's end");
          p.metafile = rest.subspan(4, bytes);
          p.data = set.subspan(static_cast<std::size_t>(pd), 1 + 4 + bytes);
        } else {
          if (!stored_picture::CheckStoredPicture(rest, &why)) return fail(picture + why);
          const auto extent = static_cast<std::size_t>(stored_picture::StoredPictureExtent(rest));
          p.bitmap = *stored_picture::ViewStoredPicture(rest.first(extent));
          p.data = set.subspan(static_cast<std::size_t>(pd), 1 + extent);
        }
        c.pictures.push_back(p);
      }
    } else {
      for (int l = 0; l < languages; ++l) {
        c.texts.push_back(cr.cstring());
        if (!cr.ok()) return fail(control + "text of language " + std::to_string(l) + " has no NUL before the set's end");
      }
      c.variableField = cr.cstring();
      c.secondString = cr.cstring();
      if (!cr.ok()) return fail(control + "variable field or second string has no NUL before the set's end");
    }
  }
  return true;
}

bool CheckDialogSet(std::span<const std::uint8_t> set, int languages, std::string* error) {
  const std::uint32_t count = CountDialogs(set);
  if (count == 0) return Fail(error, "set of " + std::to_string(set.size()) + " bytes has no dialog");
  Dialog d;
  for (std::uint32_t n = 0; n < count; ++n)
    if (!ReadDialog(set, n, languages, d, error)) return false;
  return true;
}

std::optional<DialogEntry> ViewDialogEntry(std::span<const std::uint8_t> set, std::uint32_t n) {
  const std::uint64_t at = std::uint64_t(n) * kEntrySize;
  if (at + kEntrySize > set.size()) return std::nullopt;
  const std::uint8_t* entry = set.data() + at;
  const std::uint32_t start = kTemplateOffset.get(entry);
  const std::uint32_t extra = kExtraOffset.get(entry);
  if (start > extra || extra > set.size()) return std::nullopt;
  DialogEntry out;
  out.dialogTemplate = set.subspan(start, extra - start);
  out.extraOffset = extra;
  return out;
}

}  // namespace vask::format::dialog_set
