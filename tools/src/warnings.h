// Warnings of the authoring tools: things that compile but are probably not what the author
// meant. Each has a fixed number (docs/language.md lists them); `-w N` silences one and
// `-Werror` turns those shown into errors.
#pragma once

#include <set>
#include <span>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace vask::tools {

namespace warn {
enum Number : int {
  kEmptyLanguageText = 1,
  kOverriddenLanguageText = 2,
  kEmptyDirectory = 3,
  kSameDestination = 4,
  kCaseCollision = 5,
  kBadDestination = 6,
  kEscapeInPath = 7,
  kLonePercent = 8,
  kArgumentTwice = 9,
  kUnknownLanguageCode = 10,
  kDuplicateLanguageCode = 11,
  kPictureNotBitmap = 12,
  kVersionControl = 13,
  kBuiltInParameters = 14,
  kDefineOverridden = 15,
  kStockTranslation = 16,
  kOutputExtension = 17,
  kUnsetVariable = 18,
  kDialogGoToCycle = 19,
  kDialogDestinationLength = 20,
  kTransparentDeepPicture = 21,
  kSeriesOfOne = 22,
  kPictureLargerThanScreen = 23,
};
}  // namespace warn

struct WarningInfo {
  int number;
  const char* summary;
};
std::span<const WarningInfo> AllWarnings();

struct Warning {
  SourceLoc loc;
  int number = 0;
  std::string text;
  // "file:line:column: warning N: text", or "vaskc: warning N: text" without a place.
  std::string formatted(const char* program = "vaskc") const;
};

// Collects the warnings of one build, leaving out silenced numbers and exact repeats.
class Warnings {
 public:
  std::set<int> silenced;
  void add(int number, const SourceLoc& loc, std::string text);
  const std::vector<Warning>& list() const { return list_; }

 private:
  std::vector<Warning> list_;
  std::set<std::string> seen_;
};

}  // namespace vask::tools
