// The dialog language: sets compiled from `dialogs` blocks read back field by field through the
// format library's reader, printed back into the language byte for byte, and the errors and
// warnings of the usual mistakes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dialog_language.h"
#include "test_util.h"
#include "vask/format/bytes.h"
#include "vask/format/dialog_set.h"
#include "vask/format/dialog_set_writer.h"

namespace vask::tools {
namespace {

namespace ds = format::dialog_set;
namespace fs = std::filesystem;

// The order of declaration sets the index of the per-language texts: English is 0 and German 1.
const char kTwoLanguages[] = "language en \"English\" code=\"ENU\"\nlanguage de \"Deutsch\" code=\"DEU\"\n";

const char kSample[] = R"(
dialogs setup font="Tahoma" point-size=9
  page dest "Destination" title[de]="Ziel" size 240,150
    font "Arial" height=-16 weight=700
    text 100 at 10,10 size 200,12 "Choose a folder" text[de]="Ordner" font=1 shorten
    browser 110 at 10,30 size 170,90 variable=MAINDIR default="C:\\Apps" destination start-inside
    checks 130 at 190,30 size 45,10 variable=COMP sized items="Program\rHelp" component="900" component="120"
    text 140 at 190,60 size 40,10 total="1020 COMP\tA 900 B 120" free-space=MAINDIR
    edit 150 at 10,125 size 100,12 variable=NAME min=2 max=40 existing
    button 1 at 125,130 size 50,14 "&Next >" next set DIR="N" default-button
    button 3 at 65,130 size 50,14 "Options" nested=opts no-checks
    button 4 at 5,130 size 50,14 "Help" help=77
    button 2 at 185,130 size 50,14 "Cancel" cancel
  end
  page opts "Options" size 200,100
    radio 10 at 10,10 size 100,10 items="Typical\rCustom\rMinimal" variable=TYPE keep-marks
    list 20 at 10,45 size 80,30 items="Alpha\rBeta" variable=PICK multiple
    combo 30 at 100,45 size 80,60 items="One\rTwo" variable=GRP select-equal
    drives 40 at 100,70 size 80,60 variable=DRIVE
    button 1 at 10,80 size 50,14 "OK" back
    button 5 at 70,80 size 50,14 "Again" goto=dest
  end
end
dialog setup if LANG "German"
)";

// Throws on an error instead of returning it, so a sample that does not compile ends the test that
// uses it.
Program Compile(const std::string& text) { return ParseProgramText("t.vsk", text, test::WholeLanguage()); }

// Finds the window template's item with this identifier, or null if there is none. One control may
// have several items, which is why they are looked up apart from d.controls. The pointer leads
// into `d` and must not be used after `d` is read anew.
const ds::TemplateItem* ItemOf(const ds::Dialog& d, int id) {
  for (const auto& i : d.layout.items)
    if (i.id == id) return &i;
  return nullptr;
}

TEST(DialogLanguage, SetsReadBackFieldByField) {
  const Program p = Compile(std::string(kTwoLanguages) + kSample);
  ASSERT_EQ(p.payloads.size(), 1u);
  ASSERT_EQ(p.payloads[0].kind, PayloadKind::Generated);
  // The language lines and the `dialogs` block produce no instruction; the one here is the
  // `dialog` statement, whose condition is in the first two plain strings.
  ASSERT_EQ(p.instructions.size(), 1u);
  // What the pages set counts as set for the unset-variable warning.
  EXPECT_EQ(p.externalVariables, (std::set<std::string>{"MAINDIR", "COMP", "NAME", "DIR", "TYPE", "PICK", "GRP", "DRIVE"}));
  EXPECT_EQ(p.instructions[0].insn.plain[0], "LANG");
  EXPECT_EQ(p.instructions[0].insn.plain[1], "German");
  const auto& set = p.payloads[0].bytes;
  std::string error;
  // 2 is the number of languages. It is passed in by each reader call and has to match the
  // declarations the set was compiled with.
  ASSERT_TRUE(ds::CheckDialogSet(set, 2, &error)) << error;
  ASSERT_EQ(ds::CountDialogs(set), 2u);

  ds::Dialog d;
  ASSERT_TRUE(ds::ReadDialog(set, 0, 2, d));
  EXPECT_EQ(d.layout.typeface, u"Tahoma");
  EXPECT_EQ(d.layout.pointSize, 9);
  EXPECT_EQ(d.layout.cx, 240);
  EXPECT_EQ(d.layout.style & ds::kSetFontStyle, ds::kSetFontStyle);
  EXPECT_EQ(d.titles, (std::vector<std::string_view>{"Destination", "Ziel"}));
  ASSERT_EQ(d.fonts.size(), 1u);
  // The font is stored as a Windows LOGFONT: its first four bytes are the height, signed, hence
  // the cast, and the face name starts at offset 28.
  EXPECT_EQ(static_cast<std::int32_t>(format::LoadLE(d.fonts[0].data(), 4)), -16);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.fonts[0].data() + 28)), "Arial");
  // The `font` line is not a control, and a group or browser counts once however many items it
  // puts into the template.
  ASSERT_EQ(d.controls.size(), 9u);

  const ds::Control& text = d.controls[0];
  EXPECT_EQ(text.kind, 0);
  EXPECT_EQ(text.byte3, ds::kShortenAsPath);
  // For a text the flags hold the number of the page's font, counted from 1.
  EXPECT_EQ(text.flags, 1);  // font 1
  EXPECT_EQ(text.texts[1], "Ordner");

  const ds::Control& browser = d.controls[1];
  EXPECT_EQ(browser.kind, 6);
  EXPECT_EQ(browser.flags, ds::kListDirectoryBrowser | ds::kDestinationDirectory | ds::kBrowserStartInside);
  EXPECT_EQ(browser.texts[0], "C:\\Apps");
  EXPECT_EQ(browser.variableField, "MAINDIR");
  // The path field, the owner-drawn folder and drive lists, the hidden sorted helper list.
  ASSERT_TRUE(ItemOf(d, 110) && ItemOf(d, 111) && ItemOf(d, 112) && ItemOf(d, 113));
  // 0x81 is the number of the edit class in a Windows dialog template.
  EXPECT_TRUE(ItemOf(d, 110)->windowClass.number == 0x81);
  EXPECT_EQ(ItemOf(d, 111)->style & 0x50, 0x50u);    // LBS_OWNERDRAWFIXED | LBS_HASSTRINGS
  EXPECT_EQ(ItemOf(d, 111)->style & 0x2, 0u);        // not sorted
  EXPECT_EQ(ItemOf(d, 112)->style & 0x213, 0x213u);  // CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS
  EXPECT_EQ(ItemOf(d, 113)->style & 0x10000002, 0x2u);  // sorted, not visible

  const ds::Control& checks = d.controls[2];
  EXPECT_EQ(checks.firstId, 130);
  // endId is one past the last identifier. With `sized` each box is followed by its size text, so
  // two boxes take 130 to 133.
  EXPECT_EQ(checks.endId, 134);
  // Each item is closed by \r, the last one too, although the script writes \r only between them.
  EXPECT_EQ(checks.texts[0], "Program\rHelp\r");
  // The components' numbers follow the variable, separated by 0x7F. The literal is split because a
  // hex escape takes every hex digit after it, and 9 or 1 would become part of the character.
  EXPECT_EQ(checks.variableField, "COMP\x7F" "900\x7F" "120");
  EXPECT_EQ(ItemOf(d, 131)->windowClass.number, 0x82);  // the size text beside box 130
  EXPECT_EQ(ItemOf(d, 132)->style & 0xF, 3u);           // BS_AUTOCHECKBOX

  const ds::Control& sizes = d.controls[3];
  // total= and free-space= share one field with 0x7F between them, and the second string stays
  // empty.
  EXPECT_EQ(sizes.variableField, "1020 COMP\tA 900 B 120\x7FMAINDIR");
  EXPECT_EQ(sizes.secondString, "");

  const ds::Control& edit = d.controls[4];
  EXPECT_EQ(edit.minLength(), 2);
  EXPECT_EQ(edit.maxLength(), 40);
  EXPECT_EQ(edit.flags, ds::kExistingDirectory);

  const ds::Control& next = d.controls[5];
  // byte4 holds the button's action. The assignment of `set DIR="N"` is split between the variable
  // field and the second string.
  EXPECT_EQ(next.byte4, std::uint8_t(ds::ButtonAction::kNext));
  EXPECT_EQ(next.variableField, "DIR");
  EXPECT_EQ(next.secondString, "N");
  EXPECT_EQ(ItemOf(d, 1)->style & 0xF, 1u);  // BS_DEFPUSHBUTTON
  EXPECT_EQ(d.controls[6].byte4, std::uint8_t(ds::ButtonAction::kNested));
  // Pages are referred to by their index in the set: opts is the second page, so 1.
  EXPECT_EQ(d.controls[6].target(), 1);
  EXPECT_EQ(d.controls[6].flags, ds::kButtonNoChecks);
  EXPECT_EQ(d.controls[7].byte4, std::uint8_t(ds::ButtonAction::kHelp));
  EXPECT_EQ(d.controls[7].helpContext, 77u);
  EXPECT_EQ(d.controls[8].byte4, std::uint8_t(ds::ButtonAction::kCancel));

  // Reads the second page into the same `d`, so the references and items taken from the first page
  // are no longer valid from here on.
  ASSERT_TRUE(ds::ReadDialog(set, 1, 2, d));
  const ds::Control& radio = d.controls[0];
  // Three items starting at 10 take 10, 11 and 12.
  EXPECT_EQ(radio.endId, 13);
  EXPECT_EQ(radio.flags, ds::kKeepDisabledMarks);
  // One group: its first button starts it, the others follow it.
  EXPECT_EQ(ItemOf(d, 10)->style & 0x2000F, 0x20009u);
  EXPECT_EQ(ItemOf(d, 11)->style & 0x2000F, 0x9u);
  // The given size is that of one button, and the others follow below it: the third is at 10 + 2 *
  // 10 = 30.
  EXPECT_EQ(ItemOf(d, 12)->y, 30);
  EXPECT_EQ(d.controls[1].flags, ds::kListMultipleSelection);
  EXPECT_EQ(ItemOf(d, 20)->style & 0x8, 0x8u);  // LBS_MULTIPLESEL
  EXPECT_EQ(d.controls[2].flags, ds::kComboSelectEqual);
  EXPECT_EQ(d.controls[3].flags, ds::kComboDriveList);
  // The drive list needs a second window, which takes the identifier after its own.
  ASSERT_TRUE(ItemOf(d, 41));
  EXPECT_EQ(d.controls[5].byte4, std::uint8_t(ds::ButtonAction::kGoTo));
  EXPECT_EQ(d.controls[5].target(), 0);
}

