// The script language's statements: header directives, the generic instruction form driven by the
// instruction table, and the short forms that compile to the same instructions.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fnmatch.h>

#include "builtins.h"
#include "check_forms.h"
#include "default_messages.h"
#include "listing.h"
#include "metafile_form.h"
#include "package.h"
#include "dialog_language.h"
#include "program.h"
#include "prompt_set.h"
#include "stock_messages.h"
#include "suggest.h"
#include "syntax.h"
#include "text_file_forms.h"
#include "token_cursor.h"
#include "variable_use.h"
#include "vask/format/archive.h"
#include "vask/format/blocks.h"
#include "vask/format/dialog_set.h"
#include "vask/format/stored_picture.h"
#include "vask/format/builtin_fields.h"
#include "vask/format/deployment.h"
#include "vask/format/tie_table.h"
#include "vask/format/instruction_table.h"
#include "vask/format/parameter_string.h"
#include "warnings.h"

namespace vask::tools {

namespace fs = std::filesystem;
using format::FieldDecl;
using format::InstructionDecl;
using format::StringDecl;
using format::StringKind;

namespace {

// The limit counts bytes and is inclusive: checkLength lets 255 pass and refuses 256. Besides
// header texts it bounds an instruction string whose table entry gives no limit (setString), the
// variable name of a short condition and the log path that an uninstall statement makes.
constexpr std::size_t kMaxHeaderString = 255;
constexpr std::size_t kMaxMessage = 1023;
// The header keeps the count as a signed 8-bit number (finish casts it to int8_t), so 127 is the
// largest value that survives; a 128th language would turn negative there.
constexpr int kMaxLanguages = 127;
// The main script is parsed at depth 0 and an include is refused once the including file is at
// depth 32, so the deepest file stands at depth 32. This bounds the recursion parseFile,
// statement, include, parseFile.
constexpr int kMaxIncludeDepth = 32;
// Counts the conditionals open at one time over the whole chain of included files, because
// conditions_ is shared by them and not started afresh for each file.
constexpr int kMaxConditionDepth = 64;
// Built once at program start, since the error messages about `call` quote the whole list of
// built-in functions.
const std::string kBuiltInList = BuiltInList();

// What a name on the build machine is when it is not a regular file: for messages.
std::string FileTypeName(const fs::path& p) {
  // With an error_code, status reports a failure through its return value instead of throwing; the
  // type it then returns ends in the default branch, so this function can be used inside an error
  // message without raising another error.
  std::error_code ec;
  switch (fs::status(p, ec).type()) {
    case fs::file_type::directory: return "a directory";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block: return "a block device";
    default: return "not a regular file";
  }
}

// A hint for a path written the Windows way, which this machine reads as one odd file name.
std::string PathHint(const std::string& p) {
  return p.find('\\') != std::string::npos ? " (paths on the build machine are written with '/')" : "";
}

// Reads a whole script into memory, as bytes. The type is looked at before opening because opening
// a directory or a FIFO may succeed or block, and the message could then not say what is wrong.
// `from` is the place of the include statement, or an empty location for the main script, which
// ParseProgram recognises by its empty file name.
std::string ReadTextFile(const std::string& path, const SourceLoc& from, const std::string& what) {
  std::error_code ec;
  const auto type = fs::status(path, ec).type();
  // The reason is spelled with ENOENT and not errno: fs::status reports through its own error
  // code, so errno need not belong to this failure.
  if (type == fs::file_type::not_found)
    throw CompileError(from, "cannot open " + what + " '" + path + "': " + std::strerror(ENOENT) + PathHint(path));
  // A type of `unknown` means that the path exists but could not be examined, for example for lack
  // of rights. It is let through so that the open below can give the system's own reason.
  if (type != fs::file_type::regular && type != fs::file_type::unknown)
    throw CompileError(from, what + " '" + path + "' is " + FileTypeName(path) + ", not a script file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CompileError(from, "cannot open " + what + " '" + path + "': " + std::strerror(errno));
  std::ostringstream s;
  // Copying an empty file inserts no characters, which sets the fail bit of `s` but not the bad
  // bit of `in`. Only the latter is tested, so an empty script is read as an empty text and is not
  // an error.
  s << in.rdbuf();
  if (in.bad()) throw CompileError(from, "cannot read " + what + " '" + path + "': " + std::strerror(errno));
  return s.str();
}

// A header text given for all languages or for one, kept until the languages are known.
struct PendingText {
  // The language is kept as the token written in the script and not as an index: turning it into
  // an index goes through languageIndex, which freezes the list of languages. finish does that at
  // the end, so a title[xx] may stand before the language statement that declares xx.
  SourceLoc loc;
  std::optional<Token> language;
  std::string text;
};

// One instruction block that waits for its `end`. emit pushes it when an instruction opens a block
// and pops it at the end instruction, which takes its loop flag from `loop`. `id` is given out
// once per block and never reused, so that branchPath can tell two blocks that follow each other
// from two branches of the same one.
struct OpenBlock {
  SourceLoc loc;
  bool loop = false;
  bool sawElse = false;
  int id = 0;
};

// An install-list being read: the instruction its header describes, which each row completes.
struct OpenListing {
  SourceLoc loc;
  // Each row copies this instruction and then fills in its own destination and numbers; flags,
  // description and hook come from the header line unchanged.
  ProgramInstruction proto;
  std::string directory;  // joined to each row's name with a backslash
  // Besides the limit and the check for an empty list, the count tells emit whether a row is the
  // first one, whose shared strings are checked on behalf of all.
  std::size_t rows = 0;
};

// A row whose dataEnd lies before its dataStart: an error unless the file turns out to come from
// a package (the `options` that say so may follow the row).
struct RangeCheck {
  // Index into prog_.instructions. It is noted before emit appends the row, so it is the size of
  // the list at that moment; it stays valid because instructions are only ever appended.
  std::size_t instruction;
  SourceLoc loc;
};

// An open ifdef/ifndef: whether its current branch is read, and the instruction blocks open
// when it began, so that its `else` and `endif` can be told from the block's.
struct OpenCondition {
  // For `ifdef A` with A defined, inside text that is read: reading, outerReading and taken are
  // true; its `else` then sets reading to false because taken is true. Inside a skipped text
  // outerReading is false, and neither branch is ever read, whatever A is.
  SourceLoc loc;
  bool reading = false;       // the current branch is compiled
  bool outerReading = false;  // the enclosing text is compiled
  bool taken = false;         // the first branch was
  bool sawElse = false;
  // While the count of open blocks equals this number, an `else` belongs to the ifdef; when it is
  // larger, the `else` belongs to an `if` opened within the branch.
  std::size_t blocks = 0;     // blocks_.size() when it began
  int skippedBlocks = 0;      // blocks opened inside a skipped branch
};

// Where an instruction stands among the blocks: (block id, in the else branch) from the outside
// in. Two instructions can both run unless they lie in different branches of one block.
using BranchPath = std::vector<std::pair<int, bool>>;
// Walks both paths from the outside in to the first difference. {(1,false),(2,true)} and
// {(1,false),(2,false)} differ in the branch of block 2, so only one of them runs: false. With
// different ids at one depth the blocks follow one another, and with one path the start of the
// other the first encloses the second; both cases give true.
bool CanBothRun(const BranchPath& a, const BranchPath& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i].first != b[i].first) return true;
    if (a[i].second != b[i].second) return false;
  }
  return true;
}

// The cast to unsigned char is needed because bytes above 0x7F may be negative as plain char, and
// toupper does not accept such values. Codes, destinations and path parts are compared in this
// form when case does not count.
std::string Upper(std::string s) {
  for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

std::string Place(const SourceLoc& l) {
  return l.file + ":" + std::to_string(l.line) + ":" + std::to_string(l.column);
}

// One file found below an install-dir tree: its path relative to the tree (with '/') and the
// path to read it by.
struct TreeFile {
  // Serves three purposes: the sort key that fixes the order of the instructions, the name shown
  // in messages, and the source from which installedName makes the path on the target machine.
  std::string rel;
  std::string path;
};

// Names of the folders that version-control systems keep their data in.
bool IsVersionControlFolder(const std::string& name) {
  // The comparison is exact, including case. A hit only leads to a warning from installDir; the
  // folder is still walked and its files are installed unless the script excludes it.
  static const char* const kNames[] = {".git", ".svn", ".hg", ".bzr", "CVS", "_darcs"};
  return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; });
}

// A pattern without '/' matches any file or folder name; with '/' it matches the relative path.
bool Excluded(const std::vector<std::string>& patterns, const std::string& rel, const std::string& name) {
  for (const auto& p : patterns) {
    if (p.find('/') == std::string::npos ? fnmatch(p.c_str(), name.c_str(), 0) == 0
                                         : fnmatch(p.c_str(), rel.c_str(), FNM_PATHNAME) == 0)
      return true;
  }
  return false;
}

// These are the characters that fnmatch treats specially at the start of a pattern element; a name
// without them is taken literally by shortInstall as one file.
bool HasWildcard(const std::string& name) { return name.find_first_of("*?[") != std::string::npos; }

// Walks an install-dir tree. Links inside the tree are followed and installed as what they point
// to, under the link's own name; a link that leads out of the tree, a broken link, a cycle, an
// unreadable folder and anything that is neither a file nor a folder are errors that name it.
class TreeWalk {
 public:
  // The exclusion patterns are held by reference, so the caller's vector must live as long as the
  // walk. `shown` is the directory as the script wrote it and is used for messages; `root` is the
  // resolved path the files are read by.
  TreeWalk(const std::string& shown, const fs::path& root, const std::vector<std::string>& excludes, const SourceLoc& loc)
      : shown_(shown), given_(root), excludes_(excludes), loc_(loc) {
    std::error_code ec;
    // canonical resolves all links and needs an existing path. Having the root in this form lets
    // inside() and the cycle check compare resolved paths with resolved paths, also when the
    // payload directory is itself reached by a link.
    root_ = fs::canonical(root, ec);
    if (ec) fail("cannot read payload directory '" + shown_ + "': " + ec.message());
  }

  // To be called once: it hands over the collected list. The root is in the ancestor set from the
  // start, so that a link leading back to the payload directory itself is found to be a cycle.
  std::vector<TreeFile> run() {
    std::set<fs::path> ancestors{root_};
    walk(given_, root_, "", ancestors);
    // A directory is listed in no particular order, so the files are sorted by the bytes of their
    // relative paths. The same tree therefore gives the same sequence of instructions on each
    // build.
    std::sort(files_.begin(), files_.end(), [](const TreeFile& a, const TreeFile& b) { return a.rel < b.rel; });
    return std::move(files_);
  }
  // Filled by run(), so it is empty when asked before it. The entries are paths relative to the
  // tree, such as "lib/.git".
  const std::vector<std::string>& versionControl() const { return versionControl_; }

 private:
  [[noreturn]] void fail(const std::string& message) const { throw CompileError(loc_, message); }
  std::string show(const std::string& rel) const { return shown_ + "/" + rel; }

  // Compares path element by element and not as text: with the root /a/tree, /a/tree/x lies
  // inside, while /a/tree2 does not, although the text begins the same way. The root itself counts
  // as inside; a link to it is then caught by the cycle check.
  bool inside(const fs::path& p) const {
    auto r = root_.begin();
    for (auto i = p.begin(); r != root_.end(); ++i, ++r)
      if (i == p.end() || *i != *r) return false;
    return true;
  }

  // `reach` is how the folder is reached (as the script names it, or a link's target), `real` its
  // canonical path; files are read by the former so that a file also named elsewhere in the
  // script is the same payload.
  void walk(const fs::path& reach, const fs::path& real, const std::string& prefix, std::set<fs::path>& ancestors) {
    // Goes depth first through one folder. `prefix` is empty for the root and otherwise ends in
    // '/', so that prefix + name is the relative path. `ancestors` holds the canonical folders
    // from the root to this one; each call adds its subfolder before descending and takes it out
    // afterwards.
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    // The entries are collected before anything is done with them, so the directory handle is
    // closed again when the recursion starts and a deep tree does not keep one handle open per
    // level. An error while stepping ends the loop and is reported after it.
    for (auto it = fs::directory_iterator(reach, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      entries.push_back(*it);
    if (ec)
      fail("cannot read payload directory '" + (prefix.empty() ? shown_ : show(prefix.substr(0, prefix.size() - 1))) +
           "': " + ec.message());
    for (const auto& e : entries) {
      const std::string name = e.path().filename().string();
      const std::string rel = prefix + name;
      // Exclusion comes before everything else: an excluded link may be broken or lead outside,
      // and an excluded folder is not entered at all, so nothing below it can cause an error or a
      // version-control warning.
      if (Excluded(excludes_, rel, name)) continue;
      fs::path target = e.path();
      // For an entry that is no link, the canonical path is simply the canonical folder plus the
      // name, without asking the file system again. For a link both values are replaced by the
      // fully resolved target.
      fs::path canonical = real / name;
      if (e.is_symlink(ec)) {
        target = fs::canonical(e.path(), ec);
        if (ec) {
          std::error_code ignored;
          fail("link '" + show(rel) + "' cannot be followed (it points to '" + fs::read_symlink(e.path(), ignored).string() +
               "'): " + ec.message());
        }
        // This is checked before the type is looked at, so a link out of the tree is refused
        // whether it leads to a file or to a folder.
        if (!inside(target))
          fail("link '" + show(rel) + "' points outside the payload directory (to '" + target.string() +
               "'); install-dir installs only what lies inside it");
        canonical = target;
      }
      // The type is that of the target, so a link to a file takes the file branch and a link to a
      // folder the folder branch. `rel` still holds the link's own name, which becomes the
      // installed name.
      const auto type = fs::status(target, ec).type();
      if (type == fs::file_type::directory) {
        if (IsVersionControlFolder(name)) versionControl_.push_back(rel);
        // The set holds the folders on the way down to here and not all that were visited. With
        // tree/a/up linking to tree/a the set has tree/a in it and the link is a cycle; two links
        // side by side to one folder are both followed, and its files are installed twice under
        // different names.
        if (ancestors.count(canonical))
          fail("link '" + show(rel) + "' forms a cycle: it points to '" + canonical.string() + "', which contains it");
        ancestors.insert(canonical);
        walk(target, canonical, rel + "/", ancestors);
        // Taken out again when the subfolder is done, or a second link to the same folder further
        // on would be reported as a cycle.
        ancestors.erase(canonical);
      } else if (type == fs::file_type::regular) {
        // Only files are recorded, so a folder without any file leaves no trace in the
        // installation.
        files_.push_back({rel, target.string()});
      } else {
        fail("'" + show(rel) + "' is " + FileTypeName(target) + ", not a regular file");
      }
    }
  }

  std::string shown_;
  fs::path given_, root_;
  const std::vector<std::string>& excludes_;
  SourceLoc loc_;
  std::vector<TreeFile> files_;
  std::vector<std::string> versionControl_;
};

class Parser {
 public:
  // The settings are kept by reference and must outlive the parser, while the defines are copied,
  // because the script's own define and undef statements change them.
  Parser(const ParseSettings& settings) : settings_(settings), defines_(settings.defines) {
    // Texts from the command line are UTF-8, converted where the script uses them.
    for (auto& [name, value] : defines_) {
      if (value.kind == TokenKind::String) value.needsEncoding = true;
      // These names are protected: a `define` in the script leaves their value alone until an
      // `undef` removes the name.
      commandLine_.insert(name);
    }
    prog_.warnings.silenced = settings.silencedWarnings;
  }

  // Reading comes first, then finish, which settles what depends on the whole script: header
  // texts, row ranges, the prompt dialog, the log and the use of variables. The program is moved
  // out at the end, so a parser object serves for one script.
  Program run(const std::string& name, std::string text) {
    parseFile(name, std::move(text), 0);
    finish();
    return std::move(prog_);
  }

  // The method shares its name with the namespace of the warning numbers. In `warn::kLonePercent`
  // the name before '::' is looked up among namespaces and types only, so both can be used in one
  // call.
  void warn(int number, const SourceLoc& loc, std::string text) { prog_.warnings.add(number, loc, std::move(text)); }

 private:
  // ---- token helpers ----------------------------------------------------------------------
  using Cursor = TokenCursor;

  // Both bounds are inclusive. Callers narrow the result with a cast right away, to uint8_t or
  // uint32_t for example, and rely on this check for the value to fit.
  static std::int64_t numberIn(const Token& t, std::int64_t lo, std::int64_t hi, const char* what) {
    if (t.kind != TokenKind::Number) throw CompileError(t.loc, std::string("expected a number for ") + what);
    if (t.number < lo || t.number > hi)
      throw CompileError(t.loc, std::string(what) + " " + t.text + " is out of range (" + std::to_string(lo) +
                                    " to " + std::to_string(hi) + ")");
    return t.number;
  }

  // `s` is the text that is measured and `t` only gives the place of the error, since the measured
  // text is often put together from several tokens, such as a joined parameter string. Limits that
  // include a terminator are passed in as limit - 1.
  static void checkLength(const Token& t, const std::string& s, std::size_t max, const std::string& what) {
    if (s.size() > max)
      throw CompileError(t.loc, what + " is " + std::to_string(s.size()) + " characters long; at most " +
                                    std::to_string(max) + " fit");
    if (s.find('\0') != std::string::npos) throw CompileError(t.loc, what + " contains a NUL byte");
  }

  // ---- files --------------------------------------------------------------------------------
  void parseFile(const std::string& name, std::string text, int depth) {
    // Recognises UTF-16 by its byte order mark, or without one by exactly one NUL among the first
    // two bytes: an ASCII letter is "a\0" in little-endian and "\0a" in big-endian order. Two NULs
    // or none do not match here.
    if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0 ||
        (text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0')))
      throw CompileError({name, 1, 1}, "the file is UTF-16: save it as UTF-8");
    // The lexer holds pointers to the defines, the encoding and the warnings of the parser. The
    // loop below handles one statement at a time, so what a `define`, `undef` or `codepage`
    // statement changes is in place when the next one is read.
    Lexer lex(name, std::move(text), &defines_, &encoding_, &prog_.warnings);
    std::vector<Token> st;
    // The folder of this file becomes the base for relative paths in its statements (see resolve).
    // It is popped at the end, so that after an include the including file's paths are again
    // relative to its own folder.
    dirStack_.push_back(fs::path(name).parent_path().string());
    std::error_code ec;
    // weakly_canonical does not need the file to exist, which matters because ParseProgramText can
    // be given a text under a name that is no file. The result is compared in include() to find
    // cycles, also when a file is named in two ways.
    fs::path canonical = fs::weakly_canonical(fs::absolute(name, ec), ec);
    sourceStack_.push_back({name, canonical});
    prog_.sources.push_back(canonical.string());
    // What is open already belongs to the including files. Only conditionals beyond this number
    // were opened here, and those must be closed before this file ends.
    const std::size_t conditions = conditions_.size();
    for (;;) {
      // Set anew before each statement, because the statement just handled may have been the
      // `else` or `endif` that switches reading on or off.
      lex.setSkipping(!reading());
      if (!lex.next(st)) break;
      // An open install-list, dialogs or wizard block takes each statement before conditional()
      // sees it. So ifdef and include have no meaning inside such a block, and the reading state
      // cannot change until its `end`. The opening statement is itself handled only in text that
      // is read.
      if (listing_) {
        listingLine(st);
        continue;
      }
      if (dialogBlock_ && reading()) {
        dialogLine(st);
        continue;
      }
      if (wizard_ && reading()) {
        wizardLine(st);
        continue;
      }
      // Called for skipped text as well, since that is how the matching `else` and `endif` are
      // found; statement() below sees only text that is read.
      if (conditional(st)) continue;
      if (reading()) statement(st, depth);
    }
    // Since an open block takes every following statement of its file, its `end` must come from
    // that same file; reaching the end of the file with one still open is an error at the place
    // where it began.
    if (listing_) throw CompileError(listing_->loc, "'install-list' is not closed (missing 'end')");
    if (dialogBlock_) throw CompileError(dialogBlock_->head[0].loc, "'dialogs' is not closed (missing 'end')");
    if (wizard_) throw CompileError(wizard_->head[0].loc, "'wizard' is not closed (missing 'end')");
    if (conditions_.size() > conditions)
      throw CompileError(conditions_.back().loc, "'" + conditionWord_.back() + "' is not closed (missing 'endif')");
    sourceStack_.pop_back();
    dirStack_.pop_back();
  }

  // Looking at the innermost conditional is enough: its `reading` was computed from the state of
  // the text around it, so it is false whenever an outer branch is skipped.
  bool reading() const { return conditions_.empty() || conditions_.back().reading; }

  // ifdef / ifndef / else / endif, and in a skipped branch the block statements that decide
  // which `else` and `end` belong to whom. Returns true when the statement was taken.
  bool conditional(const std::vector<Token>& st) {
    // Needs at least one token. A false result means that the statement is none of the
    // conditional's business and must be handled as an ordinary one.
    const Token& head = st[0];
    if (head.kind != TokenKind::Word) return false;
    const std::string& w = head.text;
    if (w == "ifdef" || w == "ifndef") {
      Cursor c{st, 1};
      const Token& n = c.take(TokenKind::Word, "a define name");
      c.expectEnd();
      if (conditions_.size() >= kMaxConditionDepth) throw CompileError(head.loc, "ifdef nested too deeply");
      const bool outer = reading();
      // With A defined, `ifdef A` compares true with true and is taken, and `ifndef A` compares
      // true with false and is not. In skipped text `outer` is false and makes the result false;
      // the entry is pushed all the same, so that the inner `endif` closes the inner conditional
      // and not the outer one.
      const bool taken = outer && (defines_.count(n.text) != 0) == (w == "ifdef");
      conditions_.push_back({head.loc, taken, outer, taken, false, blocks_.size(), 0});
      conditionWord_.push_back(w);
      return true;
    }
    // Without an open conditional, `else` is left to the instruction of that name, which belongs
    // to an `if` block; a stray `endif` has no other meaning and is an error.
    if (conditions_.empty()) {
      if (w == "endif") throw CompileError(head.loc, "'endif' without 'ifdef' or 'ifndef'");
      return false;
    }
    OpenCondition& top = conditions_.back();
    // Trace for a skipped branch holding if, else, end, else: `if` raises the count to 1, the
    // first `else` is ignored as the block's own, `end` brings the count to 0, and the second
    // `else` now belongs to the ifdef and goes to conditionalEnd. Messages with two answers count
    // as well, because they open a block too.
    if (!top.reading) {
      // A skipped branch: count the blocks it opens, so that their `else` and `end` stay theirs.
      if (w == "if" || w == "while" || w == "install-list") ++top.skippedBlocks;
      else if (w == "message" && std::any_of(st.begin(), st.end(), [](const Token& t) {
                 return t.kind == TokenKind::Word && t.text.find("two-answers") != std::string::npos;
               }))
        ++top.skippedBlocks;
      else if (w == "end" && top.skippedBlocks > 0) --top.skippedBlocks;
      else if (w == "else" && top.skippedBlocks > 0) {
      } else if (w == "else" || w == "endif") {
        // An `endif` comes here even while blocks of the skipped branch are counted as open, since
        // no instruction block can own it.
        return conditionalEnd(st, top);
      }
      return true;
    }
    // In a branch that is read, the real block stack decides: an `else` with as many open blocks
    // as at the ifdef belongs to the ifdef, otherwise to the innermost block. `endif` is the
    // conditional's in either case.
    if ((w == "else" && blocks_.size() == top.blocks) || w == "endif") return conditionalEnd(st, top);
    return false;
  }

  bool conditionalEnd(const std::vector<Token>& st, OpenCondition& top) {
    const Token& head = st[0];
    Cursor c{st, 1};
    c.expectEnd();
    // A branch that was compiled must leave the blocks as it found them, so that an `if` cannot be
    // opened under one define and closed outside it. A skipped branch never touched blocks_ and is
    // not checked.
    if (top.reading && blocks_.size() != top.blocks)
      throw CompileError(head.loc, "'" + head.text + "' inside the block opened at " + Place(blocks_.back().loc) +
                                       ": close the block with 'end' first");
    if (head.text == "endif") {
      conditions_.pop_back();
      conditionWord_.pop_back();
      return true;
    }
    if (top.sawElse) throw CompileError(head.loc, "second 'else' of the " + conditionWord_.back() + " at " + Place(top.loc));
    top.sawElse = true;
    // The else branch is read when the surrounding text is read and the first branch was not. Both
    // conditions are needed: in skipped text `taken` is false as well, and without outerReading
    // its else branch would be compiled.
    top.reading = top.outerReading && !top.taken;
    top.skippedBlocks = 0;
    return true;
  }

  // Relative paths are taken from the folder of the file that contains the statement. The result
  // is normalised as text, without asking the file system, so that "a/../b.txt" and "b.txt" give
  // one payload entry; an absolute path is returned exactly as written.
  std::string resolve(const std::string& p) const {
    fs::path path(p);
    if (path.is_absolute()) return p;
    fs::path base = dirStack_.empty() ? fs::path() : fs::path(dirStack_.back());
    return (base / path).lexically_normal().string();
  }

  void include(const Token& file, int depth) {
    if (depth >= kMaxIncludeDepth) throw CompileError(file.loc, "includes nested too deeply");
    std::string path = resolve(file.path());
    std::error_code ec;
    // The folder of the including file is tried first, then the include directories in the given
    // order, and the first existing file wins. When none exists, `path` still holds the first
    // candidate, and ReadTextFile reports that one as missing.
    if (!fs::exists(path, ec)) {
      for (const auto& dir : settings_.includeDirs) {
        fs::path p = fs::path(dir) / file.path();
        if (fs::exists(p, ec)) { path = p.string(); break; }
      }
    }
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path, ec), ec);
    // Only files still being read are on the stack, so including one file twice in a row is
    // allowed, while including one that is still open is not. The message lists the stack from the
    // repeated file on: for a including b including a it reads "a -> b -> a".
    for (std::size_t i = 0; i < sourceStack_.size(); ++i) {
      if (sourceStack_[i].second != canonical) continue;
      std::string cycle;
      for (std::size_t k = i; k < sourceStack_.size(); ++k) cycle += sourceStack_[k].first + " -> ";
      throw CompileError(file.loc, "include cycle: " + cycle + path);
    }
    parseFile(path, ReadTextFile(path, file.loc, "include file"), depth + 1);
  }

  // ---- languages ----------------------------------------------------------------------------
  void languageCode(const Token& at, const LanguageDef& l) {
    // Gives warnings only; the language is accepted with any code. It must run before the new
    // language is added to the list, or the second loop would find the language itself and report
    // a duplicate.
    const auto& known = KnownLanguageCodes();
    if (std::find(known.begin(), known.end(), Upper(l.code)) == known.end())
      warn(warn::kUnknownLanguageCode, at.loc, "'" + l.code + "' is not a language code of the system, so language '" +
                                                   l.id + "' is never chosen by itself" + DidYouMean(Upper(l.code), known));
    for (const auto& o : prog_.languages)
      if (!o.code.empty() && Upper(o.code) == Upper(l.code))
        warn(warn::kDuplicateLanguageCode, at.loc, "languages '" + o.id + "' and '" + l.id + "' have the same code '" +
                                                       l.code + "'; the later one is chosen");
  }

  void freezeLanguages(const SourceLoc&) {
    // From here on the number of languages is fixed. start() sizes the per-language parts of each
    // instruction by it, so a language added later would leave the earlier instructions too short.
    // A script that declares none gets one English entry with an empty code, for which
    // stockMessages keeps the default texts.
    if (frozen_) return;
    frozen_ = true;
    if (prog_.languages.empty()) prog_.languages.push_back({"en", "English", "", {}});
  }

  int languageIndex(const Token& t) {
    freezeLanguages(t.loc);
    // A language can be given by its position, counted from 0 in the order of declaration, or by
    // its id. With two languages declared, 0 and 1 are valid and 2 is an error.
    if (t.kind == TokenKind::Number) {
      if (t.number < 0 || t.number >= static_cast<std::int64_t>(prog_.languages.size()))
        throw CompileError(t.loc, "no language number " + t.text);
      return static_cast<int>(t.number);
    }
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < prog_.languages.size(); ++i) {
      if (prog_.languages[i].id == t.text) return static_cast<int>(i);
      ids.push_back(prog_.languages[i].id);
    }
    throw CompileError(t.loc, "unknown language '" + t.text + "'" + DidYouMean(t.text, ids));
  }

