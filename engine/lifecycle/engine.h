// The one engine of the process, alive for the duration of VaskMain: one state per subsystem,
// each declared and owned by its own folder. A subsystem that needs state of its own adds one
// member here and keeps the type in its folder.
#pragma once

#include "install/file_state.h"
#include "install/install_state.h"
#include "lifecycle/completion_state.h"
#include "lifecycle/host_state.h"
#include "lifecycle/work_buffer.h"
#include "log/log_state.h"
#include "modules/module_state.h"
#include "script/script_state.h"
#include "sysconfig/call_state.h"
#include "sysconfig/sysconfig_state.h"
#include "ui/ui_state.h"
#include "variables/dde_state.h"
#include "variables/variable_table.h"

namespace vask::engine {

struct Engine {
  HostState host;
  ScriptState script;
  UiState ui;
  VariableTable variables;
  WorkBuffer work;
  CallState calls;
  SysconfigState sysconfig;
  DdeState dde;
  FileLayerState files;
  InstallState install;
  LogState log;
  ModuleState modules;
  CompletionState completion;
};

extern Engine g_engine;

}  // namespace vask::engine