TEST(DialogLanguage, PrintedSetsCompileBackByteForByte) {
  const Program p = Compile(std::string(kTwoLanguages) + kSample);
  const auto& set = p.payloads[0].bytes;
  // The set gets another name than in the script it came from; the comparison below shows that the
  // name leaves no trace in the bytes.
  const std::string text = dialogs::PrintDialogSet(set, "again", {"en", "de"});
  // The word `bytes` would mean that the printer fell back to the raw form.
  EXPECT_EQ(text.find("bytes"), std::string::npos) << text;
  // The browser's default= comes back as text=, which is the field it is stored in and compiles to
  // the same bytes.
  EXPECT_NE(text.find("browser 110 at 10,30 size 170,90 text=\"C:\\\\Apps\" variable=MAINDIR"), std::string::npos) << text;
  // The printed text holds just the `dialogs` block, so the languages and a statement that uses
  // the set are added around it.
  const Program back = Compile(std::string(kTwoLanguages) + text + "dialog again\n");
  EXPECT_EQ(back.payloads[0].bytes, set);

  // A set that the language does not say (a record kind it cannot give) is printed as bytes,
  // which compile back as well.
  ds::Dialog d;
  ASSERT_TRUE(ds::ReadDialog(set, 0, 2, d));
  // A set of the first page alone. Its button to the options page has to lose that target, or the
  // set would point at a page it does not have; byte4 = 9 on the text is then the one thing the
  // language cannot express.
  std::vector<ds::DialogLayout> layouts = {ds::LayoutOf(d)};
  layouts[0].controls[0].byte4 = 9;
  layouts[0].controls[6].byte4 = std::uint8_t(ds::ButtonAction::kNext);  // the page it opened is not in this set
  layouts[0].controls[6].byte3 = 0;
  const auto odd = ds::WriteDialogSet(layouts);
  const std::string bytes = dialogs::PrintDialogSet(odd, "odd", {"en", "de"});
  EXPECT_NE(bytes.find("  bytes \""), std::string::npos);
  const Program oddBack = Compile(std::string(kTwoLanguages) + bytes + "dialog odd\n");
  EXPECT_EQ(oddBack.payloads[0].bytes, odd);
}

