// vaskdde-server.exe: a stand-in for the engine's variable service, so that vaskdde can be
// checked without the engine. It serves "VaskInst" the way the engine does for a few variables
// (WIN is preset): a CF_TEXT request reads one (an unknown one gives a single NUL), an execute
// sets it, an execute on topic CANCEL in any case ends the server, pokes are refused.
//
// With --progman RECORD it stands in for Program Manager instead, so that the engine's commands
// can be seen as they arrive: it serves "PROGMAN", appends every execute on topic PROGMAN to
// RECORD as one line "execute=BYTES" (all its bytes, the NUL included, with the probe's escapes:
// \\ and \xHH below 0x20 and for 0x7F) and every connection as "connect", answers a CF_TEXT
// request of the item GROUPS with the text of --groups (the probe's escapes), repeated --repeat
// times, and its NUL, and ends on an execute on topic CANCEL as before.
//
//   vaskdde-server [--timeout MS] [--ready FILE] [--progman RECORD [--groups TEXT] [--repeat N]]
//
// FILE is written once the service is registered. Exit codes: 0 cancelled, 1 timed out or failed.
#include <windows.h>
#include <ddeml.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "probe_logic.h"

namespace {

DWORD g_id;
std::map<std::string, std::string> g_variables = {{"WIN", "C:\\windows"}};
const char* g_progmanRecord = nullptr;  // stands in for Program Manager when set
std::string g_groups;

void Note(const std::string& line) {
  HANDLE f = CreateFileA(g_progmanRecord, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

std::string Text(HSZ h) {
  char text[256] = "";
  DdeQueryStringA(g_id, h, text, sizeof text, CP_WINANSI);
  return text;
}

HDDEDATA ProgmanCallback(UINT type, UINT format, HSZ topic, HSZ item, HDDEDATA data) {
  switch (type) {
    case XTYP_CONNECT:
      return reinterpret_cast<HDDEDATA>(TRUE);
    case XTYP_CONNECT_CONFIRM:
      if (lstrcmpiA(Text(topic).c_str(), "CANCEL") != 0) Note("connect");
      return nullptr;
    case XTYP_REQUEST: {
      if (format != CF_TEXT || lstrcmpiA(Text(item).c_str(), "GROUPS") != 0) return nullptr;
      return DdeCreateDataHandle(g_id, reinterpret_cast<LPBYTE>(const_cast<char*>(g_groups.c_str())),
                                 static_cast<DWORD>(g_groups.size() + 1), 0, item, CF_TEXT, 0);
    }
    case XTYP_EXECUTE: {
      if (lstrcmpiA(Text(topic).c_str(), "CANCEL") == 0) {
        PostQuitMessage(0);
        return reinterpret_cast<HDDEDATA>(DDE_FACK);
      }
      const DWORD size = DdeGetData(data, nullptr, 0, 0);
      std::string bytes(size, '\0');
      if (size) DdeGetData(data, reinterpret_cast<LPBYTE>(bytes.data()), size, 0);
      Note("execute=" + vask::probe::Escape(bytes));
      return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    default:
      return nullptr;
  }
}

HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV, HSZ topic, HSZ item, HDDEDATA data, ULONG_PTR,
                           ULONG_PTR) {
  if (g_progmanRecord) return ProgmanCallback(type, format, topic, item, data);
  switch (type) {
    case XTYP_CONNECT:
      return reinterpret_cast<HDDEDATA>(TRUE);
    case XTYP_REQUEST: {
      if (format != CF_TEXT) return nullptr;
      const std::string value = g_variables[Text(topic)];
      return DdeCreateDataHandle(g_id, reinterpret_cast<LPBYTE>(const_cast<char*>(value.c_str())),
                                 static_cast<DWORD>(value.size() + 1), 0, item, CF_TEXT, 0);
    }
    case XTYP_EXECUTE: {
      const std::string name = Text(topic);
      if (lstrcmpiA(name.c_str(), "CANCEL") == 0) {
        PostQuitMessage(0);
      } else {
        char value[256] = "";
        DdeGetData(data, reinterpret_cast<LPBYTE>(value), sizeof value - 1, 0);
        g_variables[name] = value;
      }
      return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    default:
      return nullptr;
  }
}

}  // namespace

int main(int argc, char** argv) {
  DWORD timeout = 30000;
  const char* ready = nullptr;
  std::string groups;
  unsigned long repeat = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--timeout")) timeout = static_cast<DWORD>(std::strtoul(argv[i + 1], nullptr, 10));
    if (!std::strcmp(argv[i], "--ready")) ready = argv[i + 1];
    if (!std::strcmp(argv[i], "--progman")) g_progmanRecord = argv[i + 1];
    if (!std::strcmp(argv[i], "--groups")) groups = vask::probe::Unescape(argv[i + 1]);
    if (!std::strcmp(argv[i], "--repeat")) repeat = std::strtoul(argv[i + 1], nullptr, 10);
  }
  for (unsigned long i = 0; i < repeat; ++i) g_groups += groups;
  if (DdeInitializeA(&g_id, Callback, CBF_FAIL_POKES | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS, 0) !=
      DMLERR_NO_ERROR)
    return 1;
  HSZ service = DdeCreateStringHandleA(g_id, g_progmanRecord ? "PROGMAN" : "VaskInst", CP_WINANSI);
  if (!DdeNameService(g_id, service, nullptr, DNS_REGISTER)) return 1;
  if (ready) {
    HANDLE f = CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  }
  const UINT_PTR timer = SetTimer(nullptr, 0, timeout, nullptr);
  int code = 1;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.wParam == timer) break;
    DispatchMessageA(&msg);
  }
  if (msg.message == WM_QUIT) code = 0;
  DdeNameService(g_id, service, nullptr, DNS_UNREGISTER);
  DdeFreeStringHandle(g_id, service);
  DdeUninitialize(g_id);
  return code;
}
