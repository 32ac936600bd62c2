// vaskddelite: a minimal DDE client of the engine's VaskInst service for the Wine tests.
//
//   vaskddelite OUTFILE [OPTION...] COMMAND...
//     request:TOPIC          CF_TEXT request (item "VALUE")
//     execute:TOPIC=TEXT     execute with TEXT and its NUL as the command
//     poke:TOPIC=TEXT        CF_TEXT poke of item "VALUE"
//   --wait-for NAME          first wait (up to 20 s) until a request of NAME gives a non-empty value
//   --wait-value NAME=TEXT   first wait until it gives TEXT
//   --press TITLE=ID         afterwards, send button ID to the window titled TITLE (waits up to 20 s
//                            for it; several are pressed in order)
//
// The waits let the commands run once the engine has filled its variables. OUTFILE gets one line
// per command: "KIND TOPIC ack|nack|noconv [HEX]", HEX being a request's answer with its NUL.
// Exit 0, 1 when a window to press never appeared, 2 on bad arguments.
#include <windows.h>

#include <ddeml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

DWORD g_instance = 0;

HDDEDATA CALLBACK Callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

struct Answer {
  std::string status;  // ack, nack, noconv
  std::string data;    // a request's bytes
};

Answer Transact(const std::string& kind, const std::string& topic, const std::string& text) {
  Answer a;
  HSZ service = DdeCreateStringHandleA(g_instance, "VaskInst", CP_WINANSI);
  HSZ topicHandle = DdeCreateStringHandleA(g_instance, topic.c_str(), CP_WINANSI);
  HSZ item = DdeCreateStringHandleA(g_instance, "VALUE", CP_WINANSI);
  HCONV conv = DdeConnect(g_instance, service, topicHandle, nullptr);
  if (!conv) {
    a.status = "noconv";
  } else {
    DWORD result = 0;
    BYTE* bytes = reinterpret_cast<BYTE*>(const_cast<char*>(text.c_str()));
    const DWORD length = static_cast<DWORD>(text.size() + 1);
    HDDEDATA got = nullptr;
    if (kind == "request")
      got = DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, 5000, &result);
    else if (kind == "execute")
      got = DdeClientTransaction(bytes, length, conv, nullptr, 0, XTYP_EXECUTE, 5000, &result);
    else
      got = DdeClientTransaction(bytes, length, conv, item, CF_TEXT, XTYP_POKE, 5000, &result);
    a.status = got ? "ack" : "nack";
    if (got && kind == "request") {
      const DWORD size = DdeGetData(got, nullptr, 0, 0);
      a.data.resize(size);
      DdeGetData(got, reinterpret_cast<BYTE*>(a.data.data()), size, 0);
      DdeFreeDataHandle(got);
    }
    DdeDisconnect(conv);
  }
  DdeFreeStringHandle(g_instance, item);
  DdeFreeStringHandle(g_instance, topicHandle);
  DdeFreeStringHandle(g_instance, service);
  return a;
}

std::string Hex(const std::string& s) {
  std::string out;
  char b[3];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vaskddelite OUTFILE [--wait-for NAME] [--wait-value NAME=TEXT] [--press TITLE=ID] COMMAND...\n");
    return 2;
  }
  if (DdeInitializeA(&g_instance, Callback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
    std::fprintf(stderr, "vaskddelite: DdeInitialize failed\n");
    return 1;
  }
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 2;
  int i = 2;
  std::vector<std::pair<std::string, int>> presses;
  for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    const std::string option = argv[i];
    std::string name = argv[i + 1];
    std::string value;
    const std::size_t eq = option == "--press" ? name.rfind('=') : name.find('=');
    if (option != "--wait-for") {
      if (eq == std::string::npos) return 2;
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (option == "--press") {
      presses.emplace_back(name, std::atoi(value.c_str()));
    } else if (option == "--wait-for" || option == "--wait-value") {
      for (DWORD start = GetTickCount(); GetTickCount() - start < 20000; Sleep(100)) {
        const Answer a = Transact("request", name, "");
        const std::string got = a.data.empty() ? std::string() : std::string(a.data.c_str());
        if (a.status == "ack" && (option == "--wait-for" ? !got.empty() : got == value)) break;
      }
    } else {
      return 2;
    }
  }
  for (; i < argc; ++i) {
    const std::string command = argv[i];
    const std::size_t colon = command.find(':');
    if (colon == std::string::npos) return 2;
    const std::string kind = command.substr(0, colon);
    std::string topic = command.substr(colon + 1);
    std::string text;
    if (kind != "request") {
      const std::size_t eq = topic.find('=');
      if (eq == std::string::npos) return 2;
      text = topic.substr(eq + 1);
      topic.resize(eq);
    }
    if (kind != "request" && kind != "execute" && kind != "poke") return 2;
    const Answer a = Transact(kind, topic, text);
    std::fprintf(out, "%s %s %s%s%s\n", kind.c_str(), topic.c_str(), a.status.c_str(), kind == "request" ? " " : "",
                 kind == "request" ? Hex(a.data).c_str() : "");
  }
  std::fclose(out);
  int status = 0;
  for (const auto& [title, id] : presses) {
    HWND window = nullptr;
    for (DWORD start = GetTickCount(); !window && GetTickCount() - start < 20000; Sleep(100))
      window = FindWindowA(nullptr, title.c_str());
    if (window)
      PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(id), 0);
    else
      status = 1;
  }
  DdeUninitialize(g_instance);
  return status;
}