TEST(DialogLanguage, UsualMistakes) {
  // Ends inside the page; `tail` closes the page and the block.
  const std::string head = "dialogs s\n  page a \"A\" size 100,100\n";
  const std::string tail = "  end\nend\n";
  // Puts 27 items in one group, one more than the letters A to Z can name.
  std::string manyItems;
  for (int i = 0; i < 27; ++i) manyItems += "x\\r";
  std::string manyControls;
  for (int i = 1; i <= 128; ++i) manyControls += "    text " + std::to_string(i) + " at 0,0 size 1,1 \"t\"\n";
  // Ten pages, n0 to n9, each but the last opening the next, which makes nine levels. The text
  // closes its own block and therefore goes without `head` and `tail`.
  std::string deepNest;
  for (int i = 0; i < 9; ++i)
    deepNest += "  page n" + std::to_string(i) + " size 10,10\n    button 1 at 0,0 size 5,5 nested=n" +
                std::to_string(i + 1) + "\n  end\n";
  deepNest += "  page n9 size 10,10\n  end\nend\n";
  // The expected text is searched anywhere in the message, so a position is checked only in the
  // rows that give one. The overlap rows cover each direction: checks at 12 meet a radio group
  // that reaches from 10 to 12, and a browser at 8 takes 8 to 11 and runs into the earlier text
  // 10.
  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {"    text 0 at 0,0 size 1,1 \"t\"\n", "t.vsk:3:10: identifier 0 is outside 1 to 255"},
      {"    text 256 at 0,0 size 1,1 \"t\"\n", "identifier 256 is outside 1 to 255"},
      {"    text 5 at 0,0 size 1,1 \"t\"\n    edit 5 at 0,0 size 1,1 variable=X\n",
       "t.vsk:4:5: identifier 5 of this edit is taken by the text at line 3"},
      {"    radio 10 at 0,0 size 9,9 items=\"a\\rb\\rc\" variable=R\n    checks 12 at 0,0 size 9,9 items=\"x\" variable=C\n",
       "identifier 12 of this checks is taken by the radio at line 3 (groups and browsers may not overlap)"},
      {"    browser 253 at 0,0 size 90,90 variable=D\n",
       "needs identifiers 253 to 256, past 255 (a browser takes four consecutive identifiers)"},
      {"    text 10 at 0,0 size 1,1 \"t\"\n    browser 8 at 0,0 size 90,90 variable=D\n",
       "identifier 10 of this browser is taken by the text"},
      {"    button 1 at 0,0 size 9,9 \"Go\" goto=nowhere\n", "t.vsk:3:40: no page 'nowhere' in this dialog set"},
      {"    button 1 at 0,0 size 9,9 \"Go\"\n", "a button needs its action"},
      {"    radio 10 at 0,0 size 9,9 items=\"" + manyItems + "\" variable=R\n",
       "a value of letters names at most 26 items; this one has 27"},
      {"    combo 10 at 0,0 size 9,9 items=\"" + std::string(256, 'i') + "\" variable=C\n",
       "an item of 256 characters; at most 255 fit"},
      {manyControls, "t.vsk:130:5: a page holds at most 127 controls"},
      {"    text 1 at 0,0 size 1,1 \"t\" font=1\n", "font 1 is not defined on this page (0 fonts before it)"},
      {"    radio 10 at 0,0 size 9,9 variable=R\n", "the group has no items"},
      {"    edit 4 size 9,9 variable=X\n", "the control needs its place (at X,Y)"},
      {"    slider 4 at 0,0 size 9,9\n", "unknown control 'slider'"},
      {"    edit 4 at 0,0 size 9,9 variable=X sized\n", "'sized' belongs to checks, not to edit"},
      {"    picture at 0,0 size 9,9 \"no-such.bmp\"\n", "payload file 'no-such.bmp' not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string error = test::CompileErrorOf(head + c.body + tail);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  EXPECT_NE(test::CompileErrorOf("dialogs d\n" + deepNest).find("nested pages open 9 levels deep (n0 -> n1"),
            std::string::npos);
  EXPECT_NE(test::CompileErrorOf("dialogs d\nend\n").find("dialog set 'd' has no page"), std::string::npos);
  EXPECT_NE(test::CompileErrorOf("dialog nosuch\n").find("t.vsk:1:8: no dialog set 'nosuch'"), std::string::npos);
  // The one `end` closes the page and the block stays open.
  EXPECT_NE(test::CompileErrorOf(head + "  end\n").find("'dialogs' is not closed"), std::string::npos);
}

TEST(DialogLanguage, GoToCirclesAndDestinationsWithoutMinimumAreWarned) {
  // Pages a and b go to each other. Of the two destination fields only the first lacks min=, so
  // one warning of that kind is expected; a third number in the list would mean that min=3 was
  // ignored.
  const Program p = Compile(R"(dialogs s
  page a size 9,9
    button 1 at 0,0 size 5,5 goto=b
    edit 3 at 0,0 size 5,5 variable=D destination
    edit 4 at 0,0 size 5,5 variable=E destination min=3
  end
  page b size 9,9
    button 1 at 0,0 size 5,5 goto=a
  end
end
dialog s
)");
  std::vector<int> numbers;
  for (const auto& w : p.warnings.list()) numbers.push_back(w.number);
  EXPECT_EQ(numbers, (std::vector<int>{warn::kDialogGoToCycle, warn::kDialogDestinationLength}));
  EXPECT_NE(p.warnings.list()[0].text.find("(a -> b -> a)"), std::string::npos);
}

// A directory named after the running test, so that tests do not meet in one place, and removed
// with its files when the object goes out of scope.
struct TempDir {
  fs::path dir = fs::temp_directory_path() /
                 ("vask-dialogs-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  TempDir() { fs::create_directories(dir); }
  ~TempDir() {
    // The overload with an error code is used so that a directory that cannot be removed does not
    // throw out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // when its path is returned.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
    return (dir / name).string();
  }
};

// A BMP file of an 8-bit picture 4 x 3 with a colour table of 256 entries.
std::vector<std::uint8_t> Bmp() {
  format::ByteWriter w;
  // The file header takes 14 bytes, the info header 40 and the colours 1024, so the pixels start
  // at 1078. A row of 4 pixels is exactly 4 bytes and needs no padding, which gives 12 bytes of
  // pixels and 1090 in all.
  const std::uint32_t bits = 4 * 3, table = 256 * 4, offset = 14 + 40 + table;
  w.u8('B'), w.u8('M'), w.u32(offset + bits), w.u32(0), w.u32(offset);
  w.u32(40), w.u32(4), w.u32(3), w.u16(1), w.u16(8), w.u32(0), w.u32(bits), w.u32(0), w.u32(0), w.u32(0), w.u32(0);
  // Grey levels: multiplying by 0x010101 puts the same value into blue, green and red.
  for (std::uint32_t i = 0; i < 256; ++i) w.u32(i * 0x010101);
  for (std::uint32_t i = 0; i < bits; ++i) w.u8(i);
  return w.buffer();
}

TEST(DialogLanguage, PicturesFromBitmapFiles) {
  TempDir t;
  const std::string bmp = t.write("logo.bmp", Bmp());
  t.write("other.bmp", Bmp());
  const Program p = Compile(std::string(kTwoLanguages) + "dialogs s\n  page a size 90,90\n    picture at 5,6 size 40,30 \"" +
                            bmp + "\" fit\n  end\nend\ndialog s\n");
  ds::Dialog d;
  ASSERT_TRUE(ds::ReadDialog(p.payloads[0].bytes, 0, 2, d));
  ASSERT_EQ(d.controls.size(), 1u);
  const ds::Control& c = d.controls[0];
  // A picture is written without an identifier, so it is reached through d.controls alone.
  ASSERT_TRUE(c.isPicture());
  EXPECT_EQ(c.x, 5);
  EXPECT_EQ(c.height, 30);
  // One entry for each language, though the script names a single file.
  ASSERT_EQ(c.pictures.size(), 2u);
  EXPECT_EQ(c.pictures[0].flags, ds::kPictureFit);
  EXPECT_EQ(c.pictures[0].bitmap.width, 4);
  EXPECT_EQ(c.pictures[0].bitmap.colourCount, 256);
  EXPECT_EQ(c.pictures[0].bitmap.bits.size(), 12u);
  EXPECT_EQ(c.pictures[0].data.data(), c.pictures[1].data.data());  // one copy for both languages
  EXPECT_TRUE(d.layout.items.empty());  // the engine paints pictures itself

  // The first file has the start of a GIF. The second has the key of a placeable metafile but ends
  // after 6 bytes, so it is taken for one and then refused for its length.
  const struct {
    const char* file;
    std::vector<std::uint8_t> bytes;
    const char* error;
  } refused[] = {
      {"x.gif", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "is not a BMP file nor a Windows metafile"},
      {"x.wmf", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0}, "placeable metafile header is cut short"},
  };
  for (const auto& r : refused) {
    const std::string file = t.write(r.file, r.bytes);
    const std::string error =
        test::CompileErrorOf("dialogs s\n  page a size 9,9\n    picture at 0,0 size 9,9 \"" + file + "\"\n  end\nend\n");
    EXPECT_NE(error.find(r.error), std::string::npos) << error;
  }
}

// A placeable metafile of a rectangle over its bounding box of `w` x `h` units at 1000 a inch.
std::vector<std::uint8_t> Wmf(int w, int h) {
  format::ByteWriter records;
  // The size of a record counts 16-bit words: two for the size itself, one for the function, and
  // one for each parameter.
  auto record = [&](std::uint16_t function, std::initializer_list<int> params) {
    records.u32(static_cast<std::uint32_t>(3 + params.size()));
    records.u16(function);
    for (int v : params) records.u16(static_cast<std::uint16_t>(v));
  };
  record(0x0103, {8});            // SETMAPMODE: left out
  // Metafile parameters are stored in reverse order: bottom, right, top, left.
  record(0x041B, {h, w, 0, 0});   // RECTANGLE
  record(0x0000, {});
  format::ByteWriter f;
  // The placeable header: key, handle, the box from 0,0 to w,h, the units to an inch, a reserved
  // field and a checksum. The checksum is left 0, and the tests expect the file to be accepted all
  // the same.
  f.u32(0x9AC6CDD7), f.u16(0), f.u16(0), f.u16(0), f.u16(static_cast<std::uint16_t>(w)), f.u16(static_cast<std::uint16_t>(h));
  f.u16(1000), f.u32(0), f.u16(0);
  // The standard header of 9 words. Its total counts words as well, so the 18 bytes of header and
  // the records are halved, and 7 is the length of the longest record, the rectangle: 3 + 4.
  f.u16(1), f.u16(9), f.u16(0x300), f.u32(static_cast<std::uint32_t>((18 + records.buffer().size()) / 2)), f.u16(0), f.u32(7), f.u16(0);
  f.bytes(records.buffer().data(), records.buffer().size());
  return std::move(f.buffer());
}

TEST(DialogLanguage, PicturesFromMetafilesFillTheirControl) {
  TempDir t;
  const std::string wmf = t.write("logo.wmf", Wmf(1000, 500));
  const std::string bmp = t.write("logo.bmp", Bmp());
  // Each language can have its own kind of picture: the metafile stands for English and the bitmap
  // for German.
  const Program p = Compile(std::string(kTwoLanguages) + "dialogs s\n  page a size 90,90\n    picture at 5,6 size 40,20 \"" +
                            wmf + "\" file[de]=\"" + bmp + "\"\n  end\nend\ndialog s\n");
  ds::Dialog d;
  ASSERT_TRUE(ds::ReadDialog(p.payloads[0].bytes, 0, 2, d));
  const ds::Control& c = d.controls.at(0);
  ASSERT_EQ(c.pictures.size(), 2u);
  ASSERT_TRUE(c.pictures[0].isMetafile());
  EXPECT_FALSE(c.pictures[1].isMetafile());
  const auto bits = c.pictures[0].metafile;
  EXPECT_TRUE(format::stored_picture::CheckMetafileBits(bits));
  // Window origin 0,0 and extent 1000 x 25 / 40 by 500 x 25 / 20: the viewport of 25 dialog units
  // either way then spans 625 units, and 1000 by 500 units are 40 by 20 dialog units.
  EXPECT_EQ(format::LoadLE(bits.data() + 18 + 4, 2), 0x020Bu);
  EXPECT_EQ(format::LoadLE(bits.data() + 28 + 4, 2), 0x020Cu);
  EXPECT_EQ(format::LoadLE(bits.data() + 28 + 6, 2), 625u);
  EXPECT_EQ(format::LoadLE(bits.data() + 28 + 8, 2), 625u);

  const std::string head = "dialogs s\n  page a size 90,90\n    picture at 0,0 ";
  // A bitmap has a size of its own and a metafile only a shape, so `fit` and a missing size are
  // refused. In the last row the extent would be 30000 * 25 / 1 = 750000, far beyond the 16 bits
  // of a metafile parameter.
  const struct {
    std::string body;
    const char* error;
  } cases[] = {
      {"size 40,20 \"" + wmf + "\" fit", "'fit' is for bitmaps"},
      {"\"" + wmf + "\"", "give the control's size"},
      {"size 1,1 \"" + t.write("huge.wmf", Wmf(30000, 30000)) + "\"", "too large for a control of 1 x 1"},
  };
  for (const auto& c : cases) {
    const std::string error = test::CompileErrorOf(head + c.body + "\n  end\nend\n");
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(DialogLanguage, SetsWithPicturesPrintWithTheirFiles) {
  TempDir t;
  const std::string wmf = t.write("logo.wmf", Wmf(1000, 500));
  std::vector<std::uint8_t> other = Bmp();
  // Changes the last pixel, so that this picture has the same size as the first bitmap but needs a
  // file of its own.
  other.back() ^= 0xFF;
  const std::string bmp = t.write("logo.bmp", Bmp()), bmp2 = t.write("other.bmp", other);
  const Program p = Compile(std::string(kTwoLanguages) + "dialogs s\n  page a size 90,90\n"
                            "    picture at 5,6 size 40,30 \"" + bmp + "\" fit\n"
                            "    picture at 50,6 size 30,20 \"" + wmf + "\" file[de]=\"" + bmp2 + "\"\n"
                            "    button 1 at 5,70 size 40,14 \"OK\" next\n"
                            "  end\n  page b size 90,90\n    picture at 1,2 size 7,9 \"" + bmp + "\"\n  end\nend\ndialog s\n");
  const auto& set = p.payloads[0].bytes;
  // Without a place for the files the set is printed as bytes.
  EXPECT_NE(dialogs::PrintDialogSet(set, "again", {"en", "de"}).find("  bytes \""), std::string::npos);

  // Collects the files that the printed text names. The printer fills in names and bytes; writing
  // them to disk is left to the caller.
  dialogs::PictureFiles files;
  files.prefix = "dump-";
  // A name is made of the prefix, the set, the page's index and a running number. The two
  // languages of the second picture differ, so each is printed as file[...]=, while the first is
  // the same in both and prints as a plain path.
  const std::string text = dialogs::PrintDialogSet(set, "again", {"en", "de"}, kDefaultCodePage, &files);
  EXPECT_EQ(text.find("bytes"), std::string::npos) << text;
  EXPECT_NE(text.find("    picture at 5,6 size 40,30 \"dump-again-p0-1.bmp\" fit\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    picture at 50,6 size 30,20 file[en]=\"dump-again-p0-2.wmf\" file[de]=\"dump-again-p0-3.bmp\"\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    picture at 1,2 size 7,9 \"dump-again-p0-1.bmp\"\n"), std::string::npos) << text;  // shared
  // Four different places use three different pictures, since the bitmap on page b is the one
  // already written for page a.
  ASSERT_EQ(files.files.size(), 3u);
  EXPECT_EQ(files.files[0].bytes, Bmp());  // the BMP file as it was
  for (const auto& f : files.files) t.write(f.name, f.bytes);
  // The script is given a path inside the directory, because the printed names have no directory
  // and are looked up from the script's place; Compile would name it t.vsk alone.
  const Program again = ParseProgramText((t.dir / "t.vsk").string(), std::string(kTwoLanguages) + text + "dialog again\n",
                                         test::WholeLanguage());
  EXPECT_EQ(again.payloads[0].bytes, set);
}

TEST(DialogLanguage, StoredSetFilesAreCheckedByTheReader) {
  TempDir t;
  const Program p = Compile(std::string(kTwoLanguages) + kSample);
  // A copy, since the bytes are damaged below after the good file has been written.
  auto bytes = p.payloads[0].bytes;
  const std::string good = t.write("good.dlg", bytes);
  EXPECT_EQ(test::CompileErrorOf(std::string(kTwoLanguages) + "dialog set=\"" + good + "\"\n"), "");
  // Clearing these two bytes makes the first dialog's template offset 0, and the error has to name
  // both that offset and the file.
  bytes[8] = 0;  // dialog 1's template into the index
  bytes[9] = 0;
  const std::string bad = t.write("bad.dlg", bytes);
  const std::string error = test::CompileErrorOf(std::string(kTwoLanguages) + "dialog set=\"" + bad + "\"\n");
  EXPECT_NE(error.find("bad.dlg' is damaged (2 languages): dialog 1: template at 0 lies inside the index"), std::string::npos) << error;
}

}  // namespace
}  // namespace vask::tools

namespace vask::tools {
namespace {

TEST(DialogLanguage, WizardWritesTheLoopOfItsPages) {
  TempDir t;
  const std::string bmp = t.write("side.bmp", Bmp());
  // Not const, because EncodeProgram writes the picture's place into the loop's parameters. The
  // raw string is interrupted to insert the path of the bitmap.
  Program p = Compile(R"(dialogs setup
  page welcome "Welcome" size 200,100
    button 1 at 140,80 size 50,14 "Next" next set DIR="N"
  end
  page dest "Destination" size 200,100
    button 1 at 140,80 size 50,14 "Next" next set DIR="N"
    button 3 at 80,80 size 50,14 "Back" back set DIR="B"
  end
end
wizard DIR CUR picture=")" + bmp + R"(" at 4,5 fit frame fill=0xC0C0C0
  page welcome
  page dest unless TYPE != "B"
end
)");
  ASSERT_EQ(p.instructions.size(), 4u);  // while call f31, two dialogs, end
  const auto& loop = p.instructions[0].insn;
  EXPECT_EQ(loop.plain[1], "f31");
  // The wizard's parameters in one string: the variables, the place 4,5, the fill colour as a
  // decimal number (0xC0C0C0 is 12632256), three fields still 0, and then the pages. A page with a
  // condition carries it after tabs: variable, value and a mark.
  EXPECT_EQ(loop.language[0][0], "3\x7F" "DIR\x7F" "CUR\x7F" "4\x7F" "5\x7F" "12632256\x7F" "0\x7F" "0\x7F" "0\x7F"
                                 "welcome\x7F" "dest\tTYPE\tB\t1");
  for (int i = 1; i <= 2; ++i) {
    // Each page's dialog is shown under a condition of its own: CUR has to hold the page's name,
    // which the loop's call puts there.
    EXPECT_EQ(p.instructions[std::size_t(i)].insn.plain[0], "CUR");
    ds::Dialog d;
    ASSERT_TRUE(ds::ReadDialog(p.payloads[p.instructions[std::size_t(i)].items[0].payload].bytes, 0, 1, d));
    EXPECT_EQ(d.titles[0], i == 1 ? "Welcome" : "Destination");  // each page is dialog 0 of its set
    EXPECT_EQ(p.instructions[std::size_t(i)].insn.plain[1], i == 1 ? "welcome" : "dest");
  }
  // The packager writes the picture's place into fields 7 to 9.
  std::vector<PayloadFacts> facts(p.payloads.size());
  // The data runs from 100 to 150, so the fields become the start 100, the length 150 - 100 = 50,
  // and 1086 unchanged.
  facts[p.instructions[0].items.at(0).payload] = {100, 150, 1086, 0, {}, {}};
  EncodeProgram(p, facts);
  // The first 35 characters are the nine fields before the list of pages.
  EXPECT_EQ(p.instructions[0].insn.language[0][0].substr(0, 35), "3\x7F" "DIR\x7F" "CUR\x7F" "4\x7F" "5\x7F" "12632256\x7F" "100\x7F" "50\x7F" "1086\x7F");

  EXPECT_NE(test::CompileErrorOf("wizard D C\n  page nowhere\nend\n").find("no page 'nowhere' in the dialog sets"),
            std::string::npos);
}

// In a wizard, back and next buttons that set nothing of their own set the direction variable;
// the same block shown outside the wizard leaves them as written.
TEST(DialogLanguage, WizardBackAndNextSayTheDirection) {
  // The block is used twice, by a plain `dialog` and by the wizard, so both results can be
  // compared in one program.
  Program p = Compile(R"(dialogs setup
  page one "One" size 200,100
    button 1 at 10,80 size 30,14 "Next" next
    button 2 at 50,80 size 30,14 "Back" back
    button 3 at 90,80 size 30,14 "Own" next set OWN="x"
    button 4 at 130,80 size 30,14 "Cancel" cancel
    button 5 at 170,80 size 30,14 "More" goto=two
  end
  page two "Two" size 200,100
    button 1 at 10,80 size 30,14 "Back" back
  end
end
dialog setup
wizard WAY CUR
  page one
end
)");
  struct Case {
    std::size_t control;
    const char* variable;  // in the wizard's set
    const char* value;
  };
  // Next and Back get WAY with N and B. The third button has a `set` of its own and keeps it, and
  // Cancel and goto stay empty because they are neither back nor next.
  const Case cases[] = {{0, "WAY", "N"}, {1, "WAY", "B"}, {2, "OWN", "x"}, {3, "", ""}, {4, "", ""}};
  // Returns a copy of the bytes of the set that this instruction shows.
  const auto setOf = [&](std::size_t instruction) {
    return p.payloads[p.instructions.at(instruction).items.at(0).payload].bytes;
  };
  // Held in named variables so that the bytes outlive the dialogs read from them. The plain dialog
  // is instruction 0 and the loop 1, which makes the wizard's page instruction 2.
  const auto plainBytes = setOf(0), wizardBytes = setOf(2);  // dialog, while call f31, dialog, end
  ds::Dialog plain, wizard, nested;
  ASSERT_TRUE(ds::ReadDialog(plainBytes, 0, 1, plain));
  ASSERT_TRUE(ds::ReadDialog(wizardBytes, 0, 1, wizard));
  // The wizard lists page one only, but page two is reachable by goto and therefore goes into the
  // same set as dialog 1.
  ASSERT_TRUE(ds::ReadDialog(wizardBytes, 1, 1, nested));
  for (const Case& c : cases) {
    EXPECT_EQ(wizard.controls.at(c.control).variableField, c.variable) << c.control;
    EXPECT_EQ(wizard.controls.at(c.control).secondString, c.value) << c.control;
    // Outside the wizard nothing is added, so the button with its own `set` is the one that names
    // a variable.
    EXPECT_EQ(plain.controls.at(c.control).variableField, c.control == 2 ? "OWN" : "") << c.control;
  }
  // The block's other pages, opened from the wizard's page, say it too.
  EXPECT_EQ(nested.controls.at(0).variableField, "WAY");
  EXPECT_EQ(nested.controls.at(0).secondString, "B");
}

}  // namespace
}  // namespace vask::tools
