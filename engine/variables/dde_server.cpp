#include "variables/dde_server.h"

#include <string>

#include "core/engine.h"
#include "core/variable_table.h"
#include "variables/dde_rules.h"

namespace vask::engine {
namespace {

constexpr char kServiceName[] = "VaskInst";
constexpr DWORD kCommandBytes = kVariableValueSlot - 1;

// The topic's text; `fits` false when it is longer than a value (then it names no variable).
std::string TopicText(HSZ topic, bool* fits) {
  const DWORD instance = g_engine.dde.instance;
  // With a null buffer the call returns the length without the NUL, so a topic of 255 characters
  // still fits the buffer and one of 256 does not.
  const DWORD length = DdeQueryStringA(instance, topic, nullptr, 0, CP_WINANSI);
  *fits = length < kVariableValueSlot;
  if (!*fits || length == 0) return std::string();
  char text[kVariableValueSlot];
  const DWORD got = DdeQueryStringA(instance, topic, text, sizeof text, CP_WINANSI);
  return std::string(text, got < sizeof text ? got : 0);
}

HDDEDATA Request(HSZ topic, HSZ item) {
  bool fits = false;
  const std::string name = TopicText(topic, &fits);
  char value[kVariableValueSlot] = {};
  if (fits) GetVariable(g_engine.variables, name, value);  // an unknown name reads as ""
  // The NUL is sent too, since it is what ends CF_TEXT data: "ABC" goes out as 4 bytes, an empty
  // value as 1.
  const DWORD length = static_cast<DWORD>(SlotLength(value, kVariableValueSlot - 1));
  return DdeCreateDataHandle(g_engine.dde.instance, reinterpret_cast<BYTE*>(value), length + 1, 0, item, CF_TEXT, 0);
}

HDDEDATA Execute(HSZ topic, HDDEDATA data) {
  bool fits = false;
  const std::string name = TopicText(topic, &fits);
  // An overlong topic comes back from TopicText as an empty name, so it is refused here without
  // consulting the rules.
  switch (fits ? DecideDdeExecute(name) : DdeExecuteAction::Refuse) {
    case DdeExecuteAction::Cancel:
      g_engine.host.params->cancelRequested = 1;
      return reinterpret_cast<HDDEDATA>(DDE_FACK);
    case DdeExecuteAction::Refuse:
      return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
    case DdeExecuteAction::Set:
      break;
  }
  char command[kVariableValueSlot] = {};
  // At most 255 bytes are fetched, which leaves the last byte of the buffer for the NUL; a longer
  // command is cut.
  const DWORD got = DdeGetData(data, reinterpret_cast<BYTE*>(command), kCommandBytes, 0);
  command[got < kCommandBytes ? got : kCommandBytes] = 0;  // the value ends at its first NUL
  SetVariable(g_engine.variables, name, command);
  return reinterpret_cast<HDDEDATA>(DDE_FACK);
}

}  // namespace

bool StartDdeServer() {
  DdeState& dde = g_engine.dde;
  DWORD instance = 0;
  if (DdeInitializeA(&instance, DDECallback,
                     APPCLASS_STANDARD | CBF_FAIL_POKES | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS,
                     0) != DMLERR_NO_ERROR)
    return false;
  dde.instance = instance;
  dde.service = DdeCreateStringHandleA(instance, kServiceName, CP_WINANSI);
  if (dde.service) DdeNameService(instance, dde.service, nullptr, DNS_REGISTER);
  return true;
}

void StopDdeNameService() {
  DdeState& dde = g_engine.dde;
  if (!dde.instance || !dde.service) return;
  DdeNameService(dde.instance, dde.service, nullptr, DNS_UNREGISTER);
  DdeFreeStringHandle(dde.instance, dde.service);
  dde.service = nullptr;
}

void UninitializeDde() {
  DdeState& dde = g_engine.dde;
  if (!dde.instance) return;
  DdeUninitialize(dde.instance);
  dde.instance = 0;
}

extern "C" HDDEDATA CALLBACK DDECallback(UINT type, UINT format, HCONV /*conversation*/, HSZ topic, HSZ item,
                                         HDDEDATA data, ULONG_PTR /*data1*/, ULONG_PTR /*data2*/) {
  if (!g_engine.dde.instance || !g_engine.variables.allocated()) return nullptr;
  switch (type) {
    case XTYP_CONNECT:
      // Connections are accepted whatever their topic. A topic that names no variable shows up
      // later, as an empty answer to a request.
      return reinterpret_cast<HDDEDATA>(TRUE);
    case XTYP_REQUEST:
      return format == CF_TEXT ? Request(topic, item) : nullptr;
    case XTYP_EXECUTE:
      return Execute(topic, data);
  }
  return nullptr;
}

}  // namespace vask::engine
