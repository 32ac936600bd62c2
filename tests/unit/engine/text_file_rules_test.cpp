/*
 * Runs the text file editing rules on files held in memory and compares the whole text they write.
 * StringSource hands a rule its lines through a LineReader with a tiny buffer, and Edited collects
 * what the rule sends to its sink, giving nullopt when the rule reports no change. A missing file
 * reaches a rule as a null source, which is a different case from an empty file. The expected
 * texts end every line in CR LF, whatever line ends the input had. The last test leaves the rules
 * aside and follows the line loop, which cuts a file into pieces of bounded length.
 */
#include "sysconfig/text_file_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vask::engine {
namespace {

// A file's bytes read through a LineReader with a small buffer, as the engine reads a file.
class StringSource : public TextSource {
 public:
  // The callback captures this, so an object must stay where it was built: a copy's reader would
  // go on reading the first object's bytes. The seven-byte buffer makes lines straddle reads. In
  // the CR LF fixture the second CR is byte 20 and its LF byte 21, so reads of seven bytes part
  // the pair.
  explicit StringSource(std::string bytes)
      : bytes_(std::move(bytes)), buffer_(7), reader_(buffer_.data(), buffer_.size(), [this](char* into, std::size_t n) {
          // At the end of the bytes the count is 0, which tells the reader that the file is over.
          const std::size_t k = std::min(n, bytes_.size() - pos_);
          bytes_.copy(into, k, pos_);
          pos_ += k;
          return k;
        }) {}
  bool Rewind() override {
    // The reader and the position go back together; resetting only one would mix bytes still
    // buffered with those read afresh.
    reader_.Reset();
    pos_ = 0;
    return true;
  }
  bool Next(std::string& line) override { return reader_.ReadWhole(line); }
  bool Failed() const override { return false; }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  // Must stay declared before reader_, whose constructor takes this buffer's address: members are
  // initialised in the order of declaration.
  std::vector<char> buffer_;
  LineReader reader_;
};

// What a rule wrote, or nullopt when it left the file unchanged.
template <typename Rule>
std::optional<std::string> Edited(const std::optional<std::string>& file, Rule rule) {
  std::string out;
  std::optional<StringSource> source;
  // Built in place because a StringSource must not move. With no file the optional stays empty and
  // the rule gets a null pointer.
  if (file) source.emplace(*file);
  const EditOutcome o = rule(source ? &*source : nullptr, [&](std::string_view b) {
    out.append(b);
    return true;
  });
  EXPECT_NE(o, EditOutcome::Failed);
  // Text the sink took before an Unchanged is dropped here, so a nullopt does not show that the
  // rule wrote nothing.
  if (o == EditOutcome::Unchanged) return std::nullopt;
  return out;
}

const std::string k600(600, 'x');

// The fixtures every edit runs on: line ends of each kind, none at the end, blank and long lines.
struct Fixture {
  const char* what;
  std::string bytes;
};
const Fixture kFixtures[] = {
    {"CR LF", "REM one\r\nPATH C:\\DOS\r\nSET X=1\r\n"},
    {"LF", "REM one\nPATH C:\\DOS\nSET X=1\n"},
    {"CR", "REM one\rPATH C:\\DOS\rSET X=1\r"},
    {"mixed", "REM one\r\nPATH C:\\DOS\nSET X=1\r"},
    {"no final line end", "REM one\r\nPATH C:\\DOS\r\nSET X=1"},
};

TEST(TextFileRules, EveryLineEndReadsAsTheSameLinesAndComesOutCrLf) {
  const std::string normal = "REM one\r\nPATH C:\\DOS\r\nSET X=1\r\n";
  LineEdit e;
  e.newLine = "SET APP=C:\\APP";
  e.search = "path";
  for (const Fixture& f : kFixtures) {
    e.flags = kEditBefore;
    EXPECT_EQ(Edited(f.bytes, [&](TextSource* s, const TextSink& o) { return EditTextLines(s, e, true, o); }),
              "REM one\r\nSET APP=C:\\APP\r\nPATH C:\\DOS\r\nSET X=1\r\n")
        << f.what;
    // The path already names C:\DOS, so the file stays as it is, even where its line ends are not
    // CR LF: they are rewritten only along with a real edit.
    EXPECT_EQ(Edited(f.bytes, [&](TextSource* s, const TextSink& o) { return AddToPathStatements(s, "C:\\DOS", o); }),
              std::nullopt)
        << f.what;
    // A minimum of 0 asks for nothing, so the absence of FILES and BUFFERS lines adds none.
    EXPECT_EQ(Edited(f.bytes, [&](TextSource* s, const TextSink& o) { return RaiseConfigMinimums(s, 0, 0, o); }),
              std::nullopt)
        << f.what;
  }
}

TEST(TextFileRules, LineEditorPlacementsAndMatches) {
  const std::string file = "a=1\r\n  PATH C:\\DOS  \r\n\r\nrem x\r\nlast";
  // The first matching line takes the edit, and the prefix goes in front of that line, not of the
  // new one. Without a match the line number decides, and without a usable number the new line is
  // appended. With kEditReplace a line number replaces the line only if no search text was given;
  // after a failed search it inserts in front of it.
  struct Case {
    const char* what;
    std::uint32_t flags;
    const char* search;
    const char* prefix;
    int lineNumber;
    const char* after;
  } cases[] = {
      {"before, with a prefix", kEditBefore | kEditContains, "PATH", "REM ", 0,
       "a=1\r\nNEW\r\nREM   PATH C:\\DOS  \r\n\r\nrem x\r\nlast\r\n"},
      {"begins, blanks in front: no match", kEditBefore, "PATH", "", 0,
       "a=1\r\n  PATH C:\\DOS  \r\n\r\nrem x\r\nlast\r\nNEW\r\n"},
      {"begins needs the trim for leading blanks", kEditBefore | kEditTrim, "path", "", 0,
       "a=1\r\nNEW\r\n  PATH C:\\DOS  \r\n\r\nrem x\r\nlast\r\n"},
      {"replace", kEditReplace | kEditContains, "c:\\dos", "", 0, "a=1\r\nNEW\r\n\r\nrem x\r\nlast\r\n"},
      {"replace (24)", kEditReplaceToo | kEditContains, "DOS", "", 0, "a=1\r\nNEW\r\n\r\nrem x\r\nlast\r\n"},
      {"after", kEditAfter | kEditEnds | kEditTrim, "dos", ";", 0,
       "a=1\r\n;  PATH C:\\DOS  \r\nNEW\r\n\r\nrem x\r\nlast\r\n"},
      {"ends without trim sees the blanks", kEditAfter | kEditEnds, "DOS", "", 0,
       "a=1\r\n  PATH C:\\DOS  \r\n\r\nrem x\r\nlast\r\nNEW\r\n"},
      {"match case", kEditReplace | kEditMatchCase, "REM", "", 0, "a=1\r\n  PATH C:\\DOS  \r\n\r\nrem x\r\nlast\r\nNEW\r\n"},
      {"no match, line 2: inserted there", kEditReplace, "nothing", "", 2,
       "a=1\r\nNEW\r\n  PATH C:\\DOS  \r\n\r\nrem x\r\nlast\r\n"},
      {"line 3 replaced (8, no search)", kEditReplace, "", "", 3, "a=1\r\n  PATH C:\\DOS  \r\nNEW\r\nrem x\r\nlast\r\n"},
      {"line 3 inserted before (24)", kEditReplaceToo, "", "", 3,
       "a=1\r\n  PATH C:\\DOS  \r\nNEW\r\n\r\nrem x\r\nlast\r\n"},
      {"line beyond the end: appended", kEditReplace, "", "", 9, "a=1\r\n  PATH C:\\DOS  \r\n\r\nrem x\r\nlast\r\nNEW\r\n"},
      {"only the first match", kEditReplace | kEditContains, "=", "", 0, "NEW\r\n  PATH C:\\DOS  \r\n\r\nrem x\r\nlast\r\n"},
  };
  for (const Case& c : cases) {
    // The fields are set by position: flags, new line, search text, prefix, line number.
    LineEdit e{c.flags, "NEW", c.search, c.prefix, c.lineNumber};
    EXPECT_EQ(Edited(file, [&](TextSource* s, const TextSink& o) { return EditTextLines(s, e, false, o); }),
              std::string(c.after))
        << c.what;
  }
}

TEST(TextFileRules, LineEditorKeepsLongLinesWholeAndMatchesTheirStart) {
  const std::string file = "K" + k600 + "TAIL\r\nend\r\n";
  LineEdit e{kEditAfter | kEditContains, "NEW", "TAIL", "", 0};
  // TAIL lies past the 510 characters matched: no match, appended; the long line is kept whole.
  EXPECT_EQ(Edited(file, [&](TextSource* s, const TextSink& o) { return EditTextLines(s, e, false, o); }),
            file + "NEW\r\n");
  // The line begins with K and lower-case x's, so this matches only because case is ignored
  // without kEditMatchCase. The new line must follow the whole 605-character line, not the part
  // that was matched.
  e.search = "KXX";
  EXPECT_EQ(Edited(file, [&](TextSource* s, const TextSink& o) { return EditTextLines(s, e, false, o); }),
            "K" + k600 + "TAIL\r\nNEW\r\nend\r\n");
}

TEST(TextFileRules, TheBootFilesDuplicateTestAndNewFiles) {
  LineEdit e{kEditBefore, "SET TEMP=C:\\TEMP", "PATH", "", 0};
  // The boot argument turns on the duplicate test, which compares whole lines without regard to
  // case or to blanks and tabs around them.
  auto edit = [&](const std::optional<std::string>& f, bool boot) {
    return Edited(f, [&](TextSource* s, const TextSink& o) { return EditTextLines(s, e, boot, o); });
  };
  EXPECT_EQ(edit(std::string("PATH X\r\n  set temp=c:\\temp \t\r\n"), true), std::nullopt);
  // The same file without the duplicate test gets a second copy of the line.
  EXPECT_EQ(edit(std::string("PATH X\r\n  set temp=c:\\temp \t\r\n"), false),
            "SET TEMP=C:\\TEMP\r\nPATH X\r\n  set temp=c:\\temp \t\r\n");
  EXPECT_EQ(edit(std::nullopt, true), "SET TEMP=C:\\TEMP\r\n");
  EXPECT_EQ(edit(std::string(""), true), "SET TEMP=C:\\TEMP\r\n");
  // The four bytes hold three line ends: CR LF, LF and CR. An LF followed by a CR is not a pair,
  // so three blank lines come out before the appended one.
  EXPECT_EQ(edit(std::string("\r\n\n\r"), false), "\r\n\r\n\r\nSET TEMP=C:\\TEMP\r\n");
}

TEST(TextFileRules, SearchPathOccurrenceRule) {
  // An entry counts as named only if it equals a whole entry between semicolons, whatever its
  // case. A tab in front or a backslash behind makes it a different one, so C:\APP is then added.
  // One statement naming it is enough to leave the file alone, even if an earlier one does not.
  struct Case {
    const char* what;
    const char* file;
    std::optional<std::string> after;
  } cases[] = {
      {"named between others", "PATH=C:\\DOS;C:\\APP;C:\\WIN\r\n", std::nullopt},
      {"named first, after a blank", "PATH C:\\APP\r\n", std::nullopt},
      {"named in any case", "path=c:\\app\r\n", std::nullopt},
      {"an at sign kept", "@PATH C:\\DOS\r\n", "@PATH C:\\DOS;C:\\APP\r\n"},
      {"SET PATH and a later PATH that names it", "SET PATH=C:\\DOS\r\nPATH=C:\\APP\r\n", std::nullopt},
      {"SET PATH extended", "SET PATH=C:\\DOS;%PATH%\r\n", "SET PATH=C:\\DOS;%PATH%;C:\\APP\r\n"},
      {"a tab is no separator", "PATH=C:\\DOS;\tC:\\APP\r\n", "PATH=C:\\DOS;\tC:\\APP;C:\\APP\r\n"},
      {"a trailing backslash is another entry", "PATH=C:\\APP\\\r\n", "PATH=C:\\APP\\;C:\\APP\r\n"},
      {"a longer entry is another", "PATH=C:\\APPS\r\n", "PATH=C:\\APPS;C:\\APP\r\n"},
      {"no statement", "REM PATH=C:\\APP\r\nSET TEMP=C:\\\r\nSET PATHEXT=.COM\r\n",
       "REM PATH=C:\\APP\r\nSET TEMP=C:\\\r\nSET PATHEXT=.COM\r\nSET PATH=C:\\APP;%PATH%\r\n"},
      {"LF file", "PATH C:\\DOS\nECHO\n", "PATH C:\\DOS;C:\\APP\r\nECHO\r\n"},
      {"a 600-character path line is extended whole", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    // The row with a null file gets its long line and its expected text here, because k600 is
    // needed to build them; the nullopt in its table entry is not the expectation.
    std::string file = c.file ? c.file : "PATH=" + k600 + "\r\n";
    std::optional<std::string> after = c.file ? c.after : "PATH=" + k600 + ";C:\\APP\r\n";
    EXPECT_EQ(Edited(file, [&](TextSource* s, const TextSink& o) { return AddToPathStatements(s, "C:\\APP", o); }), after)
        << c.what;
  }
  // A new statement ends in %PATH%, so it extends the path in force instead of replacing it.
  EXPECT_EQ(Edited(std::nullopt, [&](TextSource* s, const TextSink& o) { return AddToPathStatements(s, "C:\\APP", o); }),
            "SET PATH=C:\\APP;%PATH%\r\n");
  EXPECT_TRUE(PathListNames("C:\\WINDOWS;c:\\app;D:\\X", "C:\\APP"));
  EXPECT_TRUE(PathListNames("C:\\WINDOWS;C:\\APP", "C:\\APP"));
  EXPECT_FALSE(PathListNames("C:\\WINDOWS;C:\\APP\\", "C:\\APP"));
  EXPECT_FALSE(PathListNames("", "C:\\APP"));
  EXPECT_TRUE(SearchPathEntryAllowed("C:\\Program Files\\App"));
  // A semicolon would split the text into two entries, so it is refused, as are quotes and an
  // empty text. Blanks are allowed.
  for (const char* bad : {"", "C:\\A;C:\\B", "\"C:\\A\""}) EXPECT_FALSE(SearchPathEntryAllowed(bad)) << bad;
}

TEST(TextFileRules, DeviceLinesOfSystemIni) {
  // The [386Enh] section lies between two others, so a line added at its end shows up before
  // [other] and not at the end of the file.
  const std::string ini = "[boot]\r\nshell=x\r\n[386Enh]\r\ndevice=C:\\OLD\\VXD.386\r\ndevice=*vpicd  \r\n[other]\r\nk=v\r\n";
  // Lines are matched by their key, device= and the bare file name, so a driver in another
  // directory is still found and commented out. A line that begins with a semicolon asks for
  // removal only. Rewriting also drops the blanks behind device=*vpicd.
  struct Case {
    const char* what;
    const char* line;
    const char* file;
    std::optional<std::string> after;
  } cases[] = {
      {"an old path commented out, the new line at the section's end", "device=C:\\NEW\\VXD.386", nullptr,
       "[boot]\r\nshell=x\r\n[386Enh]\r\n;device=C:\\OLD\\VXD.386\r\ndevice=*vpicd\r\ndevice=C:\\NEW\\VXD.386\r\n[other]\r\nk=v\r\n"},
      {"removal comments out and adds nothing", ";device=VXD.386", nullptr,
       "[boot]\r\nshell=x\r\n[386Enh]\r\n;device=C:\\OLD\\VXD.386\r\ndevice=*vpicd\r\n[other]\r\nk=v\r\n"},
      {"the line is there already", "DEVICE=c:\\old\\vxd.386", nullptr, std::nullopt},
      {"removal of nothing", ";device=NONE.386", nullptr, std::nullopt},
      {"no [386Enh]: unchanged", "device=A.386", "[boot]\r\nx=1\r\n", std::nullopt},
      {"the section last, LF lines", "device=A.386", "[386Enh]\ndevice=*v\n", "[386Enh]\r\ndevice=*v\r\ndevice=A.386\r\n"},
      {"a comment after the key", "device=C:\\N\\A.386 ; new", "[386Enh]\r\ndevice=A.386;old\r\n",
       "[386Enh]\r\n;device=A.386;old\r\ndevice=C:\\N\\A.386 ; new\r\n"},
  };
  for (const Case& c : cases) {
    // EditDeviceLines takes its source by reference and so has no case for a missing file; that is
    // why these rows do not go through Edited.
    StringSource s(c.file ? c.file : ini);
    std::string out;
    const EditOutcome o = EditDeviceLines(s, c.line, [&](std::string_view b) {
      out.append(b);
      return true;
    });
    EXPECT_EQ(o == EditOutcome::Unchanged ? std::nullopt : std::optional<std::string>(out), c.after) << c.what;
  }
  // The key leaves out the directory and the comment.
  EXPECT_EQ(DeviceLineKey("device=C:\\DIR\\X.386 ; comment"), "device=X.386");
  // Blanks before the semicolon make it an ordinary comment with no key; a semicolon in the first
  // column, as in the next case, stays in the key as the removal mark.
  EXPECT_EQ(DeviceLineKey("  ;device=x"), "");
  EXPECT_EQ(DeviceLineKey(";device=x  "), ";device=x");
  EXPECT_EQ(AddedDevicePath("device=C:\\APP\\A.386", "C:\\WIN\\SYSTEM"), "C:\\APP\\A.386");
  // A backslash anywhere in the name keeps the path as written, even without a drive; only a bare
  // name is put in the system directory.
  EXPECT_EQ(AddedDevicePath("device=\\APP\\A.386", "C:\\WIN\\SYSTEM"), "\\APP\\A.386");
  EXPECT_EQ(AddedDevicePath("device=A.386", "C:\\WIN\\SYSTEM"), "C:\\WIN\\SYSTEM\\A.386");
}

TEST(TextFileRules, ConfigMinimums) {
  // Numbers are only ever raised, and the text in front of them stays: "files = 10" becomes "files
  // = 40". A FILES line without a number is left alone yet still counts as present, so no second
  // one is added. With no file and no minimums the result is an empty text, not nullopt, because
  // the file is still created.
  struct Case {
    const char* what;
    std::optional<std::string> file;
    int files, buffers;
    std::optional<std::string> after;
  } cases[] = {
      {"both raised, the tail dropped", std::string("FILES=30\r\nBUFFERS=20,0\r\n"), 40, 30,
       std::string("FILES=40\r\nBUFFERS=30\r\n")},
      {"already enough", std::string("FILES=50\r\n"), 20, 0, std::nullopt},
      {"missing lines go first", std::string("DEVICE=X\nfiles = 10\n"), 40, 30,
       std::string("Buffers=30\r\nDEVICE=X\r\nfiles = 40\r\n")},
      {"leading blanks kept", std::string("  Buffers=5\r"), 0, 9, std::string("  Buffers=9\r\n")},
      {"a line without a number is left", std::string("FILES=\r\n"), 40, 0, std::nullopt},
      {"no file", std::nullopt, 40, 30, std::string("Files=40\r\nBuffers=30\r\n")},
      {"no file, no minimums: an empty new file", std::nullopt, 0, 0, std::string("")},
      {"long lines kept whole", std::string("REM " + k600 + "\r\nFILES=1"), 8, 0,
       std::string("REM " + k600 + "\r\nFILES=8\r\n")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Edited(c.file, [&](TextSource* s, const TextSink& o) { return RaiseConfigMinimums(s, c.files, c.buffers, o); }),
              c.after)
        << c.what;
}

TEST(TextFileRules, WriteAndReadFailuresAreFailures) {
  StringSource s("a\r\nb\r\n");
  LineEdit e{kEditBefore, "NEW", "b", "", 0};
  int writes = 0;
  // The sink takes two writes and refuses the third; the edit has to report that as Failed, since
  // a text cut short must not pass for a finished one.
  EXPECT_EQ(EditTextLines(&s, e, false, [&](std::string_view) { return ++writes < 3; }), EditOutcome::Failed);
  // Its lines read normally and only Failed() differs. Next returns false at the end of the file
  // and gives no reason, so a rule must ask Failed() before it takes the text as complete.
  struct Broken : StringSource {
    using StringSource::StringSource;
    bool Failed() const override { return true; }
  } broken("a\r\n");
  EXPECT_EQ(EditTextLines(&broken, e, false, [](std::string_view) { return true; }), EditOutcome::Failed);
  EXPECT_EQ(RaiseConfigMinimums(&broken, 1, 1, [](std::string_view) { return true; }), EditOutcome::Failed);
}

// The line loop's pieces of a file: each call reads kLoopRead bytes at the position.
std::vector<std::pair<std::string, bool>> Pieces(const std::string& file) {
  std::vector<std::pair<std::string, bool>> out;
  std::size_t at = 0;
  while (at < file.size()) {
    // The last read is cut to what remains, so NextLoopPiece never sees bytes past the end of the
    // file.
    const std::size_t got = std::min(kLoopRead, file.size() - at);
    const LoopPiece p = NextLoopPiece(file.data() + at, got);
    out.emplace_back(file.substr(at, p.length), p.endsLine);
    // The step is consumed, not length, because it also covers the line end: "a\r\n" has length 1
    // and consumed 3. It must be above 0, or this loop would not end.
    at += p.consumed;
  }
  return out;
}

TEST(TextFileRules, LineLoopPieces) {
  using P = std::vector<std::pair<std::string, bool>>;
  const std::string s255(255, 's');
  // A piece holds at most 255 characters, so 600 come out as 255, 255 and 90, and only the last of
  // them ends the line. When a line of exactly 255 is followed by CR LF, the read has to reach
  // past both bytes; otherwise the line end would come out as an extra blank piece. The end of the
  // file ends a line too.
  struct Case {
    const char* what;
    std::string file;
    P pieces;
  } cases[] = {
      {"CR LF", "a\r\nb\r\nc\r\n", P{{"a", true}, {"b", true}, {"c", true}}},
      {"LF with a blank line", "a\n\nc\n", P{{"a", true}, {"", true}, {"c", true}}},
      {"CR", "a\r\rc", P{{"a", true}, {"", true}, {"c", true}}},
      {"LF CR is two ends", "a\n\rc", P{{"a", true}, {"", true}, {"c", true}}},
      {"no final line end", "a\r\nlast", P{{"a", true}, {"last", true}}},
      {"empty", "", P{}},
      {"a 600-character line in pieces", k600 + "\r\nz", P{{k600.substr(0, 255), false}, {k600.substr(255, 255), false},
                                                          {k600.substr(510), true}, {"z", true}}},
      {"exactly 255 then CR LF", s255 + "\r\nz", P{{s255, true}, {"z", true}}},
      {"exactly 255 then CR at the end", s255 + "\r", P{{s255, true}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Pieces(c.file), c.pieces) << c.what;
}

}  // namespace
}  // namespace vask::engine
