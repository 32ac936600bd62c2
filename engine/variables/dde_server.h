// The DDE service "VaskInst": other programs on the desktop read a variable (a CF_TEXT request on
// the variable's name as topic, any item), set one (an execute on its name whose command text is
// the value) and cancel the installation (an execute on topic CANCEL). Pokes are refused. The
// callback runs on the engine's thread whenever it dispatches messages.
#pragma once

#include <windows.h>

#include <ddeml.h>

namespace vask::engine {

// Start-up: false when DDEML cannot be initialised; the engine then runs without DDE.
bool StartDdeServer();

// Shutdown, before the help file is closed: the service's name is withdrawn.
void StopDdeNameService();

// Shutdown, just before the host's window is destroyed.
void UninitializeDde();

extern "C" HDDEDATA CALLBACK DDECallback(UINT type, UINT format, HCONV conversation, HSZ topic, HSZ item,
                                         HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);

}  // namespace vask::engine
