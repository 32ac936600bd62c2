/*
 * Holds the table of warning numbers with their summaries and collects the warnings that are
 * raised. The table serves vaskc's --warnings listing and its check of -w N. Warnings::add passes
 * a warning through two filters, the silenced numbers and the messages already seen, and appends
 * what is left to the list in the order raised. Warning::formatted builds the message line, which
 * is also the key by which repeats are found.
 */
#include "warnings.h"

namespace vask::tools {

namespace {

// A number with no row here is refused by vaskc's -w, so it could not be silenced from the command
// line.
constexpr WarningInfo kWarnings[] = {
    {warn::kEmptyLanguageText, "a per-language text left empty while another language has one"},
    {warn::kOverriddenLanguageText, "a per-language text replaced by a later text for all languages"},
    {warn::kEmptyDirectory, "install-dir of a directory with no files"},
    {warn::kSameDestination, "two files installed to the same destination"},
    {warn::kCaseCollision, "two destinations that differ only in case (one file on Windows)"},
    {warn::kBadDestination, "a destination with a character Windows refuses or a reserved device name"},
    {warn::kEscapeInPath, "a backslash escape that was probably meant as a path separator"},
    {warn::kLonePercent, "a % that the engine's expansion misreads (a lone % swallows the rest of the text)"},
    {warn::kArgumentTwice, "an argument given twice in one statement (the last one counts)"},
    {warn::kUnknownLanguageCode, "a language code that is not one of the system's language codes"},
    {warn::kDuplicateLanguageCode, "two languages with the same code"},
    {warn::kPictureNotBitmap, "a picture whose file is not a BMP (and not marked metafile)"},
    {warn::kVersionControl, "a version-control folder (.git, .svn, ...) packed by install-dir"},
    {warn::kBuiltInParameters, "a built-in function called with the wrong number of parameters"},
    {warn::kDefineOverridden, "a define in the script of a name given with -D (the command line wins)"},
    {warn::kStockTranslation, "a stock translation that the installation's code page cannot hold"},
    {warn::kOutputExtension, "an installer name without the .exe extension"},
    {warn::kUnsetVariable, "a variable the script reads but nothing sets (not predefined, not declared external)"},
    {warn::kDialogGoToCycle, "go-to buttons of a dialog set that lead round in a circle"},
    {warn::kDialogDestinationLength, "a destination edit of a dialog page without a minimum length"},
    {warn::kTransparentDeepPicture, "a transparent billboard above 8 bits per pixel (drawn opaque)"},
    {warn::kSeriesOfOne, "a billboard series of one member"},
    {warn::kPictureLargerThanScreen, "a billboard picture larger than 640 x 480 without scaling"},
};

}  // namespace

// The span refers to the static table, so it stays valid for the whole run and copies no rows.
std::span<const WarningInfo> AllWarnings() { return kWarnings; }

std::string Warning::formatted(const char* program) const {
  // With a file the line reads like setup.txt:12:5: warning 18: and the text; without one the
  // program name takes the place of file, line and column.
  const std::string head = loc.file.empty() ? std::string(program)
                                            : loc.file + ":" + std::to_string(loc.line) + ":" + std::to_string(loc.column);
  return head + ": warning " + std::to_string(number) + ": " + text;
}

void Warnings::add(int number, const SourceLoc& loc, std::string text) {
  if (silenced.count(number)) return;
  Warning w{loc, number, std::move(text)};
  // The key includes the place and the number, so the same text at two lines is kept twice, while
  // a second report from one place adds nothing.
  if (!seen_.insert(w.formatted()).second) return;
  list_.push_back(std::move(w));
}

}  // namespace vask::tools
