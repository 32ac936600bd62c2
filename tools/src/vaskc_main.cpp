// vaskc: compiles a script and its payload into an installer, or into the raw forms.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "lexer.h"
#include "package.h"
#include "reference.h"
#include "warnings.h"

namespace {

// This text holds a bare % ("2% smaller"), so it goes out through fputs or as the argument of a %s
// and must never become a format string itself. Its limits are typed by hand: a change of
// kMaxCompressionLevel moves the check of --level but not the "1 to 12" here.
const char kUsage[] =
    "usage: vaskc SCRIPT -o SETUP.EXE [options]\n"
    "       vaskc --raw SCRIPT -o IMAGE [--archive ARCHIVE] [options]\n"
    "\n"
    "Compiles an installation script and its payload files into an installer: the host program\n"
    "with the archive appended (and volume files SETUP.W02, ... when the script sets volume-size).\n"
    "\n"
    "options:\n"
    "  -o, --output PATH   the installer (or, with --raw, the ScriptImage) to write\n"
    "  --raw               write the bare ScriptImage instead of an installer\n"
    "  --archive PATH      with --raw: also write the raw archive for the test host\n"
    "  --stub PATH         the host program (default: vasksetup.exe next to vaskc or in\n"
    "                      ../share/vask, then $VASK_STUB, then the host folder of the build\n"
    "                      trees made from vaskc's own sources)\n"
    "  --engine PATH       the engine DLL to carry in the installer (default: $VASK_ENGINE,\n"
    "                      then VASK0132.dll beside the host program or in its build tree)\n"
    "  --engine-beside     copy the engine beside the installer instead of carrying it\n"
    "  --no-engine         neither carry nor copy it (ship VASK0132.dll beside the installer)\n"
    "                      Scripts with self-registering components get the registration\n"
    "                      program vaskregister.exe ($VASK_REGISTER, beside the host program\n"
    "                      or vaskc, or in the build tree) unless they name support self-register\n"
    "                      Scripts with an uninstall statement get the uninstaller\n"
    "                      vaskuninstall.exe ($VASK_UNINSTALL, beside the host program or\n"
    "                      vaskc, or in the build tree)\n"
    "  --sign CERT         sign the installer (Authenticode, through osslsigncode) with the\n"
    "                      certificate file CERT (PEM or DER; the chain may follow it)\n"
    "  --sign-key KEY      the certificate's private key file (needed with --sign)\n"
    "  --sign-pass FILE    the file that holds the key's password\n"
    "  --sign-timestamp URL  an RFC 3161 time-stamp server for the signature\n"
    "  -D NAME=VALUE       define NAME (as a string) before the script is read; also\n"
    "                      -DNAME=VALUE; -D NAME alone defines it as \"1\"; it wins over a\n"
    "                      define of the same name in the script\n"
    "  -I DIR, -IDIR       search DIR for included files\n"
    "  -Werror             treat warnings as errors (nothing is written)\n"
    "  --allow-unsupported compile instructions and built-in functions that the engine of\n"
    "                      this build does not carry (the installation stops at them as\n"
    "                      not supported); without it they are errors\n"
    "  --store-pages-last  store dialog sets and pictures after the files (for tests of\n"
    "                      pages on later volumes; they normally come first)\n"
    "  -w N, -wN           do not show warning N (--warnings lists them)\n"
    "  --warnings          list the warnings with their numbers\n"
    "  --level N           compression level: 0 stores, 1 to 12 deflate (default 9; 12 is\n"
    "                      about 2% smaller and several times slower; files past 8 MiB\n"
    "                      are deflated in pieces at 9 at most)\n"
    "  -j, --jobs N        compression threads (default: one per core)\n"
    "  -q, --quiet         print errors only\n"
    "  -v, --verbose       print what is done, and the host program and engine used\n"
    "  --instructions      list every instruction with its fields, flags and strings\n"
    "  --built-ins         list the built-in functions with their parameter fields\n"
    "  --help, --version\n";

// Ends the run with status 2, which sets a wrong command line apart from a failed build (1).
// Because it does not return, the code after a check, as in value(), can rely on the check having
// passed.
[[noreturn]] void Usage(const std::string& message) {
  std::fprintf(stderr, "vaskc: %s\n%s", message.c_str(), kUsage);
  std::exit(2);
}

}  // namespace