  // "[lang]" after a key, if present.
  std::optional<Token> languageSuffix(Cursor& c) {
    // Returns a copy of the language's token without looking it up, so that the caller decides
    // when the languages are frozen. No '[' means no suffix, and the cursor stays where it was.
    if (!c.takeOp("[")) return std::nullopt;
    if (c.done()) throw CompileError(c.endLoc(), "expected a language");
    Token lang = *c.peek();
    if (lang.kind != TokenKind::Word && lang.kind != TokenKind::Number)
      throw CompileError(lang.loc, "expected a language name or number");
    ++c.i;
    if (!c.takeOp("]")) throw CompileError(c.done() ? c.endLoc() : c.peek()->loc, "expected ']'");
    return lang;
  }

  // ---- statements ---------------------------------------------------------------------------
  // A string the code page cannot hold is an error unless it only named a file of the build
  // machine; a define's value is checked where it is used.
  void checkEncoded(const std::vector<Token>& st) const {
    // Tokens are recognised by their address, so hostPaths_ must point into the very statement
    // that is checked here. A name of a build-machine file may hold characters outside the code
    // page, since it never reaches the installation.
    for (const auto& t : st)
      if (t.encodeError && !hostPaths_.count(&t)) throw *t.encodeError;
  }

  void statement(const std::vector<Token>& st, int depth) {
    // The pointers of the previous statement no longer mean anything, so the set is emptied before
    // each statement. The encoding is checked after the body has run, because only the body knows
    // which strings are file names.
    hostPaths_.clear();
    statementBody(st, depth);
    // An include's string only names a build file, and by the time it returns the nested
    // statements have replaced the contents of hostPaths_, so it could not be checked against them
    // anyway.
    if (!st[0].isWord("define") && !st[0].isWord("include")) checkEncoded(st);
  }

  // Tries the statements in a fixed order: include, defines, block openers, header directives,
  // handler, and last the instructions. The branches that lead to instructions or dialog blocks
  // freeze the languages first, which header directives do not, so that languages may be declared
  // among them.
  void statementBody(const std::vector<Token>& st, int depth) {
    Cursor c{st, 0};
    const Token& head = st[0];
    if (head.kind != TokenKind::Word)
      throw CompileError(head.loc, "a statement starts with a name, found " + std::string(KindName(head.kind)));
    const std::string& w = head.text;
    ++c.i;
    if (w == "include") {
      const Token& f = c.take(TokenKind::String, "a file name");
      c.expectEnd();
      include(f, depth);
    } else if (w == "define") {
      const Token& n = c.take(TokenKind::Word, "a define name");
      // define NAME ?= value: a default, taken only when NAME is not defined yet.
      const bool fallback = c.peek() && c.peek()->isOp("?=");
      if (fallback) ++c.i;
      if (c.done()) throw CompileError(c.endLoc(), "expected the define's value");
      Token v = *c.peek();
      if (v.kind == TokenKind::Op) throw CompileError(v.loc, "a define's value is a string, number or name");
      ++c.i;
      c.expectEnd();
      // The default's value has been parsed by now, so a malformed one is an error even when NAME
      // is defined already and the value is not needed.
      if (fallback && defines_.count(n.text)) return;
      if (commandLine_.count(n.text)) {
        if (!fallback)
          warn(warn::kDefineOverridden, n.loc, "'" + n.text + "' is given with -D: the command line's value is used "
                                               "(write 'define " + n.text + " ?= ...' for a default)");
        return;
      }
      defines_[n.text] = v;
    } else if (w == "undef") {
      const Token& n = c.take(TokenKind::Word, "a define name");
      c.expectEnd();
      // Removing the name from both sets lifts the protection of a -D value: a later `define` of
      // that name sets it like any other.
      defines_.erase(n.text);
      commandLine_.erase(n.text);
    } else if (w == "wizard") {
      freezeLanguages(head.loc);
      // The statement's tokens are copied, because the caller's vector is filled anew with the
      // next statement. The block is compiled when its `end` arrives.
      wizard_ = WizardSource{st, {}};
    } else if (w == "dialogs") {
      freezeLanguages(head.loc);
      dialogBlock_ = dialogs::DialogSource{st, {}};
      dialogInPage_ = false;
    } else if (headerStatement(w, c)) {
    } else if (w == "handler") {
      const Token& which = c.take(TokenKind::Word, "'exit' or 'abort'");
      c.takeOp(":");
      c.expectEnd();
      // Picks one of two optional positions in the program. The position stored below is the index
      // that the next emitted instruction will get, so the handler's code begins with the
      // statement that follows.
      auto& slot = which.text == "exit" ? prog_.exitHandler : which.text == "abort" ? prog_.abortHandler
                                                                                     : throw CompileError(which.loc, "unknown handler '" + which.text + "' (exit or abort)");
      if (slot) throw CompileError(which.loc, "the " + which.text + " handler is already set");
      freezeLanguages(head.loc);
      slot = prog_.instructions.size();
    } else if (w == "allow-open-blocks") {
      c.expectEnd();
      // Relaxes the block rules from here on: emit then accepts `else` and `end` without an open
      // block and a second `else`, and finish accepts blocks that are never closed.
      allowOpenBlocks_ = true;
    } else {
      freezeLanguages(head.loc);
      instructionStatement(head, c);
    }
  }

  // ---- header -------------------------------------------------------------------------------
  bool headerStatement(const std::string& w, Cursor& c) {
    // Returns false, with the cursor untouched, when the word is no header directive, and the
    // caller then goes on to the other statements. The two helpers below each read one argument
    // and move the cursor past it, so the order of calls is the order of the arguments.
    auto& h = prog_.header;
    const Token& head = c.t[0];
    auto text = [&](const char* what, std::size_t max) -> std::string {
      const Token& s = c.take(TokenKind::String, what);
      checkLength(s, s.text, max, what);
      return s.text;
    };
    auto number = [&](const char* what, std::int64_t lo, std::int64_t hi) {
      if (c.done()) throw CompileError(c.endLoc(), std::string("expected ") + what);
      return numberIn(c.t[c.i++], lo, hi, what);
    };
    if (w == "codepage") {
      if (c.done()) throw CompileError(c.endLoc(), "expected a code page number");
      const Token& n = c.t[c.i];
      const int number = static_cast<int>(numberIn(c.t[c.i++], 1, 65535, "code page"));
      const int current = encoding_.codePage->number();
      // The page can be named again with the same number but not changed. It also cannot be
      // switched once text outside ASCII has been read, since that text was already converted with
      // the former page and would end up in the wrong one.
      if (encoding_.chosen && number != current)
        throw CompileError(n.loc, "the code page is already set to " + std::to_string(current));
      if (number != current && encoding_.firstNonAscii) {
        const SourceLoc& f = *encoding_.firstNonAscii;
        throw CompileError(n.loc, "'codepage' must come before the first text outside ASCII (" + f.file + ":" +
                                      std::to_string(f.line) + ":" + std::to_string(f.column) + ")");
      }
      std::string err;
      // A new page is opened only when the number differs; naming the current one just marks it as
      // chosen, so that a different number later is refused.
      if (number != current) {
        auto cp = CodePage::Open(number, &err);
        if (!cp) throw CompileError(n.loc, err);
        encoding_.codePage = std::move(cp);
      }
      encoding_.chosen = true;
    } else if (w == "title" || w == "message-text") {
      // -1 stands for the title. The language may be written before or after the message number,
      // as message-text[de] 5 or message-text 5[de], which is why the suffix is looked for twice;
      // the second time is skipped when the first found one.
      int msg = -1;
      std::optional<Token> lang = languageSuffix(c);
      if (w == "message-text") msg = static_cast<int>(number("a message number", 0, format::kMessageCount - 1));
      if (!lang) lang = languageSuffix(c);
      PendingText p{head.loc, lang, text(w == "title" ? "the title" : "the message", w == "title" ? kMaxHeaderString : kMaxMessage)};
      (msg < 0 ? titles_ : messages_[msg]).push_back(std::move(p));
    } else if (w == "language") {
      // Any instruction, and any look-up of a language by name or number, fixes the list; see
      // freezeLanguages.
      if (frozen_)
        throw CompileError(head.loc, "languages must be declared before the first instruction and before they are used");
      LanguageDef l;
      l.loc = head.loc;
      l.id = c.take(TokenKind::Word, "a language id").text;
      for (const auto& o : prog_.languages)
        if (o.id == l.id) throw CompileError(c.t[1].loc, "language '" + l.id + "' is declared twice");
      l.name = text("the language name", kMaxHeaderString);
      if (!c.done()) {
        const Token& k = c.take(TokenKind::Word, "code=");
        if (k.text != "code" || !c.takeOp("=")) throw CompileError(k.loc, "expected code=\"...\"");
        const Token& codeToken = c.t[c.i];
        l.code = text("the language code", kMaxHeaderString);
        // Checked against the languages declared so far, before this one joins the list below.
        languageCode(codeToken, l);
      }
      if (prog_.languages.size() >= kMaxLanguages) throw CompileError(head.loc, "too many languages (at most 127)");
      prog_.languages.push_back(std::move(l));
    } else if (w == "language-dialog") {
      keyValues(c, [&](const Token& k, Cursor& cc) {
        const Token& v = cc.take(TokenKind::String, "a string");
        checkLength(v, v.text, kMaxHeaderString, k.text);
        // Kept aside until finish, which writes them to the header only when there is more than
        // one language; with a single one there is nothing to choose.
        if (k.text == "title") dialogTitle_ = v.text;
        else if (k.text == "prompt") dialogPrompt_ = v.text;
        else throw CompileError(k.loc, "unknown language-dialog key '" + k.text + "' (title, prompt)");
      });
    } else if (w == "log-file") {
      h.logFileName = text("the log file name", kMaxHeaderString);
    } else if (w == "font" && !(c.peek(1) && c.peek(1)->kind == TokenKind::String)) {
      // One string makes this the dialogs' font, as in: font "Face" size=8. Two strings in a row
      // are the instruction that installs a font file, as in: font "FILE.TTF" "Name"; the test on
      // the second argument lets those fall through to instructionStatement.
      h.fontFace = text("the font face name", kMaxHeaderString);
      keyValues(c, [&](const Token& k, Cursor& cc) {
        if (cc.done()) throw CompileError(cc.endLoc(), "expected a number");
        const Token& v = cc.t[cc.i++];
        if (k.text == "size") h.fontSize = static_cast<std::uint8_t>(numberIn(v, 0, 255, "font size"));
        else if (k.text == "charset") h.fontCharset = static_cast<std::uint8_t>(numberIn(v, 0, 255, "character set"));
        else throw CompileError(k.loc, "unknown font key '" + k.text + "' (size, charset)");
      });
    } else if (w == "dialog-position") {
      // "off": dialogs that may be placed freely are centred, and the progress dialog, which is
      // always placed by the code, sits at code 0 (the upper-left quarter).
      if (c.peek() && c.peek()->kind == TokenKind::Word && c.peek()->text == "off") {
        ++c.i;
        // Having no value makes finish set neither the position code nor the flag that goes with
        // it, which is different from the code 0.
        dialogPosition_.reset();
      } else {
        dialogPosition_ = static_cast<int>(number("the position code", 0, 15));
      }
    } else if (w == "external") {
      // external NAME ...: variables that something outside the script sets.
      if (c.done()) throw CompileError(c.endLoc(), "expected a variable name");
      while (!c.done()) {
        const Token& v = c.take(TokenKind::Word, "a variable name");
        std::string name = v.text;
        // Variables may be written as NAME or %NAME%, and the percent signs are taken off. The
        // length test keeps "%%" as it is, which would otherwise become an empty name.
        if (name.size() > 2 && name.front() == '%' && name.back() == '%') name = name.substr(1, name.size() - 2);
        checkVariableName(v, name);
        prog_.externalVariables.insert(name);
      }
    } else if (w == "no-log") {
      noLog_ = true;
    } else if (w == "display-pacing") {
      const Token& v = c.take(TokenKind::Word, "on or off");
      if (v.text != "on" && v.text != "off") throw CompileError(v.loc, "expected on or off");
      pacing_ = v.text == "on";
    } else if (w == "header-flags") {
      // Gives the whole flag byte. finish then uses it as it stands and ignores no-log,
      // display-pacing and dialog-position.
      headerFlags_ = static_cast<std::uint8_t>(number("the header flags", 0, 255));
    } else if (w == "status") {
      // The position in this array is the index into the header's status fields, so the order must
      // be kept and there must be at least kStatusFieldCount names.
      static const char* keys[] = {"file", "template", "manufacturer", "product", "version", "serial", "mif"};
      keyValues(c, [&](const Token& k, Cursor& cc) {
        for (int i = 0; i < format::kStatusFieldCount; ++i) {
          if (k.text != keys[i]) continue;
          const Token& v = cc.take(TokenKind::String, "a string");
          checkLength(v, v.text, kMaxHeaderString, k.text);
          h.status[static_cast<std::size_t>(i)] = v.text;
          return;
        }
        throw CompileError(k.loc, "unknown status key '" + k.text +
                                      "' (file, template, manufacturer, product, version, serial, mif)");
      });
    } else if (w == "volume-size") {
      // The header field is signed; 0 or less means one volume, and a dumped image keeps its value.
      h.volumeSize = static_cast<std::int32_t>(number("the volume size", INT32_MIN, INT32_MAX));
    } else if (w == "prompt-dialog") {
      // The page asking for a volume: a `dialogs` block of the script (page 0 is the prompt), a
      // compiled set in a file, or none (an installer that cannot ask).
      if (c.peek() && c.peek()->isWord("none")) {
        ++c.i;
        promptDialog_ = PromptChoice{c.t[c.i - 1], true, {}};
      } else {
        const Token& v = c.take(TokenKind::String, "the dialog set's name or file (or none)");
        // Only the choice is stored here. Whether the string names a dialog set is decided in
        // finish, so the `dialogs` block may follow the directive; the path is resolved now
        // because the current folder is that of this file.
        promptDialog_ = PromptChoice{v, false, resolve(v.path())};
      }
      c.expectEnd();
    } else if (w == "first-volume-offset") {
      h.firstVolumeOffset = static_cast<std::uint32_t>(number("the first-volume offset", 0, 0xFFFFFFFF));
      // Remembered separately because 0 is a valid value: without the flag, finish could not tell
      // a given 0 from an offset that was left out, which it replaces when there are volumes.
      firstVolumeOffsetExplicit_ = true;
    } else if (w == "total-bytes") {
      h.totalBytes = static_cast<std::uint32_t>(number("the total byte count", 0, 0xFFFFFFFF));
      prog_.totalBytesExplicit = true;
    } else if (w == "package") {
      keyValues(c, [&](const Token& k, Cursor& cc) {
        if (k.text == "base-name") {
          const Token& v = cc.take(TokenKind::String, "a string");
          checkLength(v, v.text, kMaxHeaderString, "the package base name");
          h.packageBaseName = v.text;
        } else if (k.text == "id") {
          if (cc.done()) throw CompileError(cc.endLoc(), "expected a number");
          // Accepts the signed and the unsigned spelling of a 32-bit value: -1 and 4294967295 both
          // become 0xFFFFFFFF.
          h.packageId = static_cast<std::uint32_t>(numberIn(cc.t[cc.i++], -0x80000000ll, 0xFFFFFFFF, "package id"));
        } else {
          throw CompileError(k.loc, "unknown package key '" + k.text + "' (base-name, id)");
        }
      });
    } else if (w == "header-unused") {
      h.unused1 = static_cast<std::uint32_t>(number("a number", -0x80000000ll, 0xFFFFFFFF));
    } else if (w == "header-unused-string") {
      h.unusedString = text("a string", kMaxHeaderString);
    } else if (w == "execution-level") {
      // The rights the setup program asks for on Windows Vista and later (its manifest).
      const Token& v = c.take(TokenKind::Word, "admin, highest or user");
      if (v.text == "admin") prog_.executionLevel = format::ExecutionLevel::kRequireAdministrator;
      else if (v.text == "highest") prog_.executionLevel = format::ExecutionLevel::kHighestAvailable;
      else if (v.text == "user") prog_.executionLevel = format::ExecutionLevel::kAsInvoker;
      else throw CompileError(v.loc, "unknown execution level '" + v.text + "' (admin, highest, user)");
    } else if (w == "support") {
      supportItem(c);
    } else if (w == "options") {
      // Several options statements add up, since each name or number is or-ed into the bits and
      // none is ever cleared. The place kept is that of the last one, for messages of the later
      // checks.
      optionsLoc_ = head.loc;
      while (!c.done()) {
        const Token& t = c.t[c.i++];
        if (t.kind == TokenKind::Number) {
          prog_.options |= static_cast<std::uint32_t>(numberIn(t, 0, 0xFFFFFFFF, "option bits"));
          continue;
        }
        // The '|' between options is optional: "a b" and "a | b" give the same bits.
        if (t.isOp("|")) continue;
        bool found = false;
        for (const auto& o : HostOptionNames())
          if (t.text == o.name) prog_.options |= o.value, found = true;
        if (!found) {
          std::vector<std::string> names;
          for (const auto& o : HostOptionNames()) names.push_back(o.name);
          throw CompileError(t.loc, "unknown option '" + t.text + "'" + DidYouMean(t.text, names));
        }
      }
      // Returns past the check for leftover tokens, because the loop above has already consumed
      // the whole statement.
      return true;
    } else {
      return false;
    }
    c.expectEnd();
    return true;
  }

  // support NAME "file" or, as a dump writes it, support NAME stored=N.
  void supportItem(Cursor& c) {
    const std::string what = "a support item name (" + SupportItemNameList() + ")";
    const Token& n = c.take(TokenKind::Word, what.c_str());
    const SupportItemName* name = FindSupportItemName(n.text);
    if (!name) {
      std::vector<std::string> names;
      // Support items are numbered from 3 to 10 and kept in an array from 0, hence the item - 3
      // below: item 3 is at index 0 and item 10 at index 7.
      for (int item = 3; item <= 10; ++item) names.push_back(SupportItemNameOf(item));
      throw CompileError(n.loc, "unknown support item '" + n.text + "'" + DidYouMean(n.text, names) + " (" +
                                    SupportItemNameList() + ")");
    }
    SupportFile& f = prog_.support[static_cast<std::size_t>(name->item - 3)];
    if (f.given) throw CompileError(n.loc, "support " + n.text + " is already given at " + Place(f.loc));
    f = SupportFile{};
    f.given = true;
    f.loc = n.loc;
    // In the stored=N form nothing is read from the build machine; the item keeps just the size,
    // and `unannounced` when it is given.
    if (c.peek() && c.peek()->kind == TokenKind::Word && c.peek()->text == "stored") {
      ++c.i;
      if (!c.takeOp("=")) throw CompileError(c.endLoc(), "expected '=' after 'stored'");
      if (c.done()) throw CompileError(c.endLoc(), "expected the stored size");
      f.storedSize = static_cast<std::uint32_t>(numberIn(c.t[c.i++], 0, 0xFFFFFFFF, "stored size"));
      if (c.peek() && c.peek()->kind == TokenKind::Word && c.peek()->text == "unannounced") {
        ++c.i;
        f.unannounced = true;
      }
      return;
    }
    const Token& file = c.take(TokenKind::String, "the file in quotes");
    // Marks the string as a build-machine path before anything can fail on it, so that its
    // spelling need not exist in the installation's code page.
    hostPaths_.insert(&file);
    f.path = resolve(file.path());
    std::error_code ec;
    if (fs::is_directory(f.path, ec)) throw CompileError(file.loc, "support file '" + file.path() + "' is a directory");
    checkPayloadFile(f.path, file.path(), file.loc);
  }

