#include "sysconfig/progman.h"

#include <windows.h>

#include <ddeml.h>

#include <cstring>

#include "core/engine.h"
#include "sysconfig/progman_rules.h"

namespace vask::engine {
namespace {

constexpr char kProgman[] = "PROGMAN";
constexpr DWORD kExecuteTimeout = 1000;
constexpr DWORD kRequestTimeout = 5000;

HCONV ConnectProgman() {
  const DWORD instance = g_engine.dde.instance;
  if (!instance) return nullptr;
  HSZ name = DdeCreateStringHandleA(instance, kProgman, CP_WINANSI);
  if (!name) return nullptr;
  HCONV conversation = DdeConnect(instance, name, name, nullptr);
  DdeFreeStringHandle(instance, name);
  return conversation;
}

bool TopmostWanted() { return (g_engine.host.options & vask::format::options::kProgmanTopmost) != 0; }

void SetTopmost(bool on) {
  if (!g_engine.host.mainWindow) return;
  SetWindowPos(g_engine.host.mainWindow, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

HCONV& Conversation() { return g_engine.sysconfig.progmanConversation; }

}  // namespace

void OpenProgman() {
  if (Conversation()) DdeDisconnect(Conversation());  // an Open without its Close
  Conversation() = ConnectProgman();
  if (TopmostWanted()) SetTopmost(true);
}

void SendProgmanCommand(const char* command) {
  const HCONV conversation = Conversation();
  const DWORD instance = g_engine.dde.instance;
  if (!conversation || !instance) return;
  const DWORD length = static_cast<DWORD>(std::strlen(command)) + 1;
  HDDEDATA data = DdeCreateDataHandle(instance, reinterpret_cast<BYTE*>(const_cast<char*>(command)), length, 0,
                                      nullptr, 0, 0);
  if (!data) return;
  // The data handle belongs to the system once handed over, whatever the outcome.
  DdeClientTransaction(reinterpret_cast<BYTE*>(data), static_cast<DWORD>(-1), conversation, nullptr, 0,
                       XTYP_EXECUTE, kExecuteTimeout, nullptr);
}

void CloseProgman() {
  // The handle is dropped with the conversation: DDEML may give its value to a later conversation
  // (the group list's, a variable client's), which a command after Close must not reach.
  if (Conversation()) DdeDisconnect(Conversation());
  Conversation() = nullptr;
  if (TopmostWanted()) SetTopmost(false);
}

void ReadProgmanGroups(char* out, std::size_t size) {
  if (!out || size == 0) return;
  out[0] = 0;
  const DWORD instance = g_engine.dde.instance;
  const HCONV conversation = ConnectProgman();
  if (!conversation) return;
  HSZ item = DdeCreateStringHandleA(instance, "GROUPS", CP_WINANSI);
  HDDEDATA data = item ? DdeClientTransaction(nullptr, 0, conversation, item, CF_TEXT, XTYP_REQUEST, kRequestTimeout,
                                              nullptr)
                       : nullptr;
  if (data) {
    DWORD length = 0;
    const BYTE* bytes = DdeAccessData(data, &length);
    if (bytes) {
      CopyGroupList(out, size, reinterpret_cast<const char*>(bytes), length);
      DdeUnaccessData(data);
    }
    DdeFreeDataHandle(data);
  }
  if (item) DdeFreeStringHandle(instance, item);
  DdeDisconnect(conversation);
}

}  // namespace vask::engine