// Works in three stages: the loop turns the arguments into BuildSettings, the checks after it
// reject combinations that do not fit, and Build does the work. Status 0 means a finished build or
// a listing printed on request, 1 an exception out of the build, 2 a bad command line.
int main(int argc, char** argv) {
  using namespace vask::tools;
  BuildSettings s;
  s.argv0 = argv[0];
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Steps i on to the value, so the loop does not see that argument as an option or script. It
    // is taken whatever it looks like: `-o -v` names the output -v.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage("option " + a + " needs a value");
      return argv[++i];
    };
    // The range, both ends included, is tested on the 64-bit number before the cast to int, so a
    // huge value is refused rather than cut down to one that happens to fit.
    auto number = [&](int lo, int hi) {
      std::string v = value();
      std::int64_t n = 0;
      if (!ParseNumber(v, n) || n < lo || n > hi) Usage("bad number '" + v + "' for " + a);
      return static_cast<int>(n);
    };
    // The listing options act as soon as the loop reaches them and skip the checks below, so they
    // need neither script nor output. An error in an earlier argument still comes first.
    if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); return 0; }
    if (a == "--version") { std::printf("vaskc %s\n", VASK_VERSION); return 0; }
    if (a == "--instructions") { std::fputs(InstructionReference().c_str(), stdout); return 0; }
    if (a == "--built-ins") { std::fputs(BuiltInReference().c_str(), stdout); return 0; }
    if (a == "--warnings") {
      for (const auto& w : AllWarnings()) std::printf("%2d  %s\n", w.number, w.summary);
      return 0;
    }
    // An argument that matches nothing in this chain is an unknown option if it starts with - and
    // has more after it. Otherwise it is taken as the script, so a lone - counts as a script name.
    if (a == "-o" || a == "--output") s.output = value();
    else if (a == "--raw") s.raw = true;
    else if (a == "--archive") s.rawArchive = value();
    else if (a == "--stub") s.stub = value();
    else if (a == "--engine") s.engine = value();
    else if (a == "--engine-beside") s.engineMode = EngineMode::kBeside;
    else if (a == "--no-engine") s.engineMode = EngineMode::kNone;
    else if (a == "--sign") s.sign.certificate = value();
    else if (a == "--sign-key") s.sign.key = value();
    else if (a == "--sign-pass") s.sign.passwordFile = value();
    else if (a == "--sign-timestamp") s.sign.timestampUrl = value();
    else if (a == "--level") s.level = number(0, vask::format::kMaxCompressionLevel);
    else if (a == "-j" || a == "--jobs") s.threads = static_cast<unsigned>(number(1, 1024));
    else if (a == "-q" || a == "--quiet") quiet = true, s.verbosity = 0;
    else if (a == "-v" || a == "--verbose") s.verbosity = 2;
    else if (a == "-Werror") s.warningsAsErrors = true;
    else if (a == "--allow-unsupported") s.parse.allowUnsupported = true;
    else if (a == "--store-pages-last") s.storePagesLast = true;
    else if (a == "-w" || (a.rfind("-w", 0) == 0 && a.size() > 2 && std::isdigit(static_cast<unsigned char>(a[2])))) {
      // `-w 18` and `-w18` both give 18 here. The digit demanded after a joined -w leaves a word
      // such as -wall to the unknown-option error.
      const std::string v = a == "-w" ? value() : a.substr(2);
      std::int64_t n = 0;
      const auto all = AllWarnings();
      // Only numbers in the table of warnings.cpp pass, so a mistyped one is reported instead of
      // silencing nothing. Comparing the 64-bit n keeps the cast below from changing the number.
      if (!ParseNumber(v, n) || std::none_of(all.begin(), all.end(), [&](const WarningInfo& w) { return w.number == n; }))
        Usage("no warning number '" + v + "' for -w (--warnings lists them)");
      s.parse.silencedWarnings.insert(static_cast<int>(n));
    }
    else if (a == "-I") s.parse.includeDirs.push_back(value());
    else if (a.rfind("-I", 0) == 0) s.parse.includeDirs.push_back(a.substr(2));
    else if (a.rfind("-D", 0) == 0) {
      // -D NAME=VALUE or, as C compilers take it, -DNAME=VALUE; a bare NAME is "1".
      std::string d = a == "-D" ? value() : a.substr(2);
      // Splits at the first =, so the value may hold more of them: -DOPT=a=b defines OPT as a=b.
      // With no = at all, eq is npos and substr takes the whole text as the name.
      auto eq = d.find('=');
      const std::string name = d.substr(0, eq);
      // A name starts with a letter or underscore and goes on with letters, digits, _, - or a dot:
      // my-app.v2 passes, while 2nd and the empty name of `-D =x` do not. The casts are needed
      // because the <cctype> functions are undefined for negative char values.
      const bool valid = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_') &&
                         std::all_of(name.begin(), name.end(), [](char ch) {
                           return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '.';
                         });
      if (!valid) Usage("bad define name '" + name + "' in -D " + d);
      Token t;
      t.kind = TokenKind::String;
      // -DNAME= gives an empty string, not "1"; the default is for a missing = only.
      t.text = eq == std::string::npos ? "1" : d.substr(eq + 1);
      s.parse.defines[d.substr(0, eq)] = t;
    } else if (a.size() > 1 && a[0] == '-') Usage("unknown option " + a);
    else if (s.script.empty()) s.script = a;
    else Usage("more than one script given");
  }
  // Checked after the loop so that options may come in any order, --archive before --raw for
  // instance.
  if (s.script.empty()) Usage("no script given");
  if (s.output.empty()) Usage("no output given (-o)");
  if (!s.rawArchive.empty() && !s.raw) Usage("--archive needs --raw");
  // True when exactly one of the two is given. Past this line the certificate stands for both,
  // which is why the next check looks at it alone.
  if (s.sign.certificate.empty() != s.sign.key.empty()) Usage("--sign and --sign-key go together");
  if ((!s.sign.passwordFile.empty() || !s.sign.timestampUrl.empty()) && s.sign.certificate.empty())
    Usage("--sign-pass and --sign-timestamp need --sign");
  if (!s.sign.certificate.empty() && s.raw) Usage("--sign writes an installer, not the raw forms");
  // Descriptor 2 is standard error, so a redirected log gets no progress output. A -v after -q
  // raises the verbosity again but leaves quiet set, and progress stays off.
  s.progress = !quiet && ::isatty(2);
  try {
    auto written = Build(s);
    if (s.verbosity >= 1 && !s.raw) std::fprintf(stderr, "vaskc: wrote %s\n", written.front().c_str());
    return 0;
  } catch (const CompileError& e) {
    std::fprintf(stderr, "%s\n", e.formatted().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vaskc: %s\n", e.what());
  }
  return 1;
}