  // key=value pairs; `fn` reads the value after the '='.
  template <typename Fn>
  void keyValues(Cursor& c, Fn fn) {
    // The callback is entered with the cursor just behind the '=' and must consume the value
    // itself; the loop expects the next key, or the end of the statement, when it returns.
    while (!c.done()) {
      const Token& k = c.take(TokenKind::Word, "key=value");
      if (!c.takeOp("=")) throw CompileError(k.loc, "expected '=' after '" + k.text + "'");
      fn(k, c);
    }
  }

  // ---- instructions -------------------------------------------------------------------------
  ProgramInstruction start(const InstructionDecl& d, const SourceLoc& loc) {
    // Makes an empty instruction of the right shape: the fixed part has its final length for the
    // number of languages, all zero except byte 0, the opcode; the strings are split into one
    // plain list and one list per language. Everything that fills an instruction relies on these
    // sizes.
    ProgramInstruction pi;
    pi.loc = loc;
    pi.insn.opcode = d.opcode;
    pi.insn.fixed.assign(static_cast<std::size_t>(format::FixedLength(d.opcode, languageCount())), 0);
    pi.insn.fixed[0] = d.opcode;
    std::size_t plain = 0, lang = 0;
    for (const auto& s : d.strings) (s.kind == StringKind::Plain ? plain : lang)++;
    pi.insn.plain.assign(plain, {});
    // Indexed as language[l][slot]. Each language has all per-language strings of the instruction
    // from the start, empty until they are set.
    pi.insn.language.assign(prog_.languages.size(), std::vector<std::string>(lang));
    return pi;
  }

  int languageCount() const { return static_cast<int>(prog_.languages.size()); }

  // Index of a string among its kind (plain or per-language) in the instruction's lists.
  static std::size_t stringSlot(const InstructionDecl& d, const StringDecl* s) {
    // Counts the strings of the same kind that come before this one. For strings A (plain), B (per
    // language), C (plain), the slots are 0, 0 and 1. The comparison is by address, so `s` must
    // point into d.strings and not at a copy.
    std::size_t n = 0;
    for (const auto& x : d.strings) {
      if (&x == s) return n;
      if (x.kind == s->kind) ++n;
    }
    return n;
  }

  static const StringDecl* findString(const InstructionDecl& d, std::string_view name) {
    for (const auto& s : d.strings)
      if (name == s.name) return &s;
    return nullptr;
  }

  void setField(ProgramInstruction& pi, const FieldDecl& f, int language, std::int64_t v, const Token& at) {
    // A field takes its signed and its unsigned range alike: one byte accepts -128 to 255, two
    // bytes -32768 to 65535, four bytes -2147483648 to 4294967295. The shifts are done in 64 bits,
    // because shifting a 32-bit one by 32 would be undefined.
    const unsigned bits = 8u * f.field.width;
    const std::int64_t hi = (std::int64_t(1) << bits) - 1;
    const std::int64_t lo = -(std::int64_t(1) << (bits - 1));
    if (v < lo || v > hi)
      throw CompileError(at.loc, "value " + std::to_string(v) + " does not fit the " + std::to_string(f.field.width) +
                                     "-byte field '" + f.name + "'");
    FieldAt(*format::FindInstruction(pi.insn.opcode), f, language).set(pi.insn.fixed.data(), static_cast<std::uint32_t>(v));
    // Records that the script itself gave the field, so that emit does not overwrite an explicit
    // `loop`. Language 0 is recorded under the bare name and the others as name[1], name[2] and so
    // on.
    pi.explicitFields.insert(std::string(f.name) + (language ? "[" + std::to_string(language) + "]" : ""));
  }

  std::uint32_t getField(const ProgramInstruction& pi, const FieldDecl& f) const {
    // Reads the place of language 0, in little-endian order; it takes no account of further
    // languages.
    return format::LoadLE(pi.insn.fixed.data() + f.field.offset, f.field.width);
  }

  // A field value: numbers and flag names of the field joined by '|'.
  std::int64_t fieldValue(Cursor& c, const FieldDecl& f) {
    std::int64_t v = 0;
    bool any = false;
    do {
      if (c.done()) throw CompileError(c.endLoc(), std::string("expected a value for '") + f.name + "'");
      const Token& t = c.t[c.i++];
      if (t.kind == TokenKind::Number) {
        // A single number keeps its sign, so that setField can check it against the signed range.
        // When it is combined with earlier parts, only its low 32 bits are added.
        v = any ? (v | (t.number & 0xFFFFFFFF)) : t.number;
      } else if (t.kind == TokenKind::Word) {
        const format::FlagName* fl = FindFlag(f.flags, t.text);
        if (!fl) {
          std::vector<std::string> names;
          for (const auto& x : f.flags) names.push_back(x.name);
          const std::string near = Nearest(t.text, names);
          throw CompileError(t.loc, "'" + t.text + "' is not a flag of '" + f.name + "'" +
                                        (near.empty() ? flagHint(f) : " (did you mean '" + near + "'?)"));
        }
        // The bits under the flag's mask are cleared before its value goes in, so that a later
        // choice among several values replaces an earlier one instead of mixing with it. With mask
        // 0x0C and value 0x08, 0x05 becomes (0x05 & ~0x0C) | 0x08 = 0x09.
        v = (v & ~static_cast<std::int64_t>(fl->mask)) | fl->value;
      } else {
        throw CompileError(t.loc, std::string("expected a number or flag name for '") + f.name + "'");
      }
      any = true;
    } while (c.takeOp("|"));
    return v;
  }

  static std::string flagHint(const FieldDecl& f) {
    if (f.flags.empty()) return " (it takes a number)";
    std::string s = " (";
    for (std::size_t i = 0; i < f.flags.size(); ++i) s += (i ? ", " : "") + std::string(f.flags[i].name);
    return s + ")";
  }

  void setString(ProgramInstruction& pi, const InstructionDecl& d, const StringDecl& s,
                 const std::optional<Token>& lang, const Token& value) {
    // The limits of the instruction table count the terminating byte, so one less is usable. 0
    // means that the table gives none, and the general limit applies.
    const std::size_t max = s.limit ? s.limit - 1u : kMaxHeaderString;
    checkLength(value, value.text, max, std::string("string '") + s.name + "'");
    const std::size_t slot = stringSlot(d, &s);
    if (s.kind == StringKind::Plain) {
      if (lang) throw CompileError(lang->loc, std::string("'") + s.name + "' is not a per-language string");
      pi.insn.plain[slot] = value.text;
    } else if (lang) {
      // With a language only that one text is set; without one, all languages get the same.
      // Arguments are applied in the order written, so a text for all that follows one for a
      // single language replaces it.
      pi.insn.language[static_cast<std::size_t>(languageIndex(*lang))][slot] = value.text;
    } else {
      for (auto& l : pi.insn.language) l[slot] = value.text;
    }
  }

  // Ties a file of the build machine to the instruction. The file is checked but not loaded: the
  // item holds the index of a payload entry, and the contents are read when the packager runs.
  // `slot` says which kind of item the opcode carries.
  void addItem(ProgramInstruction& pi, const ItemSlot& slot, const Token& file, int language) {
    hostPaths_.insert(&file);
    std::string path = resolve(file.path());
    std::error_code ec;
    // Tested before the general check so that the message can point to install-dir.
    if (fs::is_directory(path, ec))
      throw CompileError(file.loc, "payload file '" + file.path() + "' is a directory (install-dir installs a directory)");
    checkPayloadFile(path, file.path(), file.loc);
    // A ready-made dialog set is checked in full here, because a damaged one would otherwise show
    // itself only during the installation.
    if (slot.opcode == static_cast<std::uint8_t>(format::Op::CustomDialog)) checkDialogSetFile(path, file);
    const std::size_t index = payloadIndex(path, slot.kind, file.loc);
    if (slot.kind == PayloadKind::Picture) {
      char magic[2] = {};
      std::ifstream in(path, std::ios::binary);
      // A file shorter than two bytes also counts as no bitmap. This is just noted, because
      // whether it matters depends on the metafile flag, which may still follow in the statement;
      // lint decides when the instruction is complete.
      if (!in.read(magic, 2) || magic[0] != 'B' || magic[1] != 'M') notBitmap_.insert(index);
    }
    pi.items.push_back({index, language});
  }

