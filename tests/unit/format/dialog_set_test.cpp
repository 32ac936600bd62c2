// The dialog set reader on a set written by the writer and on copies of it damaged in one field
// each: every fault gives its reason, and a set read back writes the same bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vask/format/bytes.h"
#include "vask/format/dialog_set.h"
#include "vask/format/dialog_set_writer.h"
#include "vask/format/stored_picture.h"

namespace vask::format::dialog_set {
namespace {

namespace sp = stored_picture;

// An 8-bit picture 3 x 2 with a colour table of two entries.
std::vector<std::uint8_t> SmallPicture() {
  // The picture opens with a ten-byte head of its own: width, height, the offset of the pixel bits
  // and the colour count. That offset counts from the 40-byte info header after the head, so 48 is
  // 40 plus two colours of four bytes each.
  ByteWriter w;
  w.u16(3), w.u16(2), w.u32(48), w.u16(2);
  w.u32(40), w.u32(3), w.u32(2), w.u16(1), w.u16(8), w.u32(0), w.u32(8), w.u32(0), w.u32(0), w.u32(2), w.u32(0);
  w.u32(0x000000), w.u32(0xFFFFFF);
  // A row of three 8-bit pixels is padded to a multiple of four bytes, so two rows take 8 bytes,
  // the image size stated in the header above. The values alternate between 0 and 1, both inside
  // the two-colour table.
  for (int i = 0; i < 8; ++i) w.u8(i & 1);
  return w.buffer();
}

TemplateItem Item(std::uint16_t id, std::uint16_t cls, std::u16string title) {
  TemplateItem item;
  item.style = 0x50000000;
  item.x = 5, item.y = 5, item.cx = 40, item.cy = 10;
  item.id = id;
  // The class goes in as a number and the title as text; the flag in front tells which of the two
  // members after it counts.
  item.windowClass = {true, cls, {}};
  item.title = {false, 0, std::move(title)};
  return item;
}

DialogTemplate Template(std::vector<TemplateItem> items) {
  DialogTemplate t;
  // The low byte 0xC0 includes 0x40, DS_SETFONT, which the reader demands; one of the damage cases
  // below clears it.
  t.style = 0x80C800C0;
  t.cx = 200, t.cy = 100;
  t.pointSize = 8;
  t.typeface = u"MS Sans Serif";
  t.items = std::move(items);
  return t;
}

// Fills a control that stands for one identifier, so firstId and endId are equal. A radio group
// has to raise endId afterwards. The texts come one per language.
ControlLayout Strings(ControlKind kind, std::uint8_t id, std::vector<std::string> texts, std::string variable = "",
                    std::string second = "") {
  ControlLayout c;
  c.kind = std::uint8_t(kind);
  c.firstId = id;
  c.endId = id;
  c.texts = std::move(texts);
  c.variableField = std::move(variable);
  c.secondString = std::move(second);
  return c;
}

// Two languages. Dialog 0: a text, an edit, a radio group, a picture, a go-to button; dialog 1:
// a back button.
std::vector<DialogLayout> Sample() {
  DialogLayout first;
  // Five items, numbered from 0, so the damage case that raises the count to 6 must fail at item
  // 5.
  first.layout = Template({Item(100, 0x82, u"Hello"), Item(101, 0x81, u""), Item(110, 0x80, u"A"),
                           Item(111, 0x80, u"B"), Item(1, 0x80, u"Next")});
  std::array<std::uint8_t, kLogFontSize> font{};
  font[0] = 0xF4;  // height -12
  first.fonts.push_back(font);
  first.titles = {"Setup", "Installation"};
  first.controls.push_back(Strings(ControlKind::kText, 100, {"Hello", "Hallo"}));
  ControlLayout edit = Strings(ControlKind::kEdit, 101, {"", ""}, "MAINDIR");
  // For this edit the field packs two lengths: the minimum, 3, in the low 16 bits and the maximum,
  // 200, in the high 16. The first test gets them back through minLength() and maxLength().
  edit.helpContext = 3 | (200u << 16);
  edit.flags = kDestinationDirectory;
  first.controls.push_back(edit);
  ControlLayout radio = Strings(ControlKind::kRadioGroup, 110, {"A\rB\r", "A\rB\r"}, "TYPE");
  // The end is one past the last identifier, so 110 up to 112 covers buttons 110 and 111 of the
  // template. An end equal to firstId would leave the group empty, which the reader refuses.
  radio.endId = 112;
  first.controls.push_back(radio);
  ControlLayout picture;
  picture.kind = std::uint8_t(ControlKind::kText);
  // This form turns a kText control into a picture. It has no texts but one block of picture data
  // per language, here a bitmap and then a metafile, so that both kinds are read.
  picture.byte4 = kFormPicture;
  picture.x = 150, picture.y = 10, picture.width = 30, picture.height = 20;
  picture.pictureData = {BitmapPictureData(kPictureFit, SmallPicture()), MetafilePictureData(0, {{1, 2, 3}})};
  first.controls.push_back(picture);
  ControlLayout next = Strings(ControlKind::kButton, 1, {"Next", "Weiter"}, "DIR", "N");
  next.byte4 = std::uint8_t(ButtonAction::kGoTo);
  // For a go-to button this is the index of the dialog it leads to. 1 is the highest a set of two
  // dialogs allows; 2 is refused as outside the index.
  next.byte3 = 1;
  first.controls.push_back(next);

  DialogLayout second;
  second.layout = Template({Item(2, 0x80, u"Back")});
  second.titles = {"Two", "Zwei"};
  second.controls.push_back(Strings(ControlKind::kButton, 2, {"Back", "Zurück"}));
  return {first, second};
}

TEST(DialogSetReader, ReadsWhatWasWrittenAndWritesItBack) {
  const auto layouts = Sample();
  const auto set = WriteDialogSet(layouts);
  std::string error;
  ASSERT_TRUE(CheckDialogSet(set, 2, &error)) << error;
  EXPECT_EQ(CountDialogs(set), 2u);

  Dialog d;
  // The dialog's titles are string views and its picture data point into the set, so the set has
  // to stay alive and unchanged while d is in use.
  ASSERT_TRUE(ReadDialog(set, 0, 2, d, &error)) << error;
  EXPECT_EQ(d.layout, layouts[0].layout);
  EXPECT_EQ(d.layout.items.size(), 5u);
  EXPECT_EQ(d.layout.typeface, u"MS Sans Serif");
  ASSERT_EQ(d.fonts.size(), 1u);
  EXPECT_EQ(d.fonts[0][0], 0xF4);
  EXPECT_EQ(d.titles, (std::vector<std::string_view>{"Setup", "Installation"}));
  ASSERT_EQ(d.controls.size(), 5u);
  EXPECT_EQ(d.controls[1].variableName(), "MAINDIR");
  EXPECT_EQ(d.controls[1].minLength(), 3);
  EXPECT_EQ(d.controls[1].maxLength(), 200);
  EXPECT_EQ(d.controls[2].endId, 112);
  const Control& picture = d.controls[3];
  ASSERT_TRUE(picture.isPicture());
  EXPECT_EQ(picture.x, 150);
  EXPECT_EQ(picture.height, 20);
  ASSERT_EQ(picture.pictures.size(), 2u);
  EXPECT_FALSE(picture.pictures[0].isMetafile());
  EXPECT_EQ(picture.pictures[0].bitmap.width, 3);
  EXPECT_EQ(picture.pictures[0].bitmap.bits.size(), 8u);
  EXPECT_TRUE(picture.pictures[1].isMetafile());
  // Only the metafile's own three bytes count here, without what MetafilePictureData puts before
  // them.
  EXPECT_EQ(picture.pictures[1].metafile.size(), 3u);
  EXPECT_EQ(d.controls[4].target(), 1);
  EXPECT_EQ(d.controls[4].texts[1], "Weiter");
  EXPECT_EQ(d.controls[4].secondString, "N");
  EXPECT_EQ(d.control(4), &d.controls[4]);
  EXPECT_EQ(d.control(5), nullptr);
  EXPECT_EQ(d.control(-1), nullptr);

  std::vector<DialogLayout> back;
  for (std::uint32_t n = 0; n < 2; ++n) {
    // d still holds dialog 0 from above. ReadDialog has to replace everything in it: if it
    // appended, the first layout collected here would have ten controls instead of five and the
    // comparison below would fail.
    ASSERT_TRUE(ReadDialog(set, n, 2, d));
    back.push_back(LayoutOf(d));
  }
  EXPECT_EQ(back, layouts);
  EXPECT_EQ(WriteDialogSet(back), set);
}

TEST(DialogSetReader, EqualPicturesOfTwoLanguagesShareTheirData) {
  auto layouts = Sample();
  layouts[0].controls[3].pictureData[1] = layouts[0].controls[3].pictureData[0];
  const auto shared = WriteDialogSet(layouts);
  // The plain sample stores a bitmap and a metafile. Here both languages use the bitmap, which is
  // stored once, so the set is shorter by exactly the metafile's block. A second copy of the
  // bitmap would make the left side too large.
  EXPECT_EQ(shared.size() + MetafilePictureData(0, {{1, 2, 3}}).size(), WriteDialogSet(Sample()).size());
  Dialog d;
  ASSERT_TRUE(ReadDialog(shared, 0, 2, d));
  EXPECT_EQ(d.controls[3].pictures[0].data.data(), d.controls[3].pictures[1].data.data());
}

// Where the parts of the sample lie, found by reading it.
struct Places {
  // All offsets count from the first byte of the set. back is the record of dialog 1's button; the
  // others lie in dialog 0.
  std::size_t extra, table, control[5], picture0, picture1, back;
};

Places Locate(const std::vector<std::uint8_t>& set) {
  Dialog d;
  EXPECT_TRUE(ReadDialog(set, 0, 2, d));
  Places p{};
  p.extra = d.extraOffset;
  p.table = d.controlTableOffset;
  // A control's offset is relative to its dialog's control table, so the table's position is added
  // to get one in the set.
  for (int i = 0; i < 5; ++i) p.control[i] = p.table + d.controls[i].offset;
  p.picture0 = std::size_t(d.controls[3].pictures[0].data.data() - set.data());
  p.picture1 = std::size_t(d.controls[3].pictures[1].data.data() - set.data());
  Dialog second;
  EXPECT_TRUE(ReadDialog(set, 1, 2, second));
  p.back = second.controlTableOffset + second.controls[0].offset;
  return p;
}

TEST(DialogSetReader, DamagedSetsGiveTheirFirstFault) {
  const auto good = WriteDialogSet(Sample());
  const Places at = Locate(good);
  using Bytes = std::vector<std::uint8_t>;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* reason;
  };
  // Makes a damage step that overwrites width bytes, low byte first. Offset, value and width are
  // captured by copy because the step runs later, in the loop, when put has long returned. The
  // write goes through a bare pointer, so the offset must lie within the set.
  auto put = [](std::size_t offset, std::uint32_t v, unsigned width) {
    return [=](Bytes& b) { StoreLE(b.data() + offset, v, width); };
  };
  // One byte precedes the picture in its block, hence the + 1. Counted from pic0, the width is at
  // 0, the height at 2, the bits' offset at 4, the colour count at 8, and the info header starts
  // at 10.
  const std::size_t pic0 = at.picture0 + 1;  // the StoredPicture of language 0
  // Two dialogs make an index of 16 bytes, so dialog 0's template starts at 16. In a control
  // record the kind is at 0, the end identifier at 2 and the button's target at 3. Font count,
  // control count and target are signed bytes: 0x80 reads as -128, 0xFF as -1. A colour count of 3
  // ends the table at 40 + 3 * 4 = 52, past the bits at 48. The cases in dialog 1 need a check
  // that goes on after a sound dialog 0.
  const Case cases[] = {
      {"no index", [](Bytes& b) { b.resize(7); }, "has no dialog"},
      {"a template inside the index", put(0, 4, 4), "dialog 0: template at 4 lies inside the index"},
      {"the extra past the set", put(4, 0x7FFFFFFF, 4), "dialog 0: extra at 2147483647 passes the set's end"},
      {"a template ending before it begins", put(4, 15, 4), "template at 16 begins after its extra at 15"},
      {"a template without DS_SETFONT", [](Bytes& b) { b[16] &= ~0x40; }, "lacks DS_SETFONT"},
      {"more template items than fit", [](Bytes& b) { b[16 + 8] = 6; }, "template item 5 of 6 passes"},
      {"an item's creation data past the template",
       [&](Bytes& b) { StoreLE(b.data() + at.extra - 2, 9, 2); }, "creation data pass"},
      {"a negative font count", put(at.extra, 0x80, 1), "font count -128 is negative"},
      {"fonts past the set", put(at.extra, 0x7F, 1), "passes the set's end"},
      {"a negative control count", put(at.table, 0xFF, 1), "control count -1 is negative"},
      {"control offsets past the set", put(at.table, 0x7F, 1), "offsets pass the set's end"},
      {"a record past the set", put(at.table + 1, 0xFFFFFFF0, 4), "control 0: record at"},
      {"an unknown kind", put(at.control[0], 7, 1), "control 0: kind 7 is unknown"},
      {"a group without identifiers", put(at.control[2] + 2, 110, 1), "control 2: group's identifiers 110 up to 110"},
      {"a negative button target", put(at.control[4] + 3, 0xFF, 1), "control 4: button's target -1 is outside"},
      {"a button target past the index", put(at.control[4] + 3, 2, 1), "button's target 2 is outside the index of 2"},
      {"a nested button's target past the index",
       [&](Bytes& b) { b[at.back + 4] = 5, b[at.back + 3] = 9; }, "dialog 1: control 0: button's target 9"},
      {"a picture offset past the set", put(at.control[3] + 19, 0x10000000, 4), "picture of language 0: data at"},
      {"a metafile longer than the set", put(at.picture1 + 1, 0x10000, 4), "metafile of 65536 bytes passes"},
      {"a picture header size not 40", put(pic0 + 10, 12, 4), "picture header size 12 is not 40"},
      {"a compressed picture", put(pic0 + 26, 1, 4), "picture is compressed"},
      {"a picture of 3 bits per pixel", put(pic0 + 24, 3, 2), "3 bits per pixel"},
      {"a picture of two planes", put(pic0 + 22, 2, 2), "2 planes"},
      {"a negative colour count", put(pic0 + 8, 0xFFFF, 2), "colour count -1"},
      {"a colour count past the bits", put(pic0 + 8, 3, 2), "overlap its colour table (ending at 52)"},
      {"colours used past the bits", put(pic0 + 42, 9, 4), "overlap its colour table (ending at 76)"},
      {"bits before the colour table's end", put(pic0 + 4, 44, 4), "bits at 44 overlap"},
      {"pixel bits past the set", put(pic0 + 4, 0x100000, 4), "picture needs"},
      {"a picture taller than its bits", put(pic0 + 18, 200, 4), "header size 3x200 differs from 3x2"},
      {"a size the header does not repeat", put(pic0 + 0, 4, 2), "differs from 4x2"},
      {"an empty picture", put(pic0 + 0, 0, 2), "size 0x2 is out of range"},
      {"a text without its NUL", [](Bytes& b) { b.back() = 'x'; }, "dialog 1: control 0: variable field or second string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a fresh copy, so no earlier damage can supply the fault that is
    // reported.
    Bytes bad = good;
    c.damage(bad);
    std::string error;
    EXPECT_FALSE(CheckDialogSet(bad, 2, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(DialogSetReader, DialogsPastTheIndexAreRefused) {
  const auto set = WriteDialogSet(Sample());
  Dialog d;
  std::string error;
  EXPECT_FALSE(ReadDialog(set, 2, 2, d, &error));
  EXPECT_EQ(error, "dialog 2: past the index of 2 dialogs");
  // This index plus one wraps to 0 in 32 bits, so a bounds check written with n + 1 would let it
  // pass.
  EXPECT_FALSE(ReadDialog(set, 0xFFFFFFFF, 2, d, &error));
}

TEST(DialogSetReader, TheIndexEndsWhereItsFirstEntryPoints) {
  struct Case {
    std::vector<std::uint32_t> words;
    std::uint32_t count;
  };
  // An index entry takes eight bytes, so a first template offset of 8 means one dialog and 16
  // means two. In the fourth set the first entry points at 24, enough for three, but the second
  // points at 16 and cuts the count to two. A first offset of 0 still counts as one dialog; only a
  // set without an entry has none.
  const Case cases[] = {
      {{}, 0}, {{16, 16, 16, 16}, 2}, {{8, 16, 99, 99}, 1}, {{24, 30, 16, 20, 0, 0}, 2}, {{0, 0, 5, 5}, 1},
  };
  for (const Case& c : cases) {
    ByteWriter w;
    for (auto v : c.words) w.u32(v);
    EXPECT_EQ(CountDialogs(w.buffer()), c.count);
  }
}

}  // namespace
}  // namespace vask::format::dialog_set
