// vaskdump: prints an installer's or a raw ScriptImage's script in the script language.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "code_page.h"
#include "disassembler.h"
#include "dump_dialogs.h"
#include "dump_pictures.h"
#include "lexer.h"

namespace {

const char kUsage[] =
    "usage: vaskdump [--raw] [--codepage N] FILE [-o OUT]\n"
    "\n"
    "Prints the script of an installer (or, with --raw, of a bare ScriptImage) in the script\n"
    "language: the header, every instruction with all its fields, offsets and item sizes as\n"
    "comments. `vaskc --raw` of the output gives the same ScriptImage byte for byte. The dialog\n"
    "sets an installer shows follow as `dialogs` blocks that compile to the same sets (with -o,\n"
    "the pictures of a set are written beside OUT as files its block names; without, such a\n"
    "set is printed as bytes).\n"
    "\n"
    "  --raw        FILE is a bare ScriptImage\n"
    "  --codepage N the installation's code page (default 1252): texts are printed in UTF-8,\n"
    "               bytes that are no character of it as \\xNN\n"
    "  -o PATH      write to PATH instead of standard output\n"
    "  --help, --version\n";

// Points into main's temp, since a signal handler may not work on a std::string. It stays null
// while the dump goes to standard output.
const char* gTemp = nullptr;  // the partial output, removed if a signal ends the dump

// Uses only calls that POSIX allows in a handler. Restoring the default action and raising the
// signal again makes the process die of it, so the caller sees an interrupt and not an ordinary
// exit status.
extern "C" void RemoveTempAndDie(int sig) {
  if (gTemp) ::unlink(gTemp);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

// Prints the script image and, for an installer, its dialog sets and pictures after it. Status 2
// is a bad command line, 1 a failed read, dump or write.
int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);  // the dump goes through std::cout, help and errors through stdio
  using namespace vask::tools;
  bool raw = false;
  int codePage = kDefaultCodePage;
  std::string file, out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); return 0; }
    if (a == "--version") { std::printf("vaskdump %s\n", VASK_VERSION); return 0; }
    if (a == "--raw") raw = true;
    else if (a == "--codepage") {
      std::int64_t n = 0;
      // The value is only looked at here and skipped by the ++i below. Testing the bound first
      // keeps ParseNumber from the null that ends argv.
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], n) || n < 1 || n > 65535) {
        std::fprintf(stderr, "vaskdump: --codepage needs a code page number\n%s", kUsage);
        return 2;
      }
      ++i;
      codePage = static_cast<int>(n);
    }
    else if (a == "-o" && i + 1 < argc) out = argv[++i];
    else if (a.size() > 1 && a[0] == '-') { std::fprintf(stderr, "vaskdump: unknown option %s\n%s", a.c_str(), kUsage); return 2; }
    else if (file.empty()) file = a;
    else { std::fprintf(stderr, "vaskdump: more than one file given\n%s", kUsage); return 2; }
  }
  if (file.empty()) { std::fprintf(stderr, "vaskdump: no file given\n%s", kUsage); return 2; }

  // With -o the text goes to a temporary file beside OUT, renamed when the dump is complete, so
  // that a failed or interrupted dump leaves no partial file.
  std::ofstream toFile;
  // Declared outside the block below because gTemp keeps a pointer into it; it must not change
  // once that is set.
  std::string temp;
  if (!out.empty()) {
    const std::size_t slash = out.find_last_of('/');
    // For dir/a.txt and process 42 this gives dir/.a.txt.vaskdump-42. Staying in OUT's folder
    // keeps the rename within one file system, and the process number separates dumps running at
    // once.
    temp = out.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
           out.substr(slash == std::string::npos ? 0 : slash + 1) + ".vaskdump-" + std::to_string(::getpid());
    // The name, then the handlers, are set before the file is created, so that a signal right
    // after its creation still removes it.
    gTemp = temp.c_str();
    for (int sig : {SIGINT, SIGTERM}) std::signal(sig, RemoveTempAndDie);
    toFile.open(temp, std::ios::binary | std::ios::trunc);
    if (!toFile) {
      std::fprintf(stderr, "vaskdump: cannot create '%s': %s\n", temp.c_str(), std::strerror(errno));
      return 1;
    }
  }
  std::ostream& o = out.empty() ? std::cout : toFile;
  int rc = 0;
  try {
    InstallerScript s;
    if (raw) {
      std::ifstream in(file, std::ios::binary);
      if (!in) throw std::runtime_error("cannot open '" + file + "'");
      s.image.assign(std::istreambuf_iterator<char>(in), {});
      s.context.source = file;
    } else {
      s = ReadInstallerScript(file);
    }
    // Set after both branches, as the assignment from ReadInstallerScript replaces all of s.
    s.context.codePage = codePage;
    Disassemble(s.image, s.context, o);
    if (!raw) DumpDialogSets(file, codePage, o, out);
    if (!raw) DumpBillboardPictures(file, o);
  } catch (const std::exception& e) {
    o.flush();
    std::fprintf(stderr, "vaskdump: %s\n", e.what());
    rc = 1;
  }
  // A write error may show only once the buffer is emptied, so the stream state is tested after
  // this.
  o.flush();
  if (out.empty()) {
    if (!o) { std::fprintf(stderr, "vaskdump: cannot write the dump\n"); return 1; }
    return rc;
  }
  // Closing writes what is still buffered and sets the fail state if that does not work, hence the
  // test after it and before the rename.
  toFile.close();
  if (rc == 0 && !toFile) {
    std::fprintf(stderr, "vaskdump: cannot write '%s'\n", temp.c_str());
    rc = 1;
  }
  // Replaces an existing OUT in one step. An earlier failure skips it, which leaves the old OUT as
  // it was.
  if (rc == 0 && std::rename(temp.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "vaskdump: cannot write '%s': %s\n", out.c_str(), std::strerror(errno));
    rc = 1;
  }
  if (rc != 0) std::remove(temp.c_str());
  return rc;
}