  // A payload file must exist, be a regular file and be readable; each failure says which.
  static void checkPayloadFile(const std::string& path, const std::string& shown, const SourceLoc& loc) {
    // The file is opened as a trial, so that missing rights are reported at the statement and not
    // later, when the packager reads the contents.
    std::error_code ec;
    const auto type = fs::status(path, ec).type();
    if (type == fs::file_type::not_found || type == fs::file_type::none)
      throw CompileError(loc, "payload file '" + shown + "' not found" + PathHint(shown));
    if (type != fs::file_type::regular)
      throw CompileError(loc, "payload file '" + shown + "' is " + FileTypeName(path) + ", not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CompileError(loc, "cannot read payload file '" + shown + "': " + std::strerror(errno));
  }

  std::size_t payloadIndex(const std::string& path, PayloadKind kind, const SourceLoc& loc) {
    // One entry per path and kind: a second use of a file as the same kind returns the first
    // entry's index, while the same file used as a picture and as a plain file gets two. The entry
    // keeps the place of its first use. Entries are only appended, so an index stays valid to the
    // end.
    auto key = std::make_pair(path, kind);
    auto it = payloadByPath_.find(key);
    if (it != payloadByPath_.end()) return it->second;
    prog_.payloads.push_back({path, kind, loc, {}});
    payloadByPath_[key] = prog_.payloads.size() - 1;
    return prog_.payloads.size() - 1;
  }

  // The generic form's arguments: field=value, string="text", string[lang]="text", bare flag
  // names, fixed[N]=byte and the payload key of instructions that carry archive items.
  void arguments(ProgramInstruction& pi, const InstructionDecl& d, Cursor& c) {
    // Each key is tried in this order: fixed[N], the item's key, a field, a string. A word without
    // '=' is a flag. Short forms call this last for whatever they do not read themselves, so these
    // arguments are applied on top of what the short form has set.
    const ItemSlot* item = FindItemSlot(d.opcode);
    std::set<std::string> given;
    while (!c.done()) {
      const Token& k = *c.peek();
      if (k.kind != TokenKind::Word)
        throw CompileError(k.loc, "expected name=value or a flag name, found " + std::string(KindName(k.kind)) + " '" + k.text + "'");
      ++c.i;
      std::optional<Token> lang = languageSuffix(c);
      // The language is part of the key, so text= and text[de]= in one statement are not
      // duplicates, while giving text[de]= twice is.
      const std::string key = k.text + (lang ? "[" + lang->text + "]" : "");
      if (!given.insert(key).second) warn(warn::kArgumentTwice, k.loc, "'" + key + "' is given twice; the last one counts");
      if (!c.takeOp("=")) {
        if (lang) throw CompileError(k.loc, "expected '=' after '" + k.text + "[...]'");
        bareFlag(pi, d, k);
        while (c.takeOp("|")) bareFlag(pi, d, c.take(TokenKind::Word, "a flag name"));
        continue;
      }
      if (k.text == "fixed") {
        if (!lang || lang->kind != TokenKind::Number) throw CompileError(k.loc, "write fixed[N]=value with a byte number N");
        const std::int64_t n = lang->number;
        // Byte 0 is the opcode and cannot be given; the last one allowed is the size of the fixed
        // part minus one.
        if (n < 1 || n >= static_cast<std::int64_t>(pi.insn.fixed.size()))
          throw CompileError(lang->loc, "fixed byte " + lang->text + " is outside the instruction's fixed part");
        if (c.done()) throw CompileError(c.endLoc(), "expected a number");
        // Negative values are the signed spelling of a byte, so -1 is stored as 0xFF. The byte is
        // written directly and not recorded as an explicit field.
        pi.insn.fixed[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(numberIn(c.t[c.i++], -128, 255, "a fixed byte"));
        continue;
      }
      if (item && k.text == item->key) {
        const Token& file = c.take(TokenKind::String, "a payload file name");
        int l = 0;
        if (lang) {
          if (!IsPerLanguageItem(d.opcode)) throw CompileError(lang->loc, std::string("'") + item->key + "' is not per language");
          l = languageIndex(*lang);
          addItem(pi, *item, file, l);
        } else if (IsPerLanguageItem(d.opcode)) {
          // Without a language the picture is added once for each of them. The file is the same,
          // so the items all refer to one payload entry.
          for (l = 0; l < languageCount(); ++l) addItem(pi, *item, file, l);
        } else {
          addItem(pi, *item, file, 0);
        }
        continue;
      }
      if (const FieldDecl* f = FindFieldDecl(d, k.text)) {
        int l = 0;
        if (lang) {
          if (!IsPerLanguageField(d, *f))
            throw CompileError(lang->loc, std::string("field '") + f->name + "' is not per language");
          l = languageIndex(*lang);
        }
        // The value is read first, then checked against the field's width; the key's token is
        // passed on so that a value that does not fit is reported at the key.
        setField(pi, *f, l, fieldValue(c, *f), k);
        continue;
      }
      if (const StringDecl* s = findString(d, k.text)) {
        const Token& v = c.take(TokenKind::String, "a string");
        setString(pi, d, *s, lang, v);
        continue;
      }
      // Nothing matched. All names the instruction knows are collected to suggest the nearest one,
      // and when none is near the full list is shown.
      std::vector<std::string> keys;
      for (const auto& f : d.fields) keys.push_back(f.name);
      for (const auto& f : d.perLanguageFixed) keys.push_back(f.name);
      for (const auto& x : d.strings) keys.push_back(x.name);
      if (item) keys.push_back(item->key);
      const std::string near = Nearest(k.text, keys);
      throw CompileError(k.loc, "'" + std::string(d.name) + "' has no field or string '" + k.text + "'" +
                                    (near.empty() ? keysHint(d) : " (did you mean '" + near + "'?)"));
    }
  }

  static bool IsPerLanguageItem(std::uint8_t opcode) {
    return opcode == static_cast<std::uint8_t>(format::Op::DisplayBillboard);
  }

  static std::string keysHint(const InstructionDecl& d) {
    std::string s;
    for (const auto& f : d.fields) s += (s.empty() ? "" : ", ") + std::string(f.name);
    for (const auto& x : d.strings) s += (s.empty() ? "" : ", ") + std::string(x.name);
    if (const ItemSlot* it = FindItemSlot(d.opcode)) s += (s.empty() ? "" : ", ") + std::string(it->key);
    return s.empty() ? " (it takes none)" : " (" + s + ")";
  }

  void bareFlag(ProgramInstruction& pi, const InstructionDecl& d, const Token& k) {
    // Searches the flags of all fields of the instruction, since the script does not say which
    // field is meant. When two fields have a flag of that name there is no way to choose, and the
    // script must write field=name.
    const FieldDecl* owner = nullptr;
    const format::FlagName* flag = nullptr;
    for (const auto& f : d.fields) {
      if (const format::FlagName* fl = FindFlag(f.flags, k.text)) {
        if (owner) throw CompileError(k.loc, "flag '" + k.text + "' is ambiguous; write field=" + k.text);
        owner = &f, flag = fl;
      }
    }
    if (!flag) {
      std::string hint;
      std::vector<std::string> names;
      for (const auto& f : d.fields)
        for (const auto& fl : f.flags) hint += (hint.empty() ? "" : ", ") + std::string(fl.name), names.push_back(fl.name);
      const std::string near = Nearest(k.text, names);
      throw CompileError(k.loc, "'" + std::string(d.name) + "' has no flag '" + k.text + "'" +
                                    (!near.empty() ? " (did you mean '" + near + "'?)"
                                                   : hint.empty() ? std::string() : " (flags: " + hint + ")"));
    }
    // Merged into the field's present value, so several flags in one statement add up, and flags
    // set by a short form before this point are kept unless they lie under the same mask.
    std::uint32_t v = (getField(pi, *owner) & ~flag->mask) | flag->value;
    setField(pi, *owner, 0, v, k);
  }

  // ---- blocks ----------------------------------------------------------------------------
  // ---- warnings about one instruction ---------------------------------------------------------
  BranchPath branchPath() const {
    // A snapshot of where the next instruction stands, outermost block first. It is copied because
    // the blocks are popped later, while destination() still compares the path with those of later
    // instructions.
    BranchPath p;
    for (const auto& b : blocks_) p.push_back({b.id, b.sawElse});
    return p;
  }

  // `sharedChecked`: a later row of an install-list, whose strings but the destination are the
  // first row's (and were checked with it).
  void lint(const ProgramInstruction& pi, bool sharedChecked) {
    namespace L = format::layout;
    // Runs before emit changes the block stack or appends the instruction, so branchPath gives the
    // place of the instruction and not the inside of a block it opens itself.
    const InstructionDecl* d = format::FindInstruction(pi.insn.opcode);
    const auto op = static_cast<format::Op>(pi.insn.opcode);
    // Texts the engine expands.
    std::size_t plain = 0, lang = 0;
    // The two counters walk through the plain and the per-language strings in the order of the
    // table, which is the same numbering that stringSlot gives.
    for (const auto& sd : d->strings) {
      const bool check = !sharedChecked || std::string_view(sd.name) == "destination";
      if (sd.kind == StringKind::Plain) {
        if (check) lonePercent(pi, sd.name, pi.insn.plain[plain]);
        ++plain;
        continue;
      }
      if (!check) {
        ++lang;
        continue;
      }
      // Collects the ids of the languages with a text and of those without. A text that is empty
      // everywhere, or given everywhere, is no reason to warn; only a mixture is, since some users
      // would then see nothing.
      std::string given, empty;
      for (std::size_t l = 0; l < pi.insn.language.size(); ++l) {
        const std::string& text = pi.insn.language[l][lang];
        lonePercent(pi, sd.name, text);
        (text.empty() ? empty : given) += (text.empty() ? empty : given).empty() ? prog_.languages[l].id : ", " + prog_.languages[l].id;
      }
      if (!given.empty() && !empty.empty())
        warn(warn::kEmptyLanguageText, pi.loc, std::string("'") + sd.name + "' is empty for " + empty + " but given for " + given);
      ++lang;
    }
    // The first plain string of Install File is its destination; the short forms write it to the
    // same place.
    if (op == format::Op::InstallFile && !pi.insn.plain.empty()) destination(pi, pi.insn.plain[0]);
    if (op == format::Op::CallFunction && (L::call_function::kFlags.get(pi.insn.fixed.data()) & L::call_function::kBuiltIn))
      builtInCall(pi);
    if (op == format::Op::DisplayBillboard) {
      const bool metafile = FindFlag(d->fields[0].flags, "metafile") &&
                            (getField(pi, d->fields[0]) & FindFlag(d->fields[0].flags, "metafile")->mask);
      for (const auto& use : pi.items)
        if (notBitmap_.count(use.payload) && !metafile)
          warn(warn::kPictureNotBitmap, pi.loc, "picture '" + prog_.payloads[use.payload].path +
                                                    "' is not a BMP file; it is stored as it is (set the metafile flag "
                                                    "for a metafile)");
      billboardWarnings(pi);
    }
  }

  // What a billboard's bitmap makes of its flags: a transparent picture without a colour table is
  // drawn opaque, an unscaled picture larger than the 640 x 480 design screen is cut off on the
  // smallest screens. A series member is remembered for the series-of-one check at the end.
  void billboardWarnings(const ProgramInstruction& pi) {
    namespace bb = format::layout::display_billboard;
    // Reads the first 30 bytes of each picture, which hold the fields of a BMP header used here:
    // width at 18, height at 22 and bits per pixel at 28, all little-endian. The order and number
    // of billboards in a series is not known yet, so a member's place is only noted.
    const std::uint32_t flags = bb::kFlags.get(pi.insn.fixed.data());
    if (bb::kX.get(pi.insn.fixed.data()) & bb::kSeries) seriesMembers_.push_back(pi.loc);
    if (flags & bb::kMetafile) return;
    for (const auto& use : pi.items) {
      std::ifstream in(prog_.payloads[use.payload].path, std::ios::binary);
      unsigned char h[30] = {};
      // A file that is too short or does not start with "BM" has no such fields; lint reports it
      // separately.
      if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[0] != 'B' || h[1] != 'M') continue;
      const std::int32_t width = static_cast<std::int32_t>(format::LoadLE(h + 18, 4));
      // A BMP stored from the top line down has a negative height, which is why the size is
      // compared and shown with its absolute value.
      const std::int32_t height = static_cast<std::int32_t>(format::LoadLE(h + 22, 4));
      const std::uint32_t bits = format::LoadLE(h + 28, 2);
      const std::string& path = prog_.payloads[use.payload].path;
      if ((flags & bb::kTransparent) && bits > 8)
        warn(warn::kTransparentDeepPicture, pi.loc, "picture '" + path + "' has " + std::to_string(bits) +
                                                        " bits per pixel and no colour table: it is drawn opaque, "
                                                        "not transparent (use 8 bits or fewer)");
      // Scaled and tiled pictures fit any screen and are left out. An 800 x 600 picture without
      // those flags is reported; one of 640 x 480 is not, since the limits themselves still fit.
      if (!(flags & (bb::kScale | bb::kTile)) && (width > 640 || std::abs(height) > 480))
        warn(warn::kPictureLargerThanScreen, pi.loc, "picture '" + path + "' is " + std::to_string(width) + " x " +
                                                         std::to_string(std::abs(height)) + ", larger than the 640 x 480 "
                                                         "screen, and not scaled: part of it is cut off there");
    }
  }

  // A '%' the engine's expansion would misread: one with no partner swallows the rest of the text,
  // and a pair around text that cannot be a variable name is removed with it.
  void lonePercent(const ProgramInstruction& pi, const char* what, const std::string& text) {
    // "50% off" has no second % and is reported. In "10% of 20%" the two signs enclose " of 20",
    // which cannot be a name because of its spaces, and this is reported too. "%%" and "%DIR%"
    // pass. One report per text is enough, so the method returns after the first.
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '%') continue;
      if (i + 1 < text.size() && text[i + 1] == '%') { ++i; continue; }
      const std::size_t close = text.find('%', i + 1);
      if (close == std::string::npos) {
        warn(warn::kLonePercent, pi.loc, std::string("the % in '") + what + "' has no closing %: the engine drops it "
                                         "and the rest of the text (write %% for a percent sign)");
        return;
      }
      const std::string name = text.substr(i + 1, close - i - 1);
      const bool plausible = name.size() <= kMaxVariableName && std::all_of(name.begin(), name.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '.';
      });
      if (!plausible) {
        warn(warn::kLonePercent, pi.loc, std::string("'%") + name + "%' in '" + what +
                                         "' is read as a variable reference and removed (write %% for a percent sign)");
        return;
      }
      // Goes on behind the closing sign; otherwise that sign would be taken for the start of the
      // next reference.
      i = close;
    }
  }

  // Destinations Windows refuses, and two files on one destination.
  void destination(const ProgramInstruction& pi, const std::string& dest) {
    // The text outside %NAME% references, which the engine fills in.
    std::string fixed;
    for (std::size_t i = 0; i < dest.size(); ++i) {
      if (dest[i] != '%') { fixed += dest[i]; continue; }
      if (i + 1 < dest.size() && dest[i + 1] == '%') { fixed += '%'; ++i; continue; }
      const std::size_t close = dest.find('%', i + 1);
      if (close == std::string::npos) break;
      fixed += 'V';
      i = close;
    }
    std::size_t start = 0;
    // The colon of a drive is allowed in this one place. Since a reference has become a letter,
    // "%DRIVE%:\x" is checked as "V:\x" and passes as well.
    if (fixed.size() >= 2 && std::isalpha(static_cast<unsigned char>(fixed[0])) && fixed[1] == ':') start = 2;
    for (std::size_t i = start; i < fixed.size(); ++i) {
      const auto ch = static_cast<unsigned char>(fixed[i]);
      // The backslash is missing from the list because it separates the parts of the path. One bad
      // character is reported per destination.
      if (ch < 0x20 || std::string_view("<>:\"|?*").find(static_cast<char>(ch)) != std::string_view::npos) {
        const std::string shown = ch < 0x20 ? "control character " + FormatNumber(ch, true) : std::string("'") + char(ch) + "'";
        warn(warn::kBadDestination, pi.loc, "destination '" + dest + "' has " + shown + ", which Windows does not allow in a file name");
        break;
      }
    }
    std::size_t pos = 0;
    // Looks at each part between backslashes, in upper case, up to its first dot and without
    // trailing spaces, because Windows reserves a device name with any extension: "con.txt" is
    // reduced to "CON" and reported. The loop ends when pos has passed the end of the text.
    while (pos <= fixed.size()) {
      std::size_t end = fixed.find('\\', pos);
      if (end == std::string::npos) end = fixed.size();
      std::string part = Upper(fixed.substr(pos, end - pos));
      part = part.substr(0, part.find('.'));
      while (!part.empty() && part.back() == ' ') part.pop_back();
      static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5",
                                             "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4",
                                             "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
      if (std::any_of(std::begin(kDevices), std::end(kDevices), [&](const char* n) { return part == n; })) {
        warn(warn::kBadDestination, pi.loc, "destination '" + dest + "' uses the reserved device name " + part +
                                                ", which Windows does not allow as a file name");
        break;
      }
      pos = end + 1;
    }
    // Only destinations of archive files are compared: the others come from the target machine.
    if (pi.items.empty()) return;
    // The key is the whole destination in upper case, with its references as written, so two
    // spellings that differ in case meet in one list. Two texts that only become equal through the
    // values of variables are not recognised.
    auto& seen = destinations_[Upper(dest)];
    const BranchPath path = branchPath();
    const Installed* same = nullptr;
    const Installed* other = nullptr;
    for (const auto& e : seen) {
      // Installing to one place in the two branches of an `if` is normal, since only one of them
      // runs; such pairs are passed over.
      if (!CanBothRun(path, e.path)) continue;
      if (e.destination == dest) same = same ? same : &e;
      else other = other ? other : &e;
    }
    // The same spelling goes before a spelling that differs in case, so there is one warning per
    // instruction at most, and it refers to the first place found.
    if (same)
      warn(warn::kSameDestination, pi.loc, "'" + dest + "' is installed again (also at " + Place(same->loc) + ")");
    else if (other)
      warn(warn::kCaseCollision, pi.loc, "'" + dest + "' and '" + other->destination + "' (at " + Place(other->loc) +
                                             ") differ only in case: on Windows they are one file");
    // Entered even after a warning, so that a third file on this destination is reported as well.
    seen.push_back({dest, pi.loc, path});
  }

  void builtInCall(const ProgramInstruction& pi) {
    const std::string& fn = pi.insn.plain.size() > 1 ? pi.insn.plain[1] : std::string();
    // Accepts 'f' with one or two digits, such as f16. The length test stands before the
    // conversion below, so stoi never sees more than two digits and cannot overflow.
    if (fn.size() < 2 || fn[0] != 'f' || !std::all_of(fn.begin() + 1, fn.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) ||
        fn.size() > 3)
      return;
    const format::BuiltInDecl* b = format::FindBuiltIn(static_cast<unsigned>(std::stoi(fn.substr(1))));
    if (!b || pi.insn.language.empty() || pi.insn.language[0].empty()) return;
    // Counts in the first language only. A function without an upper limit has a negative maximum,
    // which the comparison below passes over.
    const int count = static_cast<int>(format::BuiltInFields(*b, pi.insn.language[0][0]).given());
    const int min = format::MinFields(*b), max = format::MaxFields(*b);
    if (count >= min && (max < 0 || count <= max)) return;
    warn(warn::kBuiltInParameters, pi.loc, fn + " takes " + FieldCountText(*b) + " parameter" +
                                               (min == 1 && max == 1 ? "" : "s") + " (" + FieldListText(*b) +
                                               "); this call gives " + std::to_string(count));
  }

  // An instruction or built-in that this build's engine would stop at as not supported.
  void refuseUnsupported(const ProgramInstruction& pi) const {
    // The option turns off the whole check, for instructions and for built-in functions alike.
    // Otherwise an instruction the engine does not carry stops the build, instead of stopping an
    // installation halfway.
    if (settings_.allowUnsupported) return;
    const InstructionDecl* d = format::FindInstruction(pi.insn.opcode);
    if (d && !d->carried)
      throw CompileError(pi.loc, "the engine of this build does not carry the instruction '" + std::string(d->name) +
                                     "': the installation would stop there (--allow-unsupported compiles it anyway)");
    namespace L = format::layout;
    // A call of a function in a library also has a name in plain[1]; only with the built-in flag
    // does that name belong to the table searched below.
    if (pi.insn.opcode != static_cast<std::uint8_t>(format::Op::CallFunction) || pi.insn.plain.size() < 2 ||
        !(pi.insn.fixed[L::call_function::kFlags.offset] & L::call_function::kBuiltIn))
      return;
    const format::BuiltInDecl* b = format::FindBuiltIn(std::string_view(pi.insn.plain[1]));
    if (b && !b->carried)
      throw CompileError(pi.loc, "the engine of this build does not carry the built-in function " + std::string(b->name) +
                                     ": the installation would stop there (--allow-unsupported compiles it anyway)");
  }

  // Every instruction enters the program here, from the generic form, the short forms and the rows
  // of a list alike. The order matters: the checks see the block stack as it is before the
  // instruction, then the stack is brought up to date, then the instruction is appended and so
  // gets the index that callers noted just before.
  void emit(ProgramInstruction pi, bool sharedChecked = false) {
    namespace L = format::layout;
    refuseUnsupported(pi);
    lint(pi, sharedChecked);
    const auto op = static_cast<format::Op>(pi.insn.opcode);
    if (op == format::Op::Else) {
      if (blocks_.empty()) {
        if (!allowOpenBlocks_) throw CompileError(pi.loc, "'else' without an open block");
      } else {
        // From here on, branchPath reports the else branch for what follows, so that a file
        // installed in both branches is not taken for a duplicate.
        if (blocks_.back().sawElse && !allowOpenBlocks_) throw CompileError(pi.loc, "second 'else' in one block");
        blocks_.back().sawElse = true;
      }
    } else if (op == format::Op::EndBlock) {
      if (blocks_.empty()) {
        if (!allowOpenBlocks_) throw CompileError(pi.loc, "'end' without an open block");
      } else {
        // The script writes a plain `end` for both kinds of block, so the loop bit comes from the
        // block that is being closed, unless the statement gave the field itself.
        if (!pi.explicitFields.count("loop"))
          L::end_block::kLoop.set(pi.insn.fixed.data(), blocks_.back().loop ? 1 : 0);
        blocks_.pop_back();
      }
    } else if (const auto opening = format::OpensBlock(pi.insn); opening != format::BlockOpening::None) {
      // Only the instruction that opens the block is pushed; the number is new for each one, which
      // is what lets CanBothRun tell blocks that stand side by side apart.
      blocks_.push_back({pi.loc, opening == format::BlockOpening::Loop, false, ++lastBlockId_});
    }
    prog_.instructions.push_back(std::move(pi));
  }

  void instructionStatement(const Token& head, Cursor& c) {
    // The short forms are tried before the instruction table, and their order decides when several
    // start alike. A test that fails leaves the cursor where it was, so the next one sees the same
    // arguments, and what no short form takes is read in the generic form at the end.
    const std::string& w = head.text;
    if (w == "set") return shortSet(head, c);
    // Only `exit` followed by one of these words is the short form; anything else after `exit`
    // goes to the instruction of that name.
    if (w == "exit" && c.peek() &&
        (c.peek()->isWord("failed") || c.peek()->isWord("cancelled") || c.peek()->isWord("canceled")))
      return exitWith(c);
    // This test comes before those for `if system` and `if file`, because a variable may be called
    // that: with an operator as its second word the statement is a condition, as in: if file ==
    // "x".
    if ((w == "if" || w == "while") && isShortCondition(c)) return shortCondition(head, c);
    if (w == "while" && c.peek() && c.peek()->isWord("lines") && c.peek(1) && c.peek(1)->kind == TokenKind::String)
      return lineLoop(head, c);
    if (IsTextFileForm(w)) return textFileForm(head, c);
    if (w == "if" && c.peek() && c.peek(1) && (c.peek()->isWord("system") || c.peek()->isWord("file")) &&
        c.peek(1)->kind == TokenKind::Word)
      return c.peek()->isWord("system") ? shortSystemCheck(head, c) : shortFileCheck(head, c);
    if (w == "component") return declareComponent(head, c);
    if (w == "destination") return shortDestination(head, c);
    if (w == "uninstall") return uninstallEntry(head, c);
    if (w == "find-file") return shortFindFile(head, c);
    if (w == "diskspace") return shortDiskSpace(head, c);
    // Returns true when a component tag was found and the statement has been carried out without
    // it; in the other case it falls through to the install forms below.
    if ((w == "install" || w == "install-dir" || w == "install-from") && taggedWithComponent(head, c)) return;
    if ((w == "if" || w == "while") && c.peek() && c.peek()->isWord("call")) {
      ++c.i;
      return shortCall(head, c, w == "if" ? format::layout::call_function::kFormIf : format::layout::call_function::kFormWhile);
    }
    // `while` has no generic form, so whatever none of the tests above took is an error. An `if`
    // may still be generic when its first argument is a name known to the instruction.
    if (w == "while" || (w == "if" && !startsGenericForm(decl(format::Op::IfWhile), c))) conditionError(head, c);
    if (w == "call" && c.peek() && (c.peek()->kind == TokenKind::String || isBuiltInName(*c.peek())))
      return shortCall(head, c, format::layout::call_function::kFormCall);
    if (w == "call" && !startsGenericForm(decl(format::Op::CallFunction), c))
      throw CompileError(c.peek()->loc, "expected a library path in quotes or a built-in function (" +
                                            std::string(kBuiltInList) + ") after 'call', found '" + c.peek()->text +
                                            "': call \"lib.dll\" Function \"field\" ... or call f16 \"field\" ...");
    if (w == "install" && c.peek() && c.peek()->kind == TokenKind::String) return shortInstall(head, c);
    if (w == "billboard" && c.peek() && c.peek()->kind == TokenKind::String) return shortBillboard(head, c);
    if (w == "install-dir") return installDir(head, c);
    if (w == "install-list") return openListing(head, c);
    if (w == "progman-group" || w == "progman-item") return shortProgman(head, c);
    // The fields are read from the cursor while the arguments of this call are evaluated, so when
    // shortBuiltIn then looks for leftover tokens they have been consumed. headerStatement has
    // already taken the one-string form of `font`.
    if (w == "font") return shortBuiltIn(head, c, "f10", fontFields(c));
    if (w == "directx") return shortBuiltIn(head, c, "f30", directxFields(c));
    // The first field tells the two uses of f29 apart: "1" puts a component in the queue, and "0",
    // from self-register-now, has the queue registered.
    if (w == "self-register") return shortBuiltIn(head, c, "f29", {"1", c.take(TokenKind::String, "the component's path (a string)").text});
    if (w == "self-register-now") return shortBuiltIn(head, c, "f29", selfRegisterNowFields(c));
    if ((w == "odbc-driver" || w == "odbc-source") && hasBareString(c)) return shortOdbc(head, c);
    if (w == "sound" || w == "video") return shortMedia(head, c);
    // A word that is followed by '=' or '[' is an argument of the generic form; any other word is
    // the name of a dialog set.
    if (w == "dialog" && c.peek() && c.peek()->kind == TokenKind::Word && !(c.peek(1) && (c.peek(1)->isOp("=") || c.peek(1)->isOp("["))))
      return shortDialog(head, c);
    const InstructionDecl* d = format::FindInstruction(std::string_view(w));
    if (!d) throw CompileError(head.loc, "unknown instruction '" + w + "'" + DidYouMean(w, statementNames()));
    ProgramInstruction pi = start(*d, head.loc);
    arguments(pi, *d, c);
    emit(std::move(pi));
  }

  static std::vector<std::string> statementNames() {
    // Used for nothing but the suggestion after an unknown statement. A statement missing here
    // still works, but it is never suggested; names from the instruction table are added below.
    std::vector<std::string> names = {"set", "destination", "uninstall", "directx", "self-register", "self-register-now", "component", "find-file", "diskspace", "path-add", "edit-autoexec", "edit-config-sys", "edit-text",
                                      "system-ini-device", "config-minimum", "install-dir", "install-list", "progman-group", "progman-item", "sound", "video", "dialogs", "wizard", "include", "define", "undef", "ifdef", "ifndef", "endif",
                                      "handler", "allow-open-blocks", "external", "codepage", "title", "message-text", "language",
                                      "language-dialog", "log-file", "font", "dialog-position", "no-log",
                                      "display-pacing", "header-flags", "status", "volume-size", "first-volume-offset", "prompt-dialog",
                                      "total-bytes", "package", "header-unused", "header-unused-string", "options",
                                      "support"};
    for (const auto& d : format::AllInstructions()) names.push_back(d.name);
    return names;
  }

  // Whether the statement's arguments begin like the generic form (a field, string or flag name
  // of the instruction), so that a malformed short form can be told apart and explained.
  static bool startsGenericForm(const InstructionDecl& d, const Cursor& c) {
    const Token* k = c.peek();
    // No arguments at all count as the generic form, whose own checks then deal with the
    // statement.
    if (!k) return true;
    if (k->kind != TokenKind::Word) return false;
    if (k->text == "fixed" || FindFieldDecl(d, k->text) || findString(d, k->text)) return true;
    if (const ItemSlot* it = FindItemSlot(d.opcode); it && k->text == it->key) return true;
    for (const auto& f : d.fields)
      if (FindFlag(f.flags, k->text)) return true;
    return false;
  }

  // `if`/`while` that is neither a condition of the short form nor the generic form.
  [[noreturn]] static void conditionError(const Token& head, const Cursor& c) {
    // Goes through what can be wrong from left to right and always throws: no variable, a variable
    // that is neither name nor string, no operator, '=' in place of '==', and last an operator
    // that does not exist.
    std::string ops;
    for (const auto& o : ConditionOperators()) ops += (ops.empty() ? "" : " ") + std::string(o.name);
    const std::string form = "expected a condition: " + head.text + " VARIABLE OPERATOR \"value\"";
    const Token* var = c.peek();
    const Token* op = c.peek(1);
    if (!var) throw CompileError(c.endLoc(), form);
    if (var->kind != TokenKind::Word && var->kind != TokenKind::String) throw CompileError(var->loc, form);
    if (!op) throw CompileError(c.endLoc(), "expected a condition operator after '" + var->text + "' (" + ops + ")");
    if (op->isOp("=")) throw CompileError(op->loc, "'=' is not a condition operator: write == to compare");
    std::vector<std::string> names;
    for (const auto& o : ConditionOperators()) names.push_back(o.name);
    const std::string near = Nearest(op->text, names);
    throw CompileError(op->loc, "unknown condition operator '" + op->text + "' (" +
                                    (near.empty() ? ops : "did you mean '" + near + "'?") + ")");
  }

  static void checkVariableName(const Token& at, const std::string& name) {
    if (name.empty()) throw CompileError(at.loc, "the variable name is empty");
    if (name.size() > kMaxVariableName)
      throw CompileError(at.loc, "variable name '" + name + "' is " + std::to_string(name.size()) +
                                     " characters long; at most " + std::to_string(kMaxVariableName) + " fit");
  }

  static bool isBuiltInName(const Token& t) {
    // Tests the shape only: "f999" passes too. shortCall then looks the number up and reports it,
    // so a mistyped function gets a message about functions and not one about a library.
    if (t.kind != TokenKind::Word || t.text.size() < 2 || t.text[0] != 'f') return false;
    return std::all_of(t.text.begin() + 1, t.text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  }

  // `if NAME OP "operand"`: a variable (name or string), then a condition operator.
  bool isShortCondition(const Cursor& c) const {
    const Token* v = c.peek();
    const Token* op = c.peek(1);
    if (!v || !op || (v->kind != TokenKind::Word && v->kind != TokenKind::String)) return false;
    // Operators may be words, so without this line the name after `if call` could be taken for one
    // and the call for a condition on a variable named "call".
    if (v->kind == TokenKind::Word && v->text == "call") return false;
    return (op->kind == TokenKind::Op || op->kind == TokenKind::Word) && FindConditionOperator(op->text).has_value();
  }

  const InstructionDecl& decl(format::Op op) {
    // The result is used without a test, so the opcode must be one that the instruction table
    // holds; this is meant for the fixed opcodes of the short forms.
    const InstructionDecl* d = format::FindInstruction(static_cast<std::uint8_t>(op));
    return *d;
  }

  void shortCondition(const Token& head, Cursor& c) {
    namespace L = format::layout;
    // `if NAME OP "operand"` becomes one instruction: the name in the first plain string, the
    // operand in the second, and the operator's code in the flag byte, with the while bit added
    // for a loop. isShortCondition has already made sure that the first two tokens are there and
    // that the operator exists.
    const InstructionDecl& d = decl(format::Op::IfWhile);
    ProgramInstruction pi = start(d, head.loc);
    const Token& var = c.t[c.i++];
    const Token& op = c.t[c.i++];
    const Token& operand = c.take(TokenKind::String, "the operand (a string)");
    std::string name = var.text;
    if (name.size() > 2 && name.front() == '%' && name.back() == '%') name = name.substr(1, name.size() - 2);
    checkLength(var, name, kMaxHeaderString, "the variable name");
    checkVariableName(var, name);
    pi.insn.plain[0] = name;
    checkLength(operand, operand.text, L::if_while::kOperandLimit - 1u, "the operand");
    pi.insn.plain[1] = operand.text;
    std::uint32_t flags = *FindConditionOperator(op.text);
    if (head.text == "while") flags |= L::if_while::kWhile;
    // Written before the remaining arguments are read, because a flag such as first-pass is merged
    // into the byte that is already there.
    pi.insn.fixed[L::if_while::kFlags.offset] = static_cast<std::uint8_t>(flags);
    arguments(pi, d, c);  // e.g. first-pass
    emit(std::move(pi));
  }

  // call "lib.dll" "Function" "field" ... [or-abandon] [close-progress]   /   call f16 "field" ...
  void shortCall(const Token& head, Cursor& c, std::uint8_t form) {
    namespace L = format::layout;
    // Handles the three uses `call`, `if call` and `while call`, which differ in the form bits
    // passed in. A built-in function leaves the library name empty and sets the built-in bit;
    // otherwise the library and the function are both named.
    const InstructionDecl& d = decl(format::Op::CallFunction);
    ProgramInstruction pi = start(d, head.loc);
    std::uint8_t flags = form;
    if (c.done()) throw CompileError(c.endLoc(), "expected a library or a built-in function name");
    const Token& first = c.t[c.i];
    if (isBuiltInName(first)) {
      // The length is tested first, so that stoi gets two digits at most.
      if (first.text.size() > 3 || !format::FindBuiltIn(static_cast<unsigned>(std::stoi(first.text.substr(1)))))
        throw CompileError(first.loc, "no built-in function '" + first.text + "' (built-ins: " + kBuiltInList + ")");
      ++c.i;
      flags |= L::call_function::kBuiltIn;
      pi.insn.plain[1] = first.text;
    } else {
      const Token& lib = c.take(TokenKind::String, "the library path");
      checkLength(lib, lib.text, 255, "the library path");
      pi.insn.plain[0] = lib.text;
      if (c.done()) throw CompileError(c.endLoc(), "expected the function name");
      const Token& fn = c.t[c.i++];
      if (fn.kind != TokenKind::String && fn.kind != TokenKind::Word) throw CompileError(fn.loc, "expected the function name");
      checkLength(fn, fn.text, 255, "the function name");
      pi.insn.plain[1] = fn.text;
    }
    std::vector<std::string> fields;
    while (!c.done()) {
      const Token& t = c.t[c.i++];
      if (t.kind == TokenKind::String || t.kind == TokenKind::Number) {
        if (format::ContainsSeparator(t.text)) throw CompileError(t.loc, "a parameter field cannot hold the separator byte 0x7F");
        // A number is written in decimal whatever its spelling was: 0x10 becomes the field "16". A
        // string is taken as it is.
        fields.push_back(t.kind == TokenKind::Number ? std::to_string(t.number) : t.text);
      } else if (t.isWord("or-abandon") && form == L::call_function::kFormCall) {
        // Replaces the form bits rather than adding to them, and is accepted for a plain call
        // only: an `if` or `while` call already uses its result for something else.
        flags = (flags & ~L::call_function::kFormMask) | L::call_function::kFormCallOrAbandon;
      } else if (t.isWord("close-progress")) {
        flags |= L::call_function::kCloseProgress;
      } else if (t.isWord("first-pass") && form == L::call_function::kFormWhile) {
        flags |= L::call_function::kFirstPassUncalled;
      } else {
        throw CompileError(t.loc, "unexpected '" + t.text + "' (parameters are strings or numbers; modifiers: or-abandon, close-progress, first-pass)");
      }
    }
    std::string params = format::JoinFields(fields);
    // The limit applies to the fields together with the separators between them, so it can be
    // exceeded although each field is short.
    checkLength(c.t[0], params, L::call_function::kParameterLimit - 1u, "the parameter string");
    // The parameters are a per-language string in the instruction, while this form has one text;
    // it goes to all languages. The generic form can give them separately.
    for (auto& l : pi.insn.language) l[0] = params;
    pi.insn.fixed[L::call_function::kFlags.offset] = flags;
    emit(std::move(pi));
  }

  // ---- system checks, file searches, the disk space check -----------------------------------

  // A built-in call of the given form with these fields.
  void emitBuiltIn(const Token& head, std::uint8_t form, const char* function, const std::vector<std::string>& fields,
                   bool diskSpaceDescription = false) {
    namespace L = format::layout;
    // Common end of the checks, find-file and diskspace. The fields must already be free of
    // separators, which callers see to with fieldString; the joined text is measured here.
    const InstructionDecl& d = decl(format::Op::CallFunction);
    ProgramInstruction pi = start(d, head.loc);
    pi.insn.plain[1] = function;
    const std::string params = format::JoinFields(fields);
    checkLength(head, params, L::call_function::kParameterLimit - 1u, "the parameter string");
    for (auto& l : pi.insn.language) l[0] = params;
    pi.insn.fixed[L::call_function::kFlags.offset] = L::call_function::kBuiltIn | form;
    // Tells the packager that the size description is still to be written from the components;
    // only shortDiskSpace ever passes true.
    pi.diskSpaceDescription = diskSpaceDescription;
    emit(std::move(pi));
  }

  static const Token& fieldString(Cursor& c, const char* what, bool separatorAllowed = false) {
    const Token& t = c.take(TokenKind::String, what);
    // A separator inside one field would be read as the end of that field and shift all that
    // follow. It is allowed for the disk space description alone, which is itself a list of
    // several fields.
    if (!separatorAllowed && format::ContainsSeparator(t.text))
      throw CompileError(t.loc, std::string(what) + " cannot hold the separator byte 0x7F");
    return t;
  }

  // The optional message of a check: text, then caption.
  static void checkMessage(Cursor& c, std::vector<std::string>& fields) {
    // The parameters go by position, so a caption can be given only after a text.
    if (!c.done()) fields.push_back(fieldString(c, "the message text (a string)").text);
    if (!c.done()) fields.push_back(fieldString(c, "the message caption (a string)").text);
    c.expectEnd();
  }

  static std::string checkNames(const CheckName* begin, const CheckName* end) {
    std::string out;
    for (const CheckName* n = begin; n != end; ++n) out += (out.empty() ? "" : ", ") + std::string(n->name);
    return out;
  }

  // if system [not] NAME ["text" ["caption"]]  /  if system [not] memory N ...: f12 of the If form.
  void shortSystemCheck(const Token& head, Cursor& c) {
    ++c.i;
    bool holds = true;
    // `not` negates only when another word follows it; standing alone, it is itself read as the
    // name of the check and reported as unknown.
    if (c.peek() && c.peek()->isWord("not") && c.peek(1) && c.peek(1)->kind == TokenKind::Word) {
      ++c.i;
      holds = false;
    }
    const Token& n = c.take(TokenKind::Word, "a system check");
    std::uint32_t test = 0;
    if (n.text == "memory") {
      test = kMemoryCheckBase + static_cast<std::uint32_t>(numberIn(c.take(TokenKind::Number, "the megabytes (1 to 12)"),
                                                                    1, kMemoryCheckMaxMegabytes, "the megabytes"));
    } else if (auto t = SystemCheckTest(n.text)) {
      test = *t;
    } else {
      std::vector<std::string> names{"memory"};
      for (const CheckName& k : kSystemChecks) names.push_back(k.name);
      throw CompileError(n.loc, "unknown system check '" + n.text + "' (" +
                                    checkNames(std::begin(kSystemChecks), std::end(kSystemChecks)) + ", memory N)" +
                                    DidYouMean(n.text, names));
    }
    // The number of the test is combined with one bit that says whether the condition is to hold;
    // `not` leaves the bit out.
    std::vector<std::string> fields{std::to_string(test | (holds ? kSystemCheckHolds : 0))};
    checkMessage(c, fields);
    emitBuiltIn(head, format::layout::call_function::kFormIf, "f12", fields);
  }

  // if file TEST "path" ["text" ["caption"]]: f19 of the If form.
  void shortFileCheck(const Token& head, Cursor& c) {
    ++c.i;
    const Token& n = c.take(TokenKind::Word, "a file check");
    const auto test = FileCheckTest(n.text);
    if (!test) {
      std::vector<std::string> names;
      for (const CheckName& k : kFileChecks) names.push_back(k.name);
      throw CompileError(n.loc, "unknown file check '" + n.text + "' (" +
                                    checkNames(std::begin(kFileChecks), std::end(kFileChecks)) + ")" +
                                    DidYouMean(n.text, names));
    }
    // The path is also limited on its own, besides the limit on the whole parameter string in
    // emitBuiltIn.
    const Token& path = fieldString(c, "the path or module name (a string)");
    checkLength(path, path.text, 255, "the path");
    std::vector<std::string> fields{std::to_string(*test), path.text};
    checkMessage(c, fields);
    emitBuiltIn(head, format::layout::call_function::kFormIf, "f19", fields);
  }

  static std::string variableField(const Token& t) {
    // Accepts NAME and %NAME%, both giving NAME, and applies the length rule to what remains after
    // the percent signs are taken off.
    std::string name = t.text;
    if (name.size() > 2 && name.front() == '%' && name.back() == '%') name = name.substr(1, name.size() - 2);
    checkVariableName(t, name);
    return name;
  }

  // find-file "NAME" into VAR [drives=fixed|network|all] [depth=N] [directory] [default="..."]
  // [wait="..."]: f13 over the drives; with `path` [list="..."] instead, f22 over a search path.
  void shortFindFile(const Token& head, Cursor& c) {
    const Token& name = fieldString(c, "the file name (a string)");
    checkLength(name, name.text, 255, "the file name");
    const Token& into = c.take(TokenKind::Word, "'into'");
    if (into.text != "into") throw CompileError(into.loc, "expected 'into' and the variable after the file name");
    const std::string variable = variableField(c.take(TokenKind::Word, "the variable name"));
    bool path = false, directory = false;
    std::uint32_t drives = 0, depth = 0;
    std::optional<std::string> fallback, wait, list;
    // The tokens of drives= and depth= are remembered instead of only their values: 0 is a valid
    // value of both, so the pointers are what shows that they were given, and they also give the
    // place of the error.
    const Token* drivesAt = nullptr;
    const Token* depthAt = nullptr;
    while (!c.done()) {
      const Token& k = c.take(TokenKind::Word, "an option of find-file");
      // `path` and `directory` stand alone. The third test consumes the '=', so each branch after
      // it finds the cursor at the value.
      if (k.text == "path") path = true;
      else if (k.text == "directory") directory = true;
      else if (!c.takeOp("=")) throw CompileError(k.loc, "unknown option '" + k.text + "' of find-file (path, directory, drives=, depth=, default=, wait=, list=)");
      else if (k.text == "default") fallback = fieldString(c, "the default (a string)").text;
      else if (k.text == "wait") wait = fieldString(c, "the wait text (a string)").text;
      else if (k.text == "list") list = fieldString(c, "the directory list (a string)").text;
      else if (k.text == "depth") depthAt = &k, depth = static_cast<std::uint32_t>(numberIn(c.take(TokenKind::Number, "the depth"), 0, kFindMaxDepth, "the depth"));
      else if (k.text == "drives") {
        drivesAt = &k;
        const Token& v = c.take(TokenKind::Word, "fixed, network or all");
        if (v.text == "fixed") drives = 0;
        else if (v.text == "network") drives = kFindNetworkOnly;
        else if (v.text == "all") drives = kFindFixedAndNetwork;
        else throw CompileError(v.loc, "drives= takes fixed, network or all");
      } else {
        throw CompileError(k.loc, "unknown option '" + k.text + "' of find-file (path, directory, drives=, depth=, default=, wait=, list=)");
      }
    }
    if (path && (drivesAt || depthAt))
      throw CompileError((drivesAt ? drivesAt : depthAt)->loc, "a search path search has no drives= or depth=");
    if (!path && list) throw CompileError(head.loc, "list= belongs to a search path search (find-file ... path)");
    std::vector<std::string> fields;
    if (path) {
      // The order is fixed by the function: directory flag, variable, name, default, list. Default
      // and list are written even when empty, so that the wait text, if there is one, is always
      // the sixth field.
      fields = {directory ? "1" : "0", variable, name.text, fallback.value_or(""), list.value_or("")};
      if (wait) fields.push_back(*wait);
      return emitBuiltIn(head, format::layout::call_function::kFormCall, "f22", fields);
    }
    // Three settings share one number: the directory bit, the choice of drives, and the depth
    // moved up by kFindDepthShift.
    const std::uint32_t flags = (directory ? kFindDirectoryPart : 0) | drives | (depth << kFindDepthShift);
    fields = {std::to_string(flags), variable, name.text, fallback.value_or("")};
    if (wait) fields.push_back(*wait);
    emitBuiltIn(head, format::layout::call_function::kFormCall, "f13", fields);
  }

  // diskspace [result=VAR] [ignore-when-silent] [description="..."]: f23; without a description
  // the packager writes it from the components.
  void shortDiskSpace(const Token& head, Cursor& c) {
    std::string result;
    bool ignore = false;
    std::optional<std::string> description;
    while (!c.done()) {
      const Token& k = c.take(TokenKind::Word, "an option of diskspace");
      if (k.text == "ignore-when-silent") ignore = true;
      else if (k.text == "result" && c.takeOp("=")) result = variableField(c.take(TokenKind::Word, "the result variable"));
      else if (k.text == "description" && c.takeOp("=")) description = fieldString(c, "the size description (a string)", true).text;
      else throw CompileError(k.loc, "unknown option '" + k.text + "' of diskspace (result=, ignore-when-silent, description=)");
    }
    std::vector<std::string> fields{ignore ? "1" : "0", result};
    if (description) fields.push_back(*description);
    else diskSpaceAt_.push_back(head.loc);
    emitBuiltIn(head, format::layout::call_function::kFormCall, "f23", fields, !description);
  }

  // component NAME destination=VAR [selected-by=VAR letters="AB"]
  void declareComponent(const Token& head, Cursor& c) {
    ComponentDef def;
    def.loc = head.loc;
    const Token& n = c.take(TokenKind::Word, "the component's name");
    def.name = n.text;
    // The names are compared exactly, case included. A component's index in the list is what the
    // tagged instructions keep, so the order of declaration must not change afterwards.
    for (const ComponentDef& other : prog_.components)
      if (other.name == def.name) throw CompileError(n.loc, "component '" + def.name + "' is already declared");
    while (!c.done()) {
      const Token& k = c.take(TokenKind::Word, "destination=, selected-by= or letters=");
      if (!c.takeOp("=")) throw CompileError(k.loc, "expected '=' after '" + k.text + "'");
      if (k.text == "destination") def.destination = variableField(c.take(TokenKind::Word, "the destination variable"));
      else if (k.text == "selected-by") def.selector = variableField(c.take(TokenKind::Word, "the selection variable"));
      else if (k.text == "letters") {
        const Token& l = c.take(TokenKind::String, "the selection letters (a string)");
        for (char ch : l.text)
          if (!std::isalpha(static_cast<unsigned char>(ch)))
            throw CompileError(l.loc, "selection letters are letters only (A to Z)");
        def.letters = l.text;
      } else {
        throw CompileError(k.loc, "unknown option '" + k.text + "' of component (destination=, selected-by=, letters=)");
      }
    }
    if (def.destination.empty()) throw CompileError(head.loc, "component '" + def.name + "' needs destination=VAR");
    // Either both are given or neither. The comparison of the two empty() results finds the case
    // where just one is.
    if (def.selector.empty() != def.letters.empty())
      throw CompileError(head.loc, "component '" + def.name + "': selected-by= and letters= go together");
    prog_.components.push_back(std::move(def));
  }

  // install ... component=NAME: the statement without the tag, its files counted for NAME.
  bool taggedWithComponent(const Token& head, Cursor& c) {
    // Looks for the three tokens component = NAME anywhere among the arguments, since the tag may
    // stand before or after others.
    for (std::size_t k = c.i; k + 2 < c.t.size(); ++k) {
      if (!c.t[k].isWord("component") || !c.t[k + 1].isOp("=")) continue;
      const Token& n = c.t[k + 2];
      std::size_t index = 0;
      while (index < prog_.components.size() && prog_.components[index].name != n.text) ++index;
      if (index == prog_.components.size())
        throw CompileError(n.loc, "no component '" + n.text + "' is declared (component NAME destination=VAR) before it");
      // The statement is rebuilt without the three tokens and then run as if the tag had never
      // been there, so the install forms need not know about it. The cursor position carries over
      // because the cut lies at or behind it.
      std::vector<Token> rest(c.t.begin(), c.t.begin() + static_cast<std::ptrdiff_t>(k));
      rest.insert(rest.end(), c.t.begin() + static_cast<std::ptrdiff_t>(k + 3), c.t.end());
      Cursor without{rest, c.i};
      const std::size_t first = prog_.instructions.size();
      instructionStatement(head, without);
      // One statement can make many instructions, as install-dir does; all that were added during
      // the call belong to it. Only those with a fileSize field get the component, since they are
      // the ones whose size can be counted.
      for (std::size_t i = first; i < prog_.instructions.size(); ++i)
        if (FindFieldDecl(*format::FindInstruction(prog_.instructions[i].insn.opcode), "fileSize"))
          prog_.instructions[i].component = static_cast<int>(index);
      return true;
    }
    return false;
  }

  // Every component's variables are set by something: else its files would count for the drive of
  // an empty variable, the Windows directory's, whatever the user chose.
  void checkComponents() {
    if (!diskSpaceAt_.empty() && prog_.components.empty())
      throw CompileError(diskSpaceAt_.front(), "diskspace without components: declare 'component NAME destination=VAR' "
                                               "and tag install statements component=NAME, or give description=");
    // Runs at the very end of finish, when the variables that dialog sets fill in have all been
    // added to the external ones. The names in the set are in upper case, so the component's are
    // raised before the search.
    const std::set<std::string> set = VariablesSet(prog_);
    for (const ComponentDef& def : prog_.components)
      for (const std::string* v : {&def.destination, &def.selector}) {
        // The selection variable is optional; an empty one means that the component is not tied to
        // a choice.
        if (v->empty()) continue;
        std::string upper = *v;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (!set.count(upper))
          throw CompileError(def.loc, "component '" + def.name + "': nothing sets its variable " + *v +
                                          " (set it, let a dialog page set it, or declare 'external " + *v + "')");
      }
  }

  // A built-in call in the form that ignores the result, with `fields` as its parameter string.
  void shortBuiltIn(const Token& head, Cursor& c, const char* function, const std::vector<std::string>& fields) {
    namespace L = format::layout;
    c.expectEnd();
    for (const auto& f : fields)
      if (format::ContainsSeparator(f)) throw CompileError(head.loc, "a parameter field cannot hold the separator byte 0x7F");
    const std::string params = format::JoinFields(fields);
    checkLength(head, params, L::call_function::kParameterLimit - 1u, "the parameter string");
    ProgramInstruction pi = start(decl(format::Op::CallFunction), head.loc);
    pi.insn.plain[1] = function;
    for (auto& l : pi.insn.language) l[0] = params;
    // With no form bit set, the call is the one that ignores its result.
    pi.insn.fixed[L::call_function::kFlags.offset] = L::call_function::kBuiltIn;
    emit(std::move(pi));
  }

  // font "FILE.TTF" "Display Name": f10; an empty display name writes no Fonts value.
  static std::vector<std::string> fontFields(Cursor& c) {
    const std::string file = c.take(TokenKind::String, "the font file (a string)").text;
    return {file, c.take(TokenKind::String, "the font's display name (a string; \"\" for none)").text};
  }

  // directx "DIRECTORY" "SETUP.DLL" flags=N: f30.
  static std::vector<std::string> directxFields(Cursor& c) {
    const std::string directory = c.take(TokenKind::String, "the DirectX directory (a string)").text;
    const std::string library = c.take(TokenKind::String, "the setup library's path (a string)").text;
    const Token& key = c.take(TokenKind::Word, "flags=N");
    if (key.text != "flags" || !c.takeOp("=")) throw CompileError(key.loc, "expected flags=N after the setup library");
    if (c.done()) throw CompileError(c.endLoc(), "expected the flags (a number)");
    const std::int64_t flags = numberIn(c.t[c.i++], 0, 0xFFFFFFFF, "the DirectX flags");
    // The number is taken in its unsigned spelling but written as a signed 32-bit one: 4294967295
    // becomes "-1", and values up to 2147483647 stay as they are.
    return {std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(flags))), directory, library};
  }

  // self-register-now ["wait text"]: f29 registers the queue now.
  static std::vector<std::string> selfRegisterNowFields(Cursor& c) {
    if (c.done()) return {"0"};
    return {"0", c.take(TokenKind::String, "the wait text (a string)").text};
  }

  // Whether the statement holds a string that is no key's value: the short ODBC forms name the
  // driver so, while the generic form gives every string as name="text".
  static bool hasBareString(const Cursor& c) {
    // A string right after '=' is some key's value and does not count. The test k > c.i keeps the
    // look back within the arguments.
    for (std::size_t k = c.i; k < c.t.size(); ++k)
      if (c.t[k].kind == TokenKind::String && !(k > c.i && c.t[k - 1].isOp("="))) return true;
    return false;
  }

  // odbc-driver odbccp32|odbcinst manager=VAR directory=VAR "Driver" Key=value "Key=value" ...
  // odbc-source odbccp32|odbcinst [system] [show-dialogs] "Driver" Key=value "Key=value" ...
  // The driver name and the pairs become the 0x7F-separated list the engine hands to ODBC.
  void shortOdbc(const Token& head, Cursor& c) {
    // Both statements collect the driver's name and the Key=value pairs in one list, but store
    // them differently: a driver keeps the whole list in one string, after the two variables,
    // while a data source has the driver's name and the pairs in separate strings.
    const bool driver = head.text == "odbc-driver";
    const Token& library = c.take(TokenKind::Word, "the ODBC library: odbccp32 or odbcinst");
    if (library.text != "odbccp32" && library.text != "odbcinst")
      throw CompileError(library.loc, "expected the ODBC library, odbccp32 or odbcinst, found '" + library.text + "'");
    const bool odbccp32 = library.text == "odbccp32";
    ProgramInstruction pi = start(decl(driver ? format::Op::InstallOdbcDriver : format::Op::ConfigureOdbcDataSource), head.loc);
    if (driver) {
      namespace odbc = format::layout::install_odbc_driver;
      pi.insn.fixed[odbc::kLibrary.offset] = odbccp32 ? odbc::kLibraryOdbccp32 : odbc::kLibraryOdbcinst;
      // The two keys are required and come in this order; manager goes to the first plain string
      // and directory to the second.
      for (const char* key : {"manager", "directory"}) {
        const Token& k = c.take(TokenKind::Word, key);
        if (k.text != key || !c.takeOp("="))
          throw CompileError(k.loc, std::string("expected ") + key + "=VARIABLE (manager=, then directory=)");
        const Token& v = c.take(TokenKind::Word, "a variable name");
        checkVariableName(v, v.text);
        pi.insn.plain[std::string_view(key) == "manager" ? 0 : 1] = v.text;
      }
    } else {
      namespace dsn = format::layout::configure_odbc_data_source;
      std::uint8_t flags = odbccp32 ? dsn::kOdbccp32 : 0;
      // Only words before the driver's name are taken as modifiers. The name is a string, so the
      // first string ends this loop.
      while (c.peek() && c.peek()->kind == TokenKind::Word) {
        const Token& f = c.t[c.i++];
        if (f.text == "system") flags |= dsn::kSystemSource;
        else if (f.text == "show-dialogs") flags |= dsn::kShowDialogs;
        else throw CompileError(f.loc, "unexpected '" + f.text + "' (system, show-dialogs, then the driver name in quotes)");
      }
      if ((flags & dsn::kSystemSource) && !odbccp32)
        throw CompileError(library.loc, "a system data source needs odbccp32 (odbcinst adds user data sources only)");
      pi.insn.fixed[dsn::kFlags.offset] = flags;
    }
    std::vector<std::string> fields = {c.take(TokenKind::String, "the driver name (a string)").text};
    while (!c.done()) {
      const Token& t = c.t[c.i++];
      if (t.kind == TokenKind::String) {
        // A pair can be written as one string, "DBQ=x", which allows keys with spaces, or as three
        // tokens, DBQ=x, which are put together below. Both give the same field.
        fields.push_back(t.text);
      } else if (t.kind == TokenKind::Word && c.takeOp("=")) {
        if (c.done()) throw CompileError(c.endLoc(), "expected the value after '" + t.text + "='");
        const Token& v = c.t[c.i++];
        if (v.kind == TokenKind::Op) throw CompileError(v.loc, "expected the value after '" + t.text + "='");
        fields.push_back(t.text + "=" + v.text);
      } else {
        throw CompileError(t.loc, "unexpected '" + t.text + "' (Key=value or \"Key=value\")");
      }
    }
    for (const auto& f : fields)
      if (format::ContainsSeparator(f)) throw CompileError(head.loc, "an ODBC field cannot hold the separator byte 0x7F");
    const std::string list = format::JoinFields(fields);
    checkLength(head, list, format::layout::install_odbc_driver::kDriverLimit - 2u, "the ODBC list");
    // For a data source the first field is the driver's name; it is taken off before the rest is
    // joined, so the second string holds pairs only.
    pi.insn.plain[driver ? 2 : 0] = driver ? list : fields[0];
    if (!driver) {
      fields.erase(fields.begin());
      pi.insn.plain[1] = format::JoinFields(fields);
    }
    emit(std::move(pi));
  }

  // exit failed: ends the run as abandoned (see kExitFailedFunction). exit cancelled has no
  // form: this format reaches the cancelled outcome only through the user's answer in a dialog,
  // a DDE client's CANCEL or the setup program's reader, never through the script's own bytes.
  void exitWith(Cursor& c) {
    namespace L = format::layout;
    // instructionStatement has already seen that the word is one of the three, so what is not
    // "cancelled" in either spelling is "failed" here.
    const Token& how = c.t[c.i++];
    if (how.text == "cancelled" || how.text == "canceled")
      throw CompileError(how.loc, "'exit cancelled' cannot be expressed: an installer ends as cancelled only when "
                                  "the user leaves it (a message's Cancel, the progress display's Cancel) or a DDE "
                                  "client sends CANCEL; write 'exit failed' to end the run as failed (exit code 1603)");
    if (!c.done()) throw CompileError(c.peek()->loc, "unexpected '" + c.peek()->text + "' after 'exit failed'");
    const InstructionDecl& d = decl(format::Op::CallFunction);
    ProgramInstruction pi = start(d, c.t[0].loc);
    pi.insn.plain[1] = kExitFailedFunction;
    for (auto& l : pi.insn.language) l[0] = kExitFailedParameters;
    // The call takes the form that abandons the run depending on its result, with a function and
    // parameters chosen for the purpose. No instruction of its own is needed for ending as failed.
    pi.insn.fixed[L::call_function::kFlags.offset] = L::call_function::kBuiltIn | L::call_function::kFormCallOrAbandon;
    emit(std::move(pi));
  }

  // progman-group "NAME" [common]  /  progman-item "COMMAND" "NAME": Program Manager commands
  // with every argument in double quotes, so that the values of variables inside them cannot end
  // an argument or the command (the engine refuses a command whose quoted value holds a quote).
  void shortProgman(const Token& head, Cursor& c) {
    namespace pmc = format::layout::program_manager_command;
    const bool group = head.text == "progman-group";
    const auto argument = [&](const char* what) -> const Token& {
      const Token& t = c.take(TokenKind::String, what);
      // A quote inside an argument would end it early, and what follows would be read as part of
      // the command.
      if (t.text.find('"') != std::string::npos)
        throw CompileError(t.loc, std::string(what) + " cannot hold a double quote: every argument is sent in quotes");
      return t;
    };
    std::string command;
    std::uint8_t flags = 0;
    const Token& first = argument(group ? "the group name (a string)" : "the command line (a string)");
    if (group) {
      // The group command is left open, without its closing ")]", and the flag kGroupSuffix marks
      // it so; `common` adds a second flag instead of text. The item command below is complete and
      // needs neither.
      command = "[CreateGroup(\"" + first.text + "\"";
      flags = pmc::kGroupSuffix;
      if (c.peek() && c.peek()->isWord("common")) {
        ++c.i;
        flags |= pmc::kSuffixArgument;
      }
    } else {
      const Token& name = argument("the item's name (a string)");
      command = "[AddItem(\"" + first.text + "\",\"" + name.text + "\")]";
    }
    c.expectEnd();
    // Measures the finished command with its brackets and quotes, not just the names in it.
    checkLength(first, command, pmc::kCommandLimit - 1u, "the Program Manager command");
    const InstructionDecl& d = decl(format::Op::ProgramManagerCommand);
    ProgramInstruction pi = start(d, head.loc);
    pi.insn.fixed[pmc::kFlags.offset] = flags;
    for (auto& l : pi.insn.language) l[0] = command;
    emit(std::move(pi));
  }

  // The short forms of the text-file built-ins (text_file_forms.h): strings, name=value options
  // and words, made into one Call Function of the built-in.
  void textFileForm(const Token& head, Cursor& c) {
    namespace L = format::layout;
    // Sorts the arguments into strings, name=value options and single words, without knowing what
    // the statement wants. BuildTextFileCall judges them and returns either an error text,
    // reported at the statement, or the function with its parameters.
    TextFileWords words;
    while (!c.done()) {
      const Token& t = c.t[c.i++];
      if (t.kind == TokenKind::String) {
        if (format::ContainsSeparator(t.text)) throw CompileError(t.loc, "a text of " + head.text + " cannot hold the separator byte 0x7F");
        words.strings.push_back(t.text);
      } else if (t.kind == TokenKind::Word && c.peek() && c.peek()->isOp("=")) {
        // The '=' must be seen before the word is classed as an option; a word without one falls
        // to the branch for single words.
        ++c.i;
        if (c.done()) throw CompileError(c.endLoc(), "expected a value after '" + t.text + "='");
        const Token& v = c.t[c.i++];
        if (v.kind != TokenKind::String && v.kind != TokenKind::Number)
          throw CompileError(v.loc, "expected a string or a number after '" + t.text + "='");
        if (format::ContainsSeparator(v.text)) throw CompileError(v.loc, "a text of " + head.text + " cannot hold the separator byte 0x7F");
        words.options.emplace_back(t.text, v.kind == TokenKind::Number ? std::to_string(v.number) : v.text);
      } else if (t.kind == TokenKind::Word) {
        words.words.push_back(t.text);
      } else {
        throw CompileError(t.loc, "unexpected '" + t.text + "' in " + head.text);
      }
    }
    TextFileCall call;
    if (const auto error = BuildTextFileCall(head.text, words, call)) throw CompileError(head.loc, *error);
    const InstructionDecl& d = decl(format::Op::CallFunction);
    ProgramInstruction pi = start(d, head.loc);
    pi.insn.plain[1] = call.function;
    checkLength(head, call.parameters, L::call_function::kParameterLimit - 1u, "the parameter string");
    for (auto& l : pi.insn.language) l[0] = call.parameters;
    // These functions change files, and the script may ask that a failure end the run; the choice
    // is made by the form bits of the call.
    pi.insn.fixed[L::call_function::kFlags.offset] =
        L::call_function::kBuiltIn | (call.orAbandon ? L::call_function::kFormCallOrAbandon : L::call_function::kFormCall);
    emit(std::move(pi));
  }

  // while lines "FILE" into VAR [rewrite] [backup]: the built-in f33 in a While call.
  void lineLoop(const Token& head, Cursor& c) {
    namespace L = format::layout;
    ++c.i;  // lines
    const Token& file = c.take(TokenKind::String, "the file");
    if (format::ContainsSeparator(file.text)) throw CompileError(file.loc, "the file cannot hold the separator byte 0x7F");
    // Two tests for one message: the first can point at the wrong token, while the second has no
    // token and points at the end of the statement.
    if (!c.done() && !c.peek()->isWord("into")) throw CompileError(c.peek()->loc, "expected 'into VARIABLE' after the file");
    if (c.done()) throw CompileError(c.endLoc(), "expected 'into VARIABLE' after the file");
    ++c.i;
    const Token& var = c.take(TokenKind::Word, "the line variable");
    std::string name = var.text;
    if (name.size() > 2 && name.front() == '%' && name.back() == '%') name = name.substr(1, name.size() - 2);
    checkVariableName(var, name);
    bool rewrite = false, backup = false;
    while (!c.done()) {
      const Token& t = c.t[c.i++];
      if (t.isWord("rewrite")) rewrite = true;
      else if (t.isWord("backup")) backup = true;
      else throw CompileError(t.loc, "unexpected '" + t.text + "' (while lines takes rewrite and backup)");
    }
    // A backup without a rewrite would have nothing to protect, so it is refused rather than
    // ignored.
    if (backup && !rewrite) throw CompileError(head.loc, "backup keeps the file as it was before a rewrite: write 'rewrite backup'");
    const InstructionDecl& d = decl(format::Op::CallFunction);
    ProgramInstruction pi = start(d, head.loc);
    pi.insn.plain[1] = "f33";
    const std::string params = LineLoopParameters(file.text, name, rewrite, backup);
    checkLength(file, params, L::call_function::kParameterLimit - 1u, "the parameter string");
    for (auto& l : pi.insn.language) l[0] = params;
    // The While form makes the statements up to the matching `end` the body, run once for each
    // line.
    pi.insn.fixed[L::call_function::kFlags.offset] = L::call_function::kBuiltIn | L::call_function::kFormWhile;
    emit(std::move(pi));
  }

  // sound "x.wav" [loop]  /  sound stop  /  video "clip.avi" at X,Y [loop]: Play Media with the
  // file name as given (a path on the target machine, expanded when it plays), the video flag and
  // the design position (640 x 480) for a video, an empty name for the stop.
  void shortMedia(const Token& head, Cursor& c) {
    namespace pm = format::layout::play_media;
    const bool video = head.text == "video";
    const InstructionDecl& d = decl(format::Op::PlayMedia);
    ProgramInstruction pi = start(d, head.loc);
    std::uint8_t flags = video ? pm::kVideo : 0;
    if (!video && c.peek() && c.peek()->isWord("stop")) {
      ++c.i;
    } else {
      const Token& file = c.take(TokenKind::String, video ? "the clip's file name (a string)" : "the sound's file name (a string) or stop");
      // An empty name is how the instruction expresses the stop, so a name that is empty by
      // mistake must not get through.
      if (file.text.empty())
        throw CompileError(file.loc, video ? "a video needs a file name" : "an empty sound name stops the sound: write 'sound stop'");
      checkLength(file, file.text, pm::kFileLimit - 1u, "the file name");
      pi.insn.plain[0] = file.text;
      if (video) {
        if (!c.peek() || !c.peek()->isWord("at"))
          throw CompileError(c.done() ? c.endLoc() : c.peek()->loc, "expected 'at X,Y' (the design position in 640 x 480) after the clip's name");
        ++c.i;
        const auto coordinate = [&](const char* what) {
          const Token& t = c.take(TokenKind::Number, what);
          // The place is stored in two 16-bit fields, so larger numbers would be cut off.
          if (t.number < 0 || t.number > 0xFFFF) throw CompileError(t.loc, std::string(what) + " must be from 0 to 65535");
          return static_cast<std::uint16_t>(t.number);
        };
        const std::uint16_t x = coordinate("x");
        if (!c.takeOp(",")) throw CompileError(c.done() ? c.endLoc() : c.peek()->loc, "expected ',' between x and y");
        const std::uint16_t y = coordinate("y");
        pm::kX.set(pi.insn.fixed.data(), x);
        pm::kY.set(pi.insn.fixed.data(), y);
      }
      if (c.peek() && c.peek()->isWord("loop")) {
        ++c.i;
        flags |= pm::kLoop;
      }
    }
    c.expectEnd();
    pi.insn.fixed[pm::kFlags.offset] = flags;
    emit(std::move(pi));
  }

  // set NAME = "value"  /  set NAME += "value": the built-in f16 with flags 0 or 1 (append).
  void shortSet(const Token& head, Cursor& c) {
    namespace L = format::layout;
    const Token& var = c.take(TokenKind::Word, "a variable name");
    std::string flags;
    // The flag becomes the first of three fields: set DIR = "x" gives "0", "DIR", "x", and with +=
    // the first field is "1".
    if (c.takeOp("=")) flags = "0";
    else if (c.takeOp("+=")) flags = "1";
    else throw CompileError(c.done() ? c.endLoc() : c.peek()->loc, "expected '=' or '+='");
    const Token& value = c.take(TokenKind::String, "the value (a string)");
    c.expectEnd();
    std::string name = var.text;
    if (name.size() > 2 && name.front() == '%' && name.back() == '%') name = name.substr(1, name.size() - 2);
    if (format::ContainsSeparator(value.text)) throw CompileError(value.loc, "the value cannot hold the separator byte 0x7F");
    const InstructionDecl& d = decl(format::Op::CallFunction);
    ProgramInstruction pi = start(d, head.loc);
    pi.insn.plain[1] = "f16";
    checkVariableName(var, name);
    std::string params = format::JoinFields({flags, name, value.text});
    // Two limits apply: the whole string must fit the instruction, and the value alone must fit a
    // variable. The second can fail although the first holds.
    checkLength(value, params, L::call_function::kParameterLimit - 1u, "the parameter string");
    checkLength(value, value.text, kMaxVariableValue, "the value");
    for (auto& l : pi.insn.language) l[0] = params;
    pi.insn.fixed[L::call_function::kFlags.offset] = L::call_function::kBuiltIn;
    emit(std::move(pi));
  }

  // destination VAR "default": the built-in that reads an environment variable (f17, the value
  // as it is), from the one through which the setup program hands over its /D=dir.
  void shortDestination(const Token& head, Cursor& c) {
    namespace L = format::layout;
    const Token& var = c.take(TokenKind::Word, "a variable name");
    const Token& value = c.take(TokenKind::String, "the default directory (a string)");
    c.expectEnd();
    std::string name = var.text;
    if (name.size() > 2 && name.front() == '%' && name.back() == '%') name = name.substr(1, name.size() - 2);
    checkVariableName(var, name);
    // There is only one directory on the setup program's command line, so a second variable
    // reading it would get the same value.
    if (destination_)
      throw CompileError(head.loc, "a second destination statement: the setup program's /D= sets one variable (the "
                                   "first is at " + Place(*destination_) + ")");
    if (format::ContainsSeparator(value.text)) throw CompileError(value.loc, "the default cannot hold the separator byte 0x7F");
    checkLength(value, value.text, kMaxVariableValue, "the default directory");
    destination_ = head.loc;
    ProgramInstruction pi = start(decl(format::Op::CallFunction), head.loc);
    pi.insn.plain[1] = "f17";
    const std::string params =
        format::JoinFields({"0", name, std::string(format::deployment::kDestinationEnvironment), value.text});
    for (auto& l : pi.insn.language) l[0] = params;
    pi.insn.fixed[L::call_function::kFlags.offset] = L::call_function::kBuiltIn;
    emit(std::move(pi));
  }

  // uninstall key="K" name="N" [version="V"] [publisher="P"] dir="D" [icon="I"]
  // [scope=machine|user] [size-kb=N] [the uninstaller's item fields, as a dump gives them]:
  // installs the project's uninstaller as D\UNINSTALL.EXE, makes D\INSTALL.LOG the log and writes
  // the uninstall entry's values as Edit Registry instructions, which the log records as any edit
  // (so that an upgrade's entry goes back to the earlier one's when the upgrade is undone).
  void uninstallEntry(const Token& head, Cursor& c) {
    namespace D = format::deployment;
    namespace F = format::layout::install_file;
    namespace R = format::layout::edit_registry;
    // Only one uninstaller and one log are possible. The statement expands into a series of
    // instructions: the uninstaller's file, the registry values of the entry and, unless the item
    // was given, the tie table. All of them pass through emit.
    if (uninstall_)
      throw CompileError(head.loc, "a second uninstall statement (the first is at " + Place(uninstall_->loc) + ")");
    for (const ProgramInstruction& pi : prog_.instructions)
      if (installsFile(pi))
        throw CompileError(head.loc, "'uninstall' must come before the first file the installation installs (at " +
                                         Place(pi.loc) + "), where its directory is final: the log and the "
                                         "uninstaller go into that directory");
    const InstructionDecl& fileDecl = decl(format::Op::InstallFile);
    // Made before the keys are read, because the uninstaller's item fields in the statement are
    // written straight into it.
    ProgramInstruction file = start(fileDecl, head.loc);
    std::map<std::string, std::string> texts;
    std::optional<std::uint32_t> sizeKb;
    bool user = false, itemGiven = false;
    static const std::set<std::string> kTextKeys = {"key", "name", "version", "publisher", "dir", "icon"};
    keyValues(c, [&](const Token& k, Cursor& cc) {
      if (kTextKeys.count(k.text)) {
        if (texts.count(k.text)) throw CompileError(k.loc, "'" + k.text + "' is given twice");
        const Token& v = cc.take(TokenKind::String, "a string");
        checkLength(v, v.text, kMaxVariableValue, k.text + "=");
        // The version and the publisher may be left empty; the other texts are needed to build
        // paths or the entry.
        if (v.text.empty() && k.text != "version" && k.text != "publisher")
          throw CompileError(v.loc, k.text + "= is empty");
        texts[k.text] = v.text;
        if (k.text == "key") checkUninstallKey(v);
      } else if (k.text == "scope") {
        const Token& v = cc.take(TokenKind::Word, "machine or user");
        if (!v.isWord("machine") && !v.isWord("user")) throw CompileError(v.loc, "expected scope=machine or scope=user");
        user = v.isWord("user");
      } else if (k.text == "size-kb") {
        if (cc.done()) throw CompileError(cc.endLoc(), "expected a number");
        sizeKb = static_cast<std::uint32_t>(numberIn(cc.t[cc.i++], 0, 0xFFFFFFFF, "size-kb"));
      } else if (const FieldDecl* f = FindFieldDecl(fileDecl, k.text);
                 f && k.text != "fileFlags" && k.text != "sourceFlags") {
        // One field of the item is enough to mark it as given. The statement then describes a
        // stored item, and no payload is added for the uninstaller or the tie table. The two flag
        // fields are excluded, as they are no part of the item.
        setField(file, *f, 0, fieldValue(cc, *f), k);
        itemGiven = true;
      } else {
        throw CompileError(k.loc, "unknown uninstall key '" + k.text + "' (key, name, version, publisher, dir, icon, "
                                  "scope, size-kb, or the uninstaller's item fields dataStart ... checksum)");
      }
    });
    for (const char* required : {"key", "name", "dir"})
      if (!texts.count(required)) throw CompileError(head.loc, std::string("uninstall needs ") + required + "=\"...\"");
    // "C:\APP\" and "C:\APP" give the same paths. A directory consisting of one backslash keeps
    // it.
    std::string dir = texts["dir"];
    while (dir.size() > 1 && dir.back() == '\\') dir.pop_back();
    const std::string key = texts["key"];
    const std::string uninstaller = dir + "\\" + std::string(D::kUninstallerName);
    // Both paths below the directory must fit, each with its own limit, so the two lengths are
    // tested separately.
    if (uninstaller.size() > F::kPathLimit - 1u || dir.size() + 1 + D::kLogName.size() > kMaxHeaderString)
      throw CompileError(head.loc, "the uninstall directory '" + dir + "' is too long for the uninstaller's and the "
                                   "log's paths (at most 255 characters)");

    setString(file, fileDecl, fileDecl.strings[0], std::nullopt, tokenOf(head, uninstaller));
    if (!itemGiven) {
      // The path is empty because the file to pack is found later, by the packager; the index in
      // uninstallerPayload shows it which entry to fill.
      prog_.uninstallerPayload = payloadIndex(std::string(), PayloadKind::File, head.loc);
      file.items.push_back({*prog_.uninstallerPayload, 0});
    }
    emit(std::move(file));

    const std::uint8_t root = user ? R::kRootCurrentUser : R::kRootLocalMachine;
    const InstructionDecl& regDecl = decl(format::Op::EditRegistry);
    const std::string entryKey = std::string(D::kUninstallKeyPrefix) + key;
    // Writes one value of the entry. All share the root chosen by scope= and the key, and each is
    // emitted at once, so the values stand in the program in the order of the calls below.
    auto value = [&](std::string_view name, std::uint8_t type, const std::string& data) {
      ProgramInstruction pi = start(regDecl, head.loc);
      R::kRoot.set(pi.insn.fixed.data(), root);
      R::kValueType.set(pi.insn.fixed.data(), type);
      // The order of the strings is that of the instruction: key, data, name. It is not the order
      // in which one would read them.
      pi.insn.plain = {entryKey, data, std::string(name)};
      emit(std::move(pi));
    };
    // The path is quoted because it may hold spaces; the switches follow after the closing quote
    // and the space.
    const std::string command = "\"" + uninstaller + "\" ";
    value(D::kDisplayName, R::kTypeString, texts["name"]);
    if (texts.count("version")) value(D::kDisplayVersion, R::kTypeString, texts["version"]);
    if (texts.count("publisher")) value(D::kPublisher, R::kTypeString, texts["publisher"]);
    value(D::kInstallLocation, R::kTypeString, dir);
    value(D::kUninstallString, R::kTypeString, command + std::string(D::kKeySwitch) + key);
    value(D::kQuietUninstallString, R::kTypeString,
          command + std::string(D::kSilentSwitch) + " " + std::string(D::kKeySwitch) + key);
    value(D::kEstimatedSize, R::kTypeNumber, std::to_string(sizeKb.value_or(0)));
    // Must follow directly on the call that writes the size, since it takes the index of the last
    // instruction. Without size-kb= the value is 0 until the packager puts in the real one.
    if (!sizeKb) prog_.estimatedSizeInstruction = prog_.instructions.size() - 1;
    value(D::kNoModify, R::kTypeNumber, "1");
    value(D::kNoRepair, R::kTypeNumber, "1");
    if (texts.count("icon")) value(D::kDisplayIcon, R::kTypeString, texts["icon"]);
    // The script's tie table, beside the log, which the packager fills and names after its
    // content. A statement that gives the uninstaller's item (a dump) has its table install
    // printed after it, in the generic form.
    if (!itemGiven) {
      ProgramInstruction table = start(fileDecl, head.loc);
      // The digits only hold the place of the name, at the length of the final one.
      setString(table, fileDecl, fileDecl.strings[0], std::nullopt,
                tokenOf(head, dir + "\\00000000" + std::string(format::kTieTableExtension)));
      // Added directly and not through payloadIndex, since a generated payload has a description
      // in place of a path and must never be shared with another.
      const std::size_t payload = prog_.payloads.size();
      prog_.payloads.push_back({"tie table of the script", PayloadKind::Generated, head.loc, {}});
      table.items.push_back({payload, 0});
      // Noted before emit, when the size of the list is the index that the instruction is about to
      // get.
      prog_.tieTableInstruction = prog_.instructions.size();
      emit(std::move(table));
    }
    // `end` is the index after the last instruction of the statement, so checkUninstall looks only
    // at what the script does later.
    uninstall_ = UninstallAt{head.loc, prog_.instructions.size(), dir + "\\" + std::string(D::kLogName),
                             VariablesReadIn(dir)};
  }

  // The key names the entry on the uninstaller's command line (/KEY=K), unquoted.
  static void checkUninstallKey(const Token& v) {
    // The key is put on a command line without quotes, so a space or a quote in it would change
    // how that line is read.
    for (unsigned char ch : v.text)
      if (!(std::isalnum(ch) || ch == '.' || ch == '_' || ch == '-' || ch == '{' || ch == '}' || ch == '+'))
        throw CompileError(v.loc, "the uninstall key '" + v.text + "' may hold letters, digits and . _ - + { } only "
                                  "(it names the entry on the uninstaller's command line)");
  }

  // Gives a composed text the place of an existing token, so that functions that report errors at
  // a token can be used for it.
  static Token tokenOf(const Token& at, std::string text) {
    Token t = at;
    t.kind = TokenKind::String;
    t.text = std::move(text);
    return t;
  }

  // Install File and Install File From Source put a file on the machine (support files excepted).
  static bool installsFile(const ProgramInstruction& pi) {
    namespace F = format::layout::install_file;
    const auto op = static_cast<format::Op>(pi.insn.opcode);
    if (op != format::Op::InstallFile && op != format::Op::InstallFileFromSource) return false;
    // When the fixed part is too short to hold the flags, the instruction counts as installing a
    // file. Support files do not, so they may stand before the uninstall statement.
    return F::kFileFlags.offset >= pi.insn.fixed.size() || !(F::kFileFlags.get(pi.insn.fixed.data()) & F::kSupport);
  }

  // The log is the entry's (an error beside no-log or another log-file), and nothing after the
  // statement changes the entry's directory.
  void checkUninstall() {
    // Must run after finish has set the header flags, since it reads the no-log bit from them,
    // whether that came from no-log or from header-flags.
    if (!uninstall_) return;
    auto& h = prog_.header;
    if (h.flags & format::header_flags::kNoLog)
      throw CompileError(uninstall_->loc, "'uninstall' needs the installation log, which no-log (or header-flags) turns off");
    // Naming the same log again is accepted, and the header ends up with the uninstaller's log in
    // either case.
    if (!h.logFileName.empty() && h.logFileName != uninstall_->log)
      throw CompileError(uninstall_->loc, "'uninstall' makes '" + uninstall_->log + "' the log, but log-file names '" +
                                              h.logFileName + "'");
    h.logFileName = uninstall_->log;
    // The directory's text is expanded for each instruction anew. If one of its variables changed
    // after the statement, the log and the entry would point to different directories.
    for (std::size_t i = uninstall_->end; i < prog_.instructions.size(); ++i)
      for (const std::string& v : VariablesSetBy(prog_.instructions[i].insn))
        if (uninstall_->dirVariables.count(v))
          throw CompileError(prog_.instructions[i].loc, "this sets " + v + ", which the uninstall entry's directory "
                                                        "(at " + Place(uninstall_->loc) + ") names: set it before "
                                                        "'uninstall', where the directory must be final");
  }

  // The `"source" to "destination"` that both install short forms start with.
  struct SourceTo {
    // Both are references into the tokens of the statement and must not be kept beyond it.
    const Token& source;
    const Token& destination;
  };
  SourceTo takeSourceTo(Cursor& c, const char* sourceWhat, const char* destinationWhat) {
    const Token& src = c.take(TokenKind::String, sourceWhat);
    const Token& to = c.take(TokenKind::Word, "'to'");
    if (to.text != "to") throw CompileError(to.loc, "expected 'to'");
    return {src, c.take(TokenKind::String, destinationWhat)};
  }

  // install "payload/file" to "%MAINDIR%\\file" [more arguments]; with a wildcard in the file
  // name, every matching file of that folder, to the destination directory.
  void shortInstall(const Token& head, Cursor& c) {
    const InstructionDecl& d = decl(format::Op::InstallFile);
    const auto [src, dest] = takeSourceTo(c, "the payload file", "the destination path");
    // Only the last part of the path decides; a wildcard in a folder name is refused by
    // installMatching, or taken literally when the file name has none.
    if (HasWildcard(fs::path(src.path()).filename().string())) return installMatching(head, c, src, dest);
    ProgramInstruction pi = start(d, head.loc);
    setString(pi, d, d.strings[0], std::nullopt, dest);
    addItem(pi, *FindItemSlot(d.opcode), src, 0);
    // Read last, so that arguments in the statement can add to or replace what the short form has
    // set.
    arguments(pi, d, c);
    emit(std::move(pi));
  }

  // billboard "picture" [at X,Y] [right] [bottom] [centre] [transition=NAME] [erase=N|all]
  // [more arguments: scale tile transparent close-progress series ...]: one Display Billboard with
  // the picture in every language (picture[lang]= after it for one language); a metafile gets its
  // flag by itself.
  void shortBillboard(const Token& head, Cursor& c) {
    namespace bb = format::layout::display_billboard;
    const InstructionDecl& d = decl(format::Op::DisplayBillboard);
    const Token& file = c.take(TokenKind::String, "the picture file");
    ProgramInstruction pi = start(d, head.loc);
    std::uint32_t flags = 0, x = 0, y = 0;
    std::uint16_t pictureW = 0, pictureH = 0;
    std::vector<Token> rest;
    while (!c.done()) {
      // Words that this form knows are handled here, and everything else is put aside for the
      // generic arguments, so any flag or string of the instruction can be mixed in.
      const Token& k = c.t[c.i++];
      auto value = [&]() -> const Token& {
        if (!c.takeOp("=")) throw CompileError(k.loc, "expected '=' after '" + k.text + "'");
        if (c.done()) throw CompileError(c.endLoc(), "expected a value for '" + k.text + "'");
        return c.t[c.i++];
      };
      if (k.isWord("at")) {
        // `at` sets the coordinates as a whole, while `right` and `bottom` only add a bit to them,
        // so `at` is to be written first.
        x = static_cast<std::uint32_t>(numberIn(c.take(TokenKind::Number, "x"), 0, bb::kPositionMask, "x"));
        if (!c.takeOp(",")) throw CompileError(c.done() ? c.endLoc() : c.peek()->loc, "expected ',' in the billboard's place (at X,Y)");
        y = static_cast<std::uint32_t>(numberIn(c.take(TokenKind::Number, "y"), 0, bb::kPositionMask, "y"));
      } else if (k.isWord("right")) {
        x |= bb::kAlignFar;
      } else if (k.isWord("bottom")) {
        y |= bb::kAlignFar;
      } else if (k.isWord("centre") || k.isWord("center")) {
        flags |= bb::kCenterX | bb::kCenterY;
      } else if (k.isWord("transition")) {
        const Token& t = value();
        static constexpr std::pair<const char*, std::uint8_t> kNames[] = {
            {"none", bb::kTransitionNone}, {"dissolve", bb::kTransitionDissolve},
            {"slide-from-top", bb::kTransitionFromTop}, {"slide-from-bottom", bb::kTransitionFromBottom},
            {"slide-from-left", bb::kTransitionFromLeft}, {"slide-from-right", bb::kTransitionFromRight}};
        bool found = false;
        for (const auto& [name, code] : kNames)
          if (t.isWord(name)) {
            // Replaces an earlier transition instead of combining with it, since the code takes up
            // several bits.
            flags = (flags & ~bb::kTransitionMask) | (std::uint32_t(code) << bb::kTransitionShift);
            found = true;
          }
        if (!found)
          throw CompileError(t.loc, "unknown transition '" + t.text + "' (none, dissolve, slide-from-top, "
                                    "slide-from-bottom, slide-from-left, slide-from-right)");
      } else if (k.isWord("size") && c.peek(1) && c.peek(2) && c.peek(2)->isOp(",")) {
        // size=W,H: a metafile's size in pixels (size=N alone is the generic expanded size).
        c.takeOp("=");
        // The test above looked ahead for '=', a value and a comma, so size=N alone never comes
        // here and stays a generic argument.
        pictureW = static_cast<std::uint16_t>(numberIn(c.take(TokenKind::Number, "the width"), 1, 0x7FFF, "the width"));
        c.takeOp(",");
        pictureH = static_cast<std::uint16_t>(numberIn(c.take(TokenKind::Number, "the height"), 1, 0x7FFF, "the height"));
      } else if (k.isWord("erase")) {
        const Token& t = value();
        if (t.isWord("all")) {
          flags |= bb::kEraseAll;
        } else {
          const auto n = static_cast<std::uint32_t>(numberIn(t, 0, 15, "the number of billboards to erase (0 to 15, or all)"));
          // The number is stored as one single billboard plus pairs: 5 gives the single bit and 2
          // pairs, and 15, the largest, the single bit and 7 pairs.
          flags |= ((n & 1) ? bb::kEraseOne : 0) | ((n / 2) << bb::kErasePairsShift);
        }
      } else {
        rest.push_back(k);
      }
    }
    // Set from the contents of the file, so that lint does not warn about a picture that is no
    // bitmap and the script need not name the flag.
    if (LooksLikeMetafileFile(resolve(file.path()))) flags |= bb::kMetafile;
    for (int l = 0; l < languageCount(); ++l) addItem(pi, *FindItemSlot(d.opcode), file, l);
    if (pictureW) {
      if (!(flags & bb::kMetafile)) throw CompileError(file.loc, "size=W,H is for metafile pictures; a bitmap gives its own size");
      // The size belongs to the payload entry and not to the instruction. All languages share that
      // entry, so setting it through the last item is enough; another billboard with the same file
      // shares it too.
      PayloadFile& payload = prog_.payloads[pi.items.back().payload];
      payload.pictureWidth = pictureW;
      payload.pictureHeight = pictureH;
    }
    // The collected flags go in before the remaining arguments, which are merged on top of them.
    bb::kFlags.set(pi.insn.fixed.data(), flags);
    bb::kX.set(pi.insn.fixed.data(), x);
    bb::kY.set(pi.insn.fixed.data(), y);
    Cursor args{rest, 0};
    arguments(pi, d, args);
    emit(std::move(pi));
  }

  static bool LooksLikeMetafileFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> head(22, 0);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // Cut to what was really read, so that the test does not take the zeros of the buffer for the
    // contents of a short file.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return LooksLikeMetafile(head);
  }

  void installMatching(const Token& head, Cursor& c, const Token& src, const Token& dest) {
    const InstructionDecl& d = decl(format::Op::InstallFile);
    // The remaining arguments are read once into a model, and each matching file gets a copy of it
    // with its own destination.
    ProgramInstruction proto = start(d, head.loc);
    arguments(proto, d, c);
    hostPaths_.insert(&src);
    const fs::path pattern = fs::path(resolve(src.path()));
    const fs::path dir = pattern.parent_path().empty() ? fs::path(".") : pattern.parent_path();
    const std::string name = pattern.filename().string();
    // Only one folder is listed, so a wildcard further up would never be resolved.
    if (HasWildcard(dir.string()))
      throw CompileError(src.loc, "wildcards are allowed only in the file name of '" + src.path() + "'");
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
      throw CompileError(src.loc, "payload directory '" + dir.string() + "' not found" + PathHint(src.path()));
    std::vector<TreeFile> files;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string n = it->path().filename().string();
      // With FNM_PERIOD a leading dot must be written out in the pattern: "*" does not take
      // ".hidden". This differs from the exclusions of install-dir. Folders that match are passed
      // over, and links to files are taken.
      if (fnmatch(name.c_str(), n.c_str(), FNM_PERIOD) == 0 && it->is_regular_file()) files.push_back({n, it->path().string()});
    }
    if (ec) throw CompileError(src.loc, "cannot read payload directory '" + dir.string() + "': " + ec.message());
    // Unlike an empty install-dir, which only gives a warning, a pattern without a match is an
    // error, since it is most likely misspelt.
    if (files.empty()) throw CompileError(src.loc, "no payload file matches '" + src.path() + "'");
    // Sorted for the same reason as in TreeWalk: the listing order is arbitrary and the program
    // should not depend on it.
    std::sort(files.begin(), files.end(), [](const TreeFile& a, const TreeFile& b) { return a.rel < b.rel; });
    emitTree(proto, src, dest, files);
  }

  // install-dir "payload/dir" to "%MAINDIR%" [exclude="pattern" ...] [more arguments]: one
  // Install File per file below the directory, in byte order of their relative paths.
  void installDir(const Token& head, Cursor& c) {
    const InstructionDecl& d = decl(format::Op::InstallFile);
    const auto [src, dest] = takeSourceTo(c, "the payload directory", "the destination directory");
    // exclude="pattern" belongs to install-dir, the rest to the instructions it makes.
    std::vector<std::string> excludes;
    std::vector<Token> rest;
    for (std::size_t i = c.i; i < c.t.size(); ++i) {
      // The three tokens of each exclusion are taken out here, because the instruction has no such
      // argument and arguments() would refuse it. A malformed one is left in and gets reported
      // there.
      if (c.t[i].isWord("exclude") && i + 2 < c.t.size() && c.t[i + 1].isOp("=") && c.t[i + 2].kind == TokenKind::String) {
        hostPaths_.insert(&c.t[i + 2]);
        excludes.push_back(c.t[i + 2].path());
        i += 2;
        continue;
      }
      rest.push_back(c.t[i]);
    }
    Cursor args{rest, 0};
    ProgramInstruction proto = start(d, head.loc);
    arguments(proto, d, args);
    hostPaths_.insert(&src);
    const std::string dir = resolve(src.path());
    std::error_code ec;
    if (fs::is_regular_file(dir, ec))
      throw CompileError(src.loc, "payload directory '" + src.path() + "' is a file (install installs one file)");
    if (!fs::is_directory(dir, ec))
      throw CompileError(src.loc, "payload directory '" + src.path() + "' not found" + PathHint(src.path()));
    // The walk takes the directory twice: as the script wrote it, for messages, and resolved, for
    // reading.
    TreeWalk walk(src.path(), dir, excludes, src.loc);
    const std::vector<TreeFile> files = walk.run();
    for (const auto& v : walk.versionControl())
      warn(warn::kVersionControl, src.loc, "install-dir packs the version-control folder '" + src.path() + "/" + v +
                                               "' (add exclude=\"" + fs::path(v).filename().string() + "\" to leave it out)");
    if (files.empty())
      warn(warn::kEmptyDirectory, src.loc, "install-dir '" + src.path() + "' installs nothing: it holds no files" +
                                               (excludes.empty() ? "" : " that are not excluded"));
    emitTree(proto, src, dest, files);
  }

  // One Install File per file, to the destination directory joined with the file's relative path.
  void emitTree(const ProgramInstruction& proto, const Token& src, const Token& dest, const std::vector<TreeFile>& files) {
    const InstructionDecl& d = decl(format::Op::InstallFile);
    // Trailing separators go, so that joining with one backslash does not double it. Common end of
    // install-dir and of install with a wildcard.
    std::string base = dest.text;
    while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
    const std::size_t limit = format::layout::install_file::kPathLimit - 1u;
    for (const auto& f : files) {
      ProgramInstruction pi = proto;
      Token t = dest;
      t.text = base + "\\" + installedName(f.rel, src);
      // setString would find the same excess, but only this message can name the file that causes
      // it.
      if (t.text.size() > limit)
        throw CompileError(dest.loc, "the destination of '" + src.path() + "/" + f.rel + "' is " +
                                         std::to_string(t.text.size()) + " characters long; at most " +
                                         std::to_string(limit) + " fit");
      setString(pi, d, d.strings[0], std::nullopt, t);
      pi.explicitFields.erase(d.strings[0].name);
      checkPayloadFile(f.path, src.path() + "/" + f.rel, src.loc);
      pi.items.push_back({payloadIndex(f.path, PayloadKind::File, src.loc), 0});
      // Each file is checked like a single install statement, so two files that meet on one
      // destination are reported here as well.
      emit(std::move(pi));
    }
  }

  // A payload file's relative name (UTF-8 on the build machine, '/' between folders) as the
  // installation writes it: in the code page, with '\\' between folders and '%' doubled so
  // that the engine's expansion gives it back.
  std::string installedName(const std::string& rel, const Token& at) const {
    // The name is converted as a whole and then changed byte by byte: "docs/50%.txt" becomes
    // "docs\50%%.txt". This works in the double-byte code pages of Windows too, because the second
    // byte of a character there is 0x40 or above and never '/' or '%'.
    if (FindInvalidUtf8(rel) != std::string::npos)
      throw CompileError(at.loc, "the name of payload file '" + rel + "' is not UTF-8");
    std::string encoded;
    char32_t bad = 0;
    if (!EncodeText(*encoding_.codePage, rel, encoded, &bad))
      throw CompileError(at.loc, "the name of payload file '" + rel + "' has character " + CodePointName(bad) +
                                     ", which cannot be written in code page " + std::to_string(encoding_.codePage->number()));
    std::string out;
    for (char ch : encoded) {
      if (ch == '/') out += '\\';
      else if (ch == '%') out += "%%";
      else out += ch;
    }
    return out;
  }

  // ---- install-list ----------------------------------------------------------------------------
  // install-list to "DIR" [fileFlags, sourceFlags, their flag names, description, hook]: what the
  // rows that follow share.
  void openListing(const Token& head, Cursor& c) {
    const InstructionDecl& d = decl(format::Op::InstallFile);
    const Token& to = c.take(TokenKind::Word, "'to' and the destination directory");
    if (to.text != "to") throw CompileError(to.loc, "expected 'to' and the destination directory");
    const Token& dir = c.take(TokenKind::String, "the destination directory");
    for (std::size_t i = c.i; i < c.t.size(); ++i) {
      const Token& k = c.t[i];
      // Looks at keys only: a word after '=' or '|' is a value. The look back is within bounds,
      // since the statement's own word and its first arguments come before c.i.
      if (k.kind != TokenKind::Word || c.t[i - 1].isOp("=") || c.t[i - 1].isOp("|")) continue;
      std::string why;
      if (k.text == "destination")
        why = "the destinations of an install-list are its directory after 'to' and each row's name";
      else if (k.text == "file")
        why = "an install-list names no payload files (its rows say where the data lie): install them with install or "
              "install-dir";
      else if (k.text == "fixed")
        why = "install-list takes no fixed[N]: every byte of the instruction is a field";
      else if (isRowField(k.text))
        why = "'" + k.text + "' differs per file: it is a column of the rows (" + kRowForm + ")";
      if (!why.empty()) throw CompileError(k.loc, why);
    }
    // The header's arguments are read like those of a generic Install File and become the model
    // for all rows.
    ProgramInstruction proto = start(d, head.loc);
    arguments(proto, d, c);
    // A trailing separator is dropped, as install-dir drops it (the text as written decides, so
    // that the second byte of a double-byte character is left alone).
    std::string directory = dir.text, written = dir.path();
    while (!written.empty() && (written.back() == '\\' || written.back() == '/') && !directory.empty())
      written.pop_back(), directory.pop_back();
    listing_ = OpenListing{head.loc, std::move(proto), std::move(directory), 0};
  }

  static constexpr const char* kRowForm =
      "a row is \"name\" dataStart dataEnd fileDate fileTime fileSize checksum [version=\"A.B.C.D\"] [os=N] [type=N] "
      "[subtype=N]";

  // True for everything that a row itself gives, including the two halves of the version, which a
  // row writes as one version= string.
  static bool isRowField(std::string_view name) {
    for (const char* f : kListingColumns)
      if (name == f) return true;
    for (const auto& k : kListingVersionKeys)
      if (name == k.field) return true;
    return name == "versionHigh" || name == "versionLow";
  }

  // A line inside an install-list: a row, or the `end` that closes it.
  // ---- dialog sets ------------------------------------------------------------------------
  // A `dialogs` block's statements are kept until its `end` and compiled as a whole.
  void dialogLine(const std::vector<Token>& st) {
    const Token& head = st[0];
    // `end` closes a page when one is open and the block when none is. That one flag is enough,
    // because pages are not nested.
    if (head.isWord("end") && st.size() == 1 && !dialogInPage_) return closeDialogs();
    if (head.isWord("page")) dialogInPage_ = true;
    if (head.isWord("end")) dialogInPage_ = false;
    // Texts go into the installation; picture files only name files of the build machine.
    for (std::size_t i = 0; i < st.size(); ++i) {
      if (!st[i].encodeError) continue;
      // Finds the strings that only name build files by what stands before them. In file="x" the
      // string has "file" two places before it; in file[de]="x" the tokens between are [ de ] =,
      // so it is five places before.
      const bool fileName = head.isWord("picture") || (i >= 2 && st[i - 1].isOp("=") && st[i - 2].isWord("file")) ||
                            (i >= 5 && st[i - 1].isOp("=") && st[i - 2].isOp("]") && st[i - 5].isWord("file"));
      if (!fileName) throw *st[i].encodeError;
    }
    dialogBlock_->body.push_back(st);
  }

  void closeDialogs() {
    // The block is moved out and closed before it is compiled, so the parser is back in its normal
    // state while the compiler calls back for languages and pictures.
    dialogs::DialogSource source = std::move(*dialogBlock_);
    dialogBlock_.reset();
    dialogs::DialogContext ctx = dialogContext();
    dialogs::CompiledSet set = dialogs::CompileDialogSet(source, ctx);
    const SourceLoc loc = source.head[0].loc;
    if (dialogSets_.count(set.name))
      throw CompileError(loc, "dialog set '" + set.name + "' is already defined at " + Place(dialogSets_[set.name].loc));
    // The payload index stays unset until the set is first shown, so a set that is only used by a
    // wizard adds no item of its own. The source is kept because the wizard compiles it again.
    dialogSets_[set.name] = {loc, std::move(set.bytes), {}, std::move(set.variables), std::move(source), set.pages};
  }

  dialogs::DialogContext dialogContext() {
    // The two functions hold a pointer to this parser, so a context must not outlive it. They give
    // the dialog compiler the same rules for languages and for relative paths as any other
    // statement.
    dialogs::DialogContext ctx;
    ctx.languages = languageCount();
    ctx.languageIndex = [this](const Token& t) { return languageIndex(t); };
    ctx.warnings = &prog_.warnings;
    ctx.readPictureFile = [this](const Token& file) {
      const std::string path = resolve(file.path());
      checkPayloadFile(path, file.path(), file.loc);
      std::ifstream in(path, std::ios::binary);
      return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
    };
    return ctx;
  }

  std::vector<std::uint8_t> readDialogPicture(const Token& file) {
    const std::string path = resolve(file.path());
    checkPayloadFile(path, file.path(), file.loc);
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // Tested here because BitmapToStoredPicture returns the bytes of anything that is no bitmap
    // unchanged and without an error.
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
      throw CompileError(file.loc, "picture '" + file.path() + "' is not a BMP file (the wizard's picture is a bitmap)");
    std::string error;
    auto stored = BitmapToStoredPicture(bytes, &error);
    if (!error.empty()) throw CompileError(file.loc, "picture '" + file.path() + "': " + error);
    // The converted picture is checked once more in its stored form, so that one which cannot be
    // shown stops the build.
    if (!format::stored_picture::CheckStoredPicture(stored, &error))
      throw CompileError(file.loc, "picture '" + file.path() + "' cannot be shown: " + error);
    return stored;
  }

  // ---- the wizard sequence --------------------------------------------------------------------
  void wizardLine(const std::vector<Token>& st) {
    // No line of a wizard's body names a file, so every string in it must fit the code page. The
    // picture stands in the opening line.
    checkEncoded(st);
    if (st[0].isWord("end") && st.size() == 1) return closeWizard();
    wizard_->body.push_back(st);
  }

  // wizard DIRECTION CURRENT [picture="x.bmp" at X,Y fit frame fill=N] / page NAME [unless VAR OP
  // "value"] ... / end: the While loop of f31 over the pages, one Custom Dialog per page shown when
  // the current-page variable names it. Each page's set is its `dialogs` block with the page first.
  void closeWizard() {
    namespace L = format::layout;
    // Works in three steps: it reads the keys of the opening line, checks the pages and compiles
    // one set for each, and then emits the loop call, one dialog per page and the end of the
    // block.
    WizardSource w = std::move(*wizard_);
    wizard_.reset();
    Cursor c{w.head, 1};
    const Token& head = w.head[0];
    const Token& direction = c.take(TokenKind::Word, "the direction variable");
    const Token& current = c.take(TokenKind::Word, "the current-page variable");
    checkVariableName(direction, direction.text);
    checkVariableName(current, current.text);
    std::optional<Token> picture;
    std::int64_t x = 0, y = 0, fill = 0;
    int flags = 0;
    while (!c.done()) {
      const Token& k = c.take(TokenKind::Word, "a wizard key (picture=, at, fit, frame, fill=)");
      if (k.text == "picture") {
        c.takeOp("=");
        picture = c.take(TokenKind::String, "the picture file");
      } else if (k.text == "at") {
        c.takeOp("=");
        x = numberIn(c.take(TokenKind::Number, "x"), 0, 0x7FFF, "x");
        if (!c.takeOp(",")) throw CompileError(c.done() ? c.endLoc() : c.peek()->loc, "expected ',' in the picture's place");
        y = numberIn(c.take(TokenKind::Number, "y"), 0, 0x7FFF, "y");
      } else if (k.text == "fit") {
        // The two words are bits of the first parameter: 1 for fit and 2 for frame, so both
        // together give 3.
        flags |= 1;
      } else if (k.text == "frame") {
        flags |= 2;
      } else if (k.text == "fill") {
        c.takeOp("=");
        fill = numberIn(c.take(TokenKind::Number, "the fill colour"), 0, 0xFFFFFF, "the fill colour");
      } else {
        throw CompileError(k.loc, "unknown wizard key '" + k.text + "' (picture=, at X,Y, fit, frame, fill=)");
      }
    }
    if (w.body.empty()) throw CompileError(head.loc, "the wizard has no pages (page NAME ... before its end)");
    std::vector<std::string> entries;
    std::vector<std::pair<std::string, std::size_t>> shown;  // page name, payload
    for (const auto& st : w.body) {
      Cursor pc{st, 1};
      if (!st[0].isWord("page")) throw CompileError(st[0].loc, "a wizard holds pages (page NAME [unless VAR OP \"value\"])");
      const Token& name = pc.take(TokenKind::Word, "the page's name");
      std::string entry = name.text;
      if (pc.peek() && pc.peek()->isWord("unless")) {
        ++pc.i;
        const Token& var = pc.take(TokenKind::Word, "the condition's variable");
        checkVariableName(var, var.text);
        const Token& op = pc.take(pc.peek() && pc.peek()->kind == TokenKind::Op ? TokenKind::Op : TokenKind::Word, "a condition operator");
        const auto type = FindConditionOperator(op.text);
        if (!type) throw CompileError(op.loc, "unknown condition operator '" + op.text + "'");
        const Token& value = pc.take(TokenKind::String, "the value");
        // A page with a condition takes four parts joined by tabs: page, variable, value and the
        // number of the operator. A page without one is just its name.
        entry += "\t" + var.text + "\t" + value.text + "\t" + std::to_string(*type);
      }
      pc.expectEnd();
      for (const auto& [n, _] : shown)
        if (n == name.text) throw CompileError(name.loc, "page '" + name.text + "' is in the wizard twice");
      const GeneratedSet* owner = nullptr;
      // Searches all sets defined so far for a page of this name. It must be found exactly once,
      // since the wizard names pages and not sets.
      for (const auto& [setName, g] : dialogSets_)
        for (const auto& p : g.pages)
          if (p == name.text) {
            if (owner) throw CompileError(name.loc, "page '" + name.text + "' is in more than one dialog set");
            owner = &g;
          }
      if (!owner) throw CompileError(name.loc, "no page '" + name.text + "' in the dialog sets defined before the wizard");
      dialogs::DialogContext ctx = dialogContext();
      // The set is compiled again with this page first, so each page of the wizard has a payload
      // of its own, even when several come from one block.
      ctx.firstPage = name.text;
      ctx.directionVariable = direction.text;
      ctx.warnings = nullptr;  // the block itself was warned about
      dialogs::CompiledSet set = dialogs::CompileDialogSet(owner->source, ctx);
      prog_.payloads.push_back({"wizard page '" + name.text + "'", PayloadKind::Generated, name.loc, std::move(set.bytes)});
      // What the user enters on a page sets these variables, so later checks must count them as
      // set.
      for (const auto& v : set.variables) prog_.externalVariables.insert(v);
      shown.emplace_back(name.text, prog_.payloads.size() - 1);
      entries.push_back(entry);
    }
    std::string list;
    for (const auto& e : entries) list += (list.empty() ? "" : "\x7F") + e;

    const InstructionDecl& call = decl(format::Op::CallFunction);
    ProgramInstruction loop = start(call, head.loc);
    loop.insn.plain[1] = "f31";
    // Flags, direction, current page, x, y and fill colour, then three zeros that hold the place
    // of the picture's numbers. The list of pages follows behind these nine fields.
    std::vector<std::string> fields = {std::to_string(flags), direction.text, current.text, std::to_string(x),
                                       std::to_string(y), std::to_string(fill), "0", "0", "0"};
    // Room for the picture's numbers, which the packager writes in.
    std::vector<std::string> widest = fields;
    // The length is checked with the largest 32-bit number in all three places, which has ten
    // digits where "0" has one. The string therefore still fits when the packager writes up to 27
    // characters more.
    for (int i = 6; i < 9; ++i) widest[static_cast<std::size_t>(i)] = "4294967295";
    checkLength(head, format::JoinFields(widest) + "\x7F" + list, L::call_function::kParameterLimit - 1u,
                "the wizard's parameter string");
    std::string params = format::JoinFields(fields) + "\x7F" + list;
    for (auto& l : loop.insn.language) l[0] = params;
    loop.insn.fixed[L::call_function::kFlags.offset] = L::call_function::kFormWhile | L::call_function::kBuiltIn;
    if (picture) {
      const std::vector<std::uint8_t> stored = readDialogPicture(*picture);
      prog_.payloads.push_back({"wizard picture '" + picture->path() + "'", PayloadKind::Generated, picture->loc, stored});
      loop.items.push_back({prog_.payloads.size() - 1, 0});
    }
    // Emitted first, so that it opens the loop; the dialogs after it form the body, each shown
    // when the current-page variable holds its name, and the end instruction gets its loop bit in
    // emit.
    emit(std::move(loop));
    const InstructionDecl& d = decl(format::Op::CustomDialog);
    for (const auto& [name, payload] : shown) {
      ProgramInstruction pi = start(d, head.loc);
      pi.insn.plain[0] = current.text;
      pi.insn.plain[1] = name;
      pi.items.push_back({payload, 0});
      emit(std::move(pi));
    }
    emit(start(decl(format::Op::EndBlock), head.loc));
  }

  // dialog NAME [if VARIABLE "value"]: the Custom Dialog instruction showing a set of this script.
  void shortDialog(const Token& head, Cursor& c) {
    const Token& name = c.take(TokenKind::Word, "the name of a dialog set");
    // The set must be defined before it is shown, because its payload and its variables are taken
    // from it here.
    auto it = dialogSets_.find(name.text);
    if (it == dialogSets_.end()) {
      std::vector<std::string> names;
      for (const auto& [n, _] : dialogSets_) names.push_back(n);
      throw CompileError(name.loc, "no dialog set '" + name.text + "' (define it with 'dialogs " + name.text +
                                       "' ... 'end' before it is shown)" + DidYouMean(name.text, names));
    }
    const InstructionDecl& d = decl(format::Op::CustomDialog);
    ProgramInstruction pi = start(d, head.loc);
    if (c.peek() && c.peek()->isWord("if")) {
      ++c.i;
      const Token& variable = c.take(TokenKind::Word, "the condition's variable");
      checkVariableName(variable, variable.text);
      const Token& value = c.take(TokenKind::String, "the value it is compared with");
      setString(pi, d, *findString(d, "conditionVariable"), std::nullopt, variable);
      setString(pi, d, *findString(d, "conditionValue"), std::nullopt, value);
    }
    c.expectEnd();
    GeneratedSet& g = it->second;
    // The first time a set is shown it becomes a payload; later dialogs refer to the same entry,
    // so a set that is shown several times is stored once.
    if (!g.payload) {
      prog_.payloads.push_back({"dialog set '" + name.text + "'", PayloadKind::Generated, g.loc, g.bytes});
      g.payload = prog_.payloads.size() - 1;
    }
    pi.items.push_back({*g.payload, 0});
    // The user's choices on the pages set these variables.
    for (const auto& v : g.variables) prog_.externalVariables.insert(v);
    emit(std::move(pi));
  }

  // A stored set given as a file is read as the engine reads it: its first fault is an error.
  void checkDialogSetFile(const std::string& path, const Token& file) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // A stored set depends on the number of languages, so that number must be final before the set
    // can be checked.
    freezeLanguages(file.loc);
    std::string error;
    if (!format::dialog_set::CheckDialogSet(bytes, languageCount(), &error))
      throw CompileError(file.loc, "dialog set '" + file.path() + "' is damaged (" + std::to_string(languageCount()) +
                                       " language" + (languageCount() == 1 ? "" : "s") + "): " + error);
  }

  void listingLine(const std::vector<Token>& st) {
    // The counterpart of statement() for rows: empty the set, read the row, then check its texts.
    hostPaths_.clear();
    listingRow(st);
    checkEncoded(st);
  }

  void listingRow(const std::vector<Token>& st) {
    // This reference is dead once listing_ is reset, so the `end` branch returns at once.
    OpenListing& l = *listing_;
    const Token& head = st[0];
    if (head.isWord("end")) {
      Cursor c{st, 1};
      c.expectEnd();
      if (l.rows == 0) throw CompileError(head.loc, "the install-list at " + Place(l.loc) + " has no rows");
      listing_.reset();
      return;
    }
    if (head.kind != TokenKind::String)
      throw CompileError(head.loc, "the install-list at " + Place(l.loc) + " holds only rows and 'end' (" + kRowForm +
                                       "); found '" + head.text + "'");
    if (l.rows >= kMaxListingRows)
      throw CompileError(head.loc, "the install-list at " + Place(l.loc) + " has more than " +
                                       std::to_string(kMaxListingRows) + " rows: start another install-list");
    const InstructionDecl& d = decl(format::Op::InstallFile);
    // A copy of the header's instruction; what the header set is kept, and the row adds its
    // destination and its columns.
    ProgramInstruction pi = l.proto;
    pi.loc = head.loc;
    pi.listingRow = true;
    if (head.text.empty()) throw CompileError(head.loc, "the row's name is empty (it is the file's path below the directory)");
    Token dest = head;
    dest.text = l.directory + "\\" + head.text;
    const std::size_t limit = format::layout::install_file::kPathLimit - 1u;
    if (dest.text.size() > limit)
      throw CompileError(head.loc, "the destination of this row is " + std::to_string(dest.text.size()) +
                                       " characters long (with the directory); at most " + std::to_string(limit) + " fit");
    setString(pi, d, d.strings[0], std::nullopt, dest);
    Cursor c{st, 1};
    std::uint32_t values[kListingColumns.size()] = {};
    for (std::size_t i = 0; i < kListingColumns.size(); ++i) {
      const char* name = kListingColumns[i];
      if (c.done())
        throw CompileError(c.endLoc(), std::string("expected ") + name + " (" + kRowForm + ")");
      const Token& t = c.t[c.i++];
      if (t.kind != TokenKind::Number)
        throw CompileError(t.loc, std::string("expected ") + name + " (a number), found " + KindName(t.kind) + " '" +
                                      t.text + "' (" + kRowForm + ")");
      const FieldDecl& f = *FindFieldDecl(d, name);
      // Columns with a two-byte field end at 65535 and the others at 4294967295. Unlike in the
      // generic form, negative numbers are refused.
      const std::int64_t hi = f.field.width == 2 ? 0xFFFF : 0xFFFFFFFF;
      const auto v = static_cast<std::uint32_t>(numberIn(t, 0, hi, name));
      // The packed date of 15 March 2024 is 15 + 32 * 3 + 512 * 44 = 22639; the message takes the
      // number apart in the same way to show what it would mean.
      if (std::string_view(name) == "fileDate" && !ValidDosDate(v))
        throw CompileError(t.loc, "fileDate " + t.text + " is no date: year " + std::to_string(1980 + (v >> 9)) +
                                      ", month " + std::to_string((v >> 5) & 0xF) +
                                      ", day " + std::to_string(v & 0x1F) +
                                      " (an MS-DOS date is day + 32 * month + 512 * (year - 1980), or 0)");
      if (std::string_view(name) == "fileTime" && !ValidDosTime(v)) {
        char shown[16];
        // The packed time 13:45:30 is 15 + 32 * 45 + 2048 * 13 = 28079. Seconds are stored halved,
        // hence the factor 2 on the way back.
        std::snprintf(shown, sizeof shown, "%u:%02u:%02u", v >> 11, (v >> 5) & 0x3F, 2 * (v & 0x1F));
        throw CompileError(t.loc, "fileTime " + t.text + " is no time of day: " + shown +
                                      " (an MS-DOS time is seconds / 2 + 32 * minute + 2048 * hour)");
      }
      values[i] = v;
      setField(pi, f, 0, v, t);
      // The first two columns are dataStart and dataEnd. Their order is judged in finish, and the
      // index noted here is the one the row gets when it is emitted below.
      if (i == 1 && values[1] < values[0]) rowRanges_.push_back({prog_.instructions.size(), t.loc});
    }
    std::set<std::string> given;
    while (!c.done()) {
      const Token& k = c.take(TokenKind::Word, "version=\"A.B.C.D\", os=, type= or subtype= after the row's numbers");
      // An error, while the generic form only warns about an argument that is given twice.
      if (!given.insert(k.text).second) throw CompileError(k.loc, "'" + k.text + "' is given twice in this row");
      std::vector<std::string> keys = {"version"};
      for (const auto& v : kListingVersionKeys) keys.push_back(v.key);
      if (std::find(keys.begin(), keys.end(), k.text) == keys.end())
        throw CompileError(k.loc, "a row takes no '" + k.text + "'" + DidYouMean(k.text, keys) + " (" + kRowForm + ")");
      if (!c.takeOp("=")) throw CompileError(k.loc, "expected '=' after '" + k.text + "'");
      if (k.text == "version") {
        const Token& v = c.take(TokenKind::String, "the file version in quotes (version=\"1.2.3.4\")");
        std::uint32_t high = 0, low = 0;
        if (!ParseFileVersion(v.text, high, low))
          throw CompileError(v.loc, "the file version '" + v.text + "' is not four numbers from 0 to 65535 joined by "
                                                                  "dots (\"1.2.3.4\")");
        setField(pi, *FindFieldDecl(d, "versionHigh"), 0, high, v);
        setField(pi, *FindFieldDecl(d, "versionLow"), 0, low, v);
        continue;
      }
      for (const auto& v : kListingVersionKeys) {
        if (k.text != v.key) continue;
        if (c.done()) throw CompileError(c.endLoc(), "expected a number for '" + k.text + "'");
        const Token& n = c.t[c.i++];
        setField(pi, *FindFieldDecl(d, v.field), 0, numberIn(n, 0, 0xFFFFFFFF, v.key), n);
      }
    }
    // From the second row on, the strings that came from the header are not checked again, so that
    // one bad text is not reported for each row. The count is raised afterwards, which keeps the
    // first row recognisable.
    emit(std::move(pi), l.rows > 0);
    ++l.rows;
  }

  // ---- end of the sources -------------------------------------------------------------------
  // The stock translation of the messages for a language whose code selects one, when the
  // installation's code page can write it.
  void stockMessages(const LanguageDef& l, format::LanguageBlock& b) {
    const StockMessages* stock = l.code.empty() ? nullptr : FindStockMessages(l.code);
    if (!stock) return;
    // All texts are converted before any is stored. If one cannot be written in the code page, the
    // language keeps the default messages entirely, instead of a mixture of two languages.
    std::array<std::string, format::kMessageCount> texts;
    for (int m = 0; m < format::kMessageCount; ++m) {
      char32_t bad = 0;
      if (!EncodeText(*encoding_.codePage, stock->texts[static_cast<std::size_t>(m)], texts[static_cast<std::size_t>(m)], &bad)) {
        warn(warn::kStockTranslation, l.loc, std::string("the stock ") + stock->language + " messages for language '" +
                                              l.id + "' need code page " + std::to_string(stock->codePage) +
                                              " (code page " + std::to_string(encoding_.codePage->number()) +
                                              " has no " + CodePointName(bad) + "): the English messages are used");
        return;
      }
    }
    for (int m = 0; m < format::kMessageCount; ++m) b.messages[static_cast<std::size_t>(m)] = std::move(texts[static_cast<std::size_t>(m)]);
  }

  void finish() {
    // A script without instructions has not fixed its languages yet; this gives it the default
    // one. The rest of this method relies on at least one being there.
    freezeLanguages({});
    FinishSupportItems(prog_, optionsLoc_);
    namespace F = format::layout::install_file;
    // Only now are all options known, which decide together with the row's flags whether dataEnd
    // is a position or a length. For a length it may well be smaller than dataStart.
    for (const auto& r : rowRanges_) {
      const std::uint8_t* p = prog_.instructions[r.instruction].insn.fixed.data();
      if (HasArchiveRange(F::kFileFlags.get(p), F::kSourceFlags.get(p), prog_.options))
        throw CompileError(r.loc, "dataEnd " + std::to_string(F::kDataEnd.get(p)) + " lies before dataStart " +
                                      std::to_string(F::kDataStart.get(p)) + ": a file's stored data end where they "
                                      "start or after (only a package item's dataEnd is a length)");
    }
    if (!blocks_.empty() && !allowOpenBlocks_)
      throw CompileError(blocks_.back().loc, "block is not closed (missing 'end')");
    // A series can be spread over the script, so a lone member is recognised only at the end.
    if (seriesMembers_.size() == 1)
      warn(warn::kSeriesOfOne, seriesMembers_[0], "a billboard series of one: it is shown at once and never "
                                                  "replaced (a series shows its members one after another)");
    auto& h = prog_.header;
    const int n = languageCount();
    h.languageCount = static_cast<std::int8_t>(n);
    h.languages.clear();
    for (const auto& l : prog_.languages) h.languages.push_back({l.name, l.code});
    if (n > 1) {
      h.languageDialogTitle = dialogTitle_.value_or(kDefaultLanguageDialogTitle);
      h.languageDialogPrompt = dialogPrompt_.value_or(kDefaultLanguageDialogPrompt);
    }
    h.blocks.assign(static_cast<std::size_t>(format::LanguageBlockCount(n)), format::LanguageBlock{});
    for (std::size_t i = 0; i < h.blocks.size(); ++i) {
      auto& b = h.blocks[i];
      // Each block starts with the default title and the default messages. The stock translation
      // replaces the messages where there is one, and the script's own texts, applied below,
      // replace both.
      b.windowTitle = "Setup";
      for (int m = 0; m < format::kMessageCount; ++m) b.messages[static_cast<std::size_t>(m)] = kDefaultMessages[static_cast<std::size_t>(m)];
      // The number of blocks comes from LanguageBlockCount and need not equal the number of
      // languages, hence the bounds test.
      if (i < prog_.languages.size()) stockMessages(prog_.languages[i], b);
    }
    auto apply = [&](const std::vector<PendingText>& list, auto field, const std::string& what) {
      std::map<std::size_t, SourceLoc> perLanguage;  // blocks given a text of their own, and where
      for (const auto& p : list) {
        // Goes through the texts in the order of the script. With title[de] "A" followed by title
        // "B", every block ends up with "B", and a warning says that the text for de was replaced;
        // the other way round, de keeps "A".
        if (p.language) {
          const auto i = static_cast<std::size_t>(languageIndex(*p.language));
          field(h.blocks[i]) = p.text;
          perLanguage[i] = p.loc;
          if (p.text.empty())
            warn(warn::kEmptyLanguageText, p.loc, what + " for language '" + prog_.languages[i].id + "' is empty");
          continue;
        }
        for (auto& b : h.blocks) field(b) = p.text;
        for (const auto& [i, loc] : perLanguage)
          warn(warn::kOverriddenLanguageText, p.loc, what + " for all languages replaces the one for '" +
                                                         prog_.languages[i].id + "' given at " + Place(loc) +
                                                         " (give the text for all languages first)");
        // Reported once; a further text for all languages would not replace those again.
        perLanguage.clear();
      }
    };
    apply(titles_, [](format::LanguageBlock& b) -> std::string& { return b.windowTitle; }, "the title");
    for (auto& [m, list] : messages_)
      apply(list, [m = m](format::LanguageBlock& b) -> std::string& { return b.messages[static_cast<std::size_t>(m)]; },
            "message " + std::to_string(m));
    // With volumes, an offset of 16 (the trailer's size) makes every volume file exactly the
    // volume size long.
    if (h.volumeSize > 0 && !firstVolumeOffsetExplicit_) h.firstVolumeOffset = format::kTrailerSize;
    // Before the checks of variables below, since a dialog set used as the prompt adds the
    // variables that it sets.
    choosePromptDialog();
    if (headerFlags_) {
      h.flags = *headerFlags_;
    } else {
      namespace F = format::header_flags;
      h.flags = pacing_ ? F::kDisplayPacing : 0;
      // The flags are put together from the separate directives. A dialog position adds its code
      // and a bit that says there is one, so the code 0 differs from none.
      if (noLog_) h.flags |= F::kNoLog;
      if (dialogPosition_) h.flags |= static_cast<std::uint8_t>(*dialogPosition_) | F::kPositionDialogs;
    }
    // These three come last and in need of finished data: the flags and the log name for the
    // first, the full list of instructions and external variables for the other two.
    checkUninstall();
    CheckVariableUse(prog_);
    checkComponents();
  }

  const ParseSettings& settings_;
  Defines defines_;
  std::set<std::string> commandLine_;  // defines given with -D, which the script does not replace
  std::vector<OpenCondition> conditions_;
  // Goes with conditions_ entry by entry: both are pushed and popped together. It holds the word
  // as written, for messages.
  std::vector<std::string> conditionWord_;
  std::vector<std::pair<std::string, fs::path>> sourceStack_;  // files being read, outermost first
  TextEncoding encoding_;
  std::optional<SourceLoc> optionsLoc_;  // the last options statement
  std::vector<SourceLoc> diskSpaceAt_;   // diskspace statements whose description the packager writes
  std::set<const Token*> hostPaths_;  // strings of the current statement that name build-machine files
  Program prog_;
  std::vector<std::string> dirStack_;
  std::vector<OpenBlock> blocks_;
  std::optional<OpenListing> listing_;
  std::optional<dialogs::DialogSource> dialogBlock_;
  bool dialogInPage_ = false;
  // A compiled `dialogs` block. `payload` is empty until a dialog statement shows the set;
  // `source` lets a wizard compile it again with another first page; `pages` is where the wizard
  // looks for its pages.
  struct GeneratedSet {
    SourceLoc loc;
    std::vector<std::uint8_t> bytes;
    std::optional<std::size_t> payload;
    std::vector<std::string> variables;
    dialogs::DialogSource source;
    std::vector<std::string> pages;
  };
  // The opening line and the lines up to `end`, as copies of their tokens; nothing in them is
  // interpreted before closeWizard.
  struct WizardSource {
    std::vector<Token> head;
    std::vector<std::vector<Token>> body;
  };
  std::optional<WizardSource> wizard_;
  std::map<std::string, GeneratedSet> dialogSets_;
  std::vector<RangeCheck> rowRanges_;
  std::map<std::pair<std::string, PayloadKind>, std::size_t> payloadByPath_;
  std::set<std::size_t> notBitmap_;
  std::vector<SourceLoc> seriesMembers_;  // billboards with the series bit, for warning 22  // picture payloads that do not start like a BMP file
  int lastBlockId_ = 0;
  // One earlier destination of an archive file, with its exact spelling, its place and the branch
  // it stands in, for comparison with later ones.
  struct Installed {
    std::string destination;
    SourceLoc loc;
    BranchPath path;
  };
  std::map<std::string, std::vector<Installed>> destinations_;  // by the destination in upper case
  std::vector<PendingText> titles_;
  // Grouped by message number; within a number the order of the script is kept, because a later
  // text replaces an earlier one.
  std::map<int, std::vector<PendingText>> messages_;
  std::optional<std::string> dialogTitle_, dialogPrompt_;
  // Centred (code 4) unless the script says otherwise: the progress dialog is always placed by
  // the code, and code 0 would put it in the upper-left quarter of the screen.
  std::optional<int> dialogPosition_ = kDefaultDialogPosition;
  std::optional<std::uint8_t> headerFlags_;
  bool firstVolumeOffsetExplicit_ = false;
  struct PromptChoice {
    Token token;
    bool none = false;
    std::string path;  // resolved where the directive stands
  };
  std::optional<PromptChoice> promptDialog_;

  // The prompt item: the built-in set in the script's languages unless `prompt-dialog` names one.
  void choosePromptDialog() {
    // Tries in turn: no directive, which gives the built-in set; `none`, which leaves the item
    // empty; the name of a dialog set of this script; and last a file. A set of the script goes
    // before a file of the same name.
    if (!promptDialog_) {
      std::vector<PromptLanguage> languages;
      for (const auto& l : prog_.languages) languages.push_back({l.code});
      prog_.promptDialog = BuiltInPromptSet(languages, encoding_.codePage->number());
      return;
    }
    const PromptChoice& p = *promptDialog_;
    if (p.none) {
      prog_.promptDialog.clear();
      return;
    }
    // Looked up at the end of the script, so the block may be defined after the directive that
    // names it.
    if (auto it = dialogSets_.find(p.token.text); it != dialogSets_.end()) {
      prog_.promptDialog = it->second.bytes;
      for (const auto& v : it->second.variables) prog_.externalVariables.insert(v);
      return;
    }
    // The file is checked only now, since before this it could have been the name of a set; the
    // errors still point to the directive.
    checkPayloadFile(p.path, p.token.path(), p.token.loc);
    checkDialogSetFile(p.path, p.token);
    std::ifstream in(p.path, std::ios::binary);
    prog_.promptDialog.assign(std::istreambuf_iterator<char>(in), {});
  }
  bool noLog_ = false;
  std::optional<SourceLoc> destination_;  // the destination statement
  struct UninstallAt {
    SourceLoc loc;
    std::size_t end;                     // the first instruction after the statement's
    std::string log;                     // the log it makes the installation's
    std::set<std::string> dirVariables;  // the variables its directory reads, upper case
  };
  std::optional<UninstallAt> uninstall_;
  // Off unless asked for: pacing waits half a second after every file shown in the progress
  // display, which makes an attended installation of many small files ten times slower.
  bool pacing_ = false;
  bool frozen_ = false;
  bool allowOpenBlocks_ = false;
};

}  // namespace

// The main script is read with an empty location, since no statement refers to it. An error with
// such a location can only be about opening or reading it, and it is given the program's name; all
// others pass through unchanged.
Program ParseProgram(const std::string& path, const ParseSettings& settings) {
  try {
    return ParseProgramText(path, ReadTextFile(path, SourceLoc{}, "script"), settings);
  } catch (const CompileError& e) {
    // An error about the script itself has no place in it: name the program instead.
    if (e.loc().file.empty()) throw CompileError({}, std::string("vaskc: ") + e.what());
    // Passes on the exception that was caught, with its location.
    throw;
  }
}

Program ParseProgramText(const std::string& name, std::string text, const ParseSettings& settings) {
  // A new parser for each text, so nothing carries over from one script to the next. The name
  // serves for messages and as the base for relative paths, and no file of that name is needed.
  Parser p(settings);
  return p.run(name, std::move(text));
}

}  // namespace vask::tools
