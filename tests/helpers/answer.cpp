// vaskanswer TRANSCRIPT ANSWERS COMMAND: starts COMMAND (a whole command line, as an entry's
// UninstallString stands) and answers the message boxes and dialogs (class #32770) of the process
// it started, the way a user would, for programs the test host does not run (the uninstaller).
//
// ANSWERS is a comma-separated list of button ids (6 Yes, 7 No, 1 OK, 2 Cancel), one per dialog
// in the order they appear; a dialog past the list gets Cancel. The transcript gets one JSON
// object a line: each dialog when first seen ({"dialog": title, "texts": [...], "others": [...]},
// the texts of its child windows, and the other visible top-level windows of the process with
// theirs), each press ({"press": id}), and last {"exit": code}. The program ends with COMMAND's
// exit code, after COMMAND has ended (bounded: after two minutes it is ended, code 1460).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string TextOf(HWND window) {
  char text[4096] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM out) {
  reinterpret_cast<std::vector<HWND>*>(out)->push_back(child);
  return TRUE;
}

// The window's title and its children's texts, as a JSON object's members.
std::string Describe(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
  std::string texts;
  for (HWND c : children) {
    const std::string t = TextOf(c);
    if (t.empty()) continue;
    texts += (texts.empty() ? "" : ", ") + Json(t);
  }
  return "\"title\": " + Json(TextOf(window)) + ", \"class\": " + Json(ClassOf(window)) + ", \"texts\": [" + texts + "]";
}

struct Search {
  DWORD process;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectTop(HWND window, LPARAM out) {
  auto* search = reinterpret_cast<Search*>(out);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == search->process && IsWindowVisible(window)) search->windows.push_back(window);
  return TRUE;
}

void Append(const std::string& path, const std::string& line) {
  HANDLE f = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string transcript = argv[1];
  std::vector<int> answers;
  for (const char* p = argv[2]; *p;) {
    char* end = nullptr;
    const long id = std::strtol(p, &end, 10);
    if (end == p) break;
    answers.push_back(static_cast<int>(id));
    p = *end == ',' ? end + 1 : end;
  }
  std::string command = argv[3];
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 3;
  CloseHandle(pi.hThread);
  std::set<HWND> seen;
  std::size_t next = 0;
  DWORD waited = 0;
  while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT) {
    if ((waited += 20) > 120000) {
      TerminateProcess(pi.hProcess, 1460);
      break;
    }
    Search search{pi.dwProcessId, {}};
    EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.windows) {
      if (seen.count(window) || ClassOf(window) != "#32770" || !IsWindowEnabled(window)) continue;
      seen.insert(window);
      std::string others;
      for (HWND other : search.windows)
        if (other != window) others += (others.empty() ? "{" : ", {") + Describe(other) + "}";
      Append(transcript, "{\"dialog\": true, " + Describe(window) + ", \"others\": [" + others + "]}");
      const int id = next < answers.size() ? answers[next++] : IDCANCEL;
      Append(transcript, "{\"press\": " + std::to_string(id) + "}");
      PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  Append(transcript, "{\"exit\": " + std::to_string(code) + "}");
  return static_cast<int>(code);
}
