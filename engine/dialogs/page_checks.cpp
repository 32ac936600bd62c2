/*
 * Tests a chosen directory against the real file system before a page is left. CheckDestination
 * walks the steps planned by PlanDirectoryCheck and tries to make each one, while CheckExisting
 * only asks the user. Both show their own message box over the owner window before they return
 * false.
 */
#include "dialogs/page_checks.h"

#include "core/message_format.h"
#include "core/messages.h"
#include "dialogs/directory_rules.h"
#include "files/make_directories.h"
#include "ui/message_box.h"

namespace vask::engine {
namespace {

using vask::format::MessageId;

constexpr int kSecondAnswer = 3;
constexpr unsigned char kYesNoStyle = 3;

bool Refuse(HWND owner, MessageId id) {
  ShowMessageBox(owner, Message(id), Message(MessageId::QuestionTitle), kErrorStyle);
  return false;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool CheckDestination(HWND owner, const std::string& destination) {
  const DirectoryCheckPlan plan = PlanDirectoryCheck(destination);
  // With no steps there is nothing to make, so the root is probed by searching it for an entry.
  if (plan.steps.empty()) {
    std::string pattern = plan.root;
    if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
    pattern += "*.*";
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return Refuse(owner, MessageId::DirectoryNotCreated);
    FindClose(search);
    return true;
  }
  for (const std::string& q : plan.steps) {
    const DWORD attributes = GetFileAttributesA(q.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return Refuse(owner, MessageId::DirectoryInvalid);
    // Creation also fails for a directory that already exists; the Exists test below tells that
    // harmless case from a real failure.
    if (CreateDirectoryA(q.c_str(), nullptr)) {
      // A step as long as the destination is the destination itself. Shorter ones are parents and
      // must stay, since the next step is made inside them.
      if (q.size() == destination.size())
        RemoveDirectoryA(q.c_str());  // made only to prove that it can be made
      else
        LogMadeDir(q.c_str());
    } else if (!Exists(q)) {
      return Refuse(owner, MessageId::DirectoryNotCreated);
    }
  }
  return true;
}

bool CheckExisting(HWND owner, const std::string& directory) {
  if (IsDriveAlone(directory) || IsBareShare(directory) || !Exists(directory)) return true;
  const std::string text = FormatMessageArgs(Message(MessageId::DirectoryExists), {MessageArg::Text(directory.c_str())});
  // Any result other than the second answer lets the user go on.
  return ShowMessageBox(owner, text.c_str(), Message(MessageId::QuestionTitle), kYesNoStyle) != kSecondAnswer;
}

}  // namespace vask::engine
