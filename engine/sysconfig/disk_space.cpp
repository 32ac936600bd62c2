// f23, the disk space check: the needs of the selected components per drive against the drives'
// free space, with the shortage question. The description's rules are in disk_space_rules.
#include <array>
#include <cstdio>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/messages.h"
#include "files/drives.h"
#include "sysconfig/builtins.h"
#include "sysconfig/disk_space_rules.h"
#include "ui/message_box.h"
#include "variables/variables.h"
#include "vask/format/host_params.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

constexpr unsigned char kShortageStyle = 65;      // two answers with the alternative captions; Cancel at once
constexpr unsigned char kConfirmationStyle = 15;
constexpr int kAnswerFirst = 1, kAnswerSecond = 3;
constexpr std::uint32_t kIgnoreWhenSilent = 1;

// The cluster class of each drive, measured once per call.
class ClusterClasses {
 public:
  int Of(int drive) {
    if (drive < 0 || drive >= kDriveCount) return 1;
    int& c = classes_[static_cast<std::size_t>(drive)];
    if (c == 0) c = ClusterClass(ClusterBytes(drive));
    return c;
  }

 private:
  std::array<int, kDriveCount> classes_{};
};

std::string VariableValue(const std::string& name) {
  const char* slot = FindOrAddVariable(name.c_str());  // a missing destination counts for the Windows drive
  return slot ? std::string(slot) : std::string();
}

enum class Outcome { Fine, Retry, Leave, Ignore };

// Asks about drive `drive`'s shortage until the user decides.
Outcome AskAboutShortage(const std::string& text, std::uint32_t flags) {
  const fmt::HostParams* p = g_engine.host.params;
  for (;;) {
    int answer = 2;
    if (!(p && p->silent && (flags & kIgnoreWhenSilent)))
      answer = ShowMessageBox(nullptr, text.c_str(), Message(fmt::MessageId::QuestionTitle), kShortageStyle);
    if (answer == kAnswerFirst) {
      if (ShowMessageBox(nullptr, Message(fmt::MessageId::ConfirmExit), Message(fmt::MessageId::QuestionTitle),
                         kConfirmationStyle) == kAnswerSecond)
        continue;
      return Outcome::Leave;
    }
    return answer == kAnswerSecond ? Outcome::Retry : Outcome::Ignore;
  }
}

}  // namespace
}  // namespace vask::engine

using namespace vask::engine;
namespace fmt = vask::format;

// f23: fields flags, result variable, the size description (the rest of the text). Measures what
// the selected components need on each drive and asks when a drive has too little free: leaving
// gives 1 with the shortage as the error text; a retry measures again (or, with a result
// variable, stores "R"); ignoring stores "I". Runs in every run mode.
VASK_BUILT_IN(23) {
  const std::uint32_t flags = static_cast<std::uint32_t>(args.Number("flags"));
  char resultName[kVariableValueSlot];
  args.Copy("result variable", resultName, sizeof resultName);
  const std::string description(args.Text("size description"));
  if (resultName[0]) SetVariable(resultName, "");

  ClusterClasses classes;
  DiskSpaceSeams seams;
  seams.value = VariableValue;
  seams.clusterClass = [&classes](int drive) { return classes.Of(drive); };
  fmt::HostParams* p = g_engine.host.params;
  for (;;) {
    seams.windowsDrive = VariableValue("WIN")[0];
    const DiskSpaceNeeds needs = MeasureNeeds(description, seams);
    if (p && (p->options & fmt::options::kProgressByBytes))
      g_engine.script.header.totalBytes = needs.bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(needs.bytes);
    Outcome outcome = Outcome::Fine;
    const auto freeKilobytes = [](int drive) { return FreeKilobytes64(nullptr, drive); };
    for (int from = 0; outcome == Outcome::Fine;) {
      const Shortage shortage = FindShortage(needs, from, freeKilobytes);
      if (shortage.drive < 0) break;
      from = shortage.drive + 1;
      const char letter = static_cast<char>('A' + shortage.drive);
      const std::string text = ShortageText(Message(fmt::MessageId::DiskSpaceShort), shortage.missingKilobytes, letter);
      outcome = AskAboutShortage(text, flags);
      if (outcome == Outcome::Leave) {
        KeepErrorText(text.c_str());
        char detail[128];
        std::snprintf(detail, sizeof detail, "Drive %c: lacks %llu KB of the %llu KB the installation needs", letter,
                      static_cast<unsigned long long>(shortage.missingKilobytes),
                      static_cast<unsigned long long>(shortage.neededKilobytes));
        KeepErrorDetail(detail);
        return 1;
      }
    }
    switch (outcome) {
      case Outcome::Retry:
        if (resultName[0]) {
          SetVariable(resultName, "R");
          return 0;
        }
        continue;  // measured again: the user may have made room
      case Outcome::Ignore:
        if (resultName[0]) SetVariable(resultName, "I");
        return 0;
      default:
        return 0;
    }
  }
}
