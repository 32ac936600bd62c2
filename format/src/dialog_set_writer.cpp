#include "vask/format/dialog_set_writer.h"

#include <algorithm>

#include "vask/format/bytes.h"

namespace vask::format::dialog_set {
namespace {

void WideText(ByteWriter& w, const std::u16string& s) {
  for (char16_t c : s) w.u16(c);
  w.u16(0);
}

void NameOrNumberOut(ByteWriter& w, const NameOrNumber& n) {
  if (n.isNumber) {
    w.u16(0xFFFF);
    w.u16(n.number);
  } else {
    WideText(w, n.text);
  }
}

void Pad4(ByteWriter& w) {
  while (w.size() % 4) w.u8(0);
}

}  // namespace

std::vector<std::uint8_t> WriteTemplate(const DialogTemplate& t) {
  ByteWriter w;
  w.u32(t.style);
  w.u32(t.exStyle);
  w.u16(static_cast<std::uint16_t>(t.items.size()));
  for (std::int16_t v : {t.x, t.y, t.cx, t.cy}) w.u16(static_cast<std::uint16_t>(v));
  NameOrNumberOut(w, t.menu);
  NameOrNumberOut(w, t.windowClass);
  WideText(w, t.title);
  w.u16(t.pointSize);
  WideText(w, t.typeface);
  for (const TemplateItem& item : t.items) {
    Pad4(w);
    w.u32(item.style);
    w.u32(item.exStyle);
    for (std::int16_t v : {item.x, item.y, item.cx, item.cy}) w.u16(static_cast<std::uint16_t>(v));
    w.u16(item.id);
    NameOrNumberOut(w, item.windowClass);
    NameOrNumberOut(w, item.title);
    w.u16(static_cast<std::uint16_t>(item.creationData.size()));
    w.bytes(item.creationData.data(), item.creationData.size());
  }
  return w.buffer();
}

std::vector<std::uint8_t> WriteDialogSet(std::span<const DialogLayout> dialogs) {
  ByteWriter w;
  for (std::size_t i = 0; i < dialogs.size(); ++i) w.u32(0), w.u32(0);
  for (std::size_t n = 0; n < dialogs.size(); ++n) {
    const DialogLayout& d = dialogs[n];
    w.patch(n * kEntrySize + kTemplateOffset.offset, static_cast<std::uint32_t>(w.size()), 4);
    w.append(WriteTemplate(d.layout));
    w.patch(n * kEntrySize + kExtraOffset.offset, static_cast<std::uint32_t>(w.size()), 4);
    w.u8(static_cast<std::uint8_t>(d.fonts.size()));
    for (const auto& f : d.fonts) w.bytes(f.data(), f.size());
    for (const auto& t : d.titles) w.cstring(t);
    const std::size_t table = w.size();
    w.u8(static_cast<std::uint8_t>(d.controls.size()));
    for (std::size_t i = 0; i < d.controls.size(); ++i) w.u32(0);
    for (std::size_t i = 0; i < d.controls.size(); ++i) {
      const ControlLayout& c = d.controls[i];
      w.patch(table + kControlOffsetsStart + kControlOffsetSize * i, static_cast<std::uint32_t>(w.size() - table), 4);
      w.u8(c.kind), w.u8(c.firstId), w.u8(c.endId), w.u8(c.byte3), w.u8(c.byte4);
      w.u32(c.helpContext);
      w.u16(c.flags);
      if (c.isPicture()) {
        w.u16(c.x), w.u16(c.y), w.u16(c.width), w.u16(c.height);
        const std::size_t offsets = w.size();
        for (std::size_t l = 0; l < c.pictureData.size(); ++l) w.u32(0);
        for (std::size_t l = 0; l < c.pictureData.size(); ++l) {
          std::size_t same = 0;
          while (same < l && c.pictureData[same] != c.pictureData[l]) ++same;
          std::uint32_t at;
          if (same < l) {
            at = LoadLE(w.buffer().data() + offsets + 4 * same, 4);
          } else {
            at = static_cast<std::uint32_t>(w.size() - table);
            w.append(c.pictureData[l]);
          }
          w.patch(offsets + 4 * l, at, 4);
        }
      } else {
        for (const auto& t : c.texts) w.cstring(t);
        w.cstring(c.variableField);
        w.cstring(c.secondString);
      }
    }
  }
  return w.buffer();
}

std::vector<std::uint8_t> BitmapPictureData(std::uint8_t flags, std::span<const std::uint8_t> storedPicture) {
  ByteWriter w;
  w.u8(flags & ~kPictureMetafile);
  w.bytes(storedPicture.data(), storedPicture.size());
  return w.buffer();
}

std::vector<std::uint8_t> MetafilePictureData(std::uint8_t flags, std::span<const std::uint8_t> bits) {
  ByteWriter w;
  w.u8(flags | kPictureMetafile);
  w.u32(static_cast<std::uint32_t>(bits.size()));
  w.bytes(bits.data(), bits.size());
  return w.buffer();
}

DialogLayout LayoutOf(const Dialog& d) {
  DialogLayout s;
  s.layout = d.layout;
  for (const auto& f : d.fonts) {
    std::array<std::uint8_t, kLogFontSize> a{};
    std::copy(f.begin(), f.end(), a.begin());
    s.fonts.push_back(a);
  }
  for (auto t : d.titles) s.titles.emplace_back(t);
  for (const Control& c : d.controls) {
    ControlLayout cs;
    cs.kind = c.kind, cs.firstId = c.firstId, cs.endId = c.endId, cs.byte3 = c.byte3, cs.byte4 = c.byte4;
    cs.helpContext = c.helpContext, cs.flags = c.flags;
    cs.x = c.x, cs.y = c.y, cs.width = c.width, cs.height = c.height;
    for (const Picture& p : c.pictures) cs.pictureData.emplace_back(p.data.begin(), p.data.end());
    for (auto t : c.texts) cs.texts.emplace_back(t);
    cs.variableField = c.variableField;
    cs.secondString = c.secondString;
    s.controls.push_back(std::move(cs));
  }
  return s;
}

}  // namespace vask::format::dialog_set
